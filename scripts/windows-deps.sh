#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds what the Windows build of Quellmark links, once per machine: Qt (Core, Gui, Widgets,
# Test, with the windows, offscreen and minimal platform plugins and the windowsvista style), ICU
# (common, static, with just the data that international host names need) and libsodium
# (static), for 64-bit Windows, from Debian's own source packages with Debian's patches applied.
# Debian's Qt of the same version serves as the host tools. The result goes to a cache outside
# the tree, named by a hash of this recipe and of the source versions; run again, it does nothing.
# Prints the cache folder last.
#
#   scripts/windows-deps.sh           build the cache when it is missing
#   scripts/windows-deps.sh --path    print the folder the current recipe builds, build nothing
#   scripts/windows-deps.sh --check   exit 0 when that folder is complete, 1 otherwise
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

qt_version=6.4.2+dfsg-10
icu_version=72.1-3+deb12u1
sodium_version=1.0.18-1+deb12u1
toolchain=$top/cmake/windows-x86_64.cmake
triple=x86_64-w64-mingw32

recipe_hash=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)
cache_root=${QUELLMARK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quellmark}
prefix=$cache_root/win64-$recipe_hash

case "${1:-}" in
    --path) echo "$prefix"; exit 0 ;;
    --check) [ -f "$prefix/complete" ]; exit ;;
    "") ;;
    *) echo "usage: scripts/windows-deps.sh [--path|--check]" >&2; exit 2 ;;
esac

if [ -f "$prefix/complete" ]; then
    echo "The Windows dependencies for this recipe are built already:"
    echo "$prefix"
    exit 0
fi

"$top/scripts/setup.sh" --with-windows
started=$(date +%s)
jobs=$(nproc)

# Everything but the result is built in a scratch folder beside it, so that a build that fails
# or is stopped leaves no half-made cache behind, and one that starts again starts clean.
work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/src" "$prefix"

# Source packages come from the archive this machine installs from, through an apt folder of our
# own: the machine's own lists and settings stay as they are.
grep -h -E '^(URIs|Suites|Components|Signed-By):' /etc/apt/sources.list.d/debian.sources >/dev/null ||
    { echo "windows-deps: no Debian archive in /etc/apt/sources.list.d/debian.sources" >&2; exit 1; }
sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    >"$work/apt/parts/debian-src.sources"
apt_options=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$work/apt/parts"
             -o "Dir::State::Lists=$work/apt/lists" -o "Debug::NoLocking=1"
             -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update -qq
(cd "$work/src" &&
    apt-get "${apt_options[@]}" source --download-only -qq \
        "qt6-base=$qt_version" "icu=$icu_version" "libsodium=$sodium_version")
# apt checked the files against the archive's signed index; dpkg-source checks them against the
# .dsc and applies Debian's patches.
for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source -x "$(basename "$dsc")" >>"$work/unpack.log" 2>&1) ||
        { tail -n 20 "$work/unpack.log" >&2; exit 1; }
done
qt_src=$(echo "$work"/src/qt6-base-*/)
icu_src=$(echo "$work"/src/icu-*/)
sodium_src=$(echo "$work"/src/libsodium-*/)

# Paths of the scratch folder must not reach the binaries, or no two machines build alike.
prefix_map="-ffile-prefix-map=$work=/quellmark-deps"

# Each step's output goes to a log of its own, shown when the step fails.
run_logged() {
    local log=$work/$1.log
    shift
    "$@" >>"$log" 2>&1 || { echo "windows-deps: failed: $*" >&2; tail -n 40 "$log" >&2; exit 1; }
}

echo "== libsodium"
# Debian's source has no generated configure script: Debian's own build makes it the same way.
(cd "$sodium_src" && run_logged sodium autoreconf -fi)
mkdir -p "$work/sodium" && cd "$work/sodium"
run_logged sodium env CFLAGS="-O2 $prefix_map" "$sodium_src/configure" --host=$triple \
    --prefix="$prefix" --enable-static --disable-shared --disable-ssp --with-pic=no
run_logged sodium make -j"$jobs"
run_logged sodium make install
# The static library must be declared as such, or its header asks for DLL imports.
sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DSODIUM_STATIC/' "$prefix/lib/pkgconfig/libsodium.pc"

