#!/usr/bin/env bash
# The workflow's conversion of the formats databases hand out: one small
# alignment written as Clustal, PHYLIP (relaxed, strict, sequential and
# interleaved) and NEXUS must come out as the same aligned FASTA, and a file
# that is not its format as the family's failure, not the job's.
#
#   conversions.sh SOURCE_DIR
set -uo pipefail
convert="$1/workflow/scripts/convert.py"
# Snakemake's own Python, the one the workflow runs its scripts with, is
# Debian's, where Biopython is installed.
python=/usr/bin/python3
if snakemake=$(command -v snakemake); then
    read -r interpreter argument < <(head -1 "$snakemake" | sed -n 's/^#! *//p')
    case "$interpreter" in
        */env) interpreter=$(command -v "$argument") ;;
    esac
    [ -x "$interpreter" ] && python=$interpreter
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/workflow-conversions-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

printf '>alpha_1\nACDE-FGHIK\n>beta_2\nACDEQFGH-K\n>gamma\nAC-EQFGHIK\n' >expected.fasta

cat >clustal.aln <<'ALN'
CLUSTAL W (1.83) multiple sequence alignment

alpha_1      ACDE-
beta_2       ACDEQ
gamma        AC-EQ
             ** * 

alpha_1      FGHIK
beta_2       FGH-K
gamma        FGHIK
             *** *
ALN
printf ' 3 10\nalpha_1 ACDE-FGHIK\nbeta_2 ACDEQFGH-K\ngamma AC-EQFGHIK\n' >relaxed.phy
printf ' 3 10\nalpha_1   ACDE-FGHIK\nbeta_2    ACDEQFGH-K\ngamma     AC-EQFGHIK\n' >strict.phy
printf ' 3 10\nalpha_1   ACDE-\nFGHIK\nbeta_2    ACDEQ\nFGH-K\ngamma     AC-EQ\nFGHIK\n' >sequential.phy
printf ' 3 10\nalpha_1   ACDE-\nbeta_2    ACDEQ\ngamma     AC-EQ\n\nFGHIK\nFGH-K\nFGHIK\n' >interleaved.phy
# Sequential with names of capitals only, and with lower-case residues: an
# interleaved reading of either has letters only in its records.
printf ' 3 10\nALPHA     ACDE-\nFGHIK\nBETA      ACDEQ\nFGH-K\nGAMMA     AC-EQ\nFGHIK\n' >capitals.phy
printf ' 3 10\nalpha_1   acde-\nfghik\nbeta_2    acdeq\nfgh-k\ngamma     ac-eq\nfghik\n' >lower.phy
printf '>ALPHA\nACDE-FGHIK\n>BETA\nACDEQFGH-K\n>GAMMA\nAC-EQFGHIK\n' >capitals.fasta
printf '>alpha_1\nacde-fghik\n>beta_2\nacdeqfgh-k\n>gamma\nac-eqfghik\n' >lower.fasta
cat >data.nex <<'NEX'
#NEXUS
begin data;
  dimensions ntax=3 nchar=10;
  format datatype=protein gap=- missing=?;
  matrix
    alpha_1 ACDE-FGHIK
    beta_2  ACDEQFGH-K
    gamma   AC-EQFGHIK
  ;
end;
NEX
printf 'this is not an alignment\n' >junk.txt

# format|file|expected status|expected records (default expected.fasta)
while IFS='|' read -r format file status records; do
    "$python" "$convert" "$format" "$file" "$file.fasta" --status "$file.status" --log "$file.log" ||
        { fail "$format $file: the job failed"; continue; }
    got=$(cut -f1 "$file.status")
    [ "$got" = "$status" ] || fail "$format $file: status $got, expected $status ($(cat "$file.status"))"
    if [ "$status" = ok ]; then
        records=${records:-expected.fasta}
        cmp -s "$file.fasta" "$records" || fail "$format $file: $(diff "$records" "$file.fasta")"
    else
        [ ! -s "$file.fasta" ] || fail "$format $file: a failed conversion left records"
        grep -q "^failed	conversion: not a $format alignment" "$file.status" || fail "$format $file: $(cat "$file.status")"
    fi
done <<'CASES'
clustal|clustal.aln|ok
phylip|relaxed.phy|ok
phylip|strict.phy|ok
phylip|sequential.phy|ok
phylip|interleaved.phy|ok
phylip|capitals.phy|ok|capitals.fasta
phylip|lower.phy|ok|lower.fasta
nexus|data.nex|ok
clustal|junk.txt|failed
phylip|junk.txt|failed
nexus|junk.txt|failed
CASES

[ "$failures" -eq 0 ] && echo "ok   conversions from Clustal, PHYLIP and NEXUS"
exit $((failures > 0))
