#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer, used as a user would, under Wine from a fresh prefix of its own on a
# display of its own:
#   1. run silently (/S), it asks for no administrator rights and puts exactly the release's files
#      in %LOCALAPPDATA%\Programs\Quellmark, a shortcut in the user's Start menu and the uninstall
#      entry in HKCU;
#   2. the shortcut starts the installed program and its window paints; Qt looks for plugins in
#      the program's folder alone, and every DLL shipped is loaded;
#   3. the program saves a bundle with login details to Documents and one to its own folder
#      (where its save dialog may start), from a site list of the user's own in %APPDATA%;
#   4. a second install over it leaves the bundles, the key and the user's list as they were, and
#      the program opens both bundles again, login details included;
#   5. the uninstaller takes away the program's files, the shortcut and the uninstall entry, and
#      leaves the bundles, the key and the user's list; the program folder goes once nothing of
#      the user's is left in it.
# The program is driven by tests/packaging/windows/install_probe.cpp, a Qt plugin that this builds
# into <build folder>/install-probe/ and Qt loads into it; nothing of the probe is installed.
#   tests/packaging/windows_install_check.sh [build folder]      default build-windows
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build-windows}")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() {
    echo "== $*"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=quellmark-$version-win64
setup=$build/$name-setup.exe
zip=$build/$name.zip
probe=$build/install-probe
for file in "$setup" "$zip"; do
    [[ -f $file ]] || fail "$file is not there: run scripts/windows.sh"
done
cmake --build "$build" --target quellmark_install_probe >/dev/null ||
    fail "the probe does not build in $build"

# The installer says it runs as the user who starts it; without that, Windows takes a program
# named "setup" for one that needs an administrator and asks for one.
grep -qaF '<requestedExecutionLevel level="asInvoker"' "$setup" ||
    fail "the installer does not ask to run as the user who starts it (asInvoker)"

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
    [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/unpacked" "$scratch/kept"
unzip -q "$zip" -d "$scratch/unpacked"
release=$scratch/unpacked/$name

# Wine links the prefix's Documents and Desktop to $HOME and puts menu entries and icons for
# every shortcut into $HOME: here both stay inside the scratch folder, and no menu is written.
export HOME=$scratch/home WINEPREFIX=$scratch/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Xvfb picks a free display and writes its number into the pipe.
mkfifo "$scratch/display"
exec {display_fd}<>"$scratch/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display <&"$display_fd" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$display

step "a fresh prefix"
wineboot -i >/dev/null 2>&1
wineserver -w
step "one version names the build: the changelog's, in the files' version resources and --version"
# The fixed version Explorer shows, and the text versions beside it.
resource_versions() {
    python3 - "$1" <<'PYTHON'
import re, struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no version resource")
_, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, at)
dotted = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
print("fixed", dotted(file_ms, file_ls), dotted(product_ms, product_ls))
for key in ("FileVersion", "ProductVersion"):
    found = re.search(key.encode("utf-16-le") + rb"\0\0(?:\0\0)?((?:[^\0]\0)+)", data)
    print(key, found.group(1).decode("utf-16-le") if found else "none")
PYTHON
}
for file in "$release/quellmark.exe" "$setup"; do
    expected=$(printf '%s\n' "fixed $version.0 $version.0" "FileVersion $version" "ProductVersion $version")
    [[ $(resource_versions "$file") == "$expected" ]] ||
        fail "$(basename "$file") carries the versions $(resource_versions "$file" | xargs), not $version"
done
said=$(wine "$release/quellmark.exe" --version | tr -d '\r')
[[ $said == "Quellmark $version" ]] || fail "quellmark.exe --version says '$said', not Quellmark $version"

