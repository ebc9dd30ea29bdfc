#!/usr/bin/env bash
# Installs what is needed, builds from scratch and runs every test: the normal
# build, a short libFuzzer run of every parser of outside input, an
# AddressSanitizer + UndefinedBehaviorSanitizer build, then the Windows builds
# under Wine (both architectures cross-built; the x86_64 build's own tests and
# the end-to-end suite against it under wine64; the window tests against each
# build, with screenshots in its artifacts/; one end-to-end download by the
# i686 build under 32-bit Wine, in a Debian chroot of the build folder's own).
# Each leg prints its duration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

leg_name=
leg_start=$SECONDS
leg_end() {
  if [ -n "$leg_name" ]; then echo "== $leg_name: $((SECONDS - leg_start)) s"; fi
  leg_name=
}
leg() {
  leg_end
  leg_name=$1
  leg_start=$SECONDS
  echo "== $leg_name"
}
trap 'if [ -n "$leg_name" ]; then echo "== failed: $leg_name, after $((SECONDS - leg_start)) s"; fi' ERR

# The 32-bit Wine chroot (build-win32/chroot) is an environment, not a build
# product: it stays, as the installed packages do.
rm -rf build build-asan build-fuzz build-win64
if [ -d build-win32 ]; then find build-win32 -mindepth 1 -maxdepth 1 ! -name chroot -exec rm -rf {} +; fi

leg "build"
scripts/build.sh build
leg "tests"
(cd build && ctest -j2 --output-on-failure --timeout 300)

leg "fuzzing every reader of outside input (25 s each, after replaying kept findings)"
tools/run_fuzzers.sh 25

leg "build with AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DFENDORIN_SANITIZE=ON
leg "tests with sanitizers"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" \
  ctest -j2 --output-on-failure --timeout 300)

leg "Windows: cross-build x86_64 and i686"
scripts/build-windows.sh build-win64 x86_64
scripts/build-windows.sh build-win32 i686
leg "Windows: the x86_64 build's tests under wine64"
scripts/test-windows.sh build-win64
leg "Windows: the end-to-end suite against the x86_64 build under wine64"
scripts/test-windows.sh build-win64 --e2e build
leg "Windows: the window tests against the x86_64 build, in Wine's virtual desktops"
scripts/test-windows.sh build-win64 --windows build
leg "Windows: the window tests against the i686 build under 32-bit Wine"
scripts/test-windows.sh build-win32 --windows build
leg "Windows: one end-to-end download by the i686 build under 32-bit Wine"
scripts/test-windows.sh build-win32 --e2e build -R '^UpdateRunHelper\.RunsTheRealProgramAgainstTheFixtureServer$'
leg_end
echo "== every leg passed, $SECONDS s in all"
