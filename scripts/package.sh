#!/usr/bin/env bash
# Builds the Debian package: a Release build in build-release/ (or $CODALUNE_PACKAGE_DIR),
# then CPack's DEB generator. Prints where the package is and how to install it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${CODALUNE_PACKAGE_DIR:-$root/build-release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCODALUNE_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$build" --parallel
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/codalune_*.deb | head -n 1)
echo "$deb"
echo "install it with: sudo apt install $(realpath --relative-to="$PWD" "$deb" | sed 's|^[^./]|./&|')"
