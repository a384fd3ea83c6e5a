#!/usr/bin/env bash
# grovet's front half (loading, cleaning, disjunctive coding, multiple
# correspondence analysis) against FactoMineR's MCA, on generated families of
# 500 and 2,000 sequences x 300 columns.
#
#   bash bench/grovet/run_front_half.sh [BUILD_DIRECTORY]
#
# grovet goes on after the analysis (axis selection, a k-means search,
# SDPs), so its front half is timed through front_half.cpp: the driver's own
# library calls up to the end of the analysis, linked against grovet's
# library. Without an argument that library is built (Release) into
# build-gbench/; with one, BUILD_DIRECTORY/grovet/libgrovet_core.a is used as
# it is. Each size is run REPS times (default 3), grovet and R alternately,
# both pinned to core 0; the machine is shared, so the minimum time is the
# figure to quote. Peak memory is the largest of the runs (it hardly varies).
# CPU time (user + system) is printed too: when others load the machine it
# moves far less than wall time, and the ratios are then better read from it.
#
#   grovet:  /usr/bin/time -f '%e %U %S %M' front_half FAMILY   (the whole process)
#   R:       system.time(MCA(df, ncp = NCP, graph = FALSE)), the call alone;
#            peak memory of the whole Rscript process, which includes R's own
#            baseline: that baseline (R, FactoMineR and the data frame, no
#            MCA call) is measured once per size and printed beside it.
#
# Settings: REPS (3), SIZES ("500 2000"), COLS (300), NCP (10).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
reps="${REPS:-3}"
sizes="${SIZES:-500 2000}"
cols="${COLS:-300}"
ncp="${NCP:-10}"

# Tools: FactoMineR (the comparison), GNU time (peak memory), taskset.
missing=()
Rscript -e 'suppressPackageStartupMessages(library(FactoMineR))' >/dev/null 2>&1 ||
    missing+=(r-cran-factominer)
[ -x /usr/bin/time ] || missing+=(time)
command -v taskset >/dev/null 2>&1 || missing+=(util-linux)
if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 ||
        { apt-get update -q >/dev/null && apt-get install -y -q "${missing[@]}" >/dev/null; }
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
if [ $# -ge 1 ]; then
    build="$(cd "$1" && pwd)"
    BUILD_GIVEN=1
else
    build="$repo/build-gbench"
fi
source "$here/build_front_half.sh"
# R's OpenBLAS would otherwise start threads; grovet limits its own to one.
export OPENBLAS_NUM_THREADS=1

echo "grovet:     front half of $(git -C "$repo" rev-parse --short HEAD) (library in $build)," \
     "$(git -C "$repo" status --porcelain -- grovet | wc -l) uncommitted changes in grovet/"
echo "FactoMineR: $(Rscript -e 'cat(as.character(packageVersion("FactoMineR")))'), " \
     "MCA(df, ncp = $ncp, graph = FALSE); $(R --version | head -n 1)"
echo "machine:    $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg);" \
     "both pinned to core 0; $reps runs each, minimum time"

rows=()
for n in $sizes; do
    family="$tmp/family$n.fasta"
    python3 "$here/make_family.py" --seqs "$n" --cols "$cols" > "$family"

    # Like for like: the generated family must come through grovet's
    # cleaning whole, so that both programs analyse the same table.
    read -r kept_n kept_L J m outliers < <("$front_half" "$family")
    if [ "$outliers" != 0 ] || [ "$kept_n" != "$n" ] || [ "$kept_L" != "$cols" ]; then
        echo "family $n: grovet removed $outliers outliers and kept $kept_L of $cols columns;" \
             "the tables would differ" >&2
        exit 1
    fi

    # R's baseline: everything but the MCA call.
    taskset -c 0 /usr/bin/time -f '%e %M' -o "$tmp/rbase.time" \
        Rscript "$here/mca.R" "$family" "$ncp" "$tmp/rbase.out" skip
    base_kb=$(tail -n 1 "$tmp/rbase.time" | awk '{ print $2 }')
    levels=$(awk '{ print $5 }' "$tmp/rbase.out")
    if [ "$levels" != "$J" ]; then
        echo "family $n: grovet has $J disjunctive columns, R's factors $levels levels" >&2
        exit 1
    fi

    : > "$tmp/g.times"
    : > "$tmp/r.times"
    for ((k = 1; k <= reps; k++)); do
        # Lines of *.times: wall seconds, CPU seconds, peak kB.
        taskset -c 0 /usr/bin/time -f '%e %U %S %M' -o "$tmp/g.time" "$front_half" "$family" > "$tmp/g.out"
        tail -n 1 "$tmp/g.time" | awk '{ printf "%.2f %.2f %d\n", $1, $2 + $3, $4 }' >> "$tmp/g.times"
        taskset -c 0 /usr/bin/time -f '%e %M' -o "$tmp/r.time" \
            Rscript "$here/mca.R" "$family" "$ncp" "$tmp/r.out"
        echo "$(awk '{ print $1, $2 }' "$tmp/r.out") $(tail -n 1 "$tmp/r.time" | awk '{ print $2 }')" \
            >> "$tmp/r.times"
        echo "  $n seqs, run $k: grovet $(tail -n 1 "$tmp/g.times")  MCA call $(tail -n 1 "$tmp/r.times")" \
             "(wall s, CPU s, peak kB)" >&2
    done
    # Minimum wall, minimum CPU, largest peak.
    least() {
        awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 < c { c = $2 } $3 > kb { kb = $3 }
             END { print w, c, kb }' "$1"
    }
    rows+=("$n $J $m $(least "$tmp/g.times") $(least "$tmp/r.times") $base_kb")
done

echo
printf '%-9s %-5s %-5s | %-7s %-7s %-7s | %-7s %-7s %-7s %-9s | %-10s %-10s %-9s\n' \
    sequences J m "grovet" "(CPU)" "MB" "MCA" "(CPU)" "R MB" "(no MCA)" "time ratio" "(CPU)" "mem ratio"
for row in "${rows[@]}"; do
    echo "$row" | awk '{
        printf "%-9d %-5d %-5d | %-7.2f %-7.2f %-7.1f | %-7.2f %-7.2f %-7.1f %-9.1f | %-10.1f %-10.1f %-9.2f\n",
               $1, $2, $3, $4, $5, $6 / 1024, $7, $8, $9 / 1024, $10 / 1024,
               $7 / $4, $8 / $5, $6 / $9
    }'
done
echo "Times in seconds, minimum of $reps runs; memory: peak resident MB, largest of the runs."
echo "m: axes grovet retained and computed coordinates for; MCA was asked for $ncp."
echo "time ratio: FactoMineR's MCA call over grovet's front-half process (target >= 5)."
echo "mem ratio: grovet's peak over the Rscript process's peak (target <= 0.5)."
