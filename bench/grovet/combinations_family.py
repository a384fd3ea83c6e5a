#!/usr/bin/env python3
"""A generated family and a function-coding file with K functions, for timing
grovet's group combinations and residue attachment.

usage: combinations_family.py N L K OUT_PREFIX   (writes OUT_PREFIX.fasta, OUT_PREFIX.tsv)
"""
import random
import sys

n, length, k, prefix = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rng = random.Random(20261215 + k)
residues = "ACDEFGHIKLMNPQRSTVWY"
root = [rng.choice(residues) for _ in range(length)]
consensus = []
for _ in range(k):
    c = root[:]
    for i in range(length):
        if rng.random() < 0.3:
            c[i] = rng.choice(residues)
    consensus.append(c)
with open(prefix + ".fasta", "w") as fasta, open(prefix + ".tsv", "w") as functions:
    functions.write("\t".join(f"f{j + 1}" for j in range(k)) + "\n")
    for s in range(n):
        g = s % k
        seq = [r if rng.random() > 0.15 else rng.choice(residues) for r in consensus[g]]
        fasta.write(f">s{s}\n{''.join(seq)}\n")
        functions.write(f"s{s}\t" + "\t".join("1" if j == g else "0" for j in range(k)) + "\n")
