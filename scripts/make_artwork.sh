#!/usr/bin/env bash
# Draws Codalune's pictures and embeds them in the program:
#   resources/banner.png   390 x 40, RGBA: the caption of the main window
#   resources/banner_en.png  the same in English, for the English interface
#   resources/folder.png    80 x 80, RGBA: the folder at the main window's top right
#   resources/about.png    320 x 320, 8-bit palette: the About window's background
#   resources/about_en.png the same with its caption in English
#   src/app/embedded_images_data.inc   the same files, byte for byte, as C++ arrays
#
# The PNG files are committed; run this again only to change the artwork, then commit all the
# outputs together (a test checks that the arrays equal the files).
#
# Needs ImageMagick 6 (Debian: imagemagick) and the URW Chancery script face
# (Debian: fonts-urw-base35), xxd (Debian: xxd).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

# ImageMagick 6 itself, not a wrapper of the same name that may sit earlier on PATH.
im=""
for candidate in convert-im6.q16 /usr/bin/convert-im6.q16 convert; do
    if command -v "$candidate" >/dev/null && "$candidate" -version 2>/dev/null | grep -q 'ImageMagick 6'; then
        im=$candidate
        break
    fi
done
[ -n "$im" ] || { echo "make_artwork: ImageMagick 6 is missing (apt-get install imagemagick)" >&2; exit 1; }
command -v xxd >/dev/null || { echo "make_artwork: xxd is missing (apt-get install xxd)" >&2; exit 1; }

script_font=$(fc-match -f '%{file}' 'Z003:style=Medium Italic' 2>/dev/null || true)
case "$script_font" in
*Z003*) ;;
*) echo "make_artwork: the script face Z003 is missing (apt-get install fonts-urw-base35)" >&2; exit 1 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

blue='rgb(43,86,200)'
# No time stamps or other variable chunks: the same script gives the same bytes.
png_opts=(-strip -define png:exclude-chunks=date,time,bKGD -define png:compression-level=9)

# --- the banner: the caption, blue, soft edges on a fully transparent ground ------------------
# Every pixel has the caption's colour; only the alpha, drawn from the antialiased letters,
# varies, so the soft edges never darken against the window's face.
# make_banner CAPTION OUT
make_banner() {
    "$im" -size 390x40 xc:black -font "$script_font" -pointsize 36 -fill white \
        -gravity center -annotate +0+1 "$1" "$work/banner_mask.png"
    "$im" -size 390x40 "xc:$blue" "$work/banner_mask.png" -alpha off -compose CopyOpacity -composite \
        "${png_opts[@]}" -define png:color-type=6 -define png:bit-depth=8 PNG32:"$2"
}
make_banner 'Записная книжка' "$root/resources/banner.png"
make_banner 'Notebook' "$root/resources/banner_en.png"

