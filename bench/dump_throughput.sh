#!/usr/bin/env bash
# Whole-process throughput of kavo-cli against the emulated board: a GB MBC5
# 8 MiB ROM dump, a GBA 32 MiB ROM dump, and a 32 KiB GBA SRAM save written
# and read back. Every run's output is compared byte for byte with what the
# cartridge holds, so a figure is never quoted for a run that went wrong.
#
#   bench/dump_throughput.sh [-n RUNS] [-b BUILD_DIR]
#
# RUNS counted runs per operation (default 5) follow one warm-up run.
# BUILD_DIR defaults to build-bench beside this folder; it is configured
# (Release) and built (-j2) when anything is missing or out of date.
#
# Columns: the median wall time of the whole process (start-up, discovery,
# script and file writing included) with its min-max spread, the size over
# that median, the median of the rate the run reports itself (bytes moved
# between board and buffer over the time the script ran), and the median peak
# resident size from /usr/bin/time (left out when it is not installed).
set -euo pipefail

runs=5
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$repo/build-bench"

usage() {
    echo "usage: $0 [-n RUNS] [-b BUILD_DIR]" >&2
    exit 2
}
while getopts "n:b:h" option; do
    case $option in
    n) [[ $OPTARG =~ ^[1-9][0-9]*$ ]] || usage; runs=$OPTARG ;;
    b) build=$OPTARG ;;
    *) usage ;;
    esac
done

fail() {
    echo "dump_throughput: $*" >&2
    exit 1
}

command -v fusermount3 >/dev/null || fail "fusermount3 not found (Debian fuse3)"
[[ -e /dev/fuse ]] || fail "/dev/fuse is missing: the emulated board cannot be mounted"

# ---- build ---------------------------------------------------------------
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target kavo-cli kavo-board kavo-make-cart kavo_mapper -j2 >/dev/null ||
    fail "build failed in $build (run: cmake --build $build --target kavo-cli)"
bin="$build/bin"
for tool in kavo-cli kavo-board kavo-make-cart; do
    [[ -x "$bin/$tool" ]] || fail "$bin/$tool was not built"
done

timer=""
if [[ -x /usr/bin/time ]]; then
    timer=/usr/bin/time
fi

# ---- scratch folder, mounts and their removal ----------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/kavo-throughput-XXXXXX")
# write-save backs up the save it replaces into the user's data folder: keep
# the benchmark's backups in the scratch folder instead.
export XDG_DATA_HOME="$work/data"
board_pid=""
board_dir=""

unmount_board() {
    [[ -n $board_dir ]] || return 0
    fusermount3 -u "$board_dir" 2>/dev/null || true
    if [[ -n $board_pid ]]; then
        # The board writes the save back at unmount; give it time to finish.
        for _ in $(seq 50); do
            kill -0 "$board_pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$board_pid" 2>/dev/null; then
            kill "$board_pid" 2>/dev/null || true
            fusermount3 -uz "$board_dir" 2>/dev/null || true
        fi
        wait "$board_pid" 2>/dev/null || true
    fi
    board_pid=""
    board_dir=""
}

