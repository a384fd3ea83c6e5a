#!/usr/bin/env bash
# Writes bomb.fasta.gz into the current folder and prints its name: 1.6 MB
# of gzip that inflates to 300 MB of FASTA, beyond the memory budget of a
# run limited to 200 MB of address space. ("yes" ends on a closed pipe, so no
# pipefail.)
set -eu
{ printf '>a\n'; yes ACDEFGHIKLMNPQRSTVWY | head -c 300M; } | gzip -1 >bomb.fasta.gz
echo bomb.fasta.gz
