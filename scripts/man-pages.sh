#!/usr/bin/env bash
# Writes the manual pages of kavo-cli, kavo-board and kavo-make-cart from their --help into
# packaging/man/, or with --check only compares them and fails when a page no
# longer matches its program's --help (the date line aside).
#
#   scripts/man-pages.sh [--check] [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
check=false
if [ "${1:-}" = "--check" ]; then
    check=true
    shift
fi
build=${1:-${KAVO_BUILD_DIR:-$top/build}}
command -v help2man >/dev/null || {
    echo "man-pages.sh: help2man is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || {
    echo "man-pages.sh: no project version in $build/CMakeCache.txt" >&2
    exit 1
}

# help2man sets a "Usage:" block as one indented paragraph, which man fills
# into a single run of words; each usage line stays a line between .nf/.fi.
unfilled_usage() {
    awk '
        usage == 2 && /^\.(PP|SH|SS|TP|IP)/ { print ".fi"; usage = 0 }
        { print }
        usage == 1 { usage = /^\.IP$/ ? 2 : 0; if (usage) print ".nf" }
        /^\.SS "Usage:"$/ { usage = 1 }
        END { if (usage == 2) print ".fi" }
    '
}

generate() { # PROGRAM SUMMARY
    help2man --no-info --no-discard-stderr --version-string="$1 $version" \
        --name="$2" "$build/bin/$1" | unfilled_usage
}

# The month in the title line changes with the day the page is written.
undated() { sed -E '1,/^\.TH /s/^(\.TH [^"]*"[^"]*") "[^"]*"/\1 ""/' "$1"; }

status=0
while IFS='|' read -r program summary; do
    page="$top/packaging/man/$program.1"
    fresh=$(mktemp)
    generate "$program" "$summary" >"$fresh"
    if $check; then
        if ! diff -u <(undated "$page") <(undated "$fresh"); then
            echo "man-pages.sh: $page is out of date; run scripts/man-pages.sh" >&2
            status=1
        fi
    else
        mv "$fresh" "$page"
        echo "man-pages.sh: wrote $page"
    fi
    rm -f "$fresh"
done <<'PAGES'
kavo-cli|drive the USB cartridge dump board without a window
kavo-board|an emulated cartridge dump board as a FUSE file system
kavo-make-cart|write sample cartridge images and save files for kavo-board
PAGES
exit $status
