#!/usr/bin/env python3
"""Writes a made-up protein family alignment as FASTA for the purlex benchmark.

The family is grown down a tree, so that the identities between its members
look like those of a real family rather than like random strings:

    root -> subfamily ancestors -> clade ancestors -> members

Each branch substitutes residues with a probability that depends on the
branch length and on a per-column rate (gamma distributed, so that some
columns are nearly invariant and others saturate), and a substitution
prefers a residue of the same physico-chemical group. On top of that:

- the root has insertion blocks (gap columns in the master) that some
  subfamilies fill with residues;
- subfamilies and members carry deletion runs of varied length;
- about a fifth of the members are N- or C-terminal fragments, some of them
  shorter than half the master;
- some members are near-duplicates of an earlier member;
- a few subfamilies are distant (long branches), below 30 % identity with
  the master.

The first record is the master: a full-length sequence close to the root.
The other records are shuffled, as a search would list hits from all
subfamilies mixed. Everything comes from one seeded generator, so a given
seed and size always give the same file.

Usage: make_family.py [--seqs N] [--cols L] [--seed S] [--stats] > family.fasta
"""
import argparse
import math
import random
import sys

# Background frequencies of the 20 residues (the ones BLOSUM62 was built
# from), so that unrelated members share about 6 % of their residues.
BACKGROUND = {
    "A": 0.074, "R": 0.052, "N": 0.045, "D": 0.054, "C": 0.025,
    "Q": 0.034, "E": 0.054, "G": 0.074, "H": 0.026, "I": 0.068,
    "L": 0.099, "K": 0.058, "M": 0.025, "F": 0.047, "P": 0.039,
    "S": 0.057, "T": 0.051, "W": 0.013, "Y": 0.032, "V": 0.073,
}
GROUPS = ["ILMV", "FWY", "KRH", "DE", "NQ", "ST", "AG", "C", "P"]
GROUP_OF = {aa: g for g in GROUPS for aa in g}
GAP = "-"


class Family:
    def __init__(self, rng, cols):
        self.rng = rng
        self.cols = cols
        self.letters = list(BACKGROUND)
        self.weights = [BACKGROUND[a] for a in self.letters]
        # Per-column rates, mean about 1, shape 0.8: a realistic spread
        # between invariant and fast columns.
        self.rates = [rng.gammavariate(0.8, 1.0 / 0.8) for _ in range(cols)]

    def random_residue(self):
        return self.rng.choices(self.letters, self.weights)[0]

    def substitute(self, aa):
        # Two substitutions out of five stay within the residue's group.
        group = GROUP_OF[aa]
        if len(group) > 1 and self.rng.random() < 0.4:
            return self.rng.choice([b for b in group if b != aa])
        while True:
            b = self.random_residue()
            if b != aa:
                return b

    def drift(self, seq, t):
        """Evolves seq along a branch of length t; gaps stay gaps."""
        rng = self.rng
        out = list(seq)
        for j, aa in enumerate(out):
            if aa == GAP:
                continue
            if rng.random() < 1.0 - math.exp(-t * self.rates[j]):
                out[j] = self.substitute(aa)
        return out

    def delete_runs(self, seq, count, mean_length, max_length=30):
        """Replaces `count` runs of residues with gaps, run lengths geometric."""
        rng = self.rng
        out = list(seq)
        for _ in range(count):
            length = 1
            while length < max_length and rng.random() > 1.0 / mean_length:
                length += 1
            start = rng.randrange(self.cols)
            for j in range(start, min(self.cols, start + length)):
                out[j] = GAP
        return out


def insertion_blocks(rng, cols, count):
    """Column ranges where the root has no residue (inserts in some members)."""
    blocks = []
    for _ in range(count):
        length = rng.randint(2, 9)
        start = rng.randrange(10, cols - 10 - length)
        blocks.append((start, start + length))
    return blocks


def fragment(rng, seq):
    """Cuts an N- or C-terminal part, or both, off a member."""
    out = list(seq)
    cols = len(out)
    kind = rng.random()
    kept = rng.uniform(0.25, 0.9)  # share of the columns that survive the cut
    cut = int(cols * (1.0 - kept))
    if kind < 0.4:  # N-terminal fragment missing
        lo, hi = cut, cols
    elif kind < 0.8:  # C-terminal fragment missing
        lo, hi = 0, cols - cut
    else:  # both ends missing
        lo = rng.randint(0, cut)
        hi = cols - (cut - lo)
    for j in range(cols):
        if j < lo or j >= hi:
            out[j] = GAP
    return out


