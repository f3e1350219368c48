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
t0=$SECONDS
stage() { echo "== $* [$((SECONDS - t0)) s since start]"; }
stage "building the 64-bit programs (build/win64; the first build takes long, later ones only what changed)"
# ninja's progress, one line in each tenth of the steps, and every error in full.
cmake --build build/win64 -j"$(nproc)" 2>&1 | awk '
  match($0, /^\[[0-9]+\/[0-9]+\]/) {
    split(substr($0, 2, RLENGTH - 2), n, "/")
    if (n[1] == n[2] || int(10 * n[1] / n[2]) > last) { last = int(10 * n[1] / n[2]); print "  step " n[1] " of " n[2]; fflush() }
    next
  }
  /^ninja: no work to do/ { print "  up to date"; fflush(); next }
  { print; fflush() }'
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "the build failed"; exit 1; }
stage "wine prefix and display"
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
shots=0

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
  import -window root "$out/$name.png" && echo "wrote $out/$name.png" && shots=$((shots + 1))
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  wineserver -k 2>/dev/null; sleep 1
  keep_wine_alive "$root/build/win64"
}

# ORV_SHOTS="glimra kestrin" takes only those files of scripts/shots/ (names without .sh).
for f in scripts/shots/*.sh; do
  [ -f "$f" ] || continue
  if [ -n "${ORV_SHOTS:-}" ] && [[ " $ORV_SHOTS " != *" $(basename "$f" .sh) "* ]]; then continue; fi
  stage "$(basename "$f" .sh) shots"
  before=$shots; f0=$SECONDS
  source "$f"
  echo "$(basename "$f" .sh): $((shots - before)) shots in $((SECONDS - f0)) s"
done
rm -rf "$SHOT_SCRATCH"
stage "stopping wine"
wineserver -k 2>/dev/null
echo "done: $shots shots in $out in $((SECONDS - t0)) s"
