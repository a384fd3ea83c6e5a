#!/usr/bin/env bash
# How many planted specificity columns each of grovet's two views finds:
# its SDPs (the "RE:" lines) and the top of specificity_rank.
#
#   bash bench/grovet/planted_recall.sh [GROVET]     (default: build/grovet/grovet)
#
# For every size in SIZES, number of subfamilies in SUBFAMILIES, noise rate
# in NOISE and branch length in BRANCH, make_family.py (seed SEED) writes a
# family of L columns that drifted from a root along a tree (BRANCH from the
# root to each subfamily ancestor: the longer, the more unplanted columns
# happen to tell the subfamilies apart), with PLANTED columns where each
# subfamily has its own residue and each member is off it with probability
# NOISE, CONSERVED columns that never change and GAPPY columns with 3-30 %
# gaps (some above grovet's 10 % rule), and one planted column with 15-25 %
# gaps, which grovet removes: it counts as not found in both views (its
# specificity_rank is shown apart). The subfamilies go to grovet as a
# function-coding file, so both views rank against the same groups:
#
#   grovet -i FAMILY -f FUNCTIONS -o REPORT --tsv PREFIX --seed 1
#
# timed with GNU time. Per family: m planted columns, how many are in the
# top m and the top 2m of specificity_rank, how many are SDPs, and how many
# SDPs grovet called. Key=value lines go to WORK/results.txt, a markdown
# table to standard output. Then, when ../shared/data/families is there,
# the trypsin / chymotrypsin / elastase set is run the same way and columns
# TRYPSIN_COLUMNS (the S1 pocket) and every SDP are placed in each view.
#
# Each family is also run with the smallest subfamily over-sampled: every
# member copied OVERSAMPLE - 1 times, each copy with one or two random
# substitutions (OVERSAMPLE "1" skips it), and each run is made under every
# weighting of WEIGHTS (grovet --weights).
#
# Settings: OVERSAMPLE ("1 10"), WEIGHTS ("identity henikoff none"), SIZES ("100 500 2000"), SUBFAMILIES ("3 6"; GROUPS would be
# bash's own variable), NOISE ("0.1 0.2"), BRANCH ("0.1 0.35"), L (300), PLANTED (12), CONSERVED
# (15), GAPPY (12), SEED (20261215), WORK (a new folder made by mktemp under
# /tmp, kept), FAMILIES (../shared/data/families beside the project), TRYPSIN_COLUMNS
# ("661 695 717").
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
grovet="${1:-$repo/build/grovet/grovet}"
read -r -a sizes <<<"${SIZES:-100 500 2000}"
read -r -a subfamilies <<<"${SUBFAMILIES:-3 6}"
read -r -a noises <<<"${NOISE:-0.1 0.2}"
read -r -a branches <<<"${BRANCH:-0.1 0.35}"
len="${L:-300}"
planted="${PLANTED:-12}"
conserved="${CONSERVED:-15}"
gappy="${GAPPY:-12}"
seed="${SEED:-20261215}"
families="${FAMILIES:-$repo/../shared/data/families}"
work="${WORK:-$(mktemp -d /tmp/planted_recall.XXXXXX)}"
helper="$here/planted_recall.py"
read -r -a oversamples <<<"${OVERSAMPLE:-1 10}"
read -r -a weightings <<<"${WEIGHTS:-identity henikoff none}"

[ -x "$grovet" ] || { echo "planted_recall: no grovet at $grovet (build it first)" >&2; exit 1; }
mkdir -p "$work"
results="$work/results.txt"
: >"$results"

# run NAME FASTA FUNCTIONS [OPTION ...]: grovet on one family; prints the
# time's fields.
run() {
    local name=$1 fasta=$2 functions=$3
    shift 3
    "/usr/bin/time" -f 'wall=%e user=%U sys=%S maxrss_kb=%M' -o "$work/$name.time" \
        "$grovet" -i "$fasta" -f "$functions" -o "$work/$name.report" --tsv "$work/$name" --seed 1 "$@" \
        >"$work/$name.out" 2>"$work/$name.err" ||
        { echo "planted_recall: grovet failed on $fasta (see $work/$name.out and .err)" >&2; exit 1; }
    echo "$(tail -1 "$work/$name.time") outliers=$(sed -n 's/.*Number of outliers: //p' "$work/$name.out")"
}

for n in "${sizes[@]}"; do
    for branch in "${branches[@]}"; do
        for k in "${subfamilies[@]}"; do
            for noise in "${noises[@]}"; do
                name="n${n}_b${branch}_k${k}_noise${noise}"
                python3 "$here/make_family.py" --seqs "$n" --cols "$len" --seed "$seed" --groups "$k" \
                    --branch "$branch" --planted "$planted" --noise "$noise" --conserved "$conserved" \
                    --gappy "$gappy" --gappy-planted 1 --functions "$work/$name.functions.tsv" \
                    --truth "$work/$name.truth" >"$work/$name.fasta"
                for times in "${oversamples[@]}"; do
                    family=$name
                    if [ "$times" != 1 ]; then
                        family=${name}_x$times
                        python3 "$helper" oversample "$work/$name.fasta" "$work/$name.functions.tsv" "$times" \
                            "$work/$family.fasta" "$work/$family.functions.tsv"
                    fi
                    for weights in "${weightings[@]}"; do
                        timing=$(run "${family}_$weights" "$work/$family.fasta" "$work/$family.functions.tsv" \
                            --weights "$weights")
                        scores=$(python3 "$helper" score "$work/$name.truth" "$work/${family}_$weights.columns.tsv" \
                            "$work/${family}_$weights.report")
                        echo "n=$n branch=$branch subfamilies=$k noise=$noise oversampled=$times weights=$weights" \
                            "$timing $scores" | tee -a "$results" >&2
                    done
                done
            done
        done
    done
done

echo "Families and reports in $work (grovet --seed 1, family seed $seed)."
echo
python3 "$helper" table "$results"

fasta="$families/s1a_trypsin_chymotrypsin_elastase.fasta"
if [ ! -r "$fasta" ]; then
    echo
    echo "No $fasta: the trypsin / chymotrypsin / elastase set is skipped."
    exit 0
fi
read -r -a wanted <<<"${TRYPSIN_COLUMNS:-661 695 717}"
for weights in "${weightings[@]}"; do
    timing=$(run "trypsin_$weights" "$fasta" "${fasta%.fasta}.functions.tsv" --weights "$weights")
    echo
    echo "Trypsin / chymotrypsin / elastase, weights $weights ($timing):"
    echo
    python3 "$helper" columns "$work/trypsin_$weights.columns.tsv" "${wanted[@]}"
done
