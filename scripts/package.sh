#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then builds the Debian package in build-package/ (the program alone, no
# tests) with the distribution's hardening flags as dpkg-buildflags gives them: fortified functions,
# stack protector, read-only relocations bound at start (relro, bind-now). Prints the package's path.
#   scripts/package.sh [--lintian]     --lintian: also check the package with Debian's lintian
set -euo pipefail
cd "$(dirname "$0")/.."
lintian=false
case "${1:-}" in
    "") ;;
    --lintian) lintian=true ;;
    *) echo "usage: scripts/package.sh [--lintian]" >&2; exit 2 ;;
esac
if $lintian; then scripts/setup.sh --with-package --with-lintian; else scripts/setup.sh --with-package; fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS, so the preprocessor's flags (_FORTIFY_SOURCE) ride with the compiler's.
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Build type None: the optimisation and debug flags are the distribution's, not CMake's.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=None -DQUELLMARK_TESTS=OFF \
      -DQUELLMARK_BENCH=OFF "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
      "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags"
cmake --build build-package -j2
(cd build-package && cpack -G DEB >/dev/null)
package=$(ls build-package/quellmark_*.deb)
if $lintian; then
    # Errors and warnings fail the check; pedantic and experimental tags are shown as well.
    lintian --fail-on error,warning --display-info --display-experimental "$package"
fi
echo "$package"
