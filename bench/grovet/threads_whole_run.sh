#!/usr/bin/env bash
# grovet's whole unsupervised run on one thread and on two, with one seed:
# wall and CPU time, peak memory, and whether the outputs agree.
#
#   bash bench/grovet/threads_whole_run.sh [OUTPUT_FILE]
#
# Builds grovet (Release) into build-kbench/ and makes one family per size
# with kmeans_make_family.py (N x 300 columns, fixed seeds; the number of
# planted subfamilies is the matching word of PLANTED). Then, REPS times,
# for every size and every count in THREADS, in turn:
#
#   grovet -i FAMILY -o REPORT --seed SEED --threads T
#
# under GNU time: wall time, CPU time (user + system, grovet and the R it
# runs), peak resident memory. Runs are not pinned (two threads need both
# cores). Every report and standard output of a family must be byte for byte
# the same as its first run's, whatever the thread count: the line says
# identical=yes, or the script stops. The machine is shared, so each line
# also says how busy the other processes kept it during the run
# (others_cores: the CPU time the whole machine spent, from /proc/stat,
# less this run's, divided by the wall time) and the load average before and
# after; wall times are only comparable at a like load, and the minimum over
# REPS is the figure to quote. The raw key=value lines go to OUTPUT_FILE
# (default WORK/results.txt), and a table follows.
#
# Settings: SIZES ("500 2000"), PLANTED ("4 5"), L (300), THREADS ("1 2"),
# REPS (1), SEED (7, grovet's --seed), FAMILY_SEED (424242), WORK
# (/tmp/grovet_threads), BUILD (build-kbench).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${BUILD:-$repo/build-kbench}"
work="${WORK:-/tmp/grovet_threads}"
out="${1:-$work/results.txt}"
read -r -a sizes <<<"${SIZES:-500 2000}"
read -r -a planted <<<"${PLANTED:-4 5}"
read -r -a threads <<<"${THREADS:-1 2}"
len="${L:-300}"
reps="${REPS:-1}"
seed="${SEED:-7}"
family_seed="${FAMILY_SEED:-424242}"

[ -x /usr/bin/time ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -q time >/dev/null
command -v R >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -q r-base-core >/dev/null
cmake -S "$repo" -B "$build" -DSUITE_PROGRAM_LIST=grovet -DSUITE_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
grovet="$build/grovet/grovet"

mkdir -p "$work"
: >"$out"
for s in "${!sizes[@]}"; do
    n="${sizes[$s]}"
    /usr/bin/python3 "$here/kmeans_make_family.py" "$n" "$len" "${planted[$s]:-4}" "$family_seed" \
        >"$work/family_$n.fasta"
done

load() { cut -d' ' -f1 /proc/loadavg; }
# CPU time the whole machine has spent since boot, in clock ticks.
busy_ticks() { awk '/^cpu / {print $2 + $3 + $4 + $7 + $8 + $9}' /proc/stat; }

for rep in $(seq "$reps"); do
    for n in "${sizes[@]}"; do
        for t in "${threads[@]}"; do
            name="n${n}_t${t}_r${rep}"
            before=$(load)
            ticks_before=$(busy_ticks)
            /usr/bin/time -f 'wall=%e user=%U sys=%S maxrss_kb=%M' -o "$work/$name.time" \
                "$grovet" -i "$work/family_$n.fasta" -o "$work/$name.report" --seed "$seed" --threads "$t" \
                >"$work/$name.out" 2>"$work/$name.err"
            after=$(load)
            ticks=$(($(busy_ticks) - ticks_before))
            first="$work/n${n}_t${threads[0]}_r1"
            identical=yes
            cmp -s "$work/$name.report" "$first.report" && cmp -s "$work/$name.out" "$first.out" || identical=no
            timing=$(tail -1 "$work/$name.time")
            others=$(echo "$timing" | tr ' =' '\n\n' | awk -v ticks="$ticks" -v hz="$(getconf CLK_TCK)" '
                NR % 2 == 1 {k = $0} NR % 2 == 0 {v[k] = $0}
                END {printf "%.2f", (ticks / hz - v["user"] - v["sys"]) / v["wall"]}')
            line="n=$n threads=$t rep=$rep $timing others_cores=$others load_before=$before load_after=$after"
            line="$line groups=$(grep -o 'Number of groups selected: [0-9]*' "$work/$name.out" | grep -o '[0-9]*$' || true)"
            echo "$line identical=$identical" | tee -a "$out"
            if [ "$identical" = no ]; then
                echo "threads_whole_run: $name differs from ${first##*/} (report or standard output)" >&2
                exit 1
            fi
        done
    done
done

/usr/bin/python3 - "$out" <<'PY'
import sys
best = {}
for line in open(sys.argv[1]):
    f = dict(w.split("=", 1) for w in line.split() if "=" in w)
    key = (int(f["n"]), int(f["threads"]))
    cpu = float(f["user"]) + float(f["sys"])
    b = best.setdefault(key, {"wall": 1e300, "cpu": 1e300, "rss": 0, "others": 0.0})
    if float(f["wall"]) < b["wall"]:
        b["others"] = float(f["others_cores"])
    b["wall"] = min(b["wall"], float(f["wall"]))
    b["cpu"] = min(b["cpu"], cpu)
    b["rss"] = max(b["rss"], int(f["maxrss_kb"]))
print()
print("| sequences | threads | wall s | CPU s | peak MiB | wall, 1 thread ÷ this | cores the others used (fastest run) |")
print("|---:|---:|---:|---:|---:|---:|---:|")
for (n, t) in sorted(best):
    b = best[(n, t)]
    one = best.get((n, 1))
    print("| %d | %d | %.1f | %.1f | %.0f | %s | %.2f |" % (
        n, t, b["wall"], b["cpu"], b["rss"] / 1024.0,
        "%.2f" % (one["wall"] / b["wall"]) if one else "–", b["others"]))
PY
