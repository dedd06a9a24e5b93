#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Quellmark with its tests and benchmarks, and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --with-tests
# Warnings fail here as they fail in CI, which runs this very command: one setting, one build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLMARK_WERROR=ON \
      -DQUELLMARK_BENCH=ON
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2
