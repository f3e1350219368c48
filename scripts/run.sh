#!/usr/bin/env bash
# Builds one program (64-bit Windows) and starts it under wine:
#   scripts/run.sh [orvane|glimra|marlune|kestrin] [arguments...]
# Orvane when no program is named; arguments go to the program (a texture for Glimra, an
# archive for Marlune and Kestrin). With no display set, the program runs on a private Xvfb
# display: a screenshot of its first window is written to build/screenshots/ and Ctrl+C
# stops the program, wine and the display.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=orvane
case "${1:-}" in
  orvane|glimra|marlune|kestrin) program=$1; shift ;;
esac
exe="$program/${program^}.exe"
bash scripts/setup.sh
source scripts/wine-env.sh
mkdir -p build
# The options scripts/test.sh configures with, so that one after the other rebuilds nothing.
cmake -S . -B build/win64 -G Ninja -DORV_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
cmake --build build/win64 -j"$(nproc)" --target "${program^}"
wine_prefix "$root/build/win64"
trap stop_wine_env EXIT
own_display=0
[ -n "${DISPLAY:-}" ] || own_display=1
start_display
# Files named on the command line are taken from the folder the script was started in.
args=()
for a in "$@"; do
  if [ -e "$OLDPWD/$a" ] || [ -e "$a" ]; then
    [ -e "$a" ] || a="$OLDPWD/$a"
    a=$(winepath -w "$(realpath "$a")" 2>/dev/null)
  fi
  args+=("$a")
done
if [ "$own_display" = 0 ]; then
  echo "starting ${program^} on display $DISPLAY"
  wine "build/win64/$exe" "${args[@]}"
  exit 0
fi

echo "No display is set: ${program^} runs on a private Xvfb display ($DISPLAY) that no one can see."
wine "build/win64/$exe" "${args[@]}" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; stop_wine_env; echo; echo "stopped"; exit 0' INT TERM
# The first window: wine names X windows' class after the program.
for _ in $(seq 120); do
  xwininfo -root -tree 2>/dev/null | grep -qi "(\"${program}.exe\"" && break
  kill -0 "$pid" 2>/dev/null || { echo "${program^} ended"; exit 1; }
  sleep 0.5
done
sleep 3  # its first paint
mkdir -p build/screenshots
shot="$root/build/screenshots/${program}-start.png"
import -window root "$shot" && echo "screenshot of its first window: $shot"
echo "${program^} keeps running there; Ctrl+C stops it, wine and the display."
wait "$pid" || true
