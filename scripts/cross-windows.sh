#!/usr/bin/env bash
# Cross-compiles the device layer and the file writer for Windows with
# MinGW-w64, so that their Win32 code is compiled on every test run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build-windows}
cmake -S "$top" -B "$out" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
    -DKAVO_BUILD_TESTS=OFF -DKAVO_BUILD_EMULATOR=OFF -DKAVO_WERROR=ON
cmake --build "$out" --target kavo_files kavo_device -j2
echo "cross-windows.sh: kavo_files and kavo_device built for Windows"