# The user's folders as Windows has them: folders of their own, not links to a Unix home.
user_folders=$(wine cmd /c 'echo %USERPROFILE%' | tr -d '\r')
user_home=$(winepath -u "$user_folders")
for link in "$user_home"/*; do
    if [[ -L $link ]]; then
        rm "$link"
        mkdir "$link"
    fi
done

win() { # The Unix path of a Windows one in the prefix.
    winepath -u "$1" | sed 's:/$::'
}
local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
app_data=$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')
program_win="$local_app_data\\Programs\\Quellmark"
program=$(win "$program_win")
shortcut=$(win "$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Quellmark.lnk")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quellmark'
documents_bundle_win="$user_folders\\Documents\\my sites.bundle"
folder_bundle_win="$program_win\\kept in the program folder.bundle"
key=$(win "$local_app_data\\Quellmark\\bundle.key")
own_list=$(win "$app_data\\Quellmark\\vqr878qth.vqr")

# Runs the installed program with the probe; the probe's report lands in $scratch/report.
# <how> is "shortcut" or "folder".
run_probed() {
    local how=$1 action=$2
    rm -f "$scratch/report"
    export WINEQT_PLUGIN_PATH WINEQT_QPA_GENERIC_PLUGINS=quellmarkinstallprobe
    WINEQT_PLUGIN_PATH=$(winepath -w "$probe")
    export QUELLMARK_PROBE_DO=$action
    export QUELLMARK_PROBE_REPORT
    QUELLMARK_PROBE_REPORT=$(winepath -w "$scratch/report")
    if [[ $how == shortcut ]]; then
        # As Explorer does for a click on the shortcut; start returns at once, so wait for
        # every process in the prefix to end.
        wine start "$(winepath -w "$shortcut")" >/dev/null 2>&1
        wineserver -w
    else
        wine "$program/quellmark.exe" >/dev/null 2>&1 || fail "the program ended with status $?"
    fi
    unset WINEQT_PLUGIN_PATH WINEQT_QPA_GENERIC_PLUGINS QUELLMARK_PROBE_DO QUELLMARK_PROBE_REPORT
    [[ -s $scratch/report ]] || fail "the program started from its $how wrote no report"
    tr -d '\r' <"$scratch/report" >"$scratch/report.txt"
}
reported() {
    sed -n "s/^$1 //p" "$scratch/report.txt"
}
lower() {
    tr '[:upper:]' '[:lower:]'
}

# The program's folder holds the release's files byte for byte, the uninstaller and <extra>.
check_installed() {
    local extra=("$@")
    diff -u <(cd "$release" && { find . -type f -printf '%P\n'; echo uninstall.exe
                                 ((${#extra[@]} == 0)) || printf '%s\n' "${extra[@]}"; } | sort) \
        <(cd "$program" && find . -type f -printf '%P\n' | sort) ||
        fail "the program folder differs from the release (- expected, + installed)"
    (cd "$release" && find . -type f -printf '%P\n') | while read -r file; do
        cmp -s "$release/$file" "$program/$file" || fail "$file is installed other than released"
    done
    [[ -f $shortcut ]] || fail "no Start menu shortcut $shortcut"
    wine reg query "$uninstall_key" >"$scratch/entry" 2>/dev/null ||
        fail "no uninstall entry $uninstall_key"
    tr -d '\r' <"$scratch/entry" >"$scratch/entry.txt"
    for value in "DisplayName REG_SZ Quellmark" "DisplayVersion REG_SZ $version" \
                 "InstallLocation REG_SZ $program_win" \
                 "UninstallString REG_SZ \"$program_win\\uninstall.exe\"" \
                 "QuietUninstallString REG_SZ \"$program_win\\uninstall.exe\" /S"; do
        awk '{ $1 = $1; print }' "$scratch/entry.txt" | grep -qxF -- "$value" ||
            fail "the uninstall entry has no '$value'"
    done
}

step "the installer, silently"
wine "$setup" /S || fail "the installer ended with status $?"
check_installed

step "the Start menu shortcut starts the installed program, whose window paints"
run_probed shortcut show
[[ $(reported program) == "$program_win\\quellmark.exe" ]] ||
    fail "the shortcut started '$(reported program)', not $program_win\\quellmark.exe"
[[ $(reported painted) == yes ]] || fail "the window painted while not on screen"
probe_win=$(winepath -w "$probe" | lower)
program_lower=$(lower <<<"$program_win")
while read -r folder; do
    [[ $folder == "$program_lower" || $folder == "$program_lower\\"* || $folder == "$probe_win"* ]] ||
        fail "Qt looks for plugins outside the program's folder, in $folder"
done < <(reported library | lower)
while read -r module; do
    [[ $module == "$program_lower\\"* || $module == 'c:\windows\'* || $module == "$probe_win"* ]] ||
        fail "the program loaded $module, from outside its folder and Windows"
done < <(reported module | lower)
# Nothing extra: every DLL the release ships is loaded by the time the window shows.
(cd "$program" && find . -type f -iname '*.dll' -printf '%P\n') | while read -r dll; do
    grep -qxF -- "$program_lower\\$(lower <<<"${dll//\//\\}")" <(reported module | lower) ||
        fail "$dll is shipped but the program never loaded it"
done

step "bundles saved by the program, from the user's own site list"
mkdir -p "$(dirname "$own_list")"
printf 'http://www.own-list.example.com/\r\n' >"$own_list"
saved=()
for bundle in "$documents_bundle_win" "$folder_bundle_win"; do
    run_probed folder "save $bundle"
    grep -qxF -- "File $bundle saved!" <(reported message) ||
        fail "saving $bundle said: $(reported message | xargs)"
    entry=$(reported entry)
    [[ $entry == "http://www.own-list.example.com/"$'\xc2\xac'"probe-user"$'\xc2\xac'* ]] ||
        fail "the saved bundle's entry is '$entry', not the user's own site with its login"
    saved+=("$entry")
done
[[ -f $key ]] || fail "no key in $key after a save"
user_files=("$(win "$documents_bundle_win")" "$(win "$folder_bundle_win")" "$key" "$own_list")
for file in "${user_files[@]}"; do
    cp "$file" "$scratch/kept/$(basename "$file")"
done
check_user_files() {
    for file in "${user_files[@]}"; do
        cmp -s "$file" "$scratch/kept/$(basename "$file")" || fail "$1 changed or removed $file"
    done
}

step "a second install over the first"
wine "$setup" /S || fail "the second install ended with status $?"
check_installed "kept in the program folder.bundle"
check_user_files "the second install"
index=0
for bundle in "$documents_bundle_win" "$folder_bundle_win"; do
    run_probed folder "open $bundle"
    [[ -z $(reported message) ]] || fail "opening $bundle said: $(reported message | xargs)"
    [[ $(reported entry) == "${saved[$index]}" ]] ||
        fail "$bundle opened as '$(reported entry)', saved as '${saved[$index]}'"
    index=$((index + 1))
done

step "the uninstaller, as the installed-apps list runs it"
quiet=$(awk '$1 == "QuietUninstallString" { sub(/^[^"]*/, ""); print }' "$scratch/entry.txt")
uninstaller=$(sed 's/^"\([^"]*\)".*/\1/' <<<"$quiet")
# It copies itself out of the folder it removes and runs from there: wait for it too.
wine "$uninstaller" /S || fail "the uninstaller ended with status $?"
wineserver -w
diff -u <(echo "kept in the program folder.bundle") <(cd "$program" && find . -mindepth 1 -printf '%P\n') ||
    fail "the uninstaller left other than the user's bundle in the program folder (- expected, + left)"
[[ ! -e $shortcut ]] || fail "the uninstaller left the shortcut $shortcut"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstaller left the entry $uninstall_key"
check_user_files "the uninstaller"

step "installed and uninstalled with nothing of the user's in the program folder"
rm "$(win "$folder_bundle_win")"
wine "$setup" /S || fail "the third install ended with status $?"
check_installed
wine "$program/uninstall.exe" /S || fail "the uninstaller ended with status $?"
wineserver -w
[[ ! -e $program ]] || fail "the uninstaller left the program folder: $(cd "$program" && find . | xargs)"
[[ -f $(win "$documents_bundle_win") && -f $key && -f $own_list ]] ||
    fail "the second uninstall removed the user's files"

echo "the installer installs, upgrades and uninstalls as a user's would"
