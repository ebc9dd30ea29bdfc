#!/usr/bin/env bash
# Download speed and peak memory of GetFile, curl in active mode and a plain
# loopback TCP copy, from a local pyftpdlib server into tmpfs, in one run.
#
#   bench/download_bench.sh [BUILD_DIR] [MIB] [RUNS]
#
# Needs the build (scripts/build.sh BUILD_DIR), python3-pyftpdlib and curl,
# and MIB * 2 MiB free in /dev/shm. Never run by the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
exec "$build/bench/download_bench" --mib "${2:-1024}" --runs "${3:-3}" --dir /dev/shm
