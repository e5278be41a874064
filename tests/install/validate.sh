#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs of it.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/codalune \
         share/applications/io.codalune.Codalune.desktop \
         share/metainfo/io.codalune.Codalune.metainfo.xml \
         share/icons/hicolor/scalable/apps/codalune.svg \
         share/icons/hicolor/16x16/apps/codalune.png \
         share/icons/hicolor/48x48/apps/codalune.png \
         share/icons/hicolor/256x256/apps/codalune.png \
         share/man/man1/codalune.1.gz; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
[ -x "$prefix/bin/codalune" ] || { echo "bin/codalune is not executable" >&2; exit 1; }
desktop-file-validate "$prefix/share/applications/io.codalune.Codalune.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/io.codalune.Codalune.metainfo.xml"
echo "installed and valid"
