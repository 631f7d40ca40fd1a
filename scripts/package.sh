#!/usr/bin/env bash
# Builds the Debian packages of Kavo with CPack:
#   build/kavo_<version>_amd64.deb and build/kavo-board_<version>_amd64.deb
# Uses an existing build/ (or KAVO_BUILD_DIR) and configures one if needed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KAVO_BUILD_DIR:-$top/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVO_WERROR=ON
fi
cmake --build "$build" --parallel "$(nproc)"

# An old package of another version must not be mistaken for this one.
rm -f "$build"/kavo_*.deb "$build"/kavo-board_*.deb
(cd "$build" && cpack -G DEB --config CPackConfig.cmake)
ls "$build"/kavo_*_amd64.deb "$build"/kavo-board_*_amd64.deb
