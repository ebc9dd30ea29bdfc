#!/usr/bin/env bash
# Runs the tests of a Windows build (scripts/build-windows.sh) under Wine.
#
#   scripts/test-windows.sh DIR [CTEST ARGS...]
#       the cross-built tests of DIR
#   scripts/test-windows.sh DIR --e2e LINUX_DIR [CTEST ARGS...]
#       the end-to-end suite of the Linux build LINUX_DIR (its drivers and
#       servers run on Linux) against the programs of DIR: Fendorin.exe
#       started by hostwnd.exe under Wine (tests/support/target.h), without
#       a display, so that its windows fall back to the console
#   scripts/test-windows.sh DIR --windows LINUX_DIR [CTEST ARGS...]
#       the window tests of LINUX_DIR (tests/x11, label windows-x11) against
#       the programs of DIR: each test's own Xvfb, each program in a virtual
#       desktop of Wine's own on it, driven with xdotool; screenshots in
#       DIR/artifacts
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
ctest_dir=$dir
e2e=false
if [ "${1:-}" = --e2e ] || [ "${1:-}" = --windows ]; then
  [ $# -ge 2 ] || { echo "usage: scripts/test-windows.sh DIR $1 LINUX_DIR [CTEST ARGS...]" >&2; exit 2; }
  label=e2e
  [ "$1" = --windows ] && label=windows-x11
  ctest_dir=$(cd "$2" && pwd)
  shift 2
  set -- -L "$label" "$@"
  e2e=true
fi

. scripts/wine-env.sh "$dir"
in_chroot=false
if grep -q '^CMAKE_SYSTEM_PROCESSOR:.*=i686$' "$dir/CMakeCache.txt" 2>/dev/null ||
   grep -q 'toolchain-mingw-i686' "$dir/CMakeCache.txt"; then
  [ -x /usr/lib/wine/wine ] || in_chroot=true
  target=win32
else
  target=win64
fi
if $e2e; then
  export FENDORIN_E2E_TARGET=$target FENDORIN_E2E_WIN_BUILD=$dir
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
(cd "$ctest_dir" && ctest -j2 --output-on-failure --timeout 300 "$@")
