#!/usr/bin/env bash
# Runs kavo_wine_tests.exe under Wine against two emulated boards.
#
#   tests/wine/run.sh BUILD_WINDOWS KAVO_BOARD KAVO_MAKE_CART [GTEST ARGS]
#
# Everything lives in BUILD_WINDOWS/wine and is made fresh on every run: the
# Wine prefix (nothing from the machine's own), a cartridge image, the board
# mounts and the letters that name them:
#   d:  hd      a plain folder: the cartridge image and the boards' logs
#   e:  floppy  a removable disk without the board's files
#   f:  floppy  the board (--require-sync: unflushed command data is lost)
#   g:  floppy  a board whose reads fail from the third on
# Wine reports a "floppy" drive as DRIVE_REMOVABLE, "hd" as DRIVE_FIXED.
# The program's GoogleTest output is kept in BUILD_WINDOWS/wine-tests.log.
set -euo pipefail
out=$(cd "$1" && pwd)
board=$2
make_cart=$3
exe=$out/bin/kavo_wine_tests.exe
if [ ! -f "$exe" ]; then
    echo "run.sh: $exe is missing; run scripts/cross-windows.sh first" >&2
    exit 1
fi
work=$out/wine
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No display, and no offer to install the .NET or HTML runtimes.
unset DISPLAY WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree,mshtml=d"

pids=()
mounts=()
cleanup() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
    local m
    for m in "${mounts[@]}"; do fusermount3 -u "$m" 2>/dev/null || true; done
    local p
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# A prefix whose wineserver still runs from an earlier run is not fresh.
if [ -d "$work/prefix" ]; then wineserver -k 2>/dev/null || true; fi
for m in "$work/board-f" "$work/board-g"; do
    fusermount3 -uz "$m" 2>/dev/null || true # also a board that died mounted
done
rm -rf "$work"
mkdir -p "$work/fixed" "$work/empty" "$work/board-f" "$work/board-g"
"$make_cart" gb "$work/fixed/cart.gb" --type 0x19 --rom-code 2 >/dev/null
echo "not a board" >"$work/empty/NOTES.TXT"

mount_board() { # DIR LOG ARGS...
    local dir=$1 log=$2
    shift 2
    "$board" "$dir" --gb "$work/fixed/cart.gb" --log "$log" -f "$@" \
        >"$log.out" 2>&1 &
    pids+=($!)
    mounts+=("$dir")
}
mount_board "$work/board-f" "$work/fixed/board-f.log" --require-sync
mount_board "$work/board-g" "$work/fixed/board-g.log" --fail-read-after 2
for dir in "$work/board-f" "$work/board-g"; do
    for _ in $(seq 100); do
        [ -e "$dir/V-DRIVER.DMP" ] && break
        sleep 0.1
    done
    if [ ! -e "$dir/V-DRIVER.DMP" ]; then
        echo "run.sh: the board at $dir did not come up" >&2
        cat "$work"/fixed/*.out >&2
        exit 1
    fi
done

started=$(date +%s%N)
wineboot -i >/dev/null 2>&1
cat >"$work/drives.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Wine\Drives]
"d:"="hd"
"e:"="floppy"
"f:"="floppy"
"g:"="floppy"
REG
wine regedit /S "$work/drives.reg" >/dev/null 2>&1
ln -sfn "$work/fixed" "$WINEPREFIX/dosdevices/d:"
ln -sfn "$work/empty" "$WINEPREFIX/dosdevices/e:"
ln -sfn "$work/board-f" "$WINEPREFIX/dosdevices/f:"
ln -sfn "$work/board-g" "$WINEPREFIX/dosdevices/g:"
# The mount manager reads the drive kinds when the server starts.
wineserver -w
echo "run.sh: fresh Wine prefix made in $((($(date +%s%N) - started) / 1000000)) ms"

set +e
wine "$exe" --gtest_color=no "${@:4}" 2>&1 | tr -d '\r' | tee "$out/wine-tests.log"
status=${PIPESTATUS[0]}
set -e
exit "$status"
