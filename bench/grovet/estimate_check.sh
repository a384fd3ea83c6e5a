#!/usr/bin/env bash
# How close grovet's "Estimated search" comes to the search's own time.
#   estimate_check.sh GROVET FAMILY RESULTS [GROVET OPTIONS...]
# Runs grovet with --progress and the given options; appends to RESULTS one
# line: the family, the options, the estimate line, the search's wall time
# (the elapsed time of the last "k-means:" line, which counts from the
# estimate on), and the whole run's wall, CPU and peak memory.
set -euo pipefail
grovet=$1
family=$2
results=$3
shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/grovet-estimate-XXXXXX")
trap 'rm -rf "$work"' EXIT
/usr/bin/time -f '%e %U %S %M' -o "$work/time" \
    "$grovet" -i "$family" -o "$work/report" --progress "$@" >"$work/out" 2>"$work/err"
estimate=$(grep -m1 '^Estimated' "$work/err")
search=$(grep '^k-means: ' "$work/err" | tail -1 | sed -E 's/.* ([0-9:]+) elapsed.*/\1/')
read -r wall user sys kb <"$work/time"
chosen=$(grep -m1 'Number of groups selected' "$work/out" | sed 's/.*: //')
printf '%s\t%s\t%s\tsearch %s\twall %s s\tcpu %.1f s\tpeak %d MiB\tK %s\n' \
    "$(basename "$family")" "$*" "$estimate" "$search" "$wall" "$(echo "$user + $sys" | bc)" \
    $((kb / 1024)) "$chosen" >>"$results"
tail -1 "$results"
