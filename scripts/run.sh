#!/usr/bin/env bash
# Builds everything (64-bit Windows) and starts Orvane under wine; on Xvfb when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh
source scripts/wine-env.sh
mkdir -p build
cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
cmake --build build/win64 -j"$(nproc)"
wine_prefix "$root/build/win64"
trap stop_wine_env EXIT
start_display
echo "starting Orvane on display $DISPLAY"
wine build/win64/orvane/Orvane.exe "$@"
