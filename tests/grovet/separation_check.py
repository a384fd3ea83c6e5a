#!/usr/bin/env python3
"""The specificity scores of grovet's columns table against a plain model
of their published formulas, on a made-up family where the answer is known:

  column 1 differs between the groups and not within them (scores highest),
  column 2 is constant (no information: MI 0, Z 0),
  column 3 is random (Z near the shuffle mean),
  columns 4 and 5 have one group with many gaps (no similarity score).

  separation_check.py GROVET
"""
import math
import os
import random
import subprocess
import sys
import tempfile

ORDER = "ARNDCQEGHILKMFPSTWYV"
BLOSUM = {}
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "..", "examples", "blosum62.raw")) as f:
    for line in f:
        a, b, v = line.split()
        BLOSUM[a, b] = BLOSUM[b, a] = int(v)


def family():
    rng = random.Random(11)
    groups = ["alpha", "beta", "gamma"]
    rows = []
    for g, name in enumerate(groups):
        for i in range(12):
            planted = "ADW"[g]
            constant = "G"
            noise = rng.choice(ORDER)
            gappy = "-" if (g == 2 and i < 6) else "LIV"[g]
            gappy2 = "-" if (g == 1 and i < 5) else rng.choice("ST")
            background = "".join(
                rng.choice(ORDER) if rng.random() < 0.2 else "KEPFMNQRHY"[(k + 3 * g) % 10] for k in range(10))
            rows.append((f"{name}_{i + 1}", name, planted + constant + noise + gappy + gappy2 + background))
    return groups, rows


def model(groups, rows, column, pseudocount=0.5, gap_limit=0.3):
    symbols = [r[2][column] if r[2][column] in ORDER else "-" for r in rows]
    labels = [groups.index(r[1]) for r in rows]
    n = len(rows)
    count = {}
    for s, g in zip(symbols, labels):
        count[g, s] = count.get((g, s), 0) + 1
    per_g = {g: sum(v for (h, _), v in count.items() if h == g) for g in range(len(groups))}
    per_s = {}
    for (g, s), v in count.items():
        per_s[s] = per_s.get(s, 0) + v
    mi = sum(v / n * math.log2(v * n / (per_g[g] * per_s[s])) for (g, s), v in count.items())
    mi -= (len(per_s) - 1) * (len(per_g) - 1) / (2 * n * math.log(2))
    # Within minus between: pairs of residues, gaps left out.
    gappy = any(sum(1 for s, g in zip(symbols, labels) if g == h and s == "-") / per_g[h] > gap_limit
                for h in per_g)
    wb = None
    if not gappy:
        within, between = [], []
        for i in range(n):
            for j in range(i + 1, n):
                if symbols[i] == "-" or symbols[j] == "-":
                    continue
                (within if labels[i] == labels[j] else between).append(BLOSUM[symbols[i], symbols[j]])
        wb = sum(within) / len(within) - sum(between) / len(between)
    # Relative entropy of each group against the rest, 21 symbols, pseudocounts.
    alphabet = list(ORDER) + ["-"]
    kls = []
    for g in range(len(groups)):
        p = [count.get((g, s), 0) + pseudocount for s in alphabet]
        q = [sum(count.get((h, s), 0) for h in range(len(groups)) if h != g) + pseudocount for s in alphabet]
        sp, sq = sum(p), sum(q)
        kls.append(sum(a / sp * math.log2((a / sp) / (b / sq)) for a, b in zip(p, q)))
    best = max(range(len(groups)), key=lambda g: (kls[g], -g))
    return mi, wb, groups[best], kls[best]


def main():
    grovet = os.path.abspath(sys.argv[1])
    groups, rows = family()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "family.fasta"), "w") as f:
            for name, _, seq in rows:
                f.write(f">{name}\n{seq}\n")
        with open(os.path.join(work, "family.tsv"), "w") as f:
            f.write("\t".join(groups) + "\n")
            for name, group, _ in rows:
                f.write(name + "\t" + "\t".join("1" if g == group else "0" for g in groups) + "\n")
        run = subprocess.run([grovet, "-i", "family.fasta", "-f", "family.tsv", "-o", "report.txt", "-g", "50",
                              "-s", "0", "--tsv", "t"], cwd=work, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"grovet failed: {run.stdout}{run.stderr}")
        with open(os.path.join(work, "t.columns.tsv")) as f:
            lines = [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")]
    header, table = lines[0], lines[1:]
    at = {name: k for k, name in enumerate(header)}
    for row in table:
        column = int(row[at["column"]])
        mi, wb, group, kl = model(groups, rows, column - 1)
        got_mi = float(row[at["mi"]])
        if abs(got_mi - mi) > 1e-3:
            failures.append(f"column {column}: mi {got_mi}, model {mi:.4f}")
        got_wb = row[at["within_between"]]
        if (wb is None) != (got_wb == "NA") or (wb is not None and abs(float(got_wb) - wb) > 1e-3):
            failures.append(f"column {column}: within_between {got_wb}, model {wb}")
        if row[at["specific_group"]] != group or abs(float(row[at["specific_kl"]]) - kl) > 1e-3:
            failures.append(f"column {column}: specific {row[at['specific_group']]} {row[at['specific_kl']]}, "
                            f"model {group} {kl:.4f}")
    by_column = {int(r[at["column"]]): r for r in table}
    if by_column[1][at["specificity_rank"]] != "1":
        failures.append(f"the planted column ranks {by_column[1][at['specificity_rank']]}, not 1")
    if float(by_column[2][at["mi"]]) != 0 or float(by_column[2][at["mi_z"]]) != 0:
        failures.append("the constant column scores above zero")
    if abs(float(by_column[3][at["mi_z"]])) > 3.5:
        failures.append(f"the random column has Z {by_column[3][at['mi_z']]}")
    for column in (4, 5):
        if by_column[column][at["within_between"]] != "NA":
            failures.append(f"column {column}, gappy in one group, has a similarity score")
    if failures:
        sys.exit("FAIL:\n" + "\n".join(failures))
    print(f"ok: {len(table)} columns agree with the model")


if __name__ == "__main__":
    main()
