#!/usr/bin/env bash
# Builds the programs' folder (64-bit Windows: build/win64/OrvaneSuite, where the four find
# each other) and starts one of them from it under wine:
#   scripts/run.sh [orvane|glimra|marlune|kestrin] [arguments...]
# Orvane when no program is named; arguments go to the program (a texture for Glimra, an
# archive for Marlune and Kestrin). With no display set, the program runs on a private Xvfb
# display: a screenshot of its first window is written to build/screenshots/. Ctrl+C closes
# the program as its close button does, then stops wine and the display.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=orvane
case "${1:-}" in
  orvane|glimra|marlune|kestrin) program=$1; shift ;;
esac
# The folder the build lays out as users get it; the program runs with it as its current
# folder, as a double click in Explorer starts it.
folder="$root/build/win64/OrvaneSuite"
exe="$folder/${program^}.exe"
bash scripts/setup.sh
source scripts/wine-env.sh
mkdir -p build
# The options scripts/test.sh configures with, so that one after the other rebuilds nothing.
cmake -S . -B build/win64 -G Ninja -DORV_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
cmake --build build/win64 -j"$(nproc)" --target suite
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
# The program runs in a session of its own, so that Ctrl+C reaches only this script, which then
# closes the program the way its close button does (Orvane writes Orvane.ini then) before it
# stops wine: killed, it would write nothing.
close_program() {
  trap - INT TERM
  echo; echo "closing ${program^}"
  wine taskkill /im "${program^}.exe" >/dev/null 2>&1 || true
  for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  kill "$pid" 2>/dev/null && echo "${program^} did not close in 30 s (a question open?): stopped"
  # The programs it started (a texture in Glimra, an archive in Marlune or Kestrin) run in
  # the same prefix: asked to close as well, then whatever is left of the prefix is ended.
  local other
  for other in Orvane Glimra Marlune Kestrin TextureConverter; do
    prefix_runs "$other.exe" && { wine taskkill /im "$other.exe" >/dev/null 2>&1 || true; }
  done
  timeout 15 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
  stop_wine_env
  echo "stopped"
  exit 0
}
if [ "$own_display" = 0 ]; then
  echo "starting ${program^} on display $DISPLAY; Ctrl+C closes it"
  (cd "$folder" && exec setsid wine "$exe" "${args[@]}") &
  pid=$!
  trap close_program INT TERM
  wait "$pid" || true
  exit 0
fi

echo "No display is set: ${program^} runs on a private Xvfb display ($DISPLAY) that no one can see."
(cd "$folder" && exec setsid wine "$exe" "${args[@]}") >/dev/null 2>&1 &
pid=$!
trap close_program INT TERM
# The first window: wine names X windows' class after the program. Then the shot once it has
# drawn (a Direct3D window is black until its first frame, later on a busy machine).
for _ in $(seq 120); do
  xwininfo -root -tree 2>/dev/null | grep -qi "(\"${program}.exe\"" && break
  kill -0 "$pid" 2>/dev/null || { echo "${program^} ended"; exit 1; }
  sleep 0.5
done
wait_drawn 90 || echo "${program^}'s window was still blank or changing after 90 s"
kill -0 "$pid" 2>/dev/null || { echo "${program^} ended"; exit 1; }
mkdir -p build/screenshots
shot="$root/build/screenshots/${program}-start.png"
import -window root "$shot" && echo "screenshot of its first window: $shot"
echo "${program^} keeps running there; Ctrl+C closes it as its close button does, then stops wine and the display."
# wait returns early when a trapped signal comes; the trap then closes the program.
while kill -0 "$pid" 2>/dev/null; do wait "$pid" || true; done
