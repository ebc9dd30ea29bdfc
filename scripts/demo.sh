#!/usr/bin/env bash
# The demo of the main job: installs what is needed, then runs two updates
# against a local FTP server (see tools/demo.sh, which builds Fendorin and
# hostwnd into BUILD_DIR, default build/, when they are missing).
set -euo pipefail
# A build folder is taken as given from where the user stands.
if [ -n "${BUILD_DIR:-}" ]; then
  BUILD_DIR=$(realpath -m "$BUILD_DIR")
  export BUILD_DIR
fi
cd "$(dirname "$0")/.."
scripts/setup.sh
exec tools/demo.sh "$@"
