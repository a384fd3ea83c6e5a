#!/usr/bin/env bash
# Reading a gzipped Stockholm alignment against the same alignment as plain
# FASTA (default 20,000 sequences x 1,000 columns).
#
#   bash bench/seqio/run.sh [BUILD_DIR]
#
# Builds read_bench against BUILD_DIR's seqio library (default build/),
# writes the family into a temporary folder, reads each file once untimed
# (cache), then REPS times each (default 5), alternately. Prints the minimum
# and median wall time and the largest peak resident memory of each form.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
reps="${REPS:-5}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -O2 -std=c++17 -I"$repo/seqio/include" "$here/read_bench.cpp" "$build/seqio/libseqio.a" -lz \
    -o "$work/read_bench"
python3 "$here/make_family.py" "${SEQS:-20000}" "${COLS:-1000}" "$work"
ls -l "$work/family.fasta" "$work/family.sto.gz" | awk '{print $5, $NF}'
for f in family.fasta family.sto.gz; do "$work/read_bench" "$work/$f" >/dev/null; done
for r in $(seq "$reps"); do
    for f in family.fasta family.sto.gz; do
        "$work/read_bench" "$work/$f" | sed "s|^|$f\t|" >>"$work/times"
    done
done
# Every reading gave the same alignment.
[ "$(cut -f5 "$work/times" | sort -u | wc -l)" = 1 ] || { echo "the forms read differently" >&2; exit 1; }
for f in family.fasta family.sto.gz; do
    times=$(grep "^$f" "$work/times" | cut -f3 | sort -n)
    peak=$(grep "^$f" "$work/times" | cut -f4 | sort -n | tail -n 1)
    printf '%s\tmin %s\tmedian %s\tpeak %s\n' "$f" "$(head -n 1 <<<"$times")" \
        "$(sed -n "$(( (reps + 1) / 2 ))p" <<<"$times")" "$peak"
done
