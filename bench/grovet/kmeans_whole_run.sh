#!/usr/bin/env bash
# grovet's whole unsupervised run on a generated family, and how much of it
# the k-means search takes.
#
#   bash bench/grovet/kmeans_whole_run.sh [GROVET_BINARY]
#
# The family: N sequences x L columns with GROUPS planted subfamilies
# (kmeans_make_family.py, fixed seed). Three runs, pinned to core 0:
#   1. grovet -i FAMILY -o REPORT           the whole run: axes chosen by the
#                                           test in R, K searched over 2..Kmax
#   2. grovet -i FAMILY -o REPORT -x A -k K with the axes A and the K that run
#                                           1 chose: no axis test, no search,
#                                           one K (its 5 engine calls)
#   3. grovet -i FAMILY -o REPORT -x A      the search without the axis test
# Each under GNU time (wall, CPU of grovet and the R it waits for, peak
# memory) and, where perf can sample, under perf record: the share of the
# samples that fall in the k-means engine (kcluster and the random draws of
# its starts) gives the engine's CPU time. The engine seeds itself from the
# clock, so the found counts (and the time) vary a little from run to run.
#
# Settings: N (500), L (300), GROUPS_PLANTED (4), SEED (424242), WORK
# (/tmp/kmeans_whole), SEARCH_ONLY_RUN (1: do run 3).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${BUILD:-$repo/build-kbench}"
work="${WORK:-/tmp/kmeans_whole}"
n="${N:-500}"
len="${L:-300}"
planted="${GROUPS_PLANTED:-4}"
seed="${SEED:-424242}"
search_only="${SEARCH_ONLY_RUN:-1}"

grovet="${1:-}"
if [ -z "$grovet" ]; then
    cmake -S "$repo" -B "$build" -DSUITE_PROGRAM_LIST=grovet -DSUITE_BUILD_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j2 >/dev/null
    grovet="$build/grovet/grovet"
fi
command -v R >/dev/null 2>&1 || {
    echo "installing r-base-core" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q r-base-core >/dev/null
}
[ -x /usr/bin/time ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -q time >/dev/null
use_perf=0
if command -v perf >/dev/null 2>&1 && perf record -o /dev/null -- true >/dev/null 2>&1; then use_perf=1; fi

mkdir -p "$work"
family="$work/family_${n}x${len}_${planted}.fasta"
/usr/bin/python3 "$here/kmeans_make_family.py" "$n" "$len" "$planted" "$seed" >"$family"

# run NAME ARGS...: times grovet with ARGS and prints one key=value line.
run() {
    local name="$1"
    shift
    local out="$work/$name.out" report="$work/$name.report" data="$work/$name.perf"
    local wrap=()
    [ "$use_perf" = 1 ] && wrap=(perf record -q -o "$data" --)
    /usr/bin/time -f 'wall=%e cpu=%U+%S maxrss_kb=%M' -o "$work/$name.time" \
        taskset -c 0 "${wrap[@]}" "$grovet" -i "$family" -o "$report" "$@" >"$out" 2>&1
    local engine="-"
    if [ "$use_perf" = 1 ]; then
        # Percent of all samples (grovet and the R it starts) in the engine.
        engine=$(perf report -i "$data" --stdio --sort sym 2>/dev/null |
            awk '/kcluster|randomassign|uniform|binomial|__ieee754_(exp|log)/ {s += $1} END {printf "%.1f", s}')
    fi
    echo "run=$name args='$*' $(tail -1 "$work/$name.time") engine_share_percent=$engine" \
        "axes=$(grep -o 'Number of axes selected: [0-9]*' "$out" | grep -o '[0-9]*$')" \
        "kmax=$(grep -o 'maximum number of groups equal to: [0-9]*' "$out" | grep -o '[0-9]*$')" \
        "K=$(grep -o 'Number of groups selected: [0-9]*\|fixed number of groups equal to: [0-9]*' "$out" | grep -o '[0-9]*$')" \
        "best_found='$(grep -o 'Best solution found.*' "$out" | head -1)'"
}

run whole
axes=$(grep -o 'Number of axes selected: [0-9]*' "$work/whole.out" | grep -o '[0-9]*$')
k=$(grep -o 'Number of groups selected: [0-9]*' "$work/whole.out" | grep -o '[0-9]*$')
if [ -z "$axes" ] || [ -z "$k" ]; then
    echo "the whole run chose no axes or no K; its output:" >&2
    cat "$work/whole.out" >&2
    exit 1
fi
run fixed -x "$axes" -k "$k"
[ "$search_only" = 1 ] && run search -x "$axes"
# How well the planted subfamilies came back: the subfamily is in each name.
echo "recovered: $(grep '^CL:' "$work/whole.report" | sed 's/.*_sub\([0-9]*\)\t\([0-9]*\)$/\1-\2/' | sort | uniq -c | tr -s ' ' | paste -sd',')"
