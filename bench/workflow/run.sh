#!/usr/bin/env bash
# Times the many-families workflow against a plain shell loop over the same
# 20 generated families (200 to 500 sequences x 250 columns), grovet with
# fixed axes and groups on 2 threads in both, alternately REPS times; prints
# the minimum and median of each, the engine's run with nothing to do, the
# workflow with one thread per family (two families at once), and the
# overhead per family. See bench/workflow/README.md.
#
#   bash bench/workflow/run.sh [REPS]      (default 3; the programs of build/)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
reps=${1:-3}
for p in grovet purlex pelmic; do
    [ -x "build/$p/$p" ] || { echo "build/$p/$p missing: run scripts/setup.sh" >&2; exit 1; }
done
export PATH="$root/build/grovet:$root/build/purlex:$root/build/pelmic:$PATH"
work=$(mktemp -d "${TMPDIR:-/tmp}/workflow_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

families=$work/families
mkdir -p "$families"
for i in $(seq 0 19); do
    n=$((200 + 300 * i / 19))
    python3 bench/grovet/make_family.py --seqs "$n" --cols 250 --seed $((i + 1)) \
        > "$families/family_$(printf '%02d' "$i").fasta"
done
cat > "$work/bench.yaml" <<'YAML'
grovet: {axes: 3, groups: 4, threads: 2}
YAML
# The same with one thread per family: the engine runs two families at once.
cat > "$work/packed.yaml" <<'YAML'
grovet: {axes: 3, groups: 4, threads: 1}
YAML

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

run_workflow() {  # run_workflow DIR [SETTINGS]: seconds
    local t0
    t0=$(now)
    snakemake -s workflow/Snakefile --cores 2 --keep-going --quiet --directory "$1" \
        --configfile "${2:-$work/bench.yaml}" --config families="$families" > "$1.log" 2>&1
    elapsed "$t0" "$(now)"
}

# The same grovet command lines the workflow runs, one family after another.
run_loop() {  # run_loop DIR: seconds
    local t0 name
    t0=$(now)
    for f in "$families"/*.fasta; do
        name=$(basename "$f" .fasta)
        mkdir -p "$1/results/$name/steps"
        grovet -i "$f" -o "$1/results/$name/$name.report" -g 10 -s 40 -r 10 -c 10 -m 3 -x 3 -k 4 \
            --seed 1 --threads 2 --progress --tsv "$1/results/$name/$name" --html "$1/results/$name/$name.html" \
            > "$1/results/$name/steps/grovet.log" 2>&1 || echo "$name failed" >&2
    done
    elapsed "$t0" "$(now)"
}

stats() {  # stats VALUES...: "min median"
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f %.1f", v[1], v[int((NR + 1) / 2)] }'
}

workflow_times=() loop_times=() noop_times=() packed_times=()
for r in $(seq 1 "$reps"); do
    rm -rf "$work/w" "$work/l" "$work/p"
    workflow_times+=("$(run_workflow "$work/w")")
    loop_times+=("$(run_loop "$work/l")")
    noop_times+=("$(run_workflow "$work/w")")
    packed_times+=("$(run_workflow "$work/p" "$work/packed.yaml")")
    for f in "$families"/*.fasta; do
        name=$(basename "$f" .fasta)
        for other in w p; do
            cmp -s "$work/$other/results/$name/$name.report" "$work/l/results/$name/$name.report" \
                || { echo "reports of $name differ between the workflow ($other) and the loop" >&2; exit 1; }
        done
    done
    echo "run $r: workflow ${workflow_times[-1]} s, loop ${loop_times[-1]} s," \
         "nothing to do ${noop_times[-1]} s, one thread per family ${packed_times[-1]} s" >&2
done
[ "$(grep -c $'\tok\t' "$work/w/summary.tsv")" = 20 ] || { echo "not every family ok in summary.tsv" >&2; exit 1; }

read -r w_min w_med <<< "$(stats "${workflow_times[@]}")"
read -r l_min l_med <<< "$(stats "${loop_times[@]}")"
read -r n_min n_med <<< "$(stats "${noop_times[@]}")"
read -r p_min p_med <<< "$(stats "${packed_times[@]}")"
echo "20 families, 200-500 x 250, grovet -x 3 -k 4 --threads 2; $reps runs each (min / median, seconds):"
echo "  snakemake --cores 2:        $w_min / $w_med"
echo "  shell loop:                 $l_min / $l_med"
echo "  snakemake, nothing to do:   $n_min / $n_med"
echo "  snakemake, 1 thread/family: $p_min / $p_med"
awk -v w="$w_min" -v l="$l_min" -v n="$n_min" \
    'BEGIN { printf "  overhead per family (min):  %.2f s, of which the engine'"'"'s start and end %.2f s\n", (w - l) / 20, n / 20 }'
