#!/usr/bin/env bash
# Compiles the benchmarks and the fuzzers, and runs each fuzzer for a while on its corpus.
#   scripts/ci-extras.sh [SECONDS_PER_FUZZER]      (default 60)
# The benchmarks are built in build/ (or $LUMO_BUILD_DIR), the fuzzers with clang in
# build-fuzz/ (or $LUMO_FUZZ_BUILD_DIR). A fuzzer that finds a crash fails the script; its
# reproducer is left in build-fuzz/fuzz-work/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
seconds=${1:-60}
build=$(realpath -m "${LUMO_BUILD_DIR:-build}")
fuzz_build=$(realpath -m "${LUMO_FUZZ_BUILD_DIR:-build-fuzz}")
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

scripts/deps.sh

echo "== Benchmarks"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_BENCH=ON "${launcher[@]}" >/dev/null
benches=()
known=$(cmake --build "$build" --target help)
for f in bench/*_bench.cpp; do
  n=$(basename "$f" .cpp)
  # A benchmark may be left out of the build when what it measures is not built.
  if grep -q "^$n:" <<<"$known"; then
    benches+=("$n")
  fi
done
cmake --build "$build" -j "$jobs" --target "${benches[@]}"
echo "built: ${benches[*]}"

echo "== Fuzzers"
CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMO_FUZZ=ON -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF -DLUMO_DEMO=OFF "${launcher[@]}" >/dev/null
fuzzers=()
for f in fuzz/*_fuzz.cpp; do fuzzers+=("$(basename "$f" .cpp)"); done
cmake --build "$fuzz_build" -j "$jobs" --target "${fuzzers[@]}"

corpus_dir=${LUMO_CORPUS_DIR:-$here/../shared/corpus}
failed=()
for n in "${fuzzers[@]}"; do
  name=${n%_fuzz}
  work=$fuzz_build/fuzz-work/$name
  mkdir -p "$work/found" "$work/seeds"
  args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1)
  seeds=()
  if [ -d "fuzz/corpus/$name" ]; then
    seeds+=("$here/fuzz/corpus/$name")
  fi
  if [ "$name" = rtf ]; then
    # The RTF fuzzer's seeds are the shared corpus's pages, cut short so the fuzzer mutates
    # structure rather than picture data.
    if compgen -G "$corpus_dir/rtf/*.rtf" >/dev/null; then
      for f in "$corpus_dir"/rtf/*.rtf; do head -c 65536 "$f" > "$work/seeds/$(basename "$f")"; done
    else
      echo "note: no RTF corpus at $corpus_dir/rtf; the RTF fuzzer starts from nothing"
    fi
    seeds+=("$work/seeds")
    args+=(-max_len=131072 -dict="$here/fuzz/rtf.dict")
  fi
  echo "-- $n for ${seconds}s"
  if ! (cd "$work" && "$fuzz_build/fuzz/$n" "${args[@]}" found "${seeds[@]}" > run.log 2>&1); then
    tail -40 "$work/run.log"
    failed+=("$n")
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/run.log" | sed "s/^/   /" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED fuzzers: ${failed[*]} (reproducers in $fuzz_build/fuzz-work/)" >&2
  exit 1
fi
echo "ci-extras: benchmarks built, ${#fuzzers[@]} fuzzers ran ${seconds}s each without a finding"
