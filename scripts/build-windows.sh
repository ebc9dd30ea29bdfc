#!/usr/bin/env bash
# Cross-builds for Windows with mingw-w64 into DIR.
#
#   scripts/build-windows.sh DIR [x86_64|i686] [CMAKE ARGS...]
#       the whole project (default x86_64), then checks that every .exe
#       imports only system DLLs
#   scripts/build-windows.sh --toolchain-check DIR [x86_64|i686]
#       only the small project in cmake/selftest (GoogleTest from source, a
#       windres string table, threads), whose tests it then runs under Wine
#
# Tests of a build: scripts/test-windows.sh DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

project=$src
if [ "${1:-}" = --toolchain-check ]; then
  project=$src/cmake/selftest
  shift
fi
[ $# -ge 1 ] || { echo "usage: scripts/build-windows.sh [--toolchain-check] DIR [x86_64|i686] [CMAKE ARGS...]" >&2; exit 2; }
dir=$1
shift
arch=x86_64
case "${1:-}" in
  x86_64 | i686) arch=$1; shift ;;
  -*|"") ;;
  *) echo "build-windows: unknown architecture '$1' (x86_64 or i686)" >&2; exit 2 ;;
esac
triple=$arch-w64-mingw32

cmake -S "$project" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw-$arch.cmake" "$@" >/dev/null
cmake --build "$dir" -j2

# A DLL that the mingw-w64 installation itself ships (libstdc++-6.dll,
# libgcc_s_*.dll, libwinpthread-1.dll ...) would have to be copied beside the
# program; everything must be linked in statically instead.
mingw_dlls=$(find "/usr/lib/gcc/$triple" "/usr/$triple" -iname '*.dll' -printf '%f\n' 2>/dev/null | tr '[:upper:]' '[:lower:]' | sort -u)
status=0
while IFS= read -r exe; do
  while IFS= read -r dll; do
    if grep -qxF "$(echo "$dll" | tr '[:upper:]' '[:lower:]')" <<<"$mingw_dlls"; then
      echo "build-windows: $exe imports $dll, a MinGW DLL (not linked statically)" >&2
      status=1
    fi
  done < <("$triple-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$dir" -name '*.exe' -not -path '*/CMakeFiles/*' -not -path "$dir/chroot/*" -not -path "$dir/wineprefix/*")
[ $status -eq 0 ] || exit 1

if [ "$project" != "$src" ]; then
  scripts/test-windows.sh "$dir"
  # Wine's string loader follows the user's language, which follows LANG.
  for lang in de_DE.UTF-8 it_IT.UTF-8; do
    LANG=$lang LC_ALL='' scripts/test-windows.sh "$dir" -R StringTable
  done
fi
