#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian 12 machine, only where missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev zlib1g-dev libdeflate-dev dpkg-dev googletest
      mingw-w64 libz-mingw-w64-dev wine wine64 xvfb x11-utils imagemagick fonts-wqy-microhei locales
      lame vorbis-tools sox xdotool debootstrap)
# The 32-bit build's tests: Debian's wine32 where this machine runs 32-bit code; elsewhere
# debootstrap makes the chroot that runs them under emulation (scripts/wine32-env.sh).
source "$(dirname "$0")/wine32-env.sh"
if runs_32bit_code; then
  pkgs+=(wine32:i386)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO dpkg --add-architecture i386
  fi
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# Wine takes the GBK or Big5 code page from LANG and converts file names through the C
# library's locale, so the Chinese-system tests and shots need those locales built.
for loc in zh_CN zh_TW; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$"; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO localedef -i $loc -f UTF-8 $loc.UTF-8 || echo "$loc.UTF-8 locale not built"
  fi
done

# Sources the builds compile, fetched with Debian's source package tools into build/deps;
# nothing of them enters the repo. libdeflate for the two mingw-w64 builds (the same release
# the host build links; CMake compiles its lib/ C files for each target); libogg and
# libvorbis (the reference Ogg Vorbis decoder, with vorbisfile) for all three builds.
cd "$(dirname "$0")/.."
enable_source_lists() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ && return
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  echo "enabling Debian source lists (for the sources the builds compile)"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | $SUDO tee /etc/apt/sources.list.d/orv-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee /etc/apt/sources.list.d/orv-deb-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
}
for pkg in libdeflate:libdeflate.h libogg:src/framing.c libvorbis:lib/vorbisfile.c; do
  name=${pkg%%:*} probe=${pkg#*:}
  if ! ls build/deps/$name-*/$probe >/dev/null 2>&1; then
    enable_source_lists
    mkdir -p build/deps
    (cd build/deps && apt-get source -qq $name >/dev/null 2>&1) || { echo "cannot fetch $name's source"; exit 1; }
    ls build/deps/$name-*/$probe >/dev/null 2>&1 || { echo "$name's source did not unpack"; exit 1; }
  fi
done
