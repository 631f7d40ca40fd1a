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

# The Debian packages, installed into a temporary root and checked by lintian.
# They run first so that the test suite's summary stays the last word; their
# failure still fails the run.
package_status=0
{ KAVO_BUILD_DIR="$build" "$top/scripts/package.sh" &&
    "$top/tests/install/package_test.sh" "$build"; } || package_status=$?
if [ "$package_status" -ne 0 ]; then
    echo "test.sh: the package test FAILED (status $package_status); see above" >&2
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"
exit "$package_status"
