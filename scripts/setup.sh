#!/usr/bin/env bash
# Makes sure the Debian packages Codalune builds, runs and tests with are installed.
# As root it installs what is missing with apt-get; otherwise it prints the one line to run.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libpng-dev zlib1g-dev libsqlite3-dev
    libbenchmark-dev libxtst-dev libxdamage-dev
    xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick xclip openbox python3-xlib poppler-utils
    at-spi2-core gir1.2-atspi-2.0 python3-gi dbus
    fonts-dejavu-core fonts-liberation
    desktop-file-utils appstream
    qt6-l10n-tools qt6-translations-l10n
    lintian dpkg-dev groff-base mandoc man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "codalune: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
    echo "codalune: these Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    echo "then run this command again." >&2
    exit 1
fi
