#!/usr/bin/env python3
"""Writes a made-up protein family as FASTA, for timing pelmic.

    generate_family.py N L [SEED] > family.fasta

An ancestor of L residues gives eight subfamilies, each a copy with 30 % of
its positions changed; every sequence changes 15 % of its subfamily's
positions and has a gap at 1 % of them. One column in ten is conserved. Most
columns therefore have fewer than 10 % gaps and are scored.
"""
import random
import sys

RESIDUES = "AVLIPFWMGSTCYNQDEKRH"


def main(argv):
    n, length = int(argv[0]), int(argv[1])
    rng = random.Random(int(argv[2]) if len(argv) > 2 else 1)
    ancestor = [rng.choice(RESIDUES) for _ in range(length)]
    conserved = {p for p in range(length) if rng.random() < 0.1}

    def mutate(seq, rate):
        return [c if p in conserved or rng.random() >= rate else rng.choice(RESIDUES)
                for p, c in enumerate(seq)]

    subfamilies = [mutate(ancestor, 0.30) for _ in range(8)]
    out = sys.stdout
    for s in range(n):
        seq = mutate(subfamilies[s % 8], 0.15)
        seq = ["-" if p not in conserved and rng.random() < 0.01 else c for p, c in enumerate(seq)]
        out.write(">seq%d subfamily %d\n" % (s + 1, s % 8 + 1))
        for start in range(0, length, 60):
            out.write("".join(seq[start:start + 60]) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
