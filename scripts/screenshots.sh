#!/usr/bin/env bash
# Writes every program's screenshots under Xvfb into build/screenshots/ (or the folder given);
# ORV_SHOTS names the shot files to take when not all are wanted.
# Each program's shots are in scripts/shots/<program>.sh, which call
#   shot <name> <seconds> <program.exe under build/win64> [arguments...]
# to start the program, wait at least the seconds and until its windows have drawn, grab the
# screen and close it.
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
# ninja's progress: a line in each tenth of the steps and at least one a minute (a first
# build on a busy machine takes many minutes), and every error in full.
build_progress() {
  local line pending="" done=0 total="?" tenth=-1 said=$SECONDS rc
  while :; do
    IFS= read -r -t 5 line; rc=$?
    if [ "$rc" -gt 128 ]; then  # no whole line in 5 s: keep what came of one
      pending+=$line
      if [ $((SECONDS - said)) -ge 55 ]; then
        echo "  still building: step $done of $total ($((SECONDS - t0)) s since start)"; said=$SECONDS
      fi
      continue
    fi
    [ "$rc" -eq 0 ] || [ -n "$pending$line" ] || break
    line=$pending$line; pending=""
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
      if [ "$done" -eq "$total" ] || [ $((10 * done / total)) -gt "$tenth" ] || [ $((SECONDS - said)) -ge 55 ]; then
        tenth=$((10 * done / total)); said=$SECONDS
        echo "  step $done of $total ($((SECONDS - t0)) s since start)"
      fi
    elif [[ $line == "ninja: no work to do"* ]]; then
      echo "  up to date"
    else
      echo "$line"
    fi
    [ "$rc" -eq 0 ] || break
  done
}
cmake --build build/win64 -j"$(nproc)" 2>&1 | build_progress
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

# A click on a control of the shot's program (core/testing/WindowPoke.cpp says how).
poke() { wine "$root/build/win64/core/testing/window_poke.exe" "$@" >/dev/null 2>&1; }
# SHOT_THEN: a command run once the windows have drawn (a click that moves the focus, a poke
# that opens a menu or a tool tip); the shot waits for the screen to settle again after it.
shot() {  # name seconds exe args...
  local name=$1 seconds=$2 exe=$3; shift 3
  wine "$root/build/win64/$exe" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$seconds"
  wait_drawn 90 || echo "  $name: the screen was still blank or changing after 90 s"
  if [ -n "${SHOT_THEN:-}" ]; then
    eval "$SHOT_THEN"
    wait_drawn 30 || echo "  $name: the screen was still changing 30 s after: $SHOT_THEN"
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
