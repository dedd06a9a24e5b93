#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Run under dbus-run-session by the keyring tests and bench/bench_keyring.sh: puts the private
# session bus's Secret Service into one state, runs the command, and stops the service again.
#
#   keyring_session.sh <state> <command>...
#
#   unlocked      gnome-keyring-daemon, its login keyring unlocked with $QUELLMARK_KEYRING_PASSWORD
#                 (made with that password when $XDG_DATA_HOME/keyrings holds none yet)
#   not-unlocked  gnome-keyring-daemon given no password: the keyrings it finds stay locked
#   silent        $QUELLMARK_SILENT_SERVICE, which owns the service's name and never answers
#   absent        nothing: the bus has no Secret Service and starts none
set -eu

state=$1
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

service_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets \
        2>/dev/null | awk '/uint32/ { print $2 }'
}

pid=
if [ "$state" != absent ]; then
    # The daemon forks and takes its name a moment later.
    tries=0
    until pid=$(service_pid) && [ -n "$pid" ]; do
        tries=$((tries + 1))
        if [ $tries -ge 100 ]; then
            echo "the Secret Service did not come up" >&2
            exit 3
        fi
        sleep 0.1
    done
fi

status=0
"$@" || status=$?
if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
fi
exit $status
