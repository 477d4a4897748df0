#!/bin/sh
# Renders the committed PNG icons from their SVG sources. Run it after changing an SVG
# and commit the PNGs it writes; the build only copies them.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
cd "$(dirname "$0")"
app=example.halverd.Tarnwick
main=hicolor/scalable/apps/$app.svg
for size in 16 24 32 48 256; do
    # The smallest sizes have their own pixel-aligned drawings; the rest scale the main one.
    src=src/$app-$size.svg
    [ -f "$src" ] || src=$main
    out=hicolor/${size}x${size}/apps/$app.png
    mkdir -p "$(dirname "$out")"
    rsvg-convert --width "$size" --height "$size" --format png "$src" --output "$out"
    echo "$out <- $src"
done
