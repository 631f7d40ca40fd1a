#!/usr/bin/env bash
# Installs every build and test dependency of Kavo on a Debian 12 machine.
# Safe to run again: packages already present are left alone, and the extra
# package source for Squirrel is written only once.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then exec sudo -E "$0" "$@"; fi
    echo "install-deps.sh must run as root" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
    build-essential cmake ninja-build pkg-config clang-format
    clang libclang-rt-14-dev llvm
    qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
    libfuse3-dev fuse3
    googletest libgtest-dev libgmock-dev libbenchmark-dev time
    nettle-dev zlib1g-dev
    libmgba-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    wine wine64
    xvfb xauth imagemagick
    help2man librsvg2-bin lintian desktop-file-utils appstream dpkg-dev bash-completion
)
SQUIRREL_PACKAGES=(libsquirrel-dev libsquirrel3-0)

SOURCE_FILE=/etc/apt/sources.list.d/kavo-bullseye.sources
PIN_FILE=/etc/apt/preferences.d/kavo-bullseye-squirrel

# Squirrel 3.1 is not packaged for bookworm, but bullseye's build installs
# cleanly there. The extra suite is a copy of the system's own Debian entry
# with only the suite changed, so no mirror is named here.
add_bullseye_source() {
    [ -f "$SOURCE_FILE" ] && return 0
    local entry=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # First deb822 stanza that carries the main archive (not security).
        entry=$(awk -v RS= '/Suites:[^\n]*bookworm/ && !/debian-security/ { print; exit }' \
            /etc/apt/sources.list.d/debian.sources)
        if [ -n "$entry" ]; then
            printf '%s\n' "$entry" |
                sed -E 's/^Suites:.*/Suites: bullseye/' >"$SOURCE_FILE"
            return 0
        fi
    fi
    if [ -f /etc/apt/sources.list ]; then
        entry=$(grep -E '^deb\s' /etc/apt/sources.list | grep -v security | grep -E '\sbookworm\s' | head -n 1 || true)
        if [ -n "$entry" ]; then
            rm -f "$SOURCE_FILE"
            printf '%s\n' "$entry" | sed -E 's/\sbookworm\s/ bullseye /' \
                >/etc/apt/sources.list.d/kavo-bullseye.list
            touch "$SOURCE_FILE" # marks the work as done
            return 0
        fi
    fi
    echo "install-deps.sh: no Debian bookworm source entry found to copy" >&2
    exit 1
}

write_pin() {
    cat >"$PIN_FILE" <<'PIN'
# Only the Squirrel packages may come from bullseye.
Package: *
Pin: release n=bullseye
Pin-Priority: -10

Package: libsquirrel-dev libsquirrel3-0
Pin: release n=bullseye
Pin-Priority: 500
PIN
}

missing() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

add_bullseye_source
write_pin

need=$(missing "${PACKAGES[@]}" "${SQUIRREL_PACKAGES[@]}")
if [ -n "$need" ]; then
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $need
fi

# FUSE needs its device node; containers sometimes lack it.
if [ ! -e /dev/fuse ]; then
    mknod -m 666 /dev/fuse c 10 229 || true
fi
echo "install-deps.sh: all dependencies present"
