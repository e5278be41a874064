#!/usr/bin/env bash
# Every text of the program is in every translation, translated, and nothing else is: lupdate
# run over the sources changes none of the .ts files, and none holds an unfinished entry.
#   translations.sh SOURCE_DIR
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$root"/resources/translations/*.ts; do
    name=$(basename "$ts")
    cp "$ts" "$work/$name"
    "$root/scripts/update_translations.sh" "$work/$name"
    if ! diff -u "$ts" "$work/$name"; then
        echo "FAIL: $name is not up to date with the sources: run scripts/update_translations.sh" \
             "and translate what it adds" >&2
        status=1
    fi
    if grep -n 'type="unfinished"\|type="vanished"\|type="obsolete"' "$ts"; then
        echo "FAIL: $name has entries without a finished translation" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "every text is translated"
exit "$status"
