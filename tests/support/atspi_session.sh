#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command as it would run on a desktop with a screen reader: on a virtual X screen, with a
# private session bus and that bus's own accessibility bus (at-spi-bus-launcher, which starts the
# AT-SPI registry), and with Qt's accessibility bridge switched on, so that the program offers
# its accessibility tree on the bus and tests/support/atspi_driver.py can read and drive it.
#   atspi_session.sh PROGRAM [ARGUMENTS...]
# Exits 77 (skipped) when a piece is missing, except in CI, where that is a failure.
set -euo pipefail

launcher=/usr/libexec/at-spi-bus-launcher
if [[ ${1:-} != --inside ]]; then
    missing=()
    for tool in dbus-run-session dbus-send xvfb-run xauth; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [[ -x $launcher ]] || missing+=("$launcher")
    # The driver runs on the system's Python, where Debian installs the AT-SPI bindings.
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
        missing+=("/usr/bin/python3 with gir1.2-atspi-2.0")
    if ((${#missing[@]})); then
        echo "atspi_session: missing ${missing[*]} (Debian packages dbus, dbus-bin, xvfb, xauth," \
            "at-spi2-core, gir1.2-atspi-2.0, python3-gi)" >&2
        [[ ${CI:-} == true ]] && exit 1
        exit 77
    fi
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    mkdir -p "$home/config" "$home/runtime"
    chmod 0700 "$home/runtime"
    # Nothing of the user's own desktop session is reached: its buses, settings and screen.
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime \
        DBUS_SESSION_BUS_ADDRESS='' AT_SPI_BUS_ADDRESS='' QT_QPA_PLATFORM=xcb \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" \
        dbus-run-session -- "$0" --inside "$@"
    exit
fi
shift

# The launcher and its bus end with the command, before the session does.
. "$(dirname "$0")/accessibility_bus.sh"
start_accessibility_bus
status=0
"$@" || status=$?
kill "$accessibility_bus_pid" 2>/dev/null || true
exit $status
