#!/usr/bin/env bash
# `cmake --install` of both components into a temporary prefix, then the
# installed programs against the installed board.
#
#   tests/install/prefix_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kavo-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
for component in program board; do
    cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
"$(dirname "$0")/installed_run.sh" "$prefix" "$version"
