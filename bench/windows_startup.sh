#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the Windows release under Wine, against a plain-Qt window built the same way, as a
# ratio in one run. Makes the release (scripts/windows.sh --release), builds the reference window
# and the timer in the same build folder (turning QUELLMARK_BENCH on there), puts the reference
# beside quellmark.exe in a copy of the release's folder, so that both start with the same DLLs
# and plugins, and times both, alternately, from their process's start to their window shown, in
# a fresh Wine prefix on a display of their own.
#   bench/windows_startup.sh [starts]      default 20 starts of each
set -euo pipefail
cd "$(dirname "$0")/.."
starts=${1:-20}
build=$PWD/build-windows

scripts/windows.sh --release >/dev/null
cmake "$build" -DQUELLMARK_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_reference_window bench_startup_launcher >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
    [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
program=$scratch/quellmark
cp -r "$build/quellmark-$version-win64" "$program"
# Stripped as the release strips the program.
x86_64-w64-mingw32-strip --strip-all -o "$program/reference.exe" "$build/bench/bench_reference_window.exe"
cp "$build/bench/bench_startup_launcher.exe" "$scratch/"

mkdir "$scratch/home"
export HOME=$scratch/home WINEPREFIX=$scratch/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkfifo "$scratch/display"
exec {display_fd}<>"$scratch/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display <&"$display_fd" || { cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=:$display
wineboot -i >/dev/null 2>&1
wineserver -w

echo "Wine $(wine --version | sed 's/^wine-//'), Quellmark $version, $(nproc) cores"
wine "$(winepath -w "$scratch/bench_startup_launcher.exe")" "$starts" \
    "$(winepath -w "$program/reference.exe")" "$(winepath -w "$program/quellmark.exe")" | tr -d '\r'
