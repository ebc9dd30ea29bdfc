#!/usr/bin/env bash
# Installs what is needed, builds from scratch and runs every test twice: in the
# normal build and in an AddressSanitizer + UndefinedBehaviorSanitizer build,
# with a short libFuzzer run of every parser of outside input in between.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

rm -rf build build-asan build-fuzz
echo "== build"
scripts/build.sh build
echo "== tests"
(cd build && ctest -j2 --output-on-failure --timeout 300)

echo "== fuzzing every reader of outside input (25 s each, after replaying kept findings)"
tools/run_fuzzers.sh 25

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DFENDORIN_SANITIZE=ON
echo "== tests with sanitizers"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" \
  ctest -j2 --output-on-failure --timeout 300)
