#!/usr/bin/env bash
# The manual page renders without a warning and names what a user looks for in it.
#   manual.sh PAGE VERSION
set -euo pipefail
page=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

warnings=$(groff -Tutf8 -ww -man -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff: $warnings"
if command -v mandoc >/dev/null; then
    lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc: $lint"
fi
text=$(MANWIDTH=100 man -l "$page" 2>"${TMPDIR:-/tmp}/codalune-man.$$") ||
    fail "man -l failed"
errors=$(cat "${TMPDIR:-/tmp}/codalune-man.$$"); rm -f "${TMPDIR:-/tmp}/codalune-man.$$"
[ -z "$errors" ] || fail "man -l: $errors"

for want in "codalune [FOLDER]" "codalune --help" "codalune --version" "Codalune $version" \
            codalune.cdl "files/name.txt" .codalune/ CODALUNE_NOTEBOOK "~/Codalune" \
            "LANG=ru_RU.UTF-8" "LANG=en_US.UTF-8" \
            Ctrl+N Ctrl+S Ctrl+Q F2 Ctrl+F Ctrl+H Ctrl+G Ctrl+Shift+F F3 Shift+F3 \
            Ctrl+Z Ctrl+Shift+Z Ctrl+X Ctrl+C Ctrl+V Ctrl+A "https://codalune.io/" \
            "-h, --help" "-v, --version" Ctrl+O Ctrl+Shift+N Ctrl+Shift+D Ctrl+Shift+M Shift+F2 \
            F6 Ctrl+Tab F1 "Notebook /" "Record /" "Help /"; do
    grep -qF -- "$want" <<<"$text" || fail "the manual page does not say \"$want\""
done
echo "the manual page renders cleanly"
