#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then builds the Debian packages with Debian's own tools (debian/, run by
# dpkg-buildpackage): the program alone, no tests, in build-package/, with the distribution's
# hardening flags. quellmark_<version>_<arch>.deb holds the program, stripped;
# quellmark-dbgsym_<version>_<arch>.deb its debug symbols. The same commit gives the same bytes,
# whatever the folder, the time of the build or of the checkout, the locale and the umask: every
# time comes from the changelog's newest entry. Prints the two packages' paths.
#   scripts/package.sh [--lintian]     --lintian: also check the packages with Debian's lintian
set -euo pipefail
cd "$(dirname "$0")/.."
lintian=false
case "${1:-}" in
    "") ;;
    --lintian) lintian=true ;;
    *) echo "usage: scripts/package.sh [--lintian]" >&2; exit 2 ;;
esac
if $lintian; then scripts/setup.sh --with-package --with-lintian; else scripts/setup.sh --with-package; fi

out=$PWD/build-package
name=quellmark_$(dpkg-parsechangelog -S Version)_$(dpkg-architecture -q DEB_HOST_ARCH)
# Binary packages only, unsigned; the build information and changes files land beside the
# packages rather than in the parent folder.
QUELLMARK_PACKAGE_DIR=$out dpkg-buildpackage -b --no-sign -j2 \
    --buildinfo-option="-u$out" --buildinfo-file="$out/$name.buildinfo" \
    --changes-option="-u$out" --changes-file="$out/$name.changes"
packages=("$out/$name.deb" "$out/${name/quellmark_/quellmark-dbgsym_}.deb")
if $lintian; then
    # Errors and warnings fail the check; pedantic and experimental tags are shown as well.
    lintian --fail-on error,warning --display-info --display-experimental "${packages[@]}"
fi
printf '%s\n' "${packages[@]}"
