#!/usr/bin/env python3
"""Writes one aligned FASTA family in every form the programs read.

    write_forms.py FAMILY.fasta OUTDIR

OUTDIR gets family.fasta (names cut at the first blank, as the other forms
carry them), family.sto (several blocks, markup lines, a #=GC RF line and
insert columns that it marks with '.'), family.a3m (lower-case insertions in
every record but the first, '.' in the others' insert places), family.aln
(Clustal blocks with conservation lines and residue counts), and a gzipped
copy of each (NAME.gz). Every form holds the same aligned records.
"""
import gzip
import os
import sys


def read_fasta(path):
    names, rows = [], []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith(">"):
                names.append(line[1:].split()[0] if line[1:].split() else "")
                rows.append("")
            elif line.strip():
                rows[-1] += line.strip()
    return names, rows


def write_fasta(names, rows):
    return "".join(f">{n}\n{r}\n" for n, r in zip(names, rows))


# Insert columns go after every INSERT_EVERY-th match column.
INSERT_EVERY = 17


def with_inserts(k, row, gap):
    """The row with insert columns: residues in every other record, gap elsewhere."""
    out = []
    for c, ch in enumerate(row):
        out.append(ch)
        if c % INSERT_EVERY == INSERT_EVERY - 1:
            out.append("k" if k % 2 == 1 else gap)
    return "".join(out)


def write_stockholm(names, rows, block=31):
    wide = [with_inserts(k, r.replace("-", "."), ".") for k, r in enumerate(rows)]
    rf = with_inserts(0, "x" * len(rows[0]), ".")
    width = max(len(n) for n in names + ["#=GC RF"]) + 2
    out = ["# STOCKHOLM 1.0\n", "#=GF ID   example\n", "#=GF DE   a family in several blocks\n"]
    out += [f"#=GS {n} DE sequence {k + 1}\n" for k, n in enumerate(names)]
    out.append("\n")
    for start in range(0, len(rf), block):
        for n, r in zip(names, wide):
            out.append(f"{n.ljust(width)}{r[start:start + block]}\n")
            out.append(f"{'#=GR ' + n + ' SS':<{width}}{'-' * len(r[start:start + block])}\n")
        out.append(f"{'#=GC RF'.ljust(width)}{rf[start:start + block]}\n")
        out.append("\n")
    out.append("//\n")
    return "".join(out)


def write_a3m(names, rows):
    out = ["#example A3M\n"]
    for k, (n, r) in enumerate(zip(names, rows)):
        text = r if k == 0 else with_inserts(k, r, "")
        if k == 2:  # '.' is dropped as well
            text = text.replace("k", "k.", 1)
        out.append(f">{n} record {k + 1}\n{text[:40]}\n{text[40:]}\n")
    return "".join(out)


def write_clustal(names, rows, block=25):
    width = max(len(n) for n in names) + 4
    out = ["CLUSTAL W (1.83) multiple sequence alignment\n", "\n", "\n"]
    counts = [0] * len(names)
    for start in range(0, len(rows[0]), block):
        for k, (n, r) in enumerate(zip(names, rows)):
            piece = r[start:start + block]
            counts[k] += sum(1 for ch in piece if ch != "-")
            out.append(f"{n.ljust(width)}{piece} {counts[k]}\n")
        column = [r[start:start + block] for r in rows]
        marks = "".join("*" if len(set(col)) == 1 else " " for col in zip(*column))
        out.append(" " * width + marks + "\n\n")
    return "".join(out)


def main():
    names, rows = read_fasta(sys.argv[1])
    outdir = sys.argv[2]
    texts = {
        "family.fasta": write_fasta(names, rows),
        "family.sto": write_stockholm(names, rows),
        "family.a3m": write_a3m(names, rows),
        "family.aln": write_clustal(names, rows),
    }
    for name, text in texts.items():
        with open(os.path.join(outdir, name), "w") as f:
            f.write(text)
        with gzip.open(os.path.join(outdir, name + ".gz"), "wt") as f:
            f.write(text)


if __name__ == "__main__":
    main()
