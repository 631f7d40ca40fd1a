#!/usr/bin/env bash
# The demo: sets up the machine, builds Kavo, makes a sample GB cartridge
# (MBC5, 512 KiB ROM, 32 KiB save, a program that draws stripes) with the
# tests' builder, mounts the emulated dump board with it and starts the window
# pointed at that board.
# Without a display it runs Info and a ROM dump headlessly instead, prints the
# log and checks the dump against the sample byte for byte. The board is
# unmounted when the script ends, however it ends.
#
#   scripts/demo.sh                      window (or headless without a display)
#   scripts/demo.sh --headless           headless even with a display
#   scripts/demo.sh --screenshot FILE [--language jpn|chs] [--cart gb|gba-picture]
#                   [--scene swapped|rom-size|flaky]
#                                        the window after Info and Dump, drawn on
#                                        a virtual display and saved as FILE;
#                                        --language draws it translated (with a
#                                        CJK font installed for it), --cart
#                                        gba-picture dumps the tests' GBA ROM
#                                        that draws a gradient, so the boot
#                                        preview beside the window shows a
#                                        picture. --scene draws what the window
#                                        says when the cartridge is not what the
#                                        panel holds: swapped (Info, then another
#                                        cartridge is put in, the board staying
#                                        mounted, and Write RAM pressed), rom-size (Info, then 32 KiB
#                                        chosen by hand before Dump) or flaky
#                                        (one bank of the cartridge reads wrong
#                                        once: the second read of the dump
#                                        differs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/virtual-display.sh
. "$top/scripts/virtual-display.sh"
build=${KAVO_BUILD_DIR:-$top/build}

usage() {
    echo "usage: scripts/demo.sh [--headless | --screenshot FILE [--language jpn|chs] [--cart gb|gba-picture] [--scene swapped|rom-size|flaky]]" >&2
    exit 2
}

mode=window
shot=""
language=""
cart=gb
scene=""
case "${1:-}" in
--headless) mode=headless ;;
--screenshot)
    mode=screenshot
    shot=${2:?"--screenshot needs a file name"}
    shot=$(realpath -m "$shot")
    shift 2
    while [ $# -gt 0 ]; do
        case "$1" in
        --language)
            language=${2:-}
            case $language in jpn | chs) ;; *) usage ;; esac
            ;;
        --cart)
            cart=${2:-}
            case $cart in gb | gba-picture) ;; *) usage ;; esac
            ;;
        --scene)
            scene=${2:-}
            case $scene in swapped | rom-size | flaky) ;; *) usage ;; esac
            ;;
        *) usage ;;
        esac
        shift 2
    done
    set -- --screenshot
    ;;
"") [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && mode=headless ;;
*) usage ;;
esac
[ $# -le 1 ] || usage

"$top/scripts/install-deps.sh"
[ -n "$language" ] && install_cjk_font
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=(kavo_mapper kavo-board kavo-make-cart)
case $mode in
window) targets+=(kavo) ;;
headless) targets+=(kavo-cli) ;;
screenshot) targets+=(kavo-demo-window kavo_translations) ;;
esac
cmake --build "$build" --target "${targets[@]}"

# The board's folder name is the volume label the program shows.
work=$(mktemp -d "${TMPDIR:-/tmp}/kavo-demo.XXXXXX")
board_dir="$work/KAVOBOARD"
mkdir "$board_dir"
board_pid=""
xvfb_pid=""
window_pid=""
cleanup() {
    [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ -n "$board_pid" ]; then
        fusermount3 -u "$board_dir" 2>/dev/null || umount "$board_dir" 2>/dev/null || true
        wait "$board_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$build/bin/kavo-make-cart" save "$work/sample.sav" --size 32768
if [ "$cart" = gba-picture ]; then
    sample="$work/sample.gba"
    "$build/bin/kavo-make-cart" gba-picture "$sample"
    slot=(--gba "$sample" --save-type sram --save "$work/sample.sav")
else
    sample="$work/sample.gb"
    "$build/bin/kavo-make-cart" gb-picture "$sample" --type 0x1B --rom-code 4 --ram-code 3
    slot=(--gb "$sample" --save "$work/sample.sav")
fi

case $scene in
flaky) slot+=(--flaky-bank 5:1) ;;
swapped)
    # The cartridge put in after Info (SIGUSR1): another game, with a save of
    # its own that the window must leave alone.
    "$build/bin/kavo-make-cart" gb "$work/other.gb" --title "OTHER GAME"
    "$build/bin/kavo-make-cart" save "$work/other.sav" --size 32768
    cp "$work/other.sav" "$work/other-before.sav"
    slot+=(--next-gb "$work/other.gb" --next-save "$work/other.sav")
    ;;
esac