cleanup() {
    unmount_board
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# mount_board NAME KAVO-BOARD-OPTIONS...: mounts a board at $work/NAME in the
# foreground of a background job and waits for its three files.
mount_board() {
    local name=$1
    shift
    board_dir="$work/$name"
    mkdir -p "$board_dir"
    "$bin/kavo-board" "$board_dir" "$@" -f >"$work/$name.board.log" 2>&1 &
    board_pid=$!
    for _ in $(seq 100); do
        if [[ -e "$board_dir/CMD.CMD" && -e "$board_dir/V-DRIVER.DMP" && -e "$board_dir/DUMP.ROM" ]]; then
            export KAVO_DRIVES="E=$board_dir"
            return 0
        fi
        kill -0 "$board_pid" 2>/dev/null || fail "kavo-board did not start: $(cat "$work/$name.board.log")"
        sleep 0.1
    done
    fail "kavo-board did not mount $board_dir within 10 s"
}

# ---- measuring -----------------------------------------------------------
# median of the numbers on stdin
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-26s %10s %10s %17s %12s %12s %10s\n' \
    "operation" "bytes" "median s" "min-max s" "KiB/s" "in-run KiB/s" "peak MiB"

# measure [--kept] LABEL BYTES OUTPUT EXPECTED -- COMMAND...: one warm-up and
# $runs counted runs of COMMAND; after each, OUTPUT must equal EXPECTED byte
# for byte. OUTPUT is removed before each run so that a run which writes
# nothing cannot pass on an earlier run's file, unless --kept says the file is
# not the command's own (the board's save, rewritten only when it changes).
measure() {
    local kept=0
    if [[ $1 == --kept ]]; then
        kept=1
        shift
    fi
    local label=$1 bytes=$2 output=$3 expected=$4
    shift 5
    local walls=() rates=() peaks=()
    local run start end out="$work/run.out" rss="$work/run.rss"
    for ((run = 0; run <= runs; run++)); do
        if ((!kept)); then
            rm -f "$output"
        fi
        start=$EPOCHREALTIME
        if [[ -n $timer ]]; then
            "$timer" -f %M -o "$rss" "$@" >"$out" 2>&1 || fail "$label failed: $(cat "$out")"
        else
            "$@" >"$out" 2>&1 || fail "$label failed: $(cat "$out")"
        fi
        end=$EPOCHREALTIME
        cmp -s "$output" "$expected" || fail "$label: $output differs from $expected"
        if ((run == 0)); then
            continue # the warm-up fills caches and is not counted
        fi
        walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')")
        # "Transferred N bytes in S s (R KiB/s)."
        rates+=("$(sed -n 's/.*Transferred [0-9]* bytes in [0-9.]* s (\([0-9.]*\) KiB\/s).*/\1/p' "$out" | tail -n 1)")
        if [[ -n $timer ]]; then
            peaks+=("$(tail -n 1 "$rss")")
        fi
    done
    local wall min max rate peak kib
    wall=$(printf '%s\n' "${walls[@]}" | median)
    min=$(printf '%s\n' "${walls[@]}" | sort -g | head -n 1)
    max=$(printf '%s\n' "${walls[@]}" | sort -g | tail -n 1)
    rate=$(printf '%s\n' "${rates[@]}" | { grep . || true; } | median)
    peak="-"
    if [[ -n $timer ]]; then
        peak=$(printf '%s\n' "${peaks[@]}" | median | awk '{ printf "%.1f", $1 / 1024 }')
    fi
    kib=$(awk -v n="$bytes" -v s="$wall" 'BEGIN { printf "%.0f", n / 1024 / s }')
    printf '%-26s %10d %10.3f %8.3f-%-8.3f %12s %12s %10s\n' \
        "$label" "$bytes" "$wall" "$min" "$max" "$kib" "$rate" "$peak"
}

# ---- cartridges ----------------------------------------------------------
gb_rom="$work/mbc5-8m.gb"
gba_rom="$work/gba-32m.gba"
sram="$work/sram-32k.sav"
gba_save="$work/gba-board.sav"
"$bin/kavo-make-cart" gb "$gb_rom" --type 0x1B --rom-code 8 --ram-code 3 --title "KAVO BENCH" >/dev/null
"$bin/kavo-make-cart" gba "$gba_rom" --size 33554432 --title "KAVO BENCH" >/dev/null
"$bin/kavo-make-cart" save "$sram" --size 32768 >/dev/null
gb_bytes=$(stat -c %s "$gb_rom")
gba_bytes=$(stat -c %s "$gba_rom")
sram_bytes=$(stat -c %s "$sram")

cli="$bin/kavo-cli"
dump="$work/dump.bin"
save_in="$work/save-read.sav"

mount_board gb --gb "$gb_rom"
measure "GB MBC5 dump-rom" "$gb_bytes" "$dump" "$gb_rom" -- \
    "$cli" dump-rom "$dump" --system gb --mbc MBC5 --rom-size "$gb_bytes"
unmount_board

mount_board gba --gba "$gba_rom" --save-type sram --save "$gba_save"
measure "GBA dump-rom" "$gba_bytes" "$dump" "$gba_rom" -- \
    "$cli" dump-rom "$dump" --system gba --rom-size "$gba_bytes"
# The board writes its save memory back to its file before the write returns.
measure --kept "GBA SRAM write-save" "$sram_bytes" "$gba_save" "$sram" -- \
    "$cli" write-save "$sram" --system gba --save-type sram --ram-size "$sram_bytes"
# The reads also prove the writes above: the save must come back unchanged.
measure "GBA SRAM read-save" "$sram_bytes" "$save_in" "$sram" -- \
    "$cli" read-save "$save_in" --system gba --save-type sram --ram-size "$sram_bytes"
unmount_board

echo
echo "$runs counted runs per operation after one warm-up; whole-process wall times."
if [[ -z $timer ]]; then
    echo "Peak memory not measured: /usr/bin/time is not installed (Debian package time)."
fi
