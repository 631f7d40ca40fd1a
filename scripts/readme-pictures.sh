#!/usr/bin/env bash
# Redraws every picture the README shows, into docs/ (or the folder given):
#
#   screenshot-gb.png          the window after start-up (scripts/screenshot.sh)
#   screenshot-dump.png        the window after Info and Dump of the demo's
#                              sample cartridge (scripts/demo.sh --screenshot)
#   screenshot-dump-jpn.png    the same in Japanese
#   screenshot-preview-gba.png the window after dumping the tests' GBA ROM that
#                              draws a gradient: its boot preview under the log
#   screenshot-swapped.png     Info, another cartridge put in, Write RAM:
#                              refused before its first write
#   screenshot-rom-size.png    Info, 32 KiB chosen by hand, Dump: the size line
#   screenshot-second-read.png a bank that reads wrong once: the second read
#                              of the dump differs
#   camera-photos.png          kavo-cli camera-photos --scale 2 on the tests'
#                              camera save (three photos of a test pattern),
#                              side by side under their file names
#
# The cartridges and the save are the test suite's own fixtures, written by
# kavo-make-cart; no game or photo of anyone else's is involved.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KAVO_BUILD_DIR:-$top/build}
out=$(realpath -m "${1:-$top/docs}")
mkdir -p "$out"

"$top/scripts/screenshot.sh" "$out/screenshot-gb.png"
"$top/scripts/demo.sh" --screenshot "$out/screenshot-dump.png"
"$top/scripts/demo.sh" --screenshot "$out/screenshot-dump-jpn.png" --language jpn
"$top/scripts/demo.sh" --screenshot "$out/screenshot-preview-gba.png" --cart gba-picture
"$top/scripts/demo.sh" --screenshot "$out/screenshot-swapped.png" --scene swapped
"$top/scripts/demo.sh" --screenshot "$out/screenshot-rom-size.png" --scene rom-size
"$top/scripts/demo.sh" --screenshot "$out/screenshot-second-read.png" --scene flaky

cmake --build "$build" --target kavo-cli kavo-make-cart
work=$(mktemp -d "${TMPDIR:-/tmp}/kavo-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bin/kavo-make-cart" camera-save "$work/camera.sav" --photos 3
"$build/bin/kavo-cli" camera-photos "$work/camera.sav" "$work/photos" --scale 2
# In album order, on the window's grey.
montage -label '%f' -font DejaVu-Sans -pointsize 14 "$work"/photos/photo-*.png -tile 3x \
    -geometry +6+6 -background '#efefef' -strip "$out/camera-photos.png"
echo "readme-pictures.sh: wrote $out/camera-photos.png"
