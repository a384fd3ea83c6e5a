#!/usr/bin/env bash
# What the workflow's filter does to real families, rule by rule, and what
# grovet then finds: for each family, the sequences each purlex rule keeps
# alone and together, then grovet (unsupervised, --seed 1) on the family as
# the filter leaves it under the old defaults (-M=30 -R=90 -F=50), the
# present ones (-M=0 -R=90 -F=50) and without the filter.
#
#   bash bench/workflow/filter_rules.sh FAMILY_FILE...
#
# Uses build/purlex/purlex, build/grovet/grovet (and R) and
# examples/blosum62.raw; writes only into a temporary folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
purlex=$root/build/purlex/purlex grovet=$root/build/grovet/grovet matrix=$root/examples/blosum62.raw
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kept() { "$purlex" "$1" "$matrix" $2 -O=F 2>/dev/null | grep -c '^>'; }
for family in "$@"; do
    name=$(basename "$family")
    line="$name: $(kept "$family" "-M=0 -R=100 -F=0") read"
    for rules in "-M=30 -R=100 -F=0" "-M=0 -R=90 -F=0" "-M=0 -R=100 -F=50" "-M=30 -R=90 -F=50" "-M=0 -R=90 -F=50"; do
        line="$line; $rules: $(kept "$family" "$rules")"
    done
    echo "$line"
    for rules in "-M=30 -R=90 -F=50" "-M=0 -R=90 -F=50" none; do
        input=$family
        if [ "$rules" != none ]; then
            "$purlex" "$family" "$matrix" $rules -O=F > "$work/in.fasta" 2>/dev/null
            input=$work/in.fasta
        fi
        (cd "$work" && "$grovet" -i "$input" -o r.txt --seed 1 --threads 2 --tsv t > out.txt 2> err.txt)
        outcome=$(sed -n 's/^# outcome: //p' "$work/t.columns.tsv" 2>/dev/null)
        analysed=$(awk -F'\t' '!/^#/ && $1 != "name" && $2 != "outlier"' "$work/t.sequences.tsv" 2>/dev/null | wc -l)
        echo "    filter $rules: grovet analysed $analysed: ${outcome:-failed}"
        rm -f "$work"/t.* "$work"/r.txt
    done
done
