#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian 12 machine, only where missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev zlib1g-dev googletest
      mingw-w64 libz-mingw-w64-dev wine wine64 xvfb x11-utils imagemagick fonts-wqy-microhei locales)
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