# --- the folder: drawn four times larger and scaled down, which gives the soft edges ----------
# make_folder SIZE OUT: a glossy blue document folder on a transparent ground, SIZE x SIZE.
make_folder() {
    local size=$1 out=$2 d="$work/folder"
    mkdir -p "$d"
    local s=320
    # Shapes as white-on-black masks.
    "$im" -size ${s}x${s} xc:black -fill white \
        -draw "roundrectangle 28,66 160,110 14,14" \
        -draw "roundrectangle 28,84 292,282 18,18" "$d/back_mask.png"
    "$im" -size ${s}x${s} xc:black -fill white \
        -draw "polygon 64,46 244,38 262,236 82,244" "$d/paper_mask.png"
    "$im" -size ${s}x${s} xc:black -fill white \
        -draw "roundrectangle 22,128 298,290 18,18" "$d/front_mask.png"
    "$im" -size ${s}x${s} xc:black -fill white \
        -draw "ellipse 160,128 170,62 0,360" "$d/gloss_shape.png"
    # Surfaces.
    "$im" -size ${s}x${s} gradient:'rgb(38,84,170)'-'rgb(18,44,112)' "$d/back_fill.png"
    "$im" -size ${s}x${s} xc:'rgb(246,248,252)' -stroke 'rgb(170,184,210)' -strokewidth 5 \
        -draw "line 98,84 226,78" -draw "line 100,110 228,104" -draw "line 102,136 230,130" \
        -draw "line 104,162 200,158" "$d/paper_fill.png"
    "$im" -size ${s}x${s} gradient:'rgb(112,168,255)'-'rgb(30,78,196)' "$d/front_fill.png"
    # Layers with their alpha.
    "$im" "$d/back_fill.png" "$d/back_mask.png" -alpha off -compose CopyOpacity -composite "$d/back.png"
    "$im" "$d/paper_fill.png" "$d/paper_mask.png" -alpha off -compose CopyOpacity -composite "$d/paper.png"
    "$im" "$d/front_fill.png" "$d/front_mask.png" -alpha off -compose CopyOpacity -composite "$d/front.png"
    # The gloss: a soft white highlight over the upper half of the front, only on the front.
    "$im" "$d/gloss_shape.png" "$d/front_mask.png" -compose Multiply -composite \
        -blur 0x6 -evaluate multiply 0.55 "$d/gloss_mask.png"
    "$im" -size ${s}x${s} xc:white "$d/gloss_mask.png" -alpha off -compose CopyOpacity -composite "$d/gloss.png"
    # A soft shadow under everything, itself transparent at its edges. What is left of it near
    # the picture's border is cut to nothing after scaling, so the corners are fully clear.
    "$im" "$d/back_mask.png" "$d/front_mask.png" -compose Lighten -composite \
        -blur 0x9 -evaluate multiply 0.45 "$d/shadow_mask.png"
    "$im" -size ${s}x${s} xc:'rgb(10,20,50)' "$d/shadow_mask.png" -alpha off -compose CopyOpacity -composite \
        -page +6+10 -background none -flatten "$d/shadow.png"
    "$im" -size ${s}x${s} xc:none \
        "$d/shadow.png" -compose Over -composite \
        "$d/back.png" -compose Over -composite \
        "$d/paper.png" -compose Over -composite \
        "$d/front.png" -compose Over -composite \
        "$d/gloss.png" -compose Over -composite \
        -stroke 'rgba(200,225,255,0.8)' -strokewidth 3 -fill none \
        -draw "roundrectangle 24,130 296,288 17,17" \
        -filter Lanczos -resize ${size}x${size} "$d/scaled.png"
    "$im" "$d/scaled.png" -alpha extract -black-threshold 1% "$d/scaled_alpha.png"
    "$im" "$d/scaled.png" "$d/scaled_alpha.png" -alpha off -compose CopyOpacity -composite "$out"
}
make_folder 80 "$work/folder80.png"
"$im" "$work/folder80.png" "${png_opts[@]}" -define png:color-type=6 -define png:bit-depth=8 \
    PNG32:"$root/resources/folder.png"

