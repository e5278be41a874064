#!/usr/bin/env bash
# Renders the program icon (resources/icons/codalune.svg) to the PNG sizes of the hicolor theme.
set -euo pipefail
dir=$(cd "$(dirname "$0")/../resources/icons" && pwd)
for size in 16 24 32 48 64 128 256; do
    convert -background none -density 384 "$dir/codalune.svg" -resize "${size}x${size}" \
        -strip "PNG32:$dir/codalune-$size.png"
done
