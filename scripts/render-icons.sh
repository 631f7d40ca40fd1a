#!/usr/bin/env bash
# Renders packaging/icons/kavo.svg into the PNG sizes the menu and the window
# use (packaging/icons/kavo-SIZE.png). Run after editing the drawing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
icons="$top/packaging/icons"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$icons/kavo.svg" -o "$icons/kavo-$size.png"
done
echo "render-icons.sh: wrote $icons/kavo-{16,24,32,48,64,128,256}.png"
