#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one Windows test program under Wine, as CMake's cross-compiling emulator:
#
#   wine_run.sh <state folder> <Windows dependencies folder> <program.exe> [arguments...]
#
# Every run gets a Windows of its own: a prefix copied from a template that is made once in the
# state folder (wineboot, Mono and Gecko off), so its wineserver, registry, user profile, clipboard
# and desktop are no other test's, and a test may make the user's key or files as it likes. The
# template's system libraries are hard-linked, not copied (Wine never writes them); everything
# else, the registry among it, is a copy. A run on the offscreen platform needs no display; any
# other gets an X server of its own, which Wine's desktop lives on.
set -euo pipefail
state=$1 deps=$2
shift 2

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono, no Gecko: nothing to download or install, and nobody asked to.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Qt's libraries, and mingw-w64's C++ runtime, are found where they were built.
export WINEPATH="Z:$deps/qt/bin;Z:/usr/lib/gcc/x86_64-w64-mingw32/12-posix;Z:/usr/x86_64-w64-mingw32/lib"
export QT_PLUGIN_PATH="Z:$deps/qt/plugins"
# Qt Test writes to the debugger's log, not to its output, when it sees no console.
export QT_FORCE_STDERR_LOGGING=1
# The offscreen platform reads its fonts from one folder: the same fonts the Linux tests measure
# the layout in (fonts-liberation2), not whatever a Windows has.
export QT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/liberation2
# Wine hands a Windows program the Unix side's QT_ variables only under WINE-prefixed names, so
# that a Linux desktop's Qt settings do not reach it; these are the test's own.
while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_')

template=$state/template
mkdir -p "$state"
version=$(wine --version)
(
    flock 9
    if [ "$(cat "$template/.made-by" 2>/dev/null)" != "$version" ]; then
        rm -rf "$template"
        WINEPREFIX=$template wineboot -i >/dev/null 2>&1
        WINEPREFIX=$template wineserver -w
        echo "$version" >"$template/.made-by"
    fi
) 9>"$state/template.lock"

run=$(mktemp -d "$state/run.XXXXXX")
export WINEPREFIX=$run/prefix
display_server=
cleanup() {
    # Wine's processes first, so that none of them loses its display while still running.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [ -n "$display_server" ]; then
        kill "$display_server" 2>/dev/null || true
        wait "$display_server" 2>/dev/null || true
    fi
    rm -rf "$run"
}
trap cleanup EXIT
cp -al "$template" "$WINEPREFIX"
find "$WINEPREFIX" -type f ! -regex '.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|ax\|tlb\|nls\|com\)' \
     -print0 | while IFS= read -r -d '' file; do
    cp -p --remove-destination "$template/${file#"$WINEPREFIX"/}" "$file"
done

unset WAYLAND_DISPLAY
if [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then
    unset DISPLAY
else
    # The server picks a display number no other server holds, and says which once it listens.
    mkfifo "$run/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run/display" 2>/dev/null &
    display_server=$!
    read -r number <"$run/display" || true
    if [ -z "${number:-}" ]; then
        echo "wine_run.sh: Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=:$number
fi
set +e
wine "$@"
