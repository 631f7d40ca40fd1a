#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors, and runs the
# whole test suite. Exits non-zero when anything fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KAVO_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVO_WERROR=ON
cmake --build "$build" --parallel "$(nproc)"

# Keep the Windows side of the device layer compiling.
"$top/scripts/cross-windows.sh" "$top/build-windows"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"
