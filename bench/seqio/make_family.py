#!/usr/bin/env python3
"""Writes one random aligned family in two forms.

    make_family.py SEQUENCES COLUMNS OUTDIR

OUTDIR/family.fasta (one line per record) and OUTDIR/family.sto.gz
(Stockholm in blocks of 200 columns with #=GS lines, gzip level 6). The
same records in both; about 10 % gaps.
"""
import gzip
import random
import sys

n, columns, outdir = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rng = random.Random(1)
letters = "ACDEFGHIKLMNPQRSTVWY"
base = [rng.choice(letters) for _ in range(columns)]
names = [f"seq{k:05d}/1-{columns}" for k in range(n)]
rows = []
for _ in range(n):
    row = [c if rng.random() < 0.7 else rng.choice(letters) for c in base]
    for c in range(columns):
        if rng.random() < 0.1:
            row[c] = "-"
    rows.append("".join(row))
with open(f"{outdir}/family.fasta", "w") as f:
    for name, row in zip(names, rows):
        f.write(f">{name}\n{row}\n")
width = max(len(x) for x in names) + 2
with gzip.open(f"{outdir}/family.sto.gz", "wt", compresslevel=6) as f:
    f.write("# STOCKHOLM 1.0\n#=GF ID bench\n")
    for name in names:
        f.write(f"#=GS {name} DE a sequence\n")
    for start in range(0, columns, 200):
        f.write("\n")
        for name, row in zip(names, rows):
            f.write(name.ljust(width) + row[start:start + 200].replace("-", ".") + "\n")
    f.write("//\n")
