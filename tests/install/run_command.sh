#!/usr/bin/env bash
# The README's run command as a newcomer runs it on a machine without a display: it builds (here:
# nothing left to do), copies the sample notebook into a fresh home, runs the program in Xvfb,
# writes a screenshot of its main window and ends with exit code 0.
#   run_command.sh ROOT BUILD_DIR
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
status=0
env -u DISPLAY -u CODALUNE_NOTEBOOK -u XDG_CONFIG_HOME HOME="$work/home" CODALUNE_BUILD_DIR="$2" \
    CODALUNE_SCREENSHOT="$work/shot.png" "$root/scripts/run.sh" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/out" >&2; fail "scripts/run.sh ended with $status"; }
[ -f "$work/home/Codalune/codalune.cdl" ] || fail "the sample notebook was not copied"
size=$(identify -format '%w %h' "$work/shot.png" 2>/dev/null) || fail "no screenshot was written"
[ "$size" = "940 645" ] || fail "the screenshot is $size, not the main window's 940 x 645"
echo "scripts/run.sh: sample notebook copied, the window shown ($size), exit code 0"
