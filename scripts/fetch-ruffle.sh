#!/usr/bin/env bash
# Puts the Ruffle Flash emulator (npm package @ruffle-rs/ruffle 0.6.0) whole into DEST
# (default build/ruffle). Nothing of Ruffle is committed. Safe to run again.
# With --optional (the build's use) a failed fetch only warns: Flash pages then name their movie.
set -euo pipefail
optional=0
if [ "${1:-}" = "--optional" ]; then
  optional=1
  shift
fi
dest="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/ruffle}"
if [ -f "$dest/ruffle.js" ]; then
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && npm pack --silent @ruffle-rs/ruffle@0.6.0 >/dev/null); then
  echo "fetch-ruffle: npm could not fetch @ruffle-rs/ruffle@0.6.0; Flash pages will not play" >&2
  [ "$optional" = 1 ] && exit 0
  exit 1
fi
mkdir -p "$dest"
tar -xzf "$work"/ruffle-rs-ruffle-0.6.0.tgz -C "$work"
cp -R "$work"/package/. "$dest"/
