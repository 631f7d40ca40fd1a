#!/usr/bin/env bash
# The bash completion of kavo-cli offers the commands, the options of a
# command, and for --mbc the controller names the program itself lists.
#
#   tests/install/completion_test.sh COMPLETION_FILE KAVO_CLI
set -uo pipefail
completion=$1
cli=$2
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck disable=SC1090
source "$completion" || exit 1

failures=0
expect() { # EXPECTED WORD... (the last word is the one being completed)
    local expected=$1
    shift
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _kavo_cli "$cli" "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
    if [ "${COMPREPLY[*]}" != "$expected" ]; then
        echo "completing '$*': got '${COMPREPLY[*]}', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

expect "info dump-rom read-save write-save flash check camera-photos preview backups probe-save" ""
expect "dump-rom" "du"
expect "--help --version" "--"
expect "--mbc" dump-rom out.gb --m
expect "--system --save-type --settle" read-save out.sav --s
expect "gb gba" dump-rom out.gb --system g
expect "eeprom" read-save out.sav --save-type e
expect "" info --
expect "--list --preview" check game.gb --
expect "--preview" dump-rom out.gb --p
expect "1 2 4" camera-photos camera.sav photos --scale ""
expect "--no-verify" write-save in.sav --n
expect "--clock" read-save out.sav --c
expect "--reads" dump-rom out.gb --re
expect "1 2" dump-rom out.gb --reads ""
expect "" backups --
expect "backups" ba
expect "probe-save" prob
expect "" probe-save --
expect "--probe-save" read-save out.sav --p
names=$("$cli" --help | sed -n 's/.*--mbc NAME *gb memory controller: \(.*\) (default.*/\1/p' | tr -d ',')
[ -n "$names" ] || {
    echo "kavo-cli --help no longer lists the --mbc names where the completion reads them" >&2
    exit 1
}
# shellcheck disable=SC2086
expect "$(echo $names)" dump-rom out.gb --mbc ""
expect "MBC5" flash rom.gb --mbc MBC5
exit $((failures > 0))
