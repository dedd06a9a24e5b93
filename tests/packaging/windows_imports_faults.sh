#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The imports check (windows_imports.sh) fails on each way a release folder can go wrong, and
# says which file is at fault: each case below damages a copy of the given folder and names what
# the check must say about it.
#   tests/packaging/windows_imports_faults.sh <program folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
release=$(realpath "${1:?usage: tests/packaging/windows_imports_faults.sh <program folder>}")
deps=$("$here/../../scripts/windows-deps.sh" --path)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# <what is done to the copy>|<what the check must say>
cases=(
    'rm Qt6Gui.dll|quellmark.exe imports Qt6Gui.dll'
    'rm libwinpthread-1.dll|libstdc++-6.dll imports libwinpthread-1.dll'
    'cp "$deps/qt/bin/Qt6OpenGL.dll" .|Qt6OpenGL.dll is shipped but nothing imports it'
    'mkdir bearer && cp platforms/qwindows.dll bearer/|bearer/qwindows.dll lies in bearer/, where Qt loads no plugins'
    'cp "$deps/qt/plugins/platforms/qminimal.dll" styles/|styles/qminimal.dll is not a Qt plugin of styles/'
    'mv platforms/qwindows.dll styles/qwindows.dll|styles/qwindows.dll is not a Qt plugin of styles/'
    'rm platforms/qwindows.dll|no platform plugin in platforms/'
)
failed=0
for case in "${cases[@]}"; do
    damage=${case%%|*}
    expected=${case#*|}
    rm -rf "$scratch/copy"
    cp -r "$release" "$scratch/copy"
    (cd "$scratch/copy" && deps=$deps eval "$damage")
    if "$here/windows_imports.sh" "$scratch/copy" >/dev/null 2>"$scratch/said"; then
        echo "FAIL: the check passed a folder after: $damage" >&2
        failed=1
    elif ! grep -qF -- "$expected" "$scratch/said"; then
        echo "FAIL: after '$damage' the check said '$(cat "$scratch/said")', not '$expected'" >&2
        failed=1
    fi
done
((failed == 0)) || exit 1
echo "the imports check refuses each of the ${#cases[@]} damaged folders, naming the fault"
