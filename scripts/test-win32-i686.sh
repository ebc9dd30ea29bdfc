#!/usr/bin/env bash
# Runs a command under 32-bit Wine, in a Debian chroot of the build folder's own.
#
#   scripts/test-win32-i686.sh BUILD_DIR [COMMAND ARGS...]
#
# Debian's wine32 is an i386 package; installing it here would pull i386 copies
# of much of this machine's libraries. Instead BUILD_DIR/chroot holds a minimal
# Debian of the host's architecture (debootstrap --variant=minbase) with i386
# added and wine64 and wine32 installed, so that, as on 64-bit Windows, 32-bit
# and 64-bit programs run side by side (WoW64) and can post messages to each
# other. It is made on first use and kept; without COMMAND the script only
# makes it (measured: about 1 minute, 1.7 GB, and 1.3 GB for the prefix).
#
# The command runs as root inside the chroot, in the current folder, with the
# caller's environment (PATH reset) and the scripts/wine-env.sh settings for
# BUILD_DIR: its own prefix (BUILD_DIR/wineprefix) and locales. It runs in a
# shell that has sourced scripts/wine-env.sh, so COMMAND may also be one of its
# functions (wine_server_start). The chroot sees the source tree and BUILD_DIR
# at their own paths, the host's /tmp (with the X server's socket) and /dev,
# and shares the host's network, so a server on a loopback address of the host
# answers inside. Without DISPLAY the
# command gets an Xvfb display of its own; with DISPLAY set but empty it runs
# without one. Mounts live in a mount namespace of
# the command's own and vanish with it.
#
# The chroot's mirror is FENDORIN_DEBIAN_MIRROR, else the first Debian mirror
# in /etc/apt/sources.list(.d).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: scripts/test-win32-i686.sh BUILD_DIR [COMMAND ARGS...]" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env "$0" "$@"   # debootstrap, chroot and mount need root
fi
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift
root=$build/chroot

debian_mirror() {
  if [ -n "${FENDORIN_DEBIAN_MIRROR:-}" ]; then
    echo "$FENDORIN_DEBIAN_MIRROR"
    return
  fi
  local m
  m=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^[ \t]*(deb[ \t]|URIs:)/ { for (i = 1; i <= NF; i++) if ($i ~ /^https?:\/\/.*\/debian\/?$/) { print $i; exit } }')
  echo "${m:-http://deb.debian.org/debian}"
}

# in_chroot ROOT COMMAND...: COMMAND inside ROOT, with the mounts above.
in_chroot() {
  local r=$1
  shift
  # shellcheck disable=SC2016  # the script expands its own arguments
  unshare --mount --propagation private -- bash -euc '
    r=$1 src=$2 build=$3
    shift 3
    # With the file systems mounted below them (tests mount some); first, so
    # that the mounts below come without the chroot'"'"'s own.
    for d in "$src" "$build"; do
      mkdir -p "$r$d"
      mount --rbind "$d" "$r$d"
    done
    mount -t proc proc "$r/proc"
    mount --rbind /dev "$r/dev"
    mount --rbind /tmp "$r/tmp"
    # chroot starts in its "/": back to the caller'"'"'s folder when the chroot has it.
    dir=/
    [ -d "$r$PWD" ] && dir=$PWD
    exec chroot "$r" /usr/bin/env --chdir="$dir" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
  ' _ "$r" "$src" "$build" "$@"
}

# What the chroot holds. A chroot made with fewer gets the rest on its next use.
chroot_packages="wine wine64 wine32:i386 tzdata fonts-wine"

# install_packages ROOT: chroot_packages into ROOT.
install_packages() {
  echo "test-win32-i686: installing $chroot_packages into $1" >&2
  in_chroot "$1" env DEBIAN_FRONTEND=noninteractive sh -c '
    dpkg --add-architecture i386 &&
    apt-get update -qq &&
    apt-get install -y -qq --no-install-recommends '"$chroot_packages"' &&
    apt-get clean' >"$build/chroot-apt.log" 2>&1 ||
    { echo "test-win32-i686: apt-get in the chroot failed, see $build/chroot-apt.log" >&2; return 1; }
}

setup() {
  if [ -f "$root/.fendorin-ready" ]; then
    [ "$(cat "$root/.fendorin-ready")" = "$chroot_packages" ] && return 0
    install_packages "$root" || return 1
    echo "$chroot_packages" >"$root/.fendorin-ready"
    return 0
  fi
  local tmp=$root.tmp
  if [ ! -f "$tmp/.debootstrap-done" ]; then
    rm -rf "$tmp"
    echo "test-win32-i686: debootstrap into $tmp" >&2
    debootstrap --variant=minbase bookworm "$tmp" "$(debian_mirror)" >"$build/chroot-debootstrap.log" 2>&1 ||
      { echo "test-win32-i686: debootstrap failed, see $build/chroot-debootstrap.log" >&2; return 1; }
    touch "$tmp/.debootstrap-done"
  fi
  install_packages "$tmp" || return 1
  echo "$chroot_packages" >"$tmp/.fendorin-ready"
  mv "$tmp" "$root"
}

(
  flock 9
  setup
) 9>"$build/chroot.lock"
[ $# -ge 1 ] || exit 0

. "$src/scripts/wine-env.sh" "$build"
wine_locales   # the host has the locale sources; the chroot reads the result
run() {
  # shellcheck disable=SC2016
  in_chroot "$root" bash -c '. "$1/scripts/wine-env.sh" "$2" && wine_prefix && wine_fonts && shift 2 && "$@"' _ "$src" "$build" "$@"
}
# DISPLAY set but empty asks for no display at all: Wine then makes no window.
if [ -n "${DISPLAY+set}" ]; then
  run "$@"
  exit
fi
# A display of this command's own: Wine's programs in the prefix (its desktop
# process among them) end before the display does.
wine_display_start
status=0
run "$@" || status=$?
run wineserver -k || true
wine_display_stop
exit $status
