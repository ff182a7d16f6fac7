#!/usr/bin/env bash
# Makes the seed folder of the RTF fuzzer from the shared corpus (by path: nothing is copied
# into the repository) and runs the fuzzer on it.
#   fuzz/seed-rtf.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: fuzz/seed-rtf.sh BUILD_DIR [SECONDS]}
seconds=${2:-600}
here=$(cd "$(dirname "$0")/.." && pwd)
corpus=${LUMO_CORPUS_DIR:-$here/../shared/corpus}/rtf
work=$build/fuzz-work/rtf
mkdir -p "$work/seeds" "$work/found"
for f in "$corpus"/*.rtf; do
  # Seeds stay small so the fuzzer mutates structure, not picture data.
  head -c 65536 "$f" > "$work/seeds/$(basename "$f")"
done
cd "$work"
exec "$build/fuzz/rtf_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -max_len=131072 -dict="$here/fuzz/rtf.dict" found seeds
