#!/usr/bin/env bash
# Whether fewer passes change the search's choice: on a planted family, the
# chosen K and partition at --passes P against the default P, seed by seed.
#   passes_agreement.sh GROVET N WORK RESULTS "SEEDS" "PASSES" [GROVET OPTIONS...]
# The family: kmeans_make_family.py N 300 4 424242. Each line of RESULTS:
# N, seed, P (default: "-"), the K chosen, whether the partition (the
# report's CL: lines) equals the default P's, wall s.
set -euo pipefail
grovet=$1
n=$2
work=$3
results=$4
seeds=$5
passes=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cd "$work"
[ -s "family_$n.fasta" ] || python3 "$here/kmeans_make_family.py" "$n" 300 4 424242 >"family_$n.fasta"
for seed in $seeds; do
    for p in - $passes; do
        name=run_${n}_${seed}_$p
        extra=()
        [ "$p" = - ] || extra=(--passes "$p")
        start=$(date +%s.%N)
        "$grovet" -i "family_$n.fasta" -o "$name.report" --seed "$seed" "${extra[@]}" "$@" >"$name.out" 2>"$name.err"
        wall=$(echo "$(date +%s.%N) - $start" | bc)
        k=$(grep -m1 'Number of groups selected' "$name.out" | sed 's/.*: //')
        grep '^CL' "$name.report" >"$name.partition" || true
        same=yes
        cmp -s "$name.partition" "run_${n}_${seed}_-.partition" || same=no
        printf '%s\t%s\t%s\tK %s\tsame partition %s\twall %.1f s\n' "$n" "$seed" "$p" "${k:--}" "$same" "$wall" |
            tee -a "$results"
    done
done
