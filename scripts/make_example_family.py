#!/usr/bin/env python3
"""Writes the bundled example family examples/subfamilies.fasta (and the
matching function-coding file examples/subfamilies.functions.tsv).

A made-up protein family of 45 sequences x 90 columns: a random root
sequence, three subfamilies of 15 members that drift from it, and six
specificity columns (10, 25, 33, 47, 61, 78) where every subfamily keeps a
residue of its own. Members change 12 % of the other residues and carry a
few short gaps. Fixed seed: the output is always the same.
"""
import random

rng = random.Random(1215)
RESIDUES = "ACDEFGHIKLMNPQRSTVWY"
LENGTH = 90
SPECIFIC = {10: "KDW", 25: "GSP", 33: "HYC", 47: "RLF", 61: "ETN", 78: "MAQ"}
NAMES = ["kinase_like", "hydrolase_like", "transferase_like"]

root = [rng.choice(RESIDUES) for _ in range(LENGTH)]
consensus = []
for g in range(3):
    c = [r if rng.random() > 0.2 else rng.choice(RESIDUES) for r in root]
    for column, residues in SPECIFIC.items():
        c[column - 1] = residues[g]
    consensus.append(c)

records = []
for member in range(15):
    for g in range(3):
        seq = []
        for i, r in enumerate(consensus[g]):
            if (i + 1) not in SPECIFIC and rng.random() < 0.12:
                r = rng.choice(RESIDUES)
            seq.append(r)
        if rng.random() < 0.3:
            start = rng.randrange(LENGTH - 4)
            if not any(start <= c - 1 < start + 3 for c in SPECIFIC):
                for i in range(start, start + 3):
                    seq[i] = "-"
        records.append((f"{NAMES[g]}_{member + 1}", g, "".join(seq)))

with open("examples/subfamilies.fasta", "w") as fasta:
    for name, _, seq in records:
        fasta.write(f">{name}\n{seq[:60]}\n{seq[60:]}\n")
with open("examples/subfamilies.functions.tsv", "w") as functions:
    functions.write("\t".join(NAMES) + "\n")
    for name, g, _ in records:
        functions.write(name + "\t" + "\t".join("1" if j == g else "0" for j in range(3)) + "\n")
