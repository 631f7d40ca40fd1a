#!/usr/bin/env bash
# Tests the Debian packages built by scripts/package.sh: unpacks both into a
# temporary root, runs the installed programs against the installed board,
# installs and purges them with dpkg in a root of their own (nothing may be
# left), and runs lintian, failing on any error it reports.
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

# A translated window without a CJK font shows boxes, and without Qt's own
# translations English buttons: the package recommends both.
recommends=$(dpkg-deb -f "${programs[0]}" Recommends)
for wanted in fonts-noto-cjk qttranslations5-l10n; do
    grep -qw -- "$wanted" <<<"$recommends" || {
        echo "package_test.sh: kavo does not recommend $wanted (Recommends: $recommends)" >&2
        exit 1
    }
done

root=$(mktemp -d "${TMPDIR:-/tmp}/kavo-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "${programs[0]}" "$root"
dpkg-deb -x "${boards[0]}" "$root"
"$top/tests/install/installed_run.sh" "$root/usr" "$version"

# Install and purge with dpkg in a root with an empty package database of its
# own (the dependencies are the machine's, hence --force-depends), with a
# translation copied beside the program as the README says to choose one.
# Afterwards only that database may be left.
installed="$root/installed"
mkdir -p "$installed/var/lib/dpkg/info" "$installed/var/lib/dpkg/updates"
touch "$installed/var/lib/dpkg/status" "$installed/var/lib/dpkg/available"
# dpkg's notes on the dependencies it ignores are shown only when it fails.
in_root() {
    dpkg --root="$installed" --force-depends --force-not-root --force-script-chrootless "$@" \
        >"$root/dpkg.log" 2>&1 || {
        cat "$root/dpkg.log" >&2
        echo "package_test.sh: dpkg $* failed" >&2
        exit 1
    }
}
in_root --install "${programs[0]}" "${boards[0]}"
cp "$installed/usr/share/kavo/translations/kavo_jpn.qm" "$installed/usr/lib/kavo/"
in_root --purge kavo kavo-board
left=$(cd "$installed" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
    -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
if [ -n "$left" ]; then
    echo "package_test.sh: dpkg --purge left these behind:" >&2
    echo "$left" >&2
    exit 1
fi

# --fail-on error: warnings and informational tags are reported, not fatal.
lintian --fail-on error --tag-display-limit 0 "${programs[0]}" "${boards[0]}"
echo "package_test.sh: the packages install, run and pass lintian"
