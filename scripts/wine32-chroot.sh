#!/usr/bin/env bash
# Makes DIR/root: a Debian stable chroot with Debian's 32-bit wine (WINEARCH=win32) and qemu-i386,
# for machines whose kernel does not run 32-bit code. Also what the tests use: the CJK font,
# the zh_CN.UTF-8 and zh_TW.UTF-8 locales, 32-bit ALSA with a null device and 32-bit Mesa (Direct3D 9 goes
# through OpenGL, rendered in software on Xvfb).
# Needs root and debootstrap; takes a few minutes and about 1.7 GB. The host's apt is not touched.
#   wine32-chroot.sh DIR      (MIRROR and SUITE may be set; SUITE must stay a stable release)
set -euo pipefail
dir=${1:?usage: wine32-chroot.sh DIR}
mirror=${MIRROR:-http://deb.debian.org/debian}
suite=${SUITE:-trixie}
dir=$(realpath -m "$dir")
# A set-up stopped while debootstrap ran (Ctrl+C, a killed test command) leaves the /proc it
# mounted inside the root, which nothing can remove: unmount what lies below the root first.
tac /proc/mounts | while read -r _ target _; do
  target=$(printf '%b' "$target")  # /proc/mounts writes a blank as \040
  case $target in "$dir/root"/*) umount -l "$target" ;; esac
done
rm -rf "$dir/root" "$dir/.made"
mkdir -p "$dir/root"
root=$dir/root
if [[ $root =~ [[:space:]] ]]; then
  # debootstrap unpacks nothing into a path with blanks: it works through a link without them.
  root=$(mktemp -u /tmp/orv-wine32-root.XXXXXX)
  ln -s "$dir/root" "$root"
  trap 'rm -f "$root"' EXIT
fi
debootstrap --variant=minbase --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
  "$suite" "$root" "$mirror"
chroot "$root" /bin/sh -ec '
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  apt-get update
  apt-get install -y --no-install-recommends qemu-user locales fontconfig fonts-liberation \
    fonts-wqy-microhei libc6:i386 libfreetype6:i386 libfontconfig1:i386 libunwind8:i386 \
    libgnutls30t64:i386 libdbus-1-3:i386 libx11-6:i386 libxext6:i386 libxrender1:i386 \
    libxrandr2:i386 libxcursor1:i386 libxi6:i386 libxcomposite1:i386 libxinerama1:i386 \
    libxfixes3:i386 libxxf86vm1:i386 libxkbcommon0:i386 libgl1:i386 libglx-mesa0:i386 \
    libgl1-mesa-dri:i386 libz-mingw-w64 libasound2t64:i386
  if apt-cache show wine-common >/dev/null 2>&1; then
    apt-get install -y --no-install-recommends wine-common
  fi
  # No sound card: a null ALSA device gives wine one output that plays silently.
  echo "pcm.!default { type null }" >/root/.asoundrc
  printf "zh_CN.UTF-8 UTF-8\nzh_TW.UTF-8 UTF-8\n" >/etc/locale.gen
  locale-gen
  # wine32 without its media libraries (libav*, OpenCL): the tests do not use them and they
  # would double the size of the chroot.
  cd /root
  apt-get download libwine:i386 wine32:i386
  dpkg --force-depends -i ./libwine_*_i386.deb ./wine32_*_i386.deb
  rm -f ./*.deb
  apt-get clean'
touch "$dir/.made"
