#!/usr/bin/env bash
# Sets up the machine, builds Kavo and starts the window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KAVO_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo.sh: kavo is a windowed program and no display is available (DISPLAY is not set)." >&2
    echo "Run this from a desktop session, or start it as $build/bin/kavo later." >&2
    exit 1
fi
exec "$build/bin/kavo" "$@"
