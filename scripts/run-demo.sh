#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player on the demo program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${LUMO_BUILD_DIR:-build}
if [ -x "$build/demo/register.sh" ]; then
  "$build/demo/register.sh"
fi
if [ -x "$build/demo/LUMO_pack" ]; then
  exec "$build/demo/LUMO_pack"
fi
# Until the player window exists: print what the player would open.
exec "$build/bin/lumo-check" "$build/demo"
