# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced (POSIX sh) by tests/support/atspi_session.sh and tests/keys/keyring_session.sh, the
# two ways tests give a program a desktop with assistive technology running.
#
# start_accessibility_bus starts the accessibility bus on the current session bus, as a desktop
# does whenever a screen reader or another assistive technology runs: at-spi-bus-launcher, which
# starts that bus and its registry. It returns once the launcher owns org.a11y.Bus, with the
# launcher's process id in $accessibility_bus_pid for the caller to end; it exits 3 when the bus
# never comes up. The launcher is started here rather than by the session bus on demand, since a
# test's private session bus may start no service by itself.
start_accessibility_bus() {
    "${QUELLMARK_ATSPI_BUS_LAUNCHER:-/usr/libexec/at-spi-bus-launcher}" --launch-immediately \
        </dev/null >/dev/null 2>&1 &
    # Asking for the owner's process id starts nothing, unlike asking the bus for its address.
    accessibility_bus_tries=0
    until accessibility_bus_pid=$(dbus-send --session --print-reply \
        --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus 2>/dev/null |
        awk '/uint32/ { print $2 }') && [ -n "$accessibility_bus_pid" ]; do
        accessibility_bus_tries=$((accessibility_bus_tries + 1))
        if [ $accessibility_bus_tries -ge 100 ]; then
            echo "the accessibility bus did not come up" >&2
            exit 3
        fi
        sleep 0.1
    done
}
