#!/usr/bin/env bash
# grovet's whole unsupervised run on a generated family, and how much of it
# the k-means search takes.
#
#   bash bench/grovet/kmeans_whole_run.sh [GROVET_BINARY]
#
# The family: N sequences x L columns with GROUPS_PLANTED planted
# subfamilies (kmeans_make_family.py, fixed seed). Runs, pinned to core 0:
#   1. grovet -i FAMILY -o REPORT            the whole run: axes chosen by the
#                                            test in R, K searched in 2..Kmax
#   2. grovet -i FAMILY -o REPORT -x A -k K  with the axes A and the K that
#                                            run 1 chose: no axis test, no
#                                            search, one K (5 engine calls)
#   3. grovet -i FAMILY -o REPORT -x A       the search without the axis test,
#                                            under gdb where it is installed,
#                                            which logs every engine call (K)
# Runs 1 and 2 are under GNU time (wall, CPU of grovet and the R it waits
# for, peak memory) and, where perf can sample, perf record: the share of
# samples in the engine (kcluster and the random draws of its starts) gives
# the engine's CPU time. The engine seeds itself from the clock, so found
# counts and times vary a little from run to run.
#
# Then the engine on the run's own coordinates: run 2 again with -v, whose
# report lists every sequence's coordinates (6 significant digits), and
# kmeans_bench on the first A axes for every K of the search, PASSES_PER_K
# restarts each: time per pass of the engine (kmeans_bench.cpp). With the
# calls logged in run 3, kmeans_search_estimate.py adds them up into the
# search's engine time.
#
# Settings: N (500), L (300), GROUPS_PLANTED (4), SEED (424242), WORK
# (/tmp/kmeans_whole), PASSES_PER_K (200).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${BUILD:-$repo/build-kbench}"
work="${WORK:-/tmp/kmeans_whole}"
n="${N:-500}"
len="${L:-300}"
planted="${GROUPS_PLANTED:-4}"
seed="${SEED:-424242}"
passes_per_k="${PASSES_PER_K:-200}"

grovet="${1:-}"
cmake -S "$repo" -B "$build" -DSUITE_PROGRAM_LIST=grovet -DSUITE_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
[ -z "$grovet" ] && grovet="$build/grovet/grovet"
bench="$build/kmeans_bench"
g++ -O3 -std=c++17 -I"$repo/grovet" "$here/kmeans_bench.cpp" "$build/grovet/libgrovet_core.a" \
    -lnewmat -lboost_regex -llapack -o "$bench"
command -v R >/dev/null 2>&1 || {
    echo "installing r-base-core" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q r-base-core >/dev/null
}
[ -x /usr/bin/time ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -q time >/dev/null
use_perf=0
if command -v perf >/dev/null 2>&1 && perf record -q -o /dev/null -- true >/dev/null 2>&1; then use_perf=1; fi
use_gdb=0
command -v gdb >/dev/null 2>&1 && use_gdb=1

mkdir -p "$work"
family="$work/family_${n}x${len}_${planted}.fasta"
/usr/bin/python3 "$here/kmeans_make_family.py" "$n" "$len" "$planted" "$seed" >"$family"

# One engine call logged per line: "kcluster K=.. n=.. p=..". The breakpoint
# is at the first instruction, where the first three arguments are still in
# their registers.
cat >"$work/count_calls.gdb" <<'GDB'
set pagination off
set confirm off
break grovet::kcluster
commands
silent
printf "kcluster K=%d n=%d p=%d\n", $edi, $esi, $edx
continue
end
run
quit
GDB

first() { grep -o "$1" "$2" | head -1 | grep -o '[0-9]*$' || true; }

# run NAME WRAPPER ARGS...: times grovet with ARGS; WRAPPER is perf, gdb or
# none. Prints one key=value line.
run() {
    local name="$1" how="$2"
    shift 2
    local out="$work/$name.out" report="$work/$name.report" data="$work/$name.perf"
    local wrap=()
    case "$how" in
        perf) wrap=(perf record -q -o "$data" --) ;;
        gdb) wrap=(gdb -q -batch -x "$work/count_calls.gdb" --args) ;;
    esac
    /usr/bin/time -f 'wall=%e cpu_user=%U cpu_sys=%S maxrss_kb=%M' -o "$work/$name.time" \
        taskset -c 0 "${wrap[@]}" "$grovet" -i "$family" -o "$report" "$@" >"$out" 2>&1
    local engine="-"
    if [ "$how" = perf ]; then
        # Percent of all samples (grovet and the R it starts) in the engine.
        engine=$(perf report -i "$data" --stdio --sort sym 2>/dev/null |
            awk '/kcluster|randomassign|uniform|binomial|__ieee754_(exp|log)/ {s += $1} END {printf "%.1f", s}')
    fi
    local calls="-"
    [ "$how" = gdb ] && calls=$(grep -c '^kcluster K=' "$out" || true)
    echo "run=$name args='$*' $(tail -1 "$work/$name.time") engine_share_percent=$engine engine_calls=$calls" \
        "axes=$(first 'Number of axes selected: [0-9]*' "$out")" \
        "kmax=$(first 'maximum number of groups equal to: [0-9]*' "$out")" \
        "K=$(first 'Number of groups selected: [0-9]*' "$out")" \
        "best_found='$(grep -o 'Best solution found.*' "$out" | head -1)'"
}

how=none
[ "$use_perf" = 1 ] && how=perf
run whole "$how"
axes=$(first 'Number of axes selected: [0-9]*' "$work/whole.out")
k=$(first 'Number of groups selected: [0-9]*' "$work/whole.out")
kmax=$(first 'maximum number of groups equal to: [0-9]*' "$work/whole.out")
if [ -z "$axes" ] || [ -z "$k" ]; then
    echo "the whole run chose no axes or no K; its output:" >&2
    cat "$work/whole.out" >&2
    exit 1
fi
run fixed "$how" -x "$axes" -k "$k"
if [ "$use_gdb" = 1 ]; then run search gdb -x "$axes"; else run search none -x "$axes"; fi
# How well the planted subfamilies came back (the subfamily is in each name).
echo "planted-found pairs: $(grep '^CL:' "$work/whole.report" |
    sed 's/.*_sub\([0-9]*\)\t\([0-9]*\)$/\1-\2/' | sort | uniq -c | tr -s ' ' | paste -sd',')"

# The engine on the run's own coordinates, every K of the search.
taskset -c 0 "$grovet" -i "$family" -o "$work/verbose.report" -v -x "$axes" -k "$k" >/dev/null 2>&1
grep '^SeqCoord:' "$work/verbose.report" |
    awk -F'\t' -v a="$axes" '{s = $3; for (j = 4; j < 3 + a; ++j) s = s "\t" $j; print s}' >"$work/coordinates.tsv"
: >"$work/per_k.txt"
for K in $(seq 2 "$kmax"); do
    taskset -c 0 "$bench" "$work/coordinates.tsv" "$K" "$passes_per_k" 1 >>"$work/per_k.txt" ||
        echo "kmeans_bench: the replay differs from the engine (K=$K)" >&2
done
if [ "$use_gdb" = 1 ]; then
    /usr/bin/python3 "$here/kmeans_search_estimate.py" "$work/search.out" "$work/per_k.txt" \
        "$(first 'out of [0-9]*' "$work/whole.out")"
fi
