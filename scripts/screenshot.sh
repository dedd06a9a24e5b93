#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png: the program's window as it opens, with the shipped data files, drawn on
# a virtual X screen (Xvfb) so that the picture can be made again on any machine.
#   scripts/screenshot.sh [build folder]      (default: build; configured and built when needed)
# Needs the Debian packages xvfb, xauth, x11-utils and imagemagick.
set -euo pipefail

fail() {
    echo "screenshot: $*" >&2
    exit 1
}

# Inside the virtual screen: start the program, wait for its window, capture it once it has
# settled, stop the program.
if [[ ${1:-} == --inside-xvfb ]]; then
    program=$2 output=$3 scratch=$4
    HOME=$scratch/home XDG_DATA_HOME=$scratch/home/data XDG_CONFIG_HOME=$scratch/home/config \
        XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=xcb "$program" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT

    window=
    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window"
        # The main window is the one with the program's window class; Qt also makes a hidden
        # 1x1 group leader of the same name.
        window=$(xwininfo -root -children 2>/dev/null |
            awk '/\("quellmark" "Quellmark"\)/ { print $1; exit }') || true
        if [[ -n $window ]] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
            break
        fi
        window=
        sleep 0.2
    done
    [[ -n $window ]] || fail "no window named Quellmark appeared within 30 seconds"

    # The first frames may still be drawing; take the picture once two captures agree.
    previous=$scratch/previous.png current=$scratch/current.png
    import -window "$window" "$previous"
    for _ in $(seq 50); do
        sleep 0.2
        import -window "$window" "$current"
        if compare -metric AE "$previous" "$current" null: 2>/dev/null; then
            # Strip dates and other chunks, so the same window gives the same file.
            convert "$current" -strip "$output"
            exit 0
        fi
        mv "$current" "$previous"
    done
    fail "the window kept changing; no steady picture"
fi

for tool in xvfb-run xauth xwininfo import compare convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$repo/build}")
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$repo" -B "$build" -G Ninja
fi
cmake --build "$build" --target quellmark -j2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime" "$repo/docs"
chmod 0700 "$scratch/runtime"

# A fixed screen size and resolution, so the window is drawn the same way every time.
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -dpi 96 -nolisten tcp" \
    "${BASH_SOURCE[0]}" --inside-xvfb "$build/bin/quellmark" "$repo/docs/screenshot.png" "$scratch"
echo "Wrote $repo/docs/screenshot.png"
