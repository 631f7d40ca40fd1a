#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# them on the seed corpus kept beside this script.
#
#   tests/fuzz/run.sh TARGET [SECONDS]   one target (default 60 s)
#   tests/fuzz/run.sh all [SECONDS]      every target, one after another
#
# Targets: gb_header gba_header known_good board_frames script_natives.
# New inputs the fuzzer finds go to <build>/corpus/TARGET, never into the
# repository; a crash leaves its input in <build>/artifacts/TARGET and makes
# the script fail. KAVO_FUZZ_BUILD_DIR chooses the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${KAVO_FUZZ_BUILD_DIR:-$top/build-fuzz}
targets=(gb_header gba_header known_good board_frames script_natives)

if [ $# -lt 1 ]; then
    sed -n '2,11s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
what=$1
seconds=${2:-60}
case "$seconds" in '' | *[!0-9]*)
    echo "run.sh: SECONDS must be a whole number, not '$seconds'" >&2
    exit 2
    ;;
esac
if [ "$what" = all ]; then
    chosen=("${targets[@]}")
else
    chosen=()
    for t in "${targets[@]}"; do [ "$t" = "$what" ] && chosen=("$t"); done
    if [ ${#chosen[@]} -eq 0 ]; then
        echo "run.sh: no fuzz target '$what' (known: ${targets[*]} all)" >&2
        exit 2
    fi
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKAVO_WERROR=ON -DKAVO_FUZZ=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target "${chosen[@]/#/fuzz_}"

# Leaks fail a run like any other finding; Squirrel's and Qt's own caches
# are released at exit and need no exception.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

failed=()
for t in "${chosen[@]}"; do
    corpus=$build/corpus/$t
    artifacts=$build/artifacts/$t
    mkdir -p "$corpus" "$artifacts"
    log=$build/fuzz-$t.log
    echo "== fuzz $t for ${seconds}s"
    status=0
    "$build/fuzz/fuzz_$t" "$corpus" "$top/tests/fuzz/corpus/$t" \
        -max_total_time="$seconds" -max_len=8192 -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log" >&2
        echo "fuzz $t: FAILED (status $status); input in $artifacts, log $log" >&2
        failed+=("$t")
    else
        echo "fuzz $t: ${runs:-?} executions in ${seconds}s, no finding"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]}" >&2
    exit 1
fi
