#!/usr/bin/env bash
# Rewrites the golden write-back files (*.cdl here) from what the index file code writes now.
# Look at the diff before keeping it: every byte of these files is what notebooks get on disk.
#   tests/store/data/regenerate.sh [build dir]     (default: build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target store_index_file_test
CODALUNE_REGENERATE_GOLDEN=1 "$build/tests/store_index_file_test" writesBackExactly
