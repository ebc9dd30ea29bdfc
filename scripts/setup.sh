#!/usr/bin/env bash
# Installs what building, testing and the demo need on Debian 12. Idempotent:
# when every package is there already it changes nothing and asks no mirror.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev
  libfltk1.3-dev libx11-dev libxft-dev libfontconfig-dev libxrender-dev libxcursor-dev
  libxfixes-dev libxext-dev libxinerama-dev fonts-dejavu-core
  python3 python3-pyftpdlib curl tzdata iproute2 util-linux procps
  xvfb xdotool x11-utils imagemagick
  clang-14 libclang-rt-14-dev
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
