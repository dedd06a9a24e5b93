#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Windows release from a Windows build (scripts/windows.sh runs this last), in that build
# folder:
#   quellmark-<version>-win64/             the program's folder: quellmark.exe, the Qt and runtime
#                                          DLLs it imports, the Qt plugins it loads, the data files,
#                                          the help page, the licences
#   quellmark-<version>-win64.zip          that folder, for a copy without installing
#   quellmark-<version>-win64-setup.exe    the per-user installer (packaging/windows/quellmark.nsi)
# The same commit gives the same zip and installer, byte for byte, whatever the folder, the time of
# the build or of the checkout, the umask, the locale and the time zone: every time in them is the
# date of the changelog's newest entry. Checks the folder's imports
# (tests/packaging/windows_imports.sh) before packing it. Prints the zip's and the installer's
# paths.
#   scripts/windows-release.sh [build folder]      default build-windows
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=$(realpath "${1:-build-windows}")
triple=x86_64-w64-mingw32

fail() {
    echo "windows-release: $*" >&2
    exit 1
}

[[ -f $build/bin/quellmark.exe ]] || fail "$build/bin/quellmark.exe is not there: run scripts/windows.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[[ $version == "$changelog_version" ]] ||
    fail "the build is version '$version', the changelog's newest entry $changelog_version: one version names one build"
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
# The zip keeps local times; sorting and makensis's messages follow the locale.
export TZ=UTC LC_ALL=C
umask 0022

deps=$(scripts/windows-deps.sh --path)
runtime_dirs=("$deps/qt/bin" "/usr/lib/gcc/$triple/12-posix" "/usr/$triple/lib")
name=quellmark-$version-win64
program=$build/$name
rm -rf "$program" "$build/$name.zip" "$build/$name-setup.exe" "$build/release-work"
mkdir -p "$program" "$build/release-work"

# The Qt plugins the program loads: the platform (without it Qt cannot start), the native look,
# and the reader of the window's icon file.
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)
for plugin in "${plugins[@]}"; do
    mkdir -p "$program/$(dirname "$plugin")"
    cp "$deps/qt/plugins/$plugin" "$program/$plugin"
done
cp "$build/bin/quellmark.exe" "$program/"

imports_of() {
    "$triple-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'
}

# The DLLs: what the program and its plugins import, and what those import in turn, found among
# the Windows builds of Qt and of the compiler's runtime. What Windows provides stays out.
declare -A system_dll=()
while read -r dll; do
    [[ -z $dll || $dll == \#* ]] || system_dll[$dll]=1
done <packaging/windows/system-dlls.txt
queue=("$program/quellmark.exe" "${plugins[@]/#/$program/}")
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        lower=${dll,,}
        [[ -z ${system_dll[$lower]:-} && ! -e $program/$dll ]] || continue
        found=
        for dir in "${runtime_dirs[@]}"; do
            [[ -f $dir/$dll ]] && { found=$dir/$dll; break; }
        done
        [[ -n $found ]] || fail "$(basename "$file") imports $dll, which is neither built here nor part of Windows"
        cp "$found" "$program/$dll"
        queue+=("$program/$dll")
    done < <(imports_of "$file")
done

# No symbols or debug sections: they carry the folders the libraries were built in, and the
# program's users have no use for them. strip dates each file by SOURCE_DATE_EPOCH.
while IFS= read -r -d '' file; do
    case $file in
        *.exe) "$triple-strip" --strip-all "$file" ;;
        *.dll) "$triple-strip" --strip-unneeded "$file" ;;
    esac
done < <(find "$program" -type f -print0)

data_files=$(sed -n 's/^set(QUELLMARK_DATA_FILES \(.*\))$/\1/p' CMakeLists.txt)
[[ -n $data_files ]] || fail "CMakeLists.txt names no QUELLMARK_DATA_FILES"
for file in $data_files index.html; do
    cp "data/$file" "$program/"
done
cp LICENSE "$program/LICENSE.txt"
# The notices and licences of what the DLLs are built from, as Debian gives them for the same
# source versions, and the licence texts those notices point to.
mkdir "$program/licenses"
notices=(Qt:qt6-base-dev ICU:libicu-dev libsodium:libsodium-dev mingw-w64:mingw-w64-x86-64-dev
         GCC:gcc-mingw-w64-base)
for notice in "${notices[@]}"; do
    cp "/usr/share/doc/${notice#*:}/copyright" "$program/licenses/${notice%%:*}.txt"
done
for licence in $(grep -ho '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' \
                     "$program"/licenses/*.txt | sort -u); do
    cp "$licence" "$program/licenses/$(basename "$licence").txt"
done

[[ -z $(find "$program" -type f -name '* *') ]] || fail "a file name in the release holds a blank"
find "$program" -type d -exec chmod 0755 {} +
find "$program" -type f -exec chmod 0644 {} +
find "$program" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

tests/packaging/windows_imports.sh "$program" >/dev/null

# The zip: one folder, its files in one order, no extra fields (owners, Unix times), the same
# times and modes whatever the checkout gave.
(cd "$build" && find "$name" -type f | sort | zip -q -X -D -9 "$build/$name.zip" -@)

# The installer's file lists, in the same order: directories as they come, files in each.
files=$build/release-work/files.nsh
{
    echo '!ifdef INSTALL_FILES'
    (cd "$program" && find . -type d | sort) | while read -r dir; do
        dir=${dir#.}
        echo "    SetOutPath \"\$INSTDIR${dir//\//\\}\""
        (cd "$program" && find ".$dir" -maxdepth 1 -type f | sort) | while read -r file; do
            echo "    File \"\${PROGRAM}/${file#./}\""
        done
    done
    echo '!endif'
    echo '!ifdef UNINSTALL_FILES'
    (cd "$program" && find . -type f | sort) | while read -r file; do
        file=${file#./}
        echo "    Delete \"\$INSTDIR\\${file//\//\\}\""
    done
    # Deepest first, and only when empty.
    (cd "$program" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
        dir=${dir#./}
        echo "    RMDir \"\$INSTDIR\\${dir//\//\\}\""
    done
    echo '!endif'
} >"$files"
size_kib=$(du -s --apparent-size --block-size=1024 "$program" | cut -f1)
makensis -V2 -NOCD -DVERSION="$version" -DPROGRAM="$program" -DFILES="$files" \
    -DICON="$top/src/app/icons/quellmark.ico" -DSIZE_KIB="$size_kib" \
    -DOUTFILE="$build/$name-setup.exe" packaging/windows/quellmark.nsi >/dev/null
rm -rf "$build/release-work"

echo "$build/$name.zip"
echo "$build/$name-setup.exe"
