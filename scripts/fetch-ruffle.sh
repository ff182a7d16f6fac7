#!/usr/bin/env bash
# Puts the Ruffle Flash emulator (npm package @ruffle-rs/ruffle 0.6.0) whole into DEST
# (default build/ruffle). Nothing of Ruffle is committed. Safe to run again.
set -euo pipefail
dest="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/ruffle}"
if [ -f "$dest/ruffle.js" ]; then
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent @ruffle-rs/ruffle@0.6.0 >/dev/null)
mkdir -p "$dest"
tar -xzf "$work"/ruffle-rs-ruffle-0.6.0.tgz -C "$work"
cp -R "$work"/package/. "$dest"/
