#!/usr/bin/env bash
# Refreshes docs/screenshot-gb.png: the window right after start-up (the GB
# tab), drawn on a virtual display and cropped to the window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/virtual-display.sh
. "$top/scripts/virtual-display.sh"
build=${KAVO_BUILD_DIR:-$top/build}
out=${1:-$top/docs/screenshot-gb.png}

for tool in Xvfb import convert; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$top" -B "$build" -G Ninja
fi
cmake --build "$build" --target kavo

work=$(mktemp -d)
xvfb_pid=""
kavo_pid=""
cleanup() {
    [ -n "$kavo_pid" ] && kill "$kavo_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display "$work/xvfb.log"

# No board is needed for the start-up view; an empty drive list keeps the
# program from looking at this machine's disks.
DISPLAY=":$display" QT_QPA_PLATFORM=xcb KAVO_DRIVES="" "$build/bin/kavo" >"$work/kavo.log" 2>&1 &
kavo_pid=$!
sleep 3
kill -0 "$kavo_pid" 2>/dev/null || { echo "screenshot.sh: kavo did not start:" >&2; cat "$work/kavo.log" >&2; exit 1; }

capture_window "$out" "$work"
echo "wrote $out"
