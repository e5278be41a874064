#!/usr/bin/env bash
# Builds Codalune and runs every test (CTest): the GUI-free core tests, the widget tests on the
# offscreen platform, and the session in a real X server (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${CODALUNE_BUILD_DIR:-$root/build}
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
