#!/usr/bin/env python3
"""Time of scipy.stats.spearmanr on one column's two pair vectors.

    scipy_column.py FAMILY.fasta MATRIX.raw [REPEATS]

Builds, for the first scored column with more than one residue, the pair
vectors of position similarities and protein similarities over the pairs
without a gap, and prints the shortest of REPEATS timings of spearmanr on
them, in seconds. The vectors are the ones pelmic correlates; spearmanr ranks
the subset itself, which does not matter for timing.
"""
import sys
import time

import numpy as np
from scipy.stats import spearmanr

LETTERS = ".AVLIPFWMGSTCYNQDEKRH"


def read_matrix(path):
    m = np.zeros((21, 21), dtype=np.float32)
    for line in open(path):
        if len(line) > 4:
            i, j = LETTERS.find(line[0].upper()), LETTERS.find(line[2].upper())
            i, j = max(i, 0), max(j, 0)
            m[i, j] = m[j, i] = float(line[4:].split()[0])
    m[0, :] = 0
    m[:, 0] = 0
    return m


def read_fasta(path):
    rows = []
    for line in open(path):
        line = line.strip()
        if line.startswith(">"):
            rows.append([])
        else:
            rows[-1].extend(max(LETTERS.find(c.upper()), 0) for c in line)
    return np.array(rows, dtype=np.int64)


def main(argv):
    aln = read_fasta(argv[0])
    m = read_matrix(argv[1])
    repeats = int(argv[2]) if len(argv) > 2 else 7
    n, length = aln.shape
    i, j = np.triu_indices(n, 1)
    sums = np.zeros(len(i), dtype=np.float64)
    shared = np.zeros(len(i), dtype=np.int64)
    for p in range(length):
        a, b = aln[i, p], aln[j, p]
        sums += m[a, b]
        shared += (a != 0) & (b != 0)
    protein = np.where((sums != 0) & (shared != 0), sums / np.maximum(shared, 1), 0).astype(np.float32)
    for p in range(length):
        col = aln[:, p]
        if (col == 0).mean() * 100 < 10 and len(set(col[col != 0])) > 1:
            break
    col = aln[:, p]
    x = m[col[i], col[j]]
    ok = (col[i] != 0) & (col[j] != 0)
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        spearmanr(x[ok], protein[ok])
        best = min(best, time.perf_counter() - start)
    print("%.6f" % best)


if __name__ == "__main__":
    main(sys.argv[1:])
