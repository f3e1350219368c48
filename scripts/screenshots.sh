#!/usr/bin/env bash
# Writes every program's screenshots under Xvfb into build/screenshots/ (or the folder given);
# ORV_SHOTS names the shot files to take when not all are wanted.
# Each program's shots are in scripts/shots/<program>.sh, which call
#   shot <name> <seconds> <program.exe under build/win64> [arguments...]
# to start the program, wait, grab the screen and close it.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/build/screenshots}
mkdir -p "$out"
bash scripts/setup.sh || exit 1
source scripts/wine-env.sh
mkdir -p build
if [ ! -f build/win64/build.ninja ]; then
  cmake -S . -B build/win64 -G Ninja -DORV_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null || exit 1
fi
cmake --build build/win64 -j"$(nproc)" >/dev/null || exit 1
wine_prefix "$root/build/win64"
trap stop_wine_env EXIT
unset DISPLAY
start_display
keep_wine_alive "$root/build/win64"
# Shots of real game files need the real data folder (ORV_REALDATA, else ../shared/realdata
# beside the checkout); without it they are left out, and this says so.
realdata=${ORV_REALDATA:-$root/../shared/realdata}
if [ ! -d "$realdata" ]; then
  echo "no real game data at $realdata (set ORV_REALDATA): the shots of real files are skipped"
fi
# Scratch files the shots make (fixtures, settings) go here.
SHOT_SCRATCH=$(mktemp -d)

shot() {  # name seconds exe args...
  local name=$1 seconds=$2 exe=$3; shift 3
  case "${LANG:-}" in
    zh*)  # wine points the menu font at SimSun for a Chinese locale, a face not installed here
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v "MS Shell Dlg" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 ;;
  esac
  wine "$root/build/win64/$exe" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$seconds"
  # SHOT_CLICK="x y": a left click there first (to move the focus as a user would).
  if [ -n "${SHOT_CLICK:-}" ]; then
    xdotool mousemove ${SHOT_CLICK} click 1 >/dev/null 2>&1; sleep 1
  fi
  import -window root "$out/$name.png" && echo "wrote $out/$name.png"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  wineserver -k 2>/dev/null; sleep 1
  keep_wine_alive "$root/build/win64"
}

# ORV_SHOTS="glimra kestrin" takes only those files of scripts/shots/ (names without .sh).
for f in scripts/shots/*.sh; do
  [ -f "$f" ] || continue
  if [ -n "${ORV_SHOTS:-}" ] && [[ " $ORV_SHOTS " != *" $(basename "$f" .sh) "* ]]; then continue; fi
  source "$f"
done
rm -rf "$SHOT_SCRATCH"
