#!/usr/bin/env bash
# Families of 10,000 sequences and more: time and peak memory of the whole
# run, and how close the search's estimate comes.
#   large_families.sh GROVET WORK RESULTS
# Makes the families with kmeans_make_family.py (6 planted subfamilies) and
# their function files from the planted labels, then runs, at --threads 2:
#   supervised 10,000 x 300 and 50,000 x 300;
#   unsupervised 10,000 x 300 with --passes 2000 --max-groups 20;
#   the same family with the default passes, stopped once the estimate is
#   written (its search would take hours).
# Each line of RESULTS: the case, wall s, CPU s, peak MiB, the estimate and
# the search's own time where there is one.
set -euo pipefail
grovet=$1
work=$2
results=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cd "$work"

family() { # N
    [ -s "family_$1.fasta" ] || python3 "$here/kmeans_make_family.py" "$1" 300 6 424242 >"family_$1.fasta"
    [ -s "family_$1.functions.tsv" ] || python3 - "$1" <<'PY'
import sys
n = sys.argv[1]
names = [l[1:].strip() for l in open(f"family_{n}.fasta") if l.startswith(">")]
with open(f"family_{n}.functions.tsv", "w") as out:
    out.write("\t".join(f"sub{g}" for g in range(1, 7)) + "\n")
    for name in names:
        g = int(name.rsplit("_sub", 1)[1])
        out.write(name + "\t" + "\t".join("1" if h == g else "0" for h in range(1, 7)) + "\n")
PY
}

timed() { # CASE ARGS...
    local name=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$name.time" "$grovet" "$@" -o "$name.report" >"$name.out" 2>"$name.err" || true
    read -r wall user sys kb <"$name.time"
    local estimate search
    estimate=$(grep -m1 '^Estimated' "$name.err" || true)
    search=$(grep '^k-means: ' "$name.err" | tail -1 | sed -E 's/.* ([0-9:]+) elapsed.*/\1/' || true)
    printf '%s\twall %s s\tcpu %.1f s\tpeak %d MiB\t%s\tsearch %s\n' "$name" "$wall" \
        "$(echo "$user + $sys" | bc)" $((kb / 1024)) "$estimate" "${search:--}" | tee -a "$results"
}

family 10000
family 50000
timed supervised_10000 -i family_10000.fasta -f family_10000.functions.tsv --threads 2 --progress
timed supervised_50000 -i family_50000.fasta -f family_50000.functions.tsv --threads 2 --progress
timed unsupervised_10000_p2000_k20 -i family_10000.fasta --threads 2 --seed 7 --passes 2000 --max-groups 20 --progress

# The default passes: only as far as the estimate.
"$grovet" -i family_10000.fasta -o default.report --threads 2 --seed 7 --progress >default.out 2>default.err &
pid=$!
while kill -0 "$pid" 2>/dev/null && ! grep -q '^Estimated' default.err; do sleep 2; done
sleep 60  # some of the search, for its rate
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
printf 'unsupervised_10000_default\t%s\t%s\n' "$(grep -m1 '^Estimated' default.err)" \
    "$(grep '^k-means: \|^correspondence\|^cleaning\|^loading' default.err | tr '\n' ' ')" | tee -a "$results"
