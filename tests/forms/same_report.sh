#!/usr/bin/env bash
# One family in every form the programs read, compressed and not: each
# program gives the same report, tables, standard output and standard error
# for every form, but for the input's name.
#
#   same_report.sh PROGRAM FAMILY.fasta MATRIX
#
# The family is written in each form by write_forms.py (names cut at the
# first blank, as the other forms carry them); the FASTA form is the one
# the others are compared with. A family that is not there skips (77).
set -u
prog=$1
family=$2
matrix=$3
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$family" ] || { echo "SKIP: $family is not there"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/write_forms.py" "$family" "$work" || { echo "FAIL: write_forms.py"; exit 1; }

# run FORM: runs the program on family.FORM in its own folder, with the
# file's name replaced by INPUT in everything it wrote, and the lines that
# depend on the clock (dates, grovet's estimate of its search) left out.
run() {
    local form=$1 dir=$work/run.$1
    mkdir "$dir"
    cp "$work/family.$form" "$dir/"
    (
        cd "$dir" || exit 99
        case $(basename "$prog") in
            grovet) "$prog" -i "family.$form" -o out.txt -x 2 -k 3 --seed 7 --tsv tables --html page.html ;;
            pelmic) "$prog" "family.$form" "$matrix" --seed=7 --tsv table.tsv ;;
            purlex) "$prog" "family.$form" "$matrix" -O=F -R=90 -V ;;
        esac >stdout 2>stderr
        echo "status $?" >status
        rm "family.$form"
        for f in *; do sed -i -e "s/family\.$form/INPUT/g" -e '/# date: /d' -e '/# estimated search: /d' \
            -e '/^Estimated clustering: /d' "$f"; done
    )
}

status=0
run fasta
for form in fasta.gz sto sto.gz a3m a3m.gz aln aln.gz; do
    run "$form"
    if ! diff -r "$work/run.fasta" "$work/run.$form" >"$work/diff" 2>&1; then
        echo "FAIL: $(basename "$prog") on family.$form differs from family.fasta:"
        head -n 20 "$work/diff"
        status=1
    fi
done
[ $status = 0 ] && echo "$(basename "$prog"): the same outputs from the 8 forms ($(cat "$work/run.fasta/status"))"
exit $status
