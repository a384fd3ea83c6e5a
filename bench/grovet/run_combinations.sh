#!/usr/bin/env bash
# Times grovet's supervised runs on a generated 500-sequence x 300-column
# family with K = 3 .. KMAX functions: the front half is the same for every K,
# so the growth with K is the cost of the 2^K - 1 group points and of
# attaching every residue type to its nearest group (J x G x m terms).
#   bash bench/grovet/run_combinations.sh [grovet binary] [KMAX]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
grovet=${1:-$here/../../build/grovet/grovet}
kmax=${2:-14}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%4s %8s %10s %10s\n' K groups seconds peak_MB
for k in $(seq 3 "$kmax"); do
    python3 "$here/combinations_family.py" 500 300 "$k" "$work/f$k"
    best=""
    for rep in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/time" "$grovet" -i "$work/f$k.fasta" -f "$work/f$k.tsv" \
            -o "$work/out$k.txt" >/dev/null || true
        read -r seconds kb <"$work/time"
        if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; peak=$kb; fi
    done
    printf '%4d %8d %10s %10d\n' "$k" $(( (1 << k) - 1 )) "$best" $((peak / 1024))
done
