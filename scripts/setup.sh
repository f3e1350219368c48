#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian 12 machine, only where missing.
# Sourced, it only defines apt_get_waiting (its check sources it so).

# apt-get as root. Where another install holds one of apt's or dpkg's locks (the package
# lists, the downloads, dpkg's database), apt-get fails at once; this waits and tries again,
# at most ORV_PACKAGE_LOCK_WAIT seconds (default 1800), saying on stderr (the set-up drops
# apt-get's output) which lock and who holds it.
# A refused lock leaves nothing done, so the same command can run again.
apt_get_waiting() {
  local limit=${ORV_PACKAGE_LOCK_WAIT:-1800} t0=$SECONDS sudo="" errors rc held said=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  errors=$(mktemp) || return 1
  while :; do
    rc=0
    # apt's messages in English, so that a refused lock is recognised.
    $sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || rc=$?
    held=$(sed -n -e 's/^E: Could not get lock \(.*\)\. It is held by \(.*\)/\1, held by \2/p' -e t \
                  -e 's/^E: Could not get lock \([^ ]*\).*/\1/p' "$errors" | head -1)
    if [ "$rc" -eq 0 ] || [ -z "$held" ]; then break; fi
    if [ "$held" != "$said" ]; then
      echo "waiting for the package lock $held, for apt-get $1 (at most $limit s)" >&2
      said=$held
    fi
    if [ $((SECONDS - t0)) -ge "$limit" ]; then
      echo "gave up waiting for the package lock after $limit s (ORV_PACKAGE_LOCK_WAIT)" >&2
      break
    fi
    sleep 3
  done
  cat "$errors" >&2
  rm -f "$errors"
  return "$rc"
}

[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
set -euo pipefail
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev zlib1g-dev libdeflate-dev dpkg-dev googletest
      mingw-w64 libz-mingw-w64-dev wine wine64 xvfb x11-utils imagemagick fonts-wqy-microhei locales
      lame vorbis-tools sox xdotool debootstrap)
# The 32-bit build's tests: Debian's wine32 where this machine runs 32-bit code; elsewhere
# debootstrap makes the chroot that runs them under emulation (scripts/wine32-env.sh).
source "$(dirname "$0")/wine32-env.sh"
if runs_32bit_code; then
  pkgs+=(wine32:i386)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt_get_waiting update -qq
  apt_get_waiting install -y -qq "${missing[@]}" >/dev/null
fi
# Wine takes the GBK or Big5 code page from LANG and converts file names through the C
# library's locale, so the Chinese-system tests and shots need those locales built.
for loc in zh_CN zh_TW; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$"; then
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
  echo "enabling Debian source lists (for the sources the builds compile)"
  # Written beside and then renamed: another set-up reading the folder meanwhile finds the
  # file whole or not at all.
  local to=/etc/apt/sources.list.d/orv-deb-src.list new=/etc/apt/orv-deb-src.$$
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    to=/etc/apt/sources.list.d/orv-deb-src.sources
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$new" >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee "$new" >/dev/null
  fi
  $SUDO mv -f "$new" "$to"
  apt_get_waiting update -qq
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
