#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs whatever a fresh Debian 12 machine lacks to build, run and test Quellmark, then
# configures the build folder. Safe to run again: present packages are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

# Build: compiler, CMake, Qt 6 Widgets and SVG, libsodium for bundle encryption, libsecret for the
# desktop's keyring.
build_packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libqt6svg6-dev
                libgl-dev qt6-qpa-plugins libsodium-dev libsecret-1-dev
                # The layout was drawn for the classic Windows fonts; these share their widths.
                fonts-liberation2)
# Tests and CI: offscreen and Xvfb runs, screenshots, style check, benchmarks, fuzzing, the desktop
# file and AppStream validators, and a Secret Service to test the keyring against.
test_packages=(xvfb xauth imagemagick clang-format libbenchmark-dev clang libclang-rt-14-dev
               desktop-file-utils appstream dpkg-dev x11-utils util-linux dbus dbus-x11 gnome-keyring
               # GNOME's compositor, headless, for the clipboard under Wayland: the program runs
               # natively on it and wl-paste reads what it offers.
               mutter qt6-wayland wl-clipboard)

packages=("${build_packages[@]}")
if [ "${1:-}" = "--with-tests" ]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
