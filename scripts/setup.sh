#!/usr/bin/env bash
# Installs what building, testing and the demo need on Debian 12. Idempotent:
# when every package is there already it changes nothing and asks no mirror.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev
  libfltk1.3-dev libx11-dev libxft-dev libfontconfig-dev libxrender-dev libxcursor-dev
  libxfixes-dev libxext-dev libxinerama-dev fonts-dejavu-core
  python3 python3-pyftpdlib curl tzdata iproute2 util-linux procps
  xvfb xdotool x11-utils imagemagick openbox
  groff-base man-db  # the manual page's test renders it
  clang-14 libclang-rt-14-dev
  # The Windows build: mingw-w64 (posix thread model), GoogleTest's sources,
  # Wine with Xvfb (xvfb-run needs xauth) and Wine's own fonts (MS Sans Serif,
  # Tahoma, Marlett: the dialog font, the system font, the caption buttons),
  # localedef's locale sources, and debootstrap for the 32-bit Wine chroot
  # (scripts/test-win32-i686.sh).
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64
  googletest wine wine64 fonts-wine xauth locales debootstrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
