#!/usr/bin/env python3
"""Rank and linear scores of pelmic against independent computations.

    agreement_test.py PELMIC MATRIX [--r]

Generates a family with ties and gaps, runs pelmic on it with rank and with
linear correlation, and compares every result line with the pure-Python model
(reference_model.py) to 1e-4, markers exactly. With --r the coefficients are
also computed by R, as cor(rank(-x)[ok], rank(-y)[ok]) and cor(x[ok], y[ok]),
from the pair vectors written by this script; the test is skipped (status 77)
when Rscript is missing.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_model as model  # noqa: E402

TOLERANCE = 1e-4


def family(rng, n, length, gap_rates=(0.0, 0.0, 0.03, 0.08, 0.2)):
    """Columns of a few residue kinds each (ties), some conserved, some gapped."""
    rows = [[] for _ in range(n)]
    for p in range(length):
        kinds = rng.choice([1, 2, 2, 3, 4, 6])
        letters = rng.sample(model.LETTERS[1:], kinds)
        gap_rate = rng.choice(gap_rates)
        for s in range(n):
            if rng.random() < gap_rate:
                rows[s].append(rng.choice("-.X"))
            else:
                # Related sequences share residues: the first half prefers
                # the first letter, the second half the last.
                pick = letters[0] if s < n // 2 else letters[-1]
                rows[s].append(pick if rng.random() < 0.6 else rng.choice(letters))
    return ["".join(r) for r in rows]


def parse(out):
    return {int(line[:4]): float(line[43:52]) for line in out.splitlines()}


def pair_data(aln, m, gap_limit=10):
    """Protein similarities and, per position scored below `gap_limit` % gaps,
    pair values and valid flags."""
    n, length = len(aln), len(aln[0])
    pairs = [(i, j) for i in range(n - 1) for j in range(i + 1, n)]
    protein = []
    for i, j in pairs:
        s, q = model.f32(0.0), 0
        for p in range(length):
            a, b = aln[i][p], aln[j][p]
            s = model.f32(s + m[a][b])
            q += a != 0 and b != 0
        protein.append(model.f32(s / q) if s != 0 and q != 0 else 0.0)
    columns = {}
    for p in range(length):
        col = [aln[s][p] for s in range(n)]
        if not model.f32(model.f32(col.count(0) / n) * 100) < gap_limit:
            continue
        x = [m[col[i]][col[j]] for i, j in pairs]
        ok = [col[i] != 0 and col[j] != 0 for i, j in pairs]
        columns[p + 1] = (x, ok)
    return protein, columns


def model_scores(protein, columns, rank, residue_pairs_only=False):
    """With `residue_pairs_only` (--gaps), a position's pairs with a residue at
    both are ranked among themselves; the protein side keeps its ranks over
    all pairs."""
    ranks = model.ranks_of(protein)
    out = {}
    for p, (x, ok) in columns.items():
        if rank and residue_pairs_only:
            kept = iter(model.ranks_of([a for a, valid in zip(x, ok) if valid]))
            x_ranks = [next(kept) if valid else 0.0 for valid in ok]
            out[p] = model.correlation(x_ranks, ranks, ok)
        else:
            out[p] = (model.correlation(model.ranks_of(x), ranks, ok) if rank
                      else model.correlation(x, protein, ok))
    return out


R_SCRIPT = """
d <- read.table(commandArgs(TRUE)[1], header = TRUE)
for (p in unique(d$pos)) {
  s <- d[d$pos == p, ]
  ok <- s$ok == 1
  r <- suppressWarnings(cor(rank(-s$x)[ok], rank(-s$y)[ok]))
  g <- suppressWarnings(cor(rank(-s$x[ok]), rank(-s$y)[ok]))
  l <- suppressWarnings(cor(s$x[ok], s$y[ok]))
  cat(p, sum(ok), format(r, digits = 10), format(l, digits = 10), format(g, digits = 10), "\\n")
}
"""


def r_scores(work, protein, columns):
    table = os.path.join(work, "pairs.tsv")
    with open(table, "w") as f:
        f.write("pos\tx\ty\tok\n")
        for p, (x, ok) in columns.items():
            for a, b, valid in zip(x, protein, ok):
                f.write("%d\t%r\t%r\t%d\n" % (p, a, b, valid))
    script = os.path.join(work, "cor.R")
    with open(script, "w") as f:
        f.write(R_SCRIPT)
    text = subprocess.check_output(["Rscript", script, table], text=True)
    out = {}
    for line in text.splitlines():
        p, m, r, l, g = line.split()
        out[int(p)] = (int(m), float(r) if r != "NA" else None, float(l) if l != "NA" else None,
                       float(g) if g != "NA" else None)
    return out


def main(argv):
    pelmic, matrix = argv[0], argv[1]
    use_r = "--r" in argv
    if use_r and not shutil.which("Rscript"):
        print("SKIP: no Rscript")
        return 77
    rng = random.Random(20240607)
    failures = []
    compared = {"coefficients": 0, "markers": 0}
    with tempfile.TemporaryDirectory() as work:
        # The classic runs, then --gaps 50 on gappier families (ranks among
        # the pairs with a residue at both).
        for n, length, gaps in ((45, 40, None), (12, 30, None), (90, 12, None), (45, 40, 50), (30, 25, 50)):
            rows = family(rng, n, length) if gaps is None else family(rng, n, length, (0.0, 0.2, 0.35, 0.45, 0.6))
            path = os.path.join(work, "family%d.fasta" % n)
            with open(path, "w") as f:
                for s, row in enumerate(rows, 1):
                    f.write(">s%d\n%s\n" % (s, row))
            m, _ = model.read_matrix(matrix)
            aln, _ = model.read_fasta(path)
            protein, columns = pair_data(aln, m, gaps or 10)
            expected = {True: model_scores(protein, columns, True, gaps is not None),
                        False: model_scores(protein, columns, False)}
            for rank in (True, False):
                args = [pelmic, path, matrix] + ([] if rank else ["-N"]) + ([] if gaps is None else ["--gaps", str(gaps)])
                run = subprocess.run(args, capture_output=True, text=True)
                if run.returncode != 0:
                    failures.append("%s: exit %d" % (" ".join(args), run.returncode))
                    continue
                got = parse(run.stdout)
                if sorted(got) != sorted(expected[rank]):
                    failures.append("n=%d rank=%s: positions %s, expected %s"
                                    % (n, rank, sorted(got), sorted(expected[rank])))
                    continue
                for p, value in expected[rank].items():
                    marker = value < -1
                    compared["markers" if marker else "coefficients"] += 1
                    if (marker and got[p] != value) or abs(got[p] - value) > TOLERANCE:
                        failures.append("n=%d rank=%s pos %d: pelmic %.4f, model %.6f"
                                        % (n, rank, p, got[p], value))
                if use_r:
                    r = r_scores(work, protein, columns)
                    for p, (valid, by_rank, by_value, by_valid_rank) in r.items():
                        value = (by_rank if gaps is None else by_valid_rank) if rank else by_value
                        if got[p] < -1:
                            # Markers: no variation (R gives NA) or too few pairs.
                            if got[p] == -2 and value is not None:
                                failures.append("n=%d pos %d: -2 but R gives %s" % (n, p, value))
                            if got[p] == -3 and valid > 10:
                                failures.append("n=%d pos %d: -3 with %d pairs" % (n, p, valid))
                        elif value is None or abs(got[p] - value) > TOLERANCE:
                            failures.append("n=%d rank=%s pos %d: pelmic %.4f, R %s"
                                            % (n, rank, p, got[p], value))
    for f in failures:
        print("FAIL", f)
    checked = "model and R" if use_r else "model"
    print("%s: %d coefficients and %d markers compared, %d differences"
          % (checked, compared["coefficients"], compared["markers"], len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
