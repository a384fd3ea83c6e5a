#!/usr/bin/env python3
"""An aligned protein family with planted subfamilies, for timing grovet's
whole unsupervised run.

    python3 kmeans_make_family.py N L GROUPS SEED > family.fasta

A random ancestor of L residues; each of GROUPS subfamilies gets a consensus
that differs from the ancestor at 30 % of the columns; each member copies its
subfamily's consensus and changes 10-20 % of the columns (its own rate) to a
random residue, with about 1 % of the columns turned into gaps. Subfamily
sizes are as equal as N allows; members are written in a shuffled order so
that nothing depends on the input order. Standard library only.
"""
import random
import sys

AMINO = "ACDEFGHIKLMNPQRSTVWY"


def main():
    n, length, groups, seed = (int(a) for a in sys.argv[1:5])
    rng = random.Random(seed)
    ancestor = [rng.choice(AMINO) for _ in range(length)]
    consensus = []
    for _ in range(groups):
        c = list(ancestor)
        for j in rng.sample(range(length), int(0.3 * length)):
            c[j] = rng.choice(AMINO)
        consensus.append(c)
    members = []
    for i in range(n):
        g = i % groups
        s = list(consensus[g])
        rate = rng.uniform(0.10, 0.20)
        for j in range(length):
            u = rng.random()
            if u < 0.01:
                s[j] = "-"
            elif u < 0.01 + rate:
                s[j] = rng.choice(AMINO)
        members.append((g, "".join(s)))
    rng.shuffle(members)
    out = sys.stdout
    for i, (g, s) in enumerate(members):
        out.write(">seq%04d_sub%d\n" % (i + 1, g + 1))
        for start in range(0, length, 60):
            out.write(s[start:start + 60] + "\n")


if __name__ == "__main__":
    main()
