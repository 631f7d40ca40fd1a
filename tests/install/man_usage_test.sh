#!/usr/bin/env bash
# A manual page shows its program's usage lines as lines: each line of the
# "Usage:" block of PROGRAM --help is a line of the rendered PAGE, not words
# filled into one paragraph.
#
#   tests/install/man_usage_test.sh PAGE PROGRAM
set -euo pipefail
page=$1
program=$2

fail() {
    echo "man_usage_test.sh: $*" >&2
    exit 1
}

# Runs of blanks are one blank: the page may indent and align differently.
squeeze() { sed -E 's/[[:space:]]+/ /g; s/^ //; s/ $//'; }

help=$("$program" --help) || fail "$program --help exited $?"
usage=$(printf '%s\n' "$help" | sed -n '/^Usage:$/,/^$/p' | sed '1d;/^$/d' | squeeze)
[ -n "$usage" ] || fail "$program --help has no Usage: block"
# Wide enough that no usage line has to be broken.
rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b | squeeze)

missing=0
while IFS= read -r line; do
    if ! grep -qxF -- "$line" <<<"$rendered"; then
        echo "man_usage_test.sh: $page does not show this usage line as a line: $line" >&2
        missing=1
    fi
done <<<"$usage"
[ "$missing" -eq 0 ] || {
    echo "man_usage_test.sh: the page shows:" >&2
    grep -A12 '^Usage:' <<<"$rendered" >&2 || true
    exit 1
}
echo "man_usage_test.sh: $page shows the $(wc -l <<<"$usage") usage lines of $program line by line"
