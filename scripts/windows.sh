#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Quellmark for 64-bit Windows on this Debian machine, from the same tree, into
# build-windows/: build-windows/bin/quellmark.exe with its data files beside it, then the release
# made from it (scripts/windows-release.sh): quellmark-<version>-win64.zip and
# quellmark-<version>-win64-setup.exe, whose paths it prints last. The libraries it links are
# built once per machine by scripts/windows-deps.sh, which this runs first (it does nothing when
# they are built already).
#
#   scripts/windows.sh            build the program and its tests, then the release
#   scripts/windows.sh --test     the same, running the tests under Wine before the release
#   scripts/windows.sh --release  build the program alone, then the release: the same zip and
#                                 installer, sooner
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=false
targets=()
for option in "$@"; do
    case "$option" in
        --test) run_tests=true ;;
        --release) targets=(--target quellmark) ;;
        *) echo "usage: scripts/windows.sh [--test | --release]" >&2; exit 2 ;;
    esac
done
if $run_tests && ((${#targets[@]})); then
    echo "usage: scripts/windows.sh [--test | --release]" >&2
    exit 2
fi

scripts/windows-deps.sh >/dev/null
deps=$(scripts/windows-deps.sh --path)
# pkg-config reads the Windows libraries' own files, never this machine's.
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig PKG_CONFIG_PATH=
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELLMARK_WERROR=ON \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows-x86_64.cmake" -DQUELLMARK_WINDOWS_DEPS="$deps" \
      -DCMAKE_PREFIX_PATH="$deps/qt;$deps" -DICU_ROOT="$deps" -DQT_HOST_PATH=/usr \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
# Every time the build writes into what it makes is that of the changelog's newest entry, as in
# the Debian package: rcc dates the resources it compiles by it. rcc does not know to compile them
# again when that date changes, so the build folder's compiled resources go when it does.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
stamp=build-windows/source-date-epoch
if [[ ! -f $stamp || $(cat "$stamp") != "$SOURCE_DATE_EPOCH" ]]; then
    find build-windows -name 'qrc_*.cpp' -delete
    echo "$SOURCE_DATE_EPOCH" >"$stamp"
fi
cmake --build build-windows -j"$(nproc)" "${targets[@]}"
if $run_tests; then
    ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
fi
scripts/windows-release.sh build-windows
