#!/usr/bin/env bash
# Runs the tests of a Windows build (scripts/build-windows.sh) under Wine.
#
#   scripts/test-windows.sh DIR [CTEST ARGS...]
#
# For the whole run: the build folder's prefix and locales (made once), an Xvfb
# display unless DISPLAY is set, and one wineserver that stays up, so that each
# test program starts in about 0.1 s instead of 1.3 s; all stopped at the end.
# The tests themselves run through cmake/wine-emulator.sh. A 32-bit build runs
# in the build folder's Wine chroot (scripts/test-win32-i686.sh) when this
# machine's Wine has no 32-bit loader.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: scripts/test-windows.sh DIR [CTEST ARGS...]" >&2; exit 2; }
dir=$(cd "$1" && pwd)
shift

. scripts/wine-env.sh "$dir"
in_chroot=false
if grep -q '^CMAKE_SYSTEM_PROCESSOR:.*=i686$' "$dir/CMakeCache.txt" 2>/dev/null ||
   grep -q 'toolchain-mingw-i686' "$dir/CMakeCache.txt"; then
  [ -x /usr/lib/wine/wine ] || in_chroot=true
fi

stop() {
  if $in_chroot; then
    scripts/test-win32-i686.sh "$dir" wineserver -k || true
    wine_display_stop
  else
    wine_session_stop
  fi
}

if $in_chroot; then
  wine_locales
  wine_display_start
  trap stop EXIT
  # The command runs in a shell that has sourced scripts/wine-env.sh.
  scripts/test-win32-i686.sh "$dir" wine_server_start
else
  wine_prepare
  trap stop EXIT
  wine_session_start
fi
(cd "$dir" && ctest -j2 --output-on-failure --timeout 300 "$@")
