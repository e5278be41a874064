#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it the way Debian would: lintian (no
# error, no warning), its file list, and the program unpacked from it answering --version.
#   package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (scripts/setup.sh installs it): the package is not checked"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not make the package"; }
deb="$work/out/codalune_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

# Errors and warnings fail; overrides in the package itself say why a warning stays. Notes
# (I:) are shown, not counted.
status=0
report=$(lintian --fail-on error,warning --info "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/codalune \
         /usr/share/applications/io.codalune.Codalune.desktop \
         /usr/share/metainfo/io.codalune.Codalune.metainfo.xml \
         /usr/share/icons/hicolor/16x16/apps/codalune.png \
         /usr/share/icons/hicolor/256x256/apps/codalune.png \
         /usr/share/icons/hicolor/scalable/apps/codalune.svg \
         /usr/share/man/man1/codalune.1.gz \
         /usr/share/doc/codalune/copyright \
         /usr/share/doc/codalune/changelog.gz; do
    grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[ "$(field Homepage)" = "https://codalune.io/" ] || fail "Homepage is $(field Homepage)"
# The libraries come from the binary, each with its version.
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libpng16-16 libc6; do
    field Depends | grep -qE "(^|, )$lib \(>= " || fail "Depends lacks $lib: $(field Depends)"
done

dpkg-deb -x "$deb" "$work/root"
out=$(QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/codalune" --version) ||
    fail "the unpacked program did not answer --version"
head -n 1 <<<"$out" | grep -qE "(^| )${version//./\\.}\$" || fail "--version printed \"$out\""
# The one version and web page, as the desktop's software centre reads them.
metainfo="$work/root/usr/share/metainfo/io.codalune.Codalune.metainfo.xml"
grep -qF '<url type="homepage">https://codalune.io/</url>' "$metainfo" ||
    fail "the AppStream homepage is not the package's Homepage"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$work/root/usr/share/doc/codalune/copyright" || fail "the copyright file is not machine-readable"
zcat "$work/root/usr/share/doc/codalune/changelog.gz" | head -n 1 | grep -qF "codalune ($version)" ||
    fail "the changelog does not start with version $version"
echo "package $(basename "$deb") built and checked"
