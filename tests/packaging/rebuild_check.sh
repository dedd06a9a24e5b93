#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Anyone can rebuild the Debian packages bit for bit. Builds them again with scripts/package.sh from
# a copy of the tree in another folder, with every file dated years back, another umask, locale and
# time zone, and checks that both packages are byte for byte those built in <package folder> of this
# tree (scripts/package.sh builds them there), and that neither package names either folder.
# Prints the packages' SHA-256 sums.
#   tests/packaging/rebuild_check.sh [package folder]      default build-package
set -euo pipefail
cd "$(dirname "$0")/../.."
here=$PWD
built=$(realpath "${1:-build-package}")

# shellcheck source=tests/packaging/rebuild_elsewhere.sh
. tests/packaging/rebuild_elsewhere.sh

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

name=quellmark_$(dpkg-parsechangelog -S Version)_$(dpkg-architecture -q DEB_HOST_ARCH).deb
packages=("$name" "${name/quellmark_/quellmark-dbgsym_}")
for package in "${packages[@]}"; do
    [[ -f $built/$package ]] || fail "$built/$package is not there: run scripts/package.sh first"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rebuild_elsewhere "$scratch" "$scratch/build.log" scripts/package.sh

for package in "${packages[@]}"; do
    cmp "$built/$package" "$copy/build-package/$package" ||
        fail "$package differs between the two builds"
done
(cd "$built" && sha256sum "${packages[@]}")

# No folder the packages were built in shows in them, in the program or in its debug symbols.
for package in "${packages[@]}"; do
    rm -rf "$scratch/unpacked"
    dpkg-deb -x "$built/$package" "$scratch/unpacked"
    # Debug sections are stored compressed, where no folder name could be read.
    while IFS= read -r -d '' file; do
        if cmp -s -n 4 "$file" <(printf '\177ELF'); then
            objcopy --decompress-debug-sections "$file"
        fi
    done < <(find "$scratch/unpacked" -type f -print0)
    for folder in "$here" "$copy"; do
        if grep -rlF -- "$folder" "$scratch/unpacked" >"$scratch/named"; then
            fail "$package names the build folder $folder in: $(xargs <"$scratch/named")"
        fi
    done
done
echo "the two builds are identical"
