#!/usr/bin/env bash
# The demo of the main job: installs what is needed, then runs two updates
# against a local FTP server (see tools/demo.sh, which builds Fendorin and
# hostwnd into BUILD_DIR, default build/, when they are missing, and leaves
# its work in BUILD_DIR/demo).
set -euo pipefail
# Folders are taken as given from where the user stands.
for var in BUILD_DIR FENDORIN_DEMO_DIR; do
  if [ -n "${!var:-}" ]; then
    export "$var=$(realpath -m "${!var}")"
  fi
done
cd "$(dirname "$0")/.."
scripts/setup.sh
exec tools/demo.sh "$@"
