#!/usr/bin/env bash
# The CMAKE_CROSSCOMPILING_EMULATOR of the mingw builds: runs one cross-built
# program under Wine with the prefix of the build folder it belongs to.
#
#   cmake/wine-emulator.sh PROGRAM.exe ARGS...
#
# The build folder is FENDORIN_WINE_BUILD when set (scripts/wine-env.sh sets
# it), otherwise the nearest folder above PROGRAM that holds CMakeCache.txt.
# The prefix and locales are made on first use (scripts/wine-env.sh). Without
# DISPLAY the program gets an Xvfb display of its own for its run; a test run
# that starts many programs should call wine_session_start once instead
# (scripts/test-windows.sh does). A 32-bit program runs in the build folder's
# 32-bit Wine chroot (scripts/test-win32-i686.sh) when this machine's Wine has
# no 32-bit loader.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(dirname "$here")
[ $# -ge 1 ] || { echo "usage: wine-emulator.sh PROGRAM.exe ARGS..." >&2; exit 2; }
exe=$1
shift

build=${FENDORIN_WINE_BUILD:-}
if [ -z "$build" ]; then
  d=$(cd "$(dirname "$exe")" && pwd)
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  [ -f "$d/CMakeCache.txt" ] || { echo "wine-emulator: no build folder above $exe" >&2; exit 2; }
  build=$d
fi

# The PE header's machine field: 014c for i386, 8664 for x86-64.
pe=$(od -An -t u4 -j 60 -N 4 "$exe" | tr -d ' ')
machine=$(od -An -t x2 -j $((pe + 4)) -N 2 "$exe" | tr -d ' ')
if [ "$machine" = 014c ] && [ ! -x /usr/lib/wine/wine ]; then
  exec "$src/scripts/test-win32-i686.sh" "$build" wine "$exe" "$@"
fi

. "$src/scripts/wine-env.sh" "$build"
wine_prepare
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-nolisten tcp" wine "$exe" "$@"
fi
exec wine "$exe" "$@"
