#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a virtual X screen as a KDE session with the Breeze Dark colour scheme
# would: Qt's KDE platform theme reads the scheme from kdeglobals and hands the program a dark
# palette, the way a user's desktop does.
#   kde_dark_session.sh KDEGLOBALS PROGRAM [ARGUMENTS...]
# Exits 77 (skipped) when xvfb-run is missing, except in CI, where that is a failure.
set -euo pipefail
kdeglobals=$1
shift

if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
    if [[ ${CI:-} == true ]]; then
        echo "kde_dark_session: xvfb-run and xauth are needed (Debian packages xvfb, xauth)" >&2
        exit 1
    fi
    echo "kde_dark_session: skipped, xvfb-run or xauth is not installed" >&2
    exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/runtime"
chmod 0700 "$home/runtime"
cp "$kdeglobals" "$home/config/kdeglobals"

HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime \
    KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_CURRENT_DESKTOP=KDE \
    QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= QUELLMARK_EXPECT_DARK_DESKTOP=1 \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" "$@"
