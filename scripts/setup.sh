#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs whatever a fresh Debian 12 machine lacks to build, run, test and package Quellmark.
# Safe to run again: present packages are skipped, and nothing is asked for when none is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# Build: compiler, CMake, Qt 6 Widgets and SVG, libsodium for bundle encryption, libsecret for the
# desktop's keyring, ICU for international site names (UTS #46, as browsers apply it).
build_packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
                libgl-dev qt6-qpa-plugins libsodium-dev libsecret-1-dev libicu-dev
                # The program opens sites and its help page through xdg-open.
                xdg-utils
                # The layout was drawn for the classic Windows fonts; these share their widths.
                fonts-liberation2)
# Tests and CI: offscreen and Xvfb runs, screenshots, style check, benchmarks, fuzzing, the desktop
# file and AppStream validators, a Secret Service to test the keyring against, and gcr's library to
# serve it the desktop's unlock prompter that the tests answer.
test_packages=(xvfb xauth imagemagick clang-format libbenchmark-dev clang libclang-rt-14-dev
               desktop-file-utils appstream x11-utils util-linux dbus dbus-x11 gnome-keyring
               man-db libgcr-3-dev
               # GNOME's compositor, headless, for the clipboard under Wayland: the program runs
               # natively on it and wl-paste reads what it offers.
               mutter qt6-wayland wl-clipboard
               # The accessibility bus and its registry, and the AT-SPI client library for the
               # system's Python, to read the window as a screen reader does and, in the keyring
               # tests, to press its buttons while it waits for the keyring.
               at-spi2-core gir1.2-atspi-2.0 python3-gi
               # The desktop's own screen reader, its speech (played into libao's silent
               # driver), a window manager to give the window focus, and key presses from
               # outside, so that a test hears what Orca says as the job is done by keyboard.
               orca speech-dispatcher-espeak-ng openbox xdotool)

# The Debian package: dpkg-buildpackage and debhelper build it as Debian builds its own, with the
# distribution's hardening and reproducible-build flags, its dependencies from dpkg-shlibdeps and
# its debug symbols in a package of their own; lintian checks it as Debian would.
package_packages=(dpkg-dev debhelper)
lintian_packages=(lintian)
# The Windows build: Debian's mingw-w64 (the posix thread model, whose GCC has std::thread), the
# tools to unpack Debian's source packages of the libraries it builds for Windows, Wine and a
# display for the tests under it, and NSIS and zip for the installer and the zip of the release.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 dpkg-dev
                  wine wine64 xvfb xauth nsis zip unzip qt6-base-dev qt6-base-dev-tools cmake
                  ninja-build pkg-config python3 perl autoconf automake libtool)

packages=("${build_packages[@]}")
check=false
for option in "$@"; do
    case "$option" in
        --with-tests) packages+=("${test_packages[@]}" "${package_packages[@]}" "${lintian_packages[@]}") ;;
        --with-package) packages+=("${package_packages[@]}") ;;
        --with-lintian) packages+=("${lintian_packages[@]}") ;;
        --with-windows) packages+=("${windows_packages[@]}") ;;
        # Lists what is missing and fails if anything is, installing nothing.
        --check) check=true ;;
        *) echo "usage: scripts/setup.sh [--with-tests] [--with-package] [--with-lintian] [--with-windows] [--check]" >&2
           exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if $check; then
    [ ${#missing[@]} -eq 0 ] || { echo "missing: ${missing[*]}" >&2; exit 1; }
    exit 0
fi
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
