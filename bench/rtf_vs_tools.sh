#!/usr/bin/env bash
# Times `lumo-rtf text` against `pandoc -f rtf -t plain` and `unrtf --text` over the RTF corpus,
# one process per file, as a user converting files one by one would run them. Each round runs
# the three tools on each file in turn (so drift of the machine's speed touches all three
# alike); a tool's figure is the sum over the files of its median time per file. A first,
# untimed pass (the warm-up) finds the files that a tool does not finish within the time limit
# (pandoc hangs on some); those are left out of every total and listed. The timed runs start
# each tool directly, with nothing wrapped around it.
#
# usage: bench/rtf_vs_tools.sh [CORPUS_RTF_DIR] [ROUNDS]
#   CORPUS_RTF_DIR  default: $LUMO_CORPUS_DIR/rtf, else ../shared/corpus/rtf
#   ROUNDS          default: 3
#   LUMO_RTF        the lumo-rtf program (default: build/bin/lumo-rtf)
#   LIMIT           seconds one conversion may take (default: 20)
# Needs bash 5, pandoc and unrtf (Debian: apt-get install pandoc unrtf).
set -u
corpus=${1:-${LUMO_CORPUS_DIR:-../shared/corpus}/rtf}
rounds=${2:-3}
lumo=${LUMO_RTF:-build/bin/lumo-rtf}
limit=${LIMIT:-20}

for tool in "$lumo" pandoc unrtf; do
    command -v "$tool" >/dev/null || { echo "rtf_vs_tools: $tool not found" >&2; exit 2; }
done
shopt -s nullglob
files=("$corpus"/*.rtf)
[ ${#files[@]} -gt 0 ] || { echo "rtf_vs_tools: no .rtf files in $corpus" >&2; exit 2; }

# unrtf writes the pictures it finds into its working folder: work in a folder of our own.
lumo=$(realpath "$(command -v "$lumo")")
for i in "${!files[@]}"; do files[$i]=$(realpath "${files[$i]}"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

names=(lumo-rtf pandoc unrtf)
run() {  # run TOOL FILE: prints the wall time in microseconds
    local t0 t1
    t0=${EPOCHREALTIME/./}
    case $1 in
        0) "$lumo" text "$2" >/dev/null 2>&1 ;;
        1) pandoc -f rtf -t plain "$2" >/dev/null 2>&1 ;;
        2) unrtf --text "$2" >/dev/null 2>&1 ;;
    esac
    t1=${EPOCHREALTIME/./}
    echo $((t1 - t0))
}
finishes() {  # finishes TOOL FILE: whether the tool ends within the limit
    case $1 in
        0) timeout "$limit" "$lumo" text "$2" >/dev/null 2>&1 ;;
        1) timeout "$limit" pandoc -f rtf -t plain "$2" >/dev/null 2>&1 ;;
        2) timeout "$limit" unrtf --text "$2" >/dev/null 2>&1 ;;
    esac
    [ $? -ne 124 ]
}

declare -A times skip
for f in "${files[@]}"; do
    for k in 0 1 2; do
        finishes $k "$f" || { skip[$f]=${names[$k]}; break; }
    done
done
for ((r = 0; r < rounds; r++)); do
    for f in "${files[@]}"; do
        [ -n "${skip[$f]:-}" ] && continue
        for k in 0 1 2; do
            times[$k,$f]+="$(run $k "$f") "
        done
    done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
declare -a total=(0 0 0)
counted=0
for f in "${files[@]}"; do
    [ -n "${skip[$f]:-}" ] && continue
    counted=$((counted + 1))
    for k in 0 1 2; do
        total[$k]=$((total[$k] + $(echo "${times[$k,$f]}" | median)))
    done
done

echo "RTF corpus: $counted files, $rounds rounds, one process per file (sum of per-file medians)"
for f in "${!skip[@]}"; do echo "  left out: $(basename "$f") (${skip[$f]} did not finish in ${limit} s)"; done
for k in 0 1 2; do
    awk -v n="${names[$k]}" -v t="${total[$k]}" -v c="$counted" \
        'BEGIN {printf "  %-9s %8.3f s   %6.2f ms a file\n", n, t / 1e6, t / 1e3 / c}'
done
awk -v l="${total[0]}" -v p="${total[1]}" -v u="${total[2]}" 'BEGIN {
    printf "  lumo-rtf is %.1f times as fast as pandoc and %.2f times as fast as unrtf\n", p / l, u / l }'
