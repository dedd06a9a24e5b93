#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Quellmark for 64-bit Windows on this Debian machine, from the same tree, into
# build-windows/: build-windows/bin/quellmark.exe with its data files beside it. The libraries it
# links are built once per machine by scripts/windows-deps.sh, which this runs first (it does
# nothing when they are built already).
#
#   scripts/windows.sh           build the program and its tests
#   scripts/windows.sh --test    the same, then run the tests under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=false
for option in "$@"; do
    case "$option" in
        --test) run_tests=true ;;
        *) echo "usage: scripts/windows.sh [--test]" >&2; exit 2 ;;
    esac
done

scripts/windows-deps.sh >/dev/null
deps=$(scripts/windows-deps.sh --path)
# pkg-config reads the Windows libraries' own files, never this machine's.
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig PKG_CONFIG_PATH=
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELLMARK_WERROR=ON \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows-x86_64.cmake" -DQUELLMARK_WINDOWS_DEPS="$deps" \
      -DCMAKE_PREFIX_PATH="$deps/qt;$deps" -DICU_ROOT="$deps" -DQT_HOST_PATH=/usr \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build build-windows -j"$(nproc)"
if $run_tests; then
    ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
fi
echo "build-windows/bin/quellmark.exe"
