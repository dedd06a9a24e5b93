#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs bench_keyring twice in a scratch home: with the key in the key file (no session bus), then
# with the key in a private gnome-keyring, unlocked, on a session bus of its own.
#
#   bench/bench_keyring.sh [build folder] [benchmark options]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
bench=$build/bench/bench_keyring

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/run"
chmod 0700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" \
    XDG_RUNTIME_DIR="$scratch/run" QUELLMARK_KEYRING_PASSWORD=bench QT_QPA_PLATFORM=offscreen

echo "== key file, no session bus"
DBUS_SESSION_BUS_ADDRESS= "$bench" "$@"
echo "== keyring"
dbus-run-session --config-file="$root/tests/keys/keyring_bus.conf" -- \
    sh "$root/tests/keys/keyring_session.sh" unlocked "$bench" "$@" </dev/null
