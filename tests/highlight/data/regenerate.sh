#!/usr/bin/env bash
# Rewrites the colour reference files here from what the colouring gives the corpus (*.txt) now:
# *.ref the vocabulary's colouring, *.full.ref the full colouring. Read the diff before keeping
# it: each changed letter is a character that changes colour in every notebook.
#   tests/highlight/data/regenerate.sh [build dir]     (default: build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target highlight_highlight_engine_test highlight_full_colouring_test
CODALUNE_REGENERATE_GOLDEN=1 "$build/tests/highlight_highlight_engine_test" coloursMatchReferenceFiles
CODALUNE_REGENERATE_GOLDEN=1 "$build/tests/highlight_full_colouring_test" coloursMatchReferenceFiles
