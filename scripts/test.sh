#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh -DLUMO_BENCH=OFF
ctest --test-dir "${LUMO_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