def build(seqs, cols, seed):
    rng = random.Random(seed)
    fam = Family(rng, cols)

    root = [fam.random_residue() for _ in range(cols)]
    blocks = insertion_blocks(rng, cols, 6)
    root_with_gaps = list(root)
    for lo, hi in blocks:
        for j in range(lo, hi):
            root_with_gaps[j] = GAP

    # The master: full length, close to the root, with a couple of short
    # deletions of its own.
    master = fam.delete_runs(fam.drift(root_with_gaps, 0.04), 2, 3, 6)

    # Subfamilies: most at moderate distance, a few distant ones.
    subfamilies = []
    for s in range(36):
        distant = s >= 30
        t = rng.uniform(2.5, 5.0) if distant else rng.uniform(0.1, 1.2)
        anc = list(root_with_gaps)
        for lo, hi in blocks:  # some subfamilies have the inserts
            if rng.random() < 0.35:
                for j in range(lo, hi):
                    anc[j] = root[j]
        anc = fam.drift(anc, t)
        anc = fam.delete_runs(anc, rng.randint(0, 3), 4)
        clades = []
        for _ in range(rng.randint(1, 6)):
            clades.append(fam.drift(anc, rng.uniform(0.02, 0.35)))
        # Subfamily sizes are uneven, as in real families.
        # The distant subfamilies together hold about a tenth of the family.
        weight = rng.uniform(0.8, 1.2) if distant else rng.paretovariate(1.2)
        subfamilies.append((s, clades, weight, distant))

    near_weight = sum(w for _, _, w, d in subfamilies if not d)
    far_weight = sum(w for _, _, w, d in subfamilies if d)
    members = []
    others = seqs - 1
    for s, clades, weight, distant in subfamilies:
        share = 0.1 * weight / far_weight if distant else 0.9 * weight / near_weight
        count = max(3, round(others * share))
        for _ in range(count):
            clade = rng.randrange(len(clades))
            # Varied member rates: many close relatives, a long tail.
            t = min(0.9, rng.expovariate(1.0 / 0.2))
            seq = fam.drift(clades[clade], t)
            if rng.random() < 0.5:
                seq = fam.delete_runs(seq, rng.randint(1, 3), 3, 15)
            members.append((f"sf{s:02d}c{clade}", seq))
    rng.shuffle(members)
    members = members[:others]
    while len(members) < others:  # rounding may leave a few short
        s, clades, _, _ = subfamilies[rng.randrange(len(subfamilies))]
        members.append((f"sf{s:02d}c0", fam.drift(clades[0], 0.1)))

    # Near-duplicates: a copy of an earlier member with a handful of changes,
    # placed somewhere after it.
    for i in range(len(members)):
        if i > 0 and rng.random() < 0.07:
            src_name, src = members[rng.randrange(i)]
            members[i] = (src_name + "dup", fam.drift(src, rng.uniform(0.0, 0.04)))

    # Fragments.
    for i in range(len(members)):
        if rng.random() < 0.2:
            name, seq = members[i]
            members[i] = (name + "frag", fragment(rng, seq))

    records = [("master", master)]
    for i, (tag, seq) in enumerate(members, start=2):
        records.append((f"seq{i:05d}_{tag}", seq))
    return records


def identity(a, b):
    same = both = 0
    for x, y in zip(a, b):
        if x != GAP and y != GAP:
            both += 1
            same += x == y
    return 100.0 * same / both if both else 0.0


def stats(records, out):
    master = records[0][1]
    m_count = sum(c != GAP for c in master)
    ids = []
    survivors = 0
    for _, seq in records[1:]:
        ident = identity(master, seq)
        ids.append(ident)
        frac = 100.0 * sum(c != GAP for c in seq) / m_count
        if ident >= 30 and frac >= 50:
            survivors += 1
    ids.sort()
    n = len(ids)
    out.write(f"records {len(records)}, columns {len(master)}\n")
    for q in (0.05, 0.25, 0.5, 0.75, 0.95):
        out.write(f"identity with master, {int(q * 100)}th percentile: {ids[int(q * (n - 1))]:.1f}\n")
    out.write(f"below 30 % identity: {sum(i < 30 for i in ids)}\n")
    out.write(f"pass -M=30 -F=50: {survivors}\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--seqs", type=int, default=5000)
    p.add_argument("--cols", type=int, default=400)
    p.add_argument("--seed", type=int, default=20240615)
    p.add_argument("--width", type=int, default=60, help="residues per line")
    p.add_argument("--stats", action="store_true", help="print a summary on stderr")
    args = p.parse_args()
    records = build(args.seqs, args.cols, args.seed)
    w = args.width
    out = sys.stdout
    for name, seq in records:
        text = "".join(seq)
        out.write(f">{name}\n")
        for k in range(0, len(text), w):
            out.write(text[k:k + w] + "\n")
    if args.stats:
        stats(records, sys.stderr)


if __name__ == "__main__":
    main()
