#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Run under dbus-run-session by the keyring tests and bench/bench_keyring.sh: puts the private
# session bus's Secret Service into one state, runs the command, and stops the service again.
#
#   keyring_session.sh <state>[+prompter][+a11y] <command>...
#
#   unlocked      gnome-keyring-daemon, its login keyring unlocked with $QUELLMARK_KEYRING_PASSWORD
#                 (made with that password when $XDG_DATA_HOME/keyrings holds none yet)
#   not-unlocked  gnome-keyring-daemon given no password: the keyrings it finds stay locked
#   silent        $QUELLMARK_SILENT_SERVICE, which owns the service's name and never answers
#   absent        nothing: the bus has no Secret Service and starts none
#
# "+prompter" also starts $QUELLMARK_SCRIPTED_PROMPTER, the desktop's keyring prompter that the
# command answers; without it the bus has no prompter, and the daemon can show no prompt.
# "+a11y" also starts the accessibility bus (at-spi-bus-launcher), as a desktop does whenever a
# screen reader or another assistive technology runs.
set -eu

setting=$1
a11y=
case $setting in
*+a11y)
    a11y=yes
    setting=${setting%+a11y}
    ;;
esac
state=${setting%+prompter}
prompter=
[ "$state" = "$setting" ] || prompter=yes
shift
# gnome-keyring-daemon keeps its keyrings in $XDG_DATA_HOME/keyrings, which must be a scratch
# folder given on purpose, never the user's own by default.
if [ -z "${XDG_DATA_HOME:-}" ]; then
    echo "set HOME and XDG_DATA_HOME to a scratch folder" >&2
    exit 2
fi
# The probe refuses to touch any keyring but this private one.
export QUELLMARK_PRIVATE_BUS="$DBUS_SESSION_BUS_ADDRESS"

case $state in
unlocked)
    printf '%s' "$QUELLMARK_KEYRING_PASSWORD" |
        gnome-keyring-daemon --unlock --components=secrets >/dev/null
    ;;
not-unlocked)
    gnome-keyring-daemon --daemonize --components=secrets </dev/null >/dev/null
    ;;
silent)
    "$QUELLMARK_SILENT_SERVICE" </dev/null &
    ;;
absent) ;;
*)
    echo "unknown state $state" >&2
    exit 2
    ;;
esac

if [ -n "$prompter" ]; then
    "$QUELLMARK_SCRIPTED_PROMPTER" </dev/null &
fi

owner_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" \
        2>/dev/null | awk '/uint32/ { print $2 }'
}

# Daemons fork and take their names a moment later.
wait_for_owner() {
    tries=0
    until owner=$(owner_pid "$1") && [ -n "$owner" ]; do
        tries=$((tries + 1))
        if [ $tries -ge 100 ]; then
            echo "$1 did not come up" >&2
            exit 3
        fi
        sleep 0.1
    done
    echo "$owner"
}

pid=
if [ "$state" != absent ]; then
    pid=$(wait_for_owner org.freedesktop.secrets)
fi
# So that the command can tell whether the service it began with is still the one there.
export QUELLMARK_SECRET_SERVICE_PID="$pid"
prompter_pid=
if [ -n "$prompter" ]; then
    prompter_pid=$(wait_for_owner org.gnome.keyring.SystemPrompter)
fi

a11y_pid=
if [ -n "$a11y" ]; then
    . "$(dirname "$0")/../support/accessibility_bus.sh"
    start_accessibility_bus
    a11y_pid=$accessibility_bus_pid
fi

status=0
"$@" || status=$?
for running in $pid $prompter_pid $a11y_pid; do
    kill "$running" 2>/dev/null || true
done
exit $status
