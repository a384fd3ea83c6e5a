#!/usr/bin/env bash
# Writes the golden files of the sdp_* cases of ../cases.tsv from the
# independent model grovet_reference.R, never from the program.
#
#   derive_goldens.sh [CASE ...]      (all sdp_* cases when none is named)
#
# Each case runs in a work directory with the same data/ link as the golden
# runner's, so that paths in messages are the same. The table's exit status
# must equal the model's; a difference is reported and nothing is written for
# that case. Review the result with git diff, then run the program against the
# files with tests/golden/run_golden.sh.
set -u
here=$(cd "$(dirname "$0")" && pwd)
table_dir=$(cd "$here/.." && pwd)
golden=$table_dir/golden
failed=0

wanted() {
    [ $# -eq 1 ] && return 0
    local name=$1 c
    shift
    for c in "$@"; do [ "$c" = "$name" ] && return 0; done
    return 1
}

while IFS=$'\t' read -r name status args || [ -n "$name" ]; do
    case "$name" in sdp_*) ;; *) continue ;; esac
    wanted "$name" "$@" || continue
    work=$(mktemp -d)
    ln -s "$table_dir/data" "$work/data"
    (
        cd "$work" || exit 99
        eval "set -- $args"
        infile='' functions='' outfile='' rest=()
        while [ $# -gt 0 ]; do
            case "$1" in
                -i) infile=$2; shift 2 ;;
                -f) functions=$2; shift 2 ;;
                -o) outfile=$2; shift 2 ;;
                *) rest+=("$1"); shift ;;
            esac
        done
        [ "$outfile" = out.txt ] || { echo "$name: the report must be out.txt" >&2; exit 98; }
        Rscript "$here/grovet_reference.R" "$infile" "$functions" out.txt "${rest[@]}" \
            >stdout 2>stderr
        echo $? >status
    )
    model_status=$(cat "$work/status" 2>/dev/null || echo none)
    if [ "$model_status" != "$status" ] || [ -s "$work/stderr" ]; then
        echo "FAIL $name: model status $model_status, table $status"
        cat "$work/stderr"
        failed=$((failed + 1))
    else
        if [ -s "$work/stdout" ]; then cp "$work/stdout" "$golden/$name.stdout"; else rm -f "$golden/$name.stdout"; fi
        rm -rf "$golden/$name.files"
        if [ -f "$work/out.txt" ]; then
            mkdir -p "$golden/$name.files"
            cp "$work/out.txt" "$golden/$name.files/out.txt"
        fi
        echo "wrote $name"
    fi
    rm -rf "$work"
done <"$table_dir/cases.tsv"
[ "$failed" -eq 0 ]