echo "== ICU"
# A build for this machine first: ICU's cross build runs its own tools from it.
mkdir -p "$work/icu-host" && cd "$work/icu-host"
run_logged icu "$icu_src/source/configure" --disable-tests --disable-samples --disable-extras
run_logged icu make -j"$jobs"
# The data package holds only what UTS #46 processing reads (its normalization data; the rest it
# needs is compiled into the library), so the program does not carry 30 MB of locale data.
icu_major=$(sed -n 's/^#define U_ICU_VERSION_MAJOR_NUM \([0-9]*\).*/\1/p' \
    "$icu_src/source/common/unicode/uvernum.h")
icu_tool() {
    local tool=$1
    shift
    run_logged icu env LD_LIBRARY_PATH="$work/icu-host/lib" "$work/icu-host/bin/$tool" "$@"
}
icu_tool icupkg -tl -s "$icu_src/source/data/in" -a uts46.nrm new "$work/icudt${icu_major}l.dat"
mkdir -p "$work/icu-data"
# Assembly, not C: only there does genccode name the symbol as ICU's library looks it up.
icu_tool genccode -q -a gcc-mingw64 -e "icudt$icu_major" --skip-dll-export -d "$work/icu-data" \
    "$work/icudt${icu_major}l.dat"
mkdir -p "$work/icu-win/lib" "$work/icu-win/bin" && cd "$work/icu-win"
run_logged icu env CFLAGS="-O2 $prefix_map" CXXFLAGS="-O2 -std=c++17 $prefix_map" \
    CPPFLAGS="-DU_STATIC_IMPLEMENTATION" \
    "$icu_src/source/configure" --host=$triple --prefix="$prefix" \
    --with-cross-build="$work/icu-host" --enable-static --disable-shared --disable-tools \
    --disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex \
    --with-data-packaging=static
run_logged icu make -j"$jobs" -C stubdata
run_logged icu make -j"$jobs" -C common
run_logged icu make -C common install
run_logged icu $triple-gcc-posix -c "$work/icu-data/icudt${icu_major}l_dat.S" \
    -o "$work/icu-data/icudt.o"
run_logged icu $triple-gcc-ar-posix rcD "$prefix/lib/libicudt.a" "$work/icu-data/icudt.o"
# ICU names its static libraries with an "s" on Windows; CMake's FindICU looks for the plain names.
mv "$prefix/lib/libsicuuc.a" "$prefix/lib/libicuuc.a"

echo "== Qt"
# Qt's MIME database goes into Qt6Core.dll compressed: by gzip -n, since CMake's own archiving
# writes the time of the build into it and no two machines would build the same library.
# Qt's Windows defaults stay for Gui (opengl, direct2d and DirectWrite: the platform plugin needs
# them all); only whole modules and optional formats the program does not use are left out.
# Libraries Qt bundles are used over the system's, which this machine has for Linux only.
qt_off=(dbus network sql xml concurrent printsupport vulkan tabletevent icu zstd jpeg gif
        system_zlib system_png system_pcre2 system_freetype system_harfbuzz
        system_doubleconversion system_jpeg system_libb2 pkg_config)
qt_options=()
for feature in "${qt_off[@]}"; do
    qt_options+=("-DFEATURE_$feature=OFF")
done
mkdir -p "$work/qt" && cd "$work/qt"
run_logged qt cmake -S "$qt_src" -B . -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix/qt" \
    -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_AVOID_CMAKE_ARCHIVING_API=ON \
    "${qt_options[@]}"
run_logged qt nice cmake --build . -j"$jobs"
run_logged qt cmake --install .

cat >"$prefix/versions" <<VERSIONS
qt6-base $qt_version
icu $icu_version
libsodium $sodium_version
recipe $recipe_hash
VERSIONS
cd /
rm -rf "$work"
touch "$prefix/complete"
elapsed=$(( $(date +%s) - started ))
echo "Built the Windows dependencies in $((elapsed / 60)) min $((elapsed % 60)) s on $jobs cores:"
echo "$prefix"
