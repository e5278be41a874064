#!/usr/bin/env bash
# Brings resources/translations/*.ts up to date with the texts in src/: lupdate adds every new
# i18n::Tr text (as unfinished) and drops the ones no longer used. Translate the new entries
# (Qt Linguist, or by hand in the .ts file), then build: the .qm files are made from the .ts.
#
#   scripts/update_translations.sh [TS_FILE...]   (default: every .ts in resources/translations)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
[ -x "$lupdate" ] || { echo "lupdate not found: install qt6-l10n-tools (scripts/setup.sh)" >&2; exit 1; }
if [ $# -eq 0 ]; then
    set -- "$root"/resources/translations/*.ts
fi
for ts in "$@"; do
    language=$(basename "$ts" .ts)
    language=${language#codalune_}
    # Tr(context, source) and TrUtf8(context, source) read as QCoreApplication::translate(context,
    # source). No line numbers: the files change only when a text does.
    "$lupdate" -silent -no-obsolete -locations none \
        -tr-function-alias translate+=Tr,translate+=TrUtf8 \
        -source-language ru -target-language "$language" \
        -extensions cpp,h "$root/src" -ts "$ts"
done
