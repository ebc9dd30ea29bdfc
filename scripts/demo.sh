#!/usr/bin/env bash
# The demo of the main job: installs what is needed, builds if needed, then runs
# two updates against a local FTP server (see tools/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ ! -x build/Fendorin ] || [ ! -x build/hostwnd ]; then
  scripts/build.sh build
fi
exec tools/demo.sh "$@"
