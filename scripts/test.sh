#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# deps.sh has just installed the accessibility bus and pyatspi: the screen-reader test over
# AT-SPI must find them, and fails rather than skips when it does not.
export LUMO_REQUIRE_ATSPI="${LUMO_REQUIRE_ATSPI:-1}"
scripts/build.sh -DLUMO_BENCH=OFF
ctest --test-dir "${LUMO_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