# Like a real board, it acts only on commands that were pushed past the page
# cache (--require-sync).
mount_board() {
    "$build/bin/kavo-board" "$board_dir" -f --require-sync "$@" >"$work/board.log" 2>&1 &
    board_pid=$!
    for _ in $(seq 100); do
        [ -e "$board_dir/CMD.CMD" ] && break
        kill -0 "$board_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -e "$board_dir/CMD.CMD" ]; then
        echo "demo.sh: the emulated board did not come up:" >&2
        cat "$work/board.log" >&2
        exit 1
    fi
    cat "$work/board.log"
}
unmount_board() {
    fusermount3 -u "$board_dir" 2>/dev/null || umount "$board_dir"
    wait "$board_pid" 2>/dev/null || true
    board_pid=""
}
mount_board "${slot[@]}"

# Only the emulated board is looked at, never this machine's own disks.
export KAVO_DRIVES="E=$board_dir"

case $mode in
window)
    echo "demo.sh: the board is drive E. Press Info, then Dump; close the window to end the demo."
    "$build/bin/kavo"
    ;;
headless)
    out="$build/demo"
    mkdir -p "$out"
    "$build/bin/kavo-cli" info
    "$build/bin/kavo-cli" dump-rom "$out/sample-dump.gb" --auto
    if cmp -s "$out/sample-dump.gb" "$sample"; then
        echo "demo.sh: $out/sample-dump.gb matches the sample cartridge byte for byte."
    else
        echo "demo.sh: $out/sample-dump.gb differs from the sample cartridge." >&2
        exit 1
    fi
    ;;
screenshot)
    window_args=("$work/dump.${sample##*.}")
    case $scene in
    swapped)
        head -c 32768 /dev/urandom >"$work/new.sav"
        window_args=("$work/new.sav" --command write-ram --swap)
        ;;
    rom-size) window_args+=(--rom-size 32768) ;;
    esac
    if [ -n "$language" ]; then
        # A folder of its own holding the one translation: beside the program
        # it would switch every later start of kavo to that language.
        mkdir "$work/lang"
        cp "$build/translations/kavo_$language.qm" "$work/lang/"
        window_args+=(--translations "$work/lang")
    fi
    start_virtual_display "$work/xvfb.log"
    mkfifo "$work/window.in"
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/bin/kavo-demo-window" "${window_args[@]}" \
        <"$work/window.in" >"$work/window.log" 2>&1 &
    window_pid=$!
    exec 3>"$work/window.in"
    if [ "$scene" = swapped ]; then
        for _ in $(seq 300); do
            grep -q '^info done' "$work/window.log" && break
            kill -0 "$window_pid" 2>/dev/null || break
            sleep 0.1
        done
        # The board stays mounted, as a real one stays plugged in; it swaps
        # before the next request it serves, so the folder is looked at until
        # it says so.
        kill -USR1 "$board_pid"
        for _ in $(seq 100); do
            grep -q 'cartridge swapped' "$work/board.log" && break
            stat "$board_dir/DUMP.ROM" >/dev/null 2>&1 || true
            sleep 0.1
        done
        if ! grep -q 'cartridge swapped' "$work/board.log"; then
            echo "demo.sh: the emulated board did not swap its cartridge:" >&2
            cat "$work/board.log" >&2
            exit 1
        fi
        echo go >&3
    fi
    # The boot preview is made after the dump has ended; "preview" follows
    # "finished ok" once its window is shown beside the main window.
    for _ in $(seq 600); do
        grep -q '^preview' "$work/window.log" && break
        grep -q '^finished \(failed\|refused\)' "$work/window.log" && break
        kill -0 "$window_pid" 2>/dev/null || break
        sleep 0.1
    done
    dump="$work/dump.${sample##*.}"
    if [ "$cart" = gba-picture ]; then
        # The picture ROM is 64 KiB; Info measures the smallest chip size it
        # knows, 1 MiB, and the dump reads past the ROM's end.
        matches() { cmp -s -n "$(stat -c %s "$sample")" "$dump" "$sample"; }
    else
        matches() { cmp -s "$dump" "$sample"; }
    fi
    case $scene in
    swapped)
        # Refused before its first write: the other cartridge keeps its save.
        unmount_board
        if ! grep -q '^finished refused' "$work/window.log" ||
            ! cmp -s "$work/other.sav" "$work/other-before.sav"; then
            echo "demo.sh: Write RAM on the swapped cartridge was not refused:" >&2
            cat "$work/window.log" >&2
            exit 1
        fi
        ;;
    flaky)
        if ! grep -q '^finished failed' "$work/window.log" || [ -e "$dump" ]; then
            echo "demo.sh: the second read did not catch the flaky bank:" >&2
            cat "$work/window.log" >&2
            exit 1
        fi
        ;;
    rom-size)
        if ! grep -q '^finished ok' "$work/window.log" || ! cmp -s -n 32768 "$dump" "$sample"; then
            echo "demo.sh: the 32 KiB dump in the window did not succeed:" >&2
            cat "$work/window.log" >&2
            exit 1
        fi
        ;;
    *)
        if ! grep -q '^finished ok' "$work/window.log" || ! matches; then
            echo "demo.sh: the dump in the window did not succeed:" >&2
            cat "$work/window.log" >&2
            exit 1
        fi
        ;;
    esac
    sleep 0.5 # the last log lines and the reset progress bar are drawn
    capture_window "$shot" "$work"
    echo "demo.sh: wrote $shot"
    ;;
esac
