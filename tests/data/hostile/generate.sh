#!/usr/bin/env bash
# Writes the hostile inputs too large to keep in the repository into DIR.
#   generate.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"

# repeat N CHAR: N copies of one character.
repeat() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# A residue line of 1 MB, in two sequences.
{ printf '>a\n'; repeat 1048576 A; printf '\n>b\n'; repeat 1048576 C; printf '\n'; } >one_mb_line.fasta
# The same line as the only record of a second 1 MB line of header text.
{ printf '>'; repeat 1048576 n; printf '\nACDEFGHIKL\n>b\nACDEFGHIKL\n'; } >one_mb_name.fasta
# A name of 10,000 characters.
{ printf '>'; repeat 10000 n; printf '\nACDE\n>b\nACDF\n'; } >long_name.fasta
# A Windows line end split by the line buffer: the carriage return is the
# 11,298th character of the header, the newline the first of the next piece.
{ printf '>'; repeat 11296 n; printf '\r\nACDE\r\n>b\r\nACDF\r\n'; } >cr_at_buffer_end.fasta
# Grovet families with a function-coding file of 10,000 columns, and one
# whose header has 10,000 functions but whose rows have two values.
{
    for i in 1 2 3 4; do printf '>s%d\nACDEFGHIKLMNPQRSTVWY\n' "$i"; done
    for i in 5 6 7 8; do printf '>s%d\nACDEFGHIKLMNPQRSTVWA\n' "$i"; done
} >eight.fasta
{
    for f in $(seq 10000); do printf 'F%d\t' "$f"; done
    printf '\n'
    for s in $(seq 8); do
        printf 's%d' "$s"
        for f in $(seq 10000); do
            if [ "$f" -eq $(( (s - 1) / 4 + 1 )) ]; then printf '\t1'; else printf '\t0'; fi
        done
        printf '\n'
    done
} >functions_10000_columns.tsv
{
    for f in $(seq 10000); do printf 'F%d\t' "$f"; done
    printf '\n'
    for s in $(seq 8); do printf 's%d\t1\t0\n' "$s"; done
} >functions_10000_header_only.tsv
# A matrix line of 1 MB.
{ printf 'A A '; repeat 1048576 4; printf '\n'; } >one_mb_line.mat
# An HSSP file that claims 300,000 sequences of 300,000 positions, each claim
# within the file's size, whose alignment would need some 90 GB.
{
    printf 'HSSP       HOMOLOGY DERIVED SECONDARY STRUCTURE OF PROTEINS , VERSION 2.0 2011\n'
    printf 'PDBID      1BIG\nSEQLENGTH 300000\nNALIGN    299999\n'
    for i in $(seq 4000); do printf 'NOTATION : %068d\n' "$i"; done
    printf '## PROTEINS : identifier and alignment statistics\n'
    printf '  NR.    ID         STRID   %%IDE %%WSIM IFIR ILAS JFIR JLAS LALI\n'
    printf '## ALIGNMENTS    1 -   70\n'
} >claims_90_gb.hssp
# A family of 2,000 sequences x 300 columns, each residue that of a common
# ancestor with probability 0.7: about 6,000 disjunctive columns.
awk 'BEGIN {
    srand(11); aa = "ACDEFGHIKLMNPQRSTVWY"
    for (p = 1; p <= 300; p++) root[p] = substr(aa, int(rand() * 20) + 1, 1)
    for (s = 1; s <= 2000; s++) {
        line = ""
        for (p = 1; p <= 300; p++) line = line (rand() < 0.7 ? root[p] : substr(aa, int(rand() * 20) + 1, 1))
        printf ">s%d\n%s\n", s, line
    }
}' >family_2000.fasta
# A structure of 32 MB of atom lines, plain and gzipped (about 100 KB), for
# the memory budget of grovet's --structure.
awk 'BEGIN { for (i = 0; i < 400000; ++i) print "ATOM      1  CA  ALA A   1      11.104  13.207   2.100  1.00 20.00           C" }' >huge.pdb
gzip -c huge.pdb >huge.pdb.gz
