#!/usr/bin/env bash
# Renders the application icons and the page logo from config/icons/icon.svg.
# The rendered files are committed; run this only after changing the drawing.
# Needs rsvg-convert (librsvg2-bin), ImageMagick and png2icns (icnsutils).
set -euo pipefail
cd "$(dirname "$0")/.."

svg=config/icons/icon.svg
out=config/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() { # size file
  rsvg-convert --width "$1" --height "$1" --keep-aspect-ratio "$svg" --output "$work/raw.png"
  # PNG32: keeps 8-bit RGBA even where the drawing would fit a smaller colour type.
  convert "$work/raw.png" -strip "PNG32:$2"
}

render 32 "$out/32x32.png"
render 128 "$out/128x128.png"
render 256 "$out/128x128@2x.png"

for size in 16 24 32 48 64 128 256 512 1024; do
  render "$size" "$work/$size.png"
done
png2icns "$out/icon.icns" "$work/16.png" "$work/32.png" "$work/48.png" "$work/128.png" \
  "$work/256.png" "$work/512.png" "$work/1024.png" >/dev/null
convert "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" \
  "$work/256.png" "$out/icon.ico"

# The page logo: a palette image with transparency.
rsvg-convert --width 270 --height 270 --keep-aspect-ratio "$svg" --output "$work/logo.png"
convert "$work/logo.png" -strip "PNG8:web/public/kivo-logo.png"
