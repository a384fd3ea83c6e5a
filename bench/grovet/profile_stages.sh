#!/usr/bin/env bash
# Stage-by-stage time and peak memory of grovet's front half
# (front_half --stages), on the benchmark's generated families.
#
#   bash bench/grovet/profile_stages.sh [SIZE ...]      # default: 500 2000
#
# Builds grovet's library (Release) into build-gbench/ (BUILD=DIR uses
# DIR/grovet/libgrovet_core.a as it is), compiles front_half.cpp against it
# into a temporary folder and runs it pinned to core 0. CALLGRIND=1 also runs
# the front half under callgrind on the first size and lists the functions
# that execute the most instructions.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(500 2000)
cols="${COLS:-300}"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
if [ -n "${BUILD:-}" ]; then
    build="$(cd "$BUILD" && pwd)"
    BUILD_GIVEN=1
else
    build="$repo/build-gbench"
fi
source "$here/build_front_half.sh"

for n in "${sizes[@]}"; do
    python3 "$here/make_family.py" --seqs "$n" --cols "$cols" > "$tmp/family$n.fasta"
    echo "== $n sequences x $cols columns"
    taskset -c 0 "$front_half" --stages "$tmp/family$n.fasta"
done

if [ "${CALLGRIND:-0}" = 1 ]; then
    n="${sizes[0]}"
    echo "== callgrind, front half on $n sequences (self instructions)"
    valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" \
        "$front_half" "$tmp/family$n.fasta" >/dev/null 2>"$tmp/cg.err"
    callgrind_annotate --inclusive=no "$tmp/cg.out" 2>/dev/null |
        grep -E 'PROGRAM TOTALS|^ *[0-9,]+ \(' | head -12 | cut -c1-150
fi
