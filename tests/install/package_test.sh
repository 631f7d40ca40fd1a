#!/usr/bin/env bash
# Tests the Debian packages built by scripts/package.sh: unpacks both into a
# temporary root, runs the installed programs against the installed board,
# and runs lintian, failing on any error it reports.
#
#   tests/install/package_test.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${KAVO_BUILD_DIR:-$top/build}}

shopt -s nullglob
programs=("$build"/kavo_*_amd64.deb)
boards=("$build"/kavo-board_*_amd64.deb)
if [ ${#programs[@]} -ne 1 ] || [ ${#boards[@]} -ne 1 ]; then
    echo "package_test.sh: expected one kavo and one kavo-board package in $build" >&2
    exit 1
fi
version=$(dpkg-deb -f "${programs[0]}" Version)
[ "$(basename "${programs[0]}")" = "kavo_${version}_amd64.deb" ] || {
    echo "package_test.sh: ${programs[0]} is not named after its version $version" >&2
    exit 1
}
# The private Squirrel copy must not turn into a dependency on a package
# Debian 12 does not have.
if dpkg-deb -f "${programs[0]}" Depends | grep -q squirrel; then
    echo "package_test.sh: kavo depends on a Squirrel package:" \
        "$(dpkg-deb -f "${programs[0]}" Depends)" >&2
    exit 1
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/kavo-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "${programs[0]}" "$root"
dpkg-deb -x "${boards[0]}" "$root"
"$top/tests/install/installed_run.sh" "$root/usr" "$version"

# --fail-on error: warnings and informational tags are reported, not fatal.
lintian --fail-on error --tag-display-limit 0 "${programs[0]}" "${boards[0]}"
echo "package_test.sh: the packages install, run and pass lintian"
