#!/usr/bin/env bash
# Runs an installed Kavo against the installed emulated board, with nothing
# from the build tree: kavo-cli --help and --version, Info, a ROM dump
# compared byte for byte with the cartridge image, and a boot preview.
#
#   tests/install/installed_run.sh ROOT VERSION
# ROOT is the installation prefix (its bin/ holds kavo-cli, kavo-board and
# kavo-make-cart); VERSION the version kavo-cli must report.
set -euo pipefail
root=$1
version=$2
bin="$root/bin"

fail() {
    echo "installed_run.sh: $*" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kavo-installed.XXXXXX")
board_dir="$work/KAVOBOARD"
mkdir "$board_dir"
board_pid=""
cleanup() {
    if [ -n "$board_pid" ]; then
        fusermount3 -u "$board_dir" 2>/dev/null || umount "$board_dir" 2>/dev/null || true
        wait "$board_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The installed programs must not lean on a Squirrel from the system: the
# private copy beside them is the one the loader picks.
program_dir=$(dirname "$(readlink -f "$bin/kavo-cli")")
for library in libsquirrel3.so.0 libsqstdlib3.so.0; do
    [ -f "$program_dir/lib/$library" ] || fail "$library is not installed in $program_dir/lib"
    resolved=$(ldd "$program_dir/kavo-cli" | awk -v l="$library" '$1 == l { print $3 }')
    [ "$(readlink -f "$resolved")" = "$(readlink -f "$program_dir/lib/$library")" ] ||
        fail "kavo-cli loads $library from '$resolved', not from $program_dir/lib"
done
[ -f "$program_dir/mapper/gb_mbc5.nut" ] || fail "no mapper scripts beside kavo-cli"

"$bin/kavo-cli" --help >"$work/help.txt" || fail "kavo-cli --help failed"
grep -q '^  kavo-cli info' "$work/help.txt" || fail "kavo-cli --help shows no usage"
[ "$("$bin/kavo-cli" --version)" = "kavo-cli $version" ] ||
    fail "kavo-cli --version says '$("$bin/kavo-cli" --version)', not 'kavo-cli $version'"

# The sample maker's help is an answer (exit 0), and its manual is installed.
"$bin/kavo-make-cart" --help >"$work/make-cart-help.txt" || fail "kavo-make-cart --help failed"
grep -q -- '--gbc' "$work/make-cart-help.txt" || fail "kavo-make-cart --help does not explain --gbc"
[ -f "$root/share/man/man1/kavo-make-cart.1.gz" ] || fail "no manual page of kavo-make-cart"
# A GBC-only cartridge: the colour flag at 0x143, the header checksum over it.
"$bin/kavo-make-cart" gb "$work/colour.gbc" --gbc only >/dev/null
read -r -a header <<<"$(od -An -v -tu1 -w26 -j $((0x134)) -N 26 "$work/colour.gbc")"
[ "${header[15]}" -eq $((0xC0)) ] || fail "kavo-make-cart --gbc only wrote flag ${header[15]}"
sum=0
for byte in "${header[@]:0:25}"; do sum=$(((sum - byte - 1) & 0xFF)); done
[ "${header[25]}" -eq "$sum" ] || fail "the GBC cartridge's header checksum is ${header[25]}, not $sum"

sample="$work/sample.gb"
"$bin/kavo-make-cart" gb "$sample" --type 0x1B --rom-code 4 --ram-code 3 --title "KAVO INSTALL"
"$bin/kavo-make-cart" save "$work/sample.sav" --size 32768
# --require-sync: a command the program leaves in the page cache is dropped,
# as a real board would never see it.
"$bin/kavo-board" "$board_dir" -f --require-sync --gb "$sample" --save "$work/sample.sav" \
    >"$work/board.log" 2>&1 &
board_pid=$!
for _ in $(seq 100); do
    [ -e "$board_dir/CMD.CMD" ] && break
    kill -0 "$board_pid" 2>/dev/null || break
    sleep 0.1
done
[ -e "$board_dir/CMD.CMD" ] || fail "the installed kavo-board did not come up: $(cat "$work/board.log")"

export KAVO_DRIVES="E=$board_dir"
"$bin/kavo-cli" info >"$work/info.txt" || fail "kavo-cli info failed: $(cat "$work/info.txt")"
grep -q 'KAVO INSTALL' "$work/info.txt" || fail "kavo-cli info shows no title: $(cat "$work/info.txt")"
"$bin/kavo-cli" dump-rom "$work/dump.gb" --auto >"$work/dump.txt" ||
    fail "kavo-cli dump-rom failed: $(cat "$work/dump.txt")"
cmp "$work/dump.gb" "$sample" || fail "the dump differs from the cartridge image"
# The picture commands are a module beside the installed program, opened
# when one runs; the preview also opens the emulator library.
"$bin/kavo-cli" preview "$sample" "$work/preview.png" >"$work/preview.txt" ||
    fail "kavo-cli preview failed: $(cat "$work/preview.txt")"
[ -s "$work/preview.png" ] || fail "kavo-cli preview wrote no picture: $(cat "$work/preview.txt")"
if grep -q 'never synced' "$work/board.log"; then
    fail "kavo-cli left commands in the page cache: $(grep 'never synced' "$work/board.log")"
fi
echo "installed_run.sh: $root: --help, --version, a GBC sample, info, a byte-exact dump and a" \
    "preview passed"
