#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Anyone can rebuild the Windows release bit for bit. Builds it again with
# scripts/windows.sh --release from a copy of the tree in another folder, with every file dated
# years back, another umask, locale and time zone, and checks that the zip and the installer are
# byte for byte those in <build folder> of this tree (scripts/windows.sh makes them there), and
# that no file in them names either folder or the one the libraries were built in. Prints their
# SHA-256 sums.
#   tests/packaging/windows_rebuild_check.sh [build folder]      default build-windows
set -euo pipefail
cd "$(dirname "$0")/../.."
here=$PWD
built=$(realpath "${1:-build-windows}")

# shellcheck source=tests/packaging/rebuild_elsewhere.sh
. tests/packaging/rebuild_elsewhere.sh

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
release=("quellmark-$version-win64.zip" "quellmark-$version-win64-setup.exe")
for file in "${release[@]}"; do
    [[ -f $built/$file ]] || fail "$built/$file is not there: run scripts/windows.sh first"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rebuild_elsewhere "$scratch" "$scratch/build.log" scripts/windows.sh --release

for file in "${release[@]}"; do
    cmp "$built/$file" "$copy/build-windows/$file" || fail "$file differs between the two builds"
done
(cd "$built" && sha256sum "${release[@]}")

# No folder the release was built in or from shows in it: neither tree, nor the libraries' cache.
unzip -q "$built/${release[0]}" -d "$scratch/unpacked"
cp "$built/${release[1]}" "$scratch/unpacked/"
deps=$(scripts/windows-deps.sh --path)
for folder in "$here" "$copy" "$deps" "$(dirname "$deps")"; do
    if grep -rlaF -- "$folder" "$scratch/unpacked" >"$scratch/named"; then
        fail "the release names the folder $folder in: $(xargs <"$scratch/named")"
    fi
done
echo "the two builds are identical"
