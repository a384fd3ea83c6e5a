#!/usr/bin/env python3
"""Writes the small families the workflow tests run over into FOLDER.

    make_families.py FOLDER

- supervised.fasta and supervised.functions.tsv: three subfamilies of 8
  members, 40 columns, with four specificity columns, and its function-coding
  file;
- unsupervised.fasta: the same design from another seed, no function file;
- stockholm.sto: a third such family in Stockholm format as Pfam writes it
  (NAME/START-END names, "." gaps, lower-case inserts in a gappy column);
- inserts.a3m: a fourth in A3M, with lower-case inserts in some records;
- single.fasta and single.functions.tsv: a fifth, all in one function, so
  that there is no pair of groups to tell apart (a complete run, no SDP);
- labelled.fasta and labelled.groups.tsv: a sixth with its groups as
  name<TAB>group lines, three members in no group (NA, empty, not named);
- halved.fasta: a seventh with as many unrelated sequences again, which
  the cleaning removes as outliers (the summary flags the loss);
- copies.fasta: near-identical copies of three sequences, which the
  filter's -R=90 reduces to too few to analyse;
- broken.fasta: a record longer than the others (grovet refuses it);
- ragged.sto: Stockholm records of different lengths (the programs
  refuse it).

Fixed seeds: the files are always the same.
"""
import os
import random
import sys

RESIDUES = "ACDEFGHIKLMNPQRSTVWY"
GROUPS = ["alpha", "beta", "gamma"]


def family(seed, length=40, members=8, specific=(6, 15, 24, 33)):
    """[(name, group index, residues)] of three subfamilies of one root."""
    rng = random.Random(seed)
    root = [rng.choice(RESIDUES) for _ in range(length)]
    consensus = []
    for g in range(len(GROUPS)):
        c = [r if rng.random() > 0.2 else rng.choice(RESIDUES) for r in root]
        for column in specific:
            c[column - 1] = RESIDUES[(column + 7 * g) % 20]
        consensus.append(c)
    records = []
    for m in range(members):
        for g, c in enumerate(consensus):
            seq = [r if (i + 1) in specific or rng.random() > 0.1 else rng.choice(RESIDUES) for i, r in enumerate(c)]
            records.append((f"{GROUPS[g]}_{m + 1}", g, "".join(seq)))
    return records


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def fasta(records):
    return "".join(f">{name}\n{seq}\n" for name, _, seq in records)


def stockholm(records):
    lines = ["# STOCKHOLM 1.0", "#=GF ID   made_up_family"]
    for i, (name, _, seq) in enumerate(records):
        seq = seq[:20] + ("k" if i % 4 == 0 else ".") + seq[20:]  # one insert column, mostly gaps
        lines.append(f"{name}/1-{len(seq)} {seq}")
    return "\n".join(lines) + "\n//\n"


def a3m(records):
    out = []
    for i, (name, _, seq) in enumerate(records):
        if i % 3 == 1:
            seq = seq[:10] + "gp" + seq[10:]  # inserts, which the conversion drops
        out.append(f">{name}\n{seq}\n")
    return "".join(out)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    supervised = family(11)
    write(os.path.join(folder, "supervised.fasta"), fasta(supervised))
    write(os.path.join(folder, "supervised.functions.tsv"),
          "\t".join(GROUPS) + "\n" + "".join(
              name + "\t" + "\t".join("1" if j == g else "0" for j in range(3)) + "\n"
              for name, g, _ in supervised))
    write(os.path.join(folder, "unsupervised.fasta"), fasta(family(12)))
    write(os.path.join(folder, "stockholm.sto"), stockholm(family(13)))
    write(os.path.join(folder, "inserts.a3m"), a3m(family(14)))
    single = family(16)
    write(os.path.join(folder, "single.fasta"), fasta(single))
    write(os.path.join(folder, "single.functions.tsv"), "only\n" + "".join(f"{name}\t1\n" for name, _, _ in single))
    labelled = family(17)
    unlabelled = {labelled[1][0]: "NA", labelled[4][0]: "", labelled[7][0]: None}
    write(os.path.join(folder, "labelled.fasta"), fasta(labelled))
    write(os.path.join(folder, "labelled.groups.tsv"), "# groups\nname\tgroup\n" + "".join(
        f"{name}\t{unlabelled.get(name, GROUPS[g])}\n" for name, g, _ in labelled if unlabelled.get(name, "") is not None))
    rng = random.Random(18)
    halved = family(18)
    halved += [(f"unrelated_{k + 1}", -1, "".join(rng.choice(RESIDUES) for _ in range(40))) for k in range(24)]
    write(os.path.join(folder, "halved.fasta"), fasta(halved))
    rng = random.Random(19)
    copies = []
    for name, g, seq in family(19)[:3]:
        for k in range(8):
            copy = "".join(r if rng.random() > 0.02 else rng.choice(RESIDUES) for r in seq)
            copies.append((f"{name}_copy{k + 1}", g, copy))
    write(os.path.join(folder, "copies.fasta"), fasta(copies))
    broken = family(15)
    broken[5] = (broken[5][0], broken[5][1], broken[5][2] + "KLM")
    write(os.path.join(folder, "broken.fasta"), fasta(broken))
    write(os.path.join(folder, "ragged.sto"), "# STOCKHOLM 1.0\nfirst/1-6 ACDEFG\nsecond/1-4 ACDE\n//\n")


if __name__ == "__main__":
    main()
