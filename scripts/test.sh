#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors, and runs the
# whole test suite. Exits non-zero when anything fails.
#
#   scripts/test.sh [CTEST ARGS]             release build, Windows cross build,
#                                            packages, every test (build/), among
#                                            them the Windows device tests under
#                                            Wine (-L wine runs those alone)
#   scripts/test.sh --sanitize [CTEST ARGS]  Debug build with AddressSanitizer and
#                                            UndefinedBehaviorSanitizer, every test
#                                            on it (build-sanitize/)
#   scripts/test.sh --fuzz [SECONDS]         each libFuzzer target on its seed
#                                            corpus, 60 s by default (build-fuzz/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=release
case "${1:-}" in
--sanitize)
    mode=sanitize
    shift
    ;;
--fuzz)
    mode=fuzz
    shift
    ;;
esac

"$top/scripts/install-deps.sh"

if [ "$mode" = fuzz ]; then
    exec "$top/tests/fuzz/run.sh" all "${1:-60}"
fi

if [ "$mode" = sanitize ]; then
    build=${KAVO_SANITIZE_BUILD_DIR:-$top/build-sanitize}
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVO_WERROR=ON \
        -DKAVO_SANITIZE=ON
    cmake --build "$build" --parallel "$(nproc)"

    # Every process the tests start (kavo-board, kavo-cli, the generators)
    # inherits these. Reports go to files named after the program, so one
    # from a board that a test only unmounts still fails the run. Full stacks
    # at every allocation let a leak be told apart by who made it (Qt's
    # offscreen plugin, tests/sanitizer/lsan.supp) rather than by Qt's
    # constructor it passed through.
    reports=$build/sanitizer-reports
    rm -rf "$reports"
    mkdir -p "$reports"
    export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_exe_name=1:log_path=$reports/asan"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_exe_name=1:log_path=$reports/ubsan"
    export LSAN_OPTIONS="suppressions=$top/tests/sanitizer/lsan.supp:print_suppressions=0"
    export QT_QPA_PLATFORM=offscreen

    status=0
    ctest --test-dir "$build" --output-on-failure --timeout 600 --parallel "$(nproc)" "$@" ||
        status=$?
    if [ -n "$(ls -A "$reports")" ]; then
        for report in "$reports"/*; do
            echo "==== $(basename "$report")" >&2
            cat "$report" >&2
        done
        echo "test.sh: sanitizer reports above (kept in $reports)" >&2
        [ "$status" -ne 0 ] || status=1
    fi
    exit "$status"
fi

build=${KAVO_BUILD_DIR:-$top/build}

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
# The device tests under Wine (label wine) keep their own GoogleTest output,
# which ctest shows only on failure; its summary is printed after ctest's.
wine_log=$top/build-windows/wine-tests.log
rm -f "$wine_log"
test_status=0
ctest --test-dir "$build" --output-on-failure --timeout 600 "$@" || test_status=$?
if [ -f "$wine_log" ]; then
    echo "==== The device layer on Windows, under Wine (GoogleTest):"
    grep -E '^\[(==========|  PASSED  |  FAILED  )\]' "$wine_log" || true
fi
[ "$test_status" -eq 0 ] || exit "$test_status"
exit "$package_status"