# --- the About picture ------------------------------------------------------------------------
# Black, a dark circuit picture across the top with the caption over it, a thin light rounded
# frame with a black inside, the folder in the frame's lower right corner. The rectangles the
# About window's labels and links cover are pure black: the labels draw black boxes there.
# make_about CAPTION_LINE_1 CAPTION_LINE_2 OUT
make_about() {
    "$im" -size 320x118 xc:'rgb(6,12,26)' \
        -stroke 'rgb(16,30,58)' -strokewidth 1 \
        -draw "line 0,14 320,14" -draw "line 0,34 320,34" -draw "line 0,54 320,54" \
        -draw "line 0,74 320,74" -draw "line 0,94 320,94" \
        -draw "line 20,0 20,118" -draw "line 60,0 60,118" -draw "line 100,0 100,118" \
        -draw "line 140,0 140,118" -draw "line 180,0 180,118" -draw "line 220,0 220,118" \
        -draw "line 260,0 260,118" -draw "line 300,0 300,118" \
        -stroke 'rgb(28,62,118)' -strokewidth 2 -fill none \
        -draw "polyline 0,24 46,24 62,40 118,40 130,28 196,28" \
        -draw "polyline 320,48 268,48 252,64 204,64 190,78 120,78" \
        -draw "polyline 0,88 38,88 52,102 150,102 164,90 236,90 250,104 320,104" \
        -draw "polyline 84,0 84,14 98,28" -draw "polyline 236,0 236,18 222,32 222,48" \
        -draw "polyline 12,118 12,62 30,44" -draw "polyline 300,118 300,78 284,62" \
        -stroke 'rgb(44,92,168)' -fill 'rgb(10,22,44)' -strokewidth 2 \
        -draw "circle 196,28 196,32" -draw "circle 120,78 120,82" -draw "circle 98,28 98,32" \
        -draw "circle 222,48 222,52" -draw "circle 30,44 30,48" -draw "circle 284,62 284,66" \
        -draw "circle 46,24 46,27" -draw "circle 236,90 236,93" \
        -stroke 'rgb(36,70,130)' -fill 'rgb(12,24,46)' -strokewidth 1 \
        -draw "rectangle 138,50 176,70" -draw "rectangle 262,14 298,36" -draw "rectangle 60,56 82,74" \
        "$work/circuit.png"
    # The circuit fades into the black below it.
    "$im" -size 320x118 gradient:'rgb(255,255,255)'-'rgb(0,0,0)' -sigmoidal-contrast 4,70% "$work/fade.png"
    "$im" "$work/circuit.png" "$work/fade.png" -compose Multiply -composite "$work/top.png"

    # The caption in two lines, with a faint glow that lifts it off the circuit.
    "$im" -size 320x118 xc:black -font "$script_font" -fill white -pointsize 46 \
        -gravity north -annotate +0+4 "$1" -annotate +0+50 "$2" "$work/caption_mask.png"
    "$im" "$work/caption_mask.png" -morphology Dilate Disk:2 -blur 0x5 -evaluate multiply 0.8 \
        "$work/glow_mask.png"
    "$im" -size 320x118 xc:black "$work/glow_mask.png" -alpha off -compose CopyOpacity -composite \
        "$work/glow.png"
    "$im" -size 320x118 xc:'rgb(66,120,236)' "$work/caption_mask.png" -alpha off \
        -compose CopyOpacity -composite "$work/caption.png"

    make_folder 60 "$work/folder60.png"

    "$im" -size 320x320 xc:black \
        "$work/top.png" -geometry +0+0 -compose Over -composite \
        "$work/glow.png" -geometry +0+0 -compose Over -composite \
        "$work/caption.png" -geometry +0+0 -compose Over -composite \
        -stroke 'rgb(200,206,220)' -strokewidth 1.5 -fill none \
        -draw "roundrectangle 8,117 311,314 12,12" \
        "$work/folder60.png" -geometry +240+226 -compose Over -composite \
        -alpha off +dither -colors 250 "$work/about_rgb.png"
    # Quantising may nudge black; the gadgets' rectangles are set to exact black afterwards, which
    # keeps the picture within the palette's 256 entries.
    "$im" "$work/about_rgb.png" -fill black -stroke none \
        -draw "rectangle 20,295 114,309" \
        -draw "rectangle 140,295 289,309" \
        -draw "rectangle 120,124 184,138" \
        -draw "rectangle 30,250 194,264" \
        -draw "rectangle 30,144 294,158" \
        -draw "rectangle 30,160 294,174" \
        -draw "rectangle 30,176 294,190" \
        -draw "rectangle 50,200 179,229" \
        "${png_opts[@]}" -define png:color-type=3 -define png:bit-depth=8 PNG8:"$3"
}
make_about 'Проект' 'Codalune' "$root/resources/about.png"
make_about 'Codalune' 'Project' "$root/resources/about_en.png"

# --- the arrays -------------------------------------------------------------------------------
inc="$root/src/app/embedded_images_data.inc"
{
    echo "// Generated by scripts/make_artwork.sh from resources/banner.png, resources/banner_en.png,"
    echo "// resources/folder.png, resources/about.png and resources/about_en.png: each file complete,"
    echo "// byte for byte. Do not"
    echo "// edit; run the script."
    for name in banner:BannerImageData banner_en:EnglishBannerImageData folder:FolderImageData \
        about:AboutImageData about_en:EnglishAboutImageData; do
        file=${name%%:*}
        symbol=${name#*:}
        echo
        echo "// resources/$file.png, $(wc -c <"$root/resources/$file.png") bytes"
        echo "alignas(16) const unsigned char $symbol[] = {"
        xxd -i <"$root/resources/$file.png"
        echo "};"
    done
} >"$inc.tmp"
mv "$inc.tmp" "$inc"

for f in banner banner_en folder about about_en; do
    echo "resources/$f.png: $(wc -c <"$root/resources/$f.png") bytes"
done
