#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Nothing missing, nothing extra in the Windows release. Reads the imports of quellmark.exe and of
# every DLL in the program's folder, its plugin folders included (objdump -p), and fails when:
#   - one names a DLL that is neither in the program's folder (where Windows looks for the DLLs a
#     program imports) nor part of Windows (packaging/windows/system-dlls.txt);
#   - a DLL in the program's folder is imported by nothing shipped;
#   - a DLL in a subfolder is not a Qt plugin of the kind Qt loads from that folder;
#   - there is no platform plugin, without which Qt cannot start.
# Prints each file with what it imports.
#   tests/packaging/windows_imports.sh <program folder | release zip>
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
triple=x86_64-w64-mingw32

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ $# -eq 1 ]] || { echo "usage: tests/packaging/windows_imports.sh <program folder | zip>" >&2; exit 2; }
if [[ -f $1 && $1 == *.zip ]]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    unzip -q "$1" -d "$scratch"
    folders=("$scratch"/*/)
    [[ ${#folders[@]} -eq 1 ]] || fail "$1 does not hold exactly one folder"
    program=${folders[0]%/}
else
    program=$(realpath "$1")
fi
[[ -f $program/quellmark.exe ]] || fail "$program holds no quellmark.exe"

declare -A system_dll=()
while read -r dll; do
    [[ -z $dll || $dll == \#* ]] || system_dll[$dll]=1
done <"$here/packaging/windows/system-dlls.txt"

# What Qt loads from each plugin folder: the interface its plugins name in their metadata.
declare -A plugin_interface=(
    [platforms]=org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface
    [styles]=org.qt-project.Qt.QStyleFactoryInterface
    [imageformats]=org.qt-project.Qt.QImageIOHandlerFactoryInterface
)

declare -A shipped=() imported=()
while IFS= read -r -d '' file; do
    relative=${file#"$program"/}
    if [[ $relative == */* ]]; then
        folder=${relative%%/*}
        interface=${plugin_interface[$folder]:-}
        [[ -n $interface ]] || fail "$relative lies in $folder/, where Qt loads no plugins"
        grep -qaF "$interface" "$file" || fail "$relative is not a Qt plugin of $folder/ ($interface)"
    else
        shipped[${relative,,}]=$relative
    fi
done < <(find "$program" -type f -iname '*.dll' -print0)

ls "$program"/platforms/*.dll >/dev/null 2>&1 || fail "no platform plugin in platforms/: Qt cannot start"

missing=()
while IFS= read -r -d '' file; do
    relative=${file#"$program"/}
    dlls=$("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
    [[ -n $dlls ]] || fail "objdump reads no imports from $relative"
    echo "$relative:" $dlls
    for dll in $dlls; do
        lower=${dll,,}
        if [[ -n ${shipped[$lower]:-} ]]; then
            imported[$lower]=1
        elif [[ -z ${system_dll[$lower]:-} ]]; then
            missing+=("$relative imports $dll")
        fi
    done
done < <(find "$program" -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0 | sort -z)

((${#missing[@]} == 0)) ||
    fail "neither shipped nor part of Windows: $(printf '%s; ' "${missing[@]}")"
for dll in "${!shipped[@]}"; do
    [[ -n ${imported[$dll]:-} ]] || fail "${shipped[$dll]} is shipped but nothing imports it"
done
echo "every import is shipped or part of Windows, and every shipped DLL is used"
