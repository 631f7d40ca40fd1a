#!/usr/bin/env bash
# Cross-compiles the device layer and the file writer for Windows with
# MinGW-w64, so that their Win32 code is compiled on every test run, and the
# device tests that run under Wine (tests/wine).
#
# The cipher needs nettle, which Debian ships for no MinGW target: Debian's
# own source package is fetched with apt-get (into the build folder, with its
# own package lists, leaving the machine's apt state alone) and its libnettle
# is built once with the cross compiler.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build-windows}
deps=$out/deps
nettle=$deps/nettle

build_nettle() {
    [ -f "$nettle/lib/libnettle.a" ] && return 0
    local work=$deps/nettle-source
    rm -rf "$work"
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts"
    cat >"$work/parts/debian-source.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    local apt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts"
        -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
        -o APT::Sandbox::User=root)
    apt-get "${apt[@]}" update -qq
    (cd "$work" && apt-get "${apt[@]}" source --download-only -qq nettle)
    tar -xzf "$work"/nettle_*.orig.tar.gz -C "$work"
    (cd "$work"/nettle-[0-9]* &&
        ./configure -q --host=x86_64-w64-mingw32 --prefix="$nettle" --disable-shared \
            --disable-public-key --disable-assembler --disable-documentation \
            --disable-openssl >/dev/null &&
        make -s -j2 libnettle.a >/dev/null &&
        mkdir -p "$nettle/lib" "$nettle/include/nettle" &&
        cp libnettle.a "$nettle/lib/" && cp ./*.h "$nettle/include/nettle/")
    rm -rf "$work"
    echo "cross-windows.sh: nettle built for MinGW in $nettle"
}

build_nettle
cmake -S "$top" -B "$out" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
    -DKAVO_BUILD_TESTS=OFF -DKAVO_BUILD_EMULATOR=OFF -DKAVO_WERROR=ON \
    -DKAVO_WINE_TESTS=ON \
    -DKAVO_NETTLE_LIBRARY="$nettle/lib/libnettle.a" -DKAVO_NETTLE_INCLUDE="$nettle/include"
cmake --build "$out" --target kavo_files kavo_device kavo_wine_tests -j2
echo "cross-windows.sh: kavo_files, kavo_device and kavo_wine_tests built for Windows"
