#!/usr/bin/env python3
"""Writes a made-up aligned protein family as FASTA for the grovet benchmark.

The family is what grovet is for: a few subfamilies that drifted apart from
a common root, each keeping its own residues at a handful of positions.

    root -> 4 subfamily ancestors -> members

- Substitution rates vary by column (gamma distributed, shape 0.8), so some
  columns are nearly invariant and others carry many residue types; a
  substitution stays within the residue's physico-chemical group two times
  out of five.
- Each subfamily ancestor is the root after a branch of moderate length and
  has its own residue, conserved in its members, at 12 planted positions.
- Members drift from their subfamily ancestor at varied rates (branch
  lengths drawn uniformly between MIN_BRANCH and MAX_BRANCH), so a subfamily
  is a cloud of close and distant members, not one point.
- Gaps are few: two loop regions where some members lack a short run, and
  short N-/C-terminal fragments. No column reaches 10 % gaps and every member
  stays above 40 % identity with its subfamily ancestor's other members, so
  grovet's cleaning removes nothing and the table it analyses is the whole
  alignment; the benchmark checks both in grovet's report.

Everything comes from one seeded generator: a given seed and size always
give the same file. Records are shuffled so that subfamilies come mixed.

For measuring what finds the planted positions (planted_recall.sh), options
make the family harder and say what was planted; left at their defaults the
family above is written unchanged, byte for byte:

- --groups K subfamilies (sizes unequal, the first the largest), --planted P
  positions, --branch B from the root to each subfamily ancestor (the longer,
  the more unplanted columns happen to tell the subfamilies apart);
- --noise R: each member has, at each planted position, a residue other than
  its subfamily's with probability R;
- --conserved C positions keep the root's residue in every member;
- --gappy G positions (neither planted nor conserved) where each member has a
  gap with a probability of their own, drawn between 3 % and 30 %, so that
  some pass grovet's 10 % rule and some do not; --gappy-planted Q of the
  planted positions get gaps in 15 to 25 % of the members, so they are
  removed;
- --functions FILE: the subfamilies as a function-coding file for grovet -f;
  --truth FILE: the planted, conserved and gappy positions (1-based), one
  kind a line.

Usage: make_family.py [--seqs N] [--cols L] [--seed S] [--stats] [options above] > family.fasta
"""
import argparse
import math
import random
import sys

BACKGROUND = {
    "A": 0.074, "R": 0.052, "N": 0.045, "D": 0.054, "C": 0.025,
    "Q": 0.034, "E": 0.054, "G": 0.074, "H": 0.026, "I": 0.068,
    "L": 0.099, "K": 0.058, "M": 0.025, "F": 0.047, "P": 0.039,
    "S": 0.057, "T": 0.051, "W": 0.013, "Y": 0.032, "V": 0.073,
}
GROUPS = ["ILMV", "FWY", "KRH", "DE", "NQ", "ST", "AG", "C", "P"]
GROUP_OF = {aa: g for g in GROUPS for aa in g}
GAP = "-"

SUBFAMILY_BRANCH = 0.35     # root -> subfamily ancestor
PLANTED_POSITIONS = 12      # positions where each subfamily has its own residue
MIN_BRANCH, MAX_BRANCH = 0.10, 0.70   # subfamily ancestor -> member
LOOP_GAP_RATE = 0.05        # members missing a run in each loop region
FRAGMENT_RATE = 0.06        # members lacking a few terminal residues
MAX_GAP_FRACTION = 0.08     # kept under grovet's 10 % rule with room to spare
GAPPY_RATES = (0.03, 0.30)  # gap probability of a --gappy position
GAPPY_PLANTED_RATES = (0.15, 0.25)


class Family:
    def __init__(self, rng, cols):
        self.rng = rng
        self.cols = cols
        self.letters = list(BACKGROUND)
        self.weights = [BACKGROUND[a] for a in self.letters]
        self.rates = [rng.gammavariate(0.8, 1.0 / 0.8) for _ in range(cols)]

    def random_residue(self):
        return self.rng.choices(self.letters, self.weights)[0]

    def substitute(self, aa):
        group = GROUP_OF[aa]
        if len(group) > 1 and self.rng.random() < 0.4:
            return self.rng.choice([b for b in group if b != aa])
        while True:
            b = self.random_residue()
            if b != aa:
                return b

    def drift(self, seq, t, frozen=()):
        """Evolves seq along a branch of length t; frozen columns keep their residue."""
        rng = self.rng
        out = list(seq)
        for j, aa in enumerate(out):
            if j in frozen:
                continue
            if rng.random() < 1.0 - math.exp(-t * self.rates[j]):
                out[j] = self.substitute(aa)
        return out


def subfamily_shares(groups):
    if groups == 4:
        return [0.40, 0.25, 0.20, 0.15]
    # Unequal, as in real families: the first about 1.7 times the last.
    weights = [2 * groups - i for i in range(groups)]
    return [w / sum(weights) for w in weights]


def make(seqs, cols, seed, groups=4, planted_count=PLANTED_POSITIONS, noise=0.0,
         conserved_count=0, gappy_count=0, gappy_planted=0, branch=SUBFAMILY_BRANCH):
    rng = random.Random(seed)
    fam = Family(rng, cols)
    root = [fam.random_residue() for _ in range(cols)]

    # Planted positions: each subfamily ancestor gets a residue of its own
    # there, and its members keep it.
    planted = set(rng.sample(range(cols), min(planted_count, cols)))
    free = [j for j in range(cols) if j not in planted]
    conserved = set(rng.sample(free, conserved_count)) if conserved_count else set()
    free = [j for j in free if j not in conserved]
    # Each gappy position with its members' gap probability.
    gappy = {}
    if gappy_count:
        for j in sorted(rng.sample(free, gappy_count)):
            gappy[j] = rng.uniform(*GAPPY_RATES)
    if gappy_planted:
        for j in sorted(rng.sample(sorted(planted), gappy_planted)):
            gappy[j] = rng.uniform(*GAPPY_PLANTED_RATES)
    ancestors = []
    for s in range(groups):
        anc = fam.drift(root, branch)
        ancestors.append(anc)
    for j in planted:
        choices = rng.sample(fam.letters, groups)
        for s in range(groups):
            ancestors[s][j] = choices[s]
    for j in conserved:
        for anc in ancestors:
            anc[j] = root[j]

    # Two loop regions of 6 columns where a member may lack a short run.
    loops = []
    for centre in (cols // 3, (2 * cols) // 3):
        start = max(0, min(cols - 6, centre + rng.randint(-10, 10)))
        loops.append((start, start + 6))

    sizes = [int(seqs * f) for f in subfamily_shares(groups)]
    sizes[0] += seqs - sum(sizes)

    members = []
    gaps_in_column = [0] * cols
    limit = int(MAX_GAP_FRACTION * seqs)
    frozen = planted | conserved
    noisy = sorted(planted) if noise > 0 else []
    for s, size in enumerate(sizes):
        for k in range(size):
            t = rng.uniform(MIN_BRANCH, MAX_BRANCH)
            seq = fam.drift(ancestors[s], t, frozen=frozen)
            for j in noisy:
                if rng.random() < noise:
                    seq[j] = fam.substitute(seq[j])
            holes = []
            for start, end in loops:
                if rng.random() < LOOP_GAP_RATE:
                    a = rng.randint(start, end - 2)
                    b = rng.randint(a + 1, end)
                    holes.extend(range(a, b))
            if rng.random() < FRAGMENT_RATE:
                n = rng.randint(1, 6)
                holes.extend(range(n) if rng.random() < 0.5 else range(cols - n, cols))
            # A hole that would push its column past the limit is not made.
            for j in holes:
                if gaps_in_column[j] < limit and j not in frozen:
                    seq[j] = GAP
                    gaps_in_column[j] += 1
            for j, rate in gappy.items():
                if rng.random() < rate:
                    seq[j] = GAP
            members.append((s, k, "".join(seq)))
    rng.shuffle(members)
    kinds = {"planted": planted, "conserved": conserved,
             "gappy": set(gappy) - planted, "gappy_planted": set(gappy) & planted}
    return ["".join(a) for a in ancestors], members, kinds


def member_name(s, k):
    return f"sub{s + 1}_{k + 1:05d}"


def write_functions(path, groups, members):
    with open(path, "w") as out:
        out.write("\t".join(f"sub{s + 1}" for s in range(groups)) + "\n")
        for s, k, _ in members:
            flags = ["1" if g == s else "0" for g in range(groups)]
            out.write(member_name(s, k) + "\t" + "\t".join(flags) + "\n")


def write_truth(path, kinds):
    with open(path, "w") as out:
        for kind, columns in kinds.items():
            out.write(kind + "\t" + " ".join(str(j + 1) for j in sorted(columns)) + "\n")


def identity(a, b):
    common = same = 0
    for x, y in zip(a, b):
        if x != GAP and y != GAP:
            common += 1
            same += x == y
    return same / common if common else 0.0


def stats(ancestors, members, cols, out):
    n = len(members)
    gap_cols = [0] * cols
    for _, _, seq in members:
        for j, c in enumerate(seq):
            gap_cols[j] += c == GAP
    worst_gap = max(gap_cols) / n
    types = [len({seq[j] for _, _, seq in members}) for j in range(cols)]
    to_anc = sorted(identity(seq, ancestors[s]) for s, _, seq in members)
    # Each member against up to 20 members of its own subfamily: the best of
    # those is a lower bound of its best identity with anyone.
    by_sub = {}
    for s, _, seq in members:
        by_sub.setdefault(s, []).append(seq)
    best = []
    for s, _, seq in members:
        peers = [p for p in by_sub[s][:21] if p is not seq][:20]
        best.append(max(identity(seq, p) for p in peers))
    cross = [identity(ancestors[a], ancestors[b])
             for a in range(len(ancestors)) for b in range(a + 1, len(ancestors))]
    print(f"members {n}, columns {cols}", file=out)
    print(f"most gaps in a column: {max(gap_cols)} ({100 * worst_gap:.1f} %)", file=out)
    print(f"residue types per column (gap counted): mean {sum(types) / cols:.1f}, "
          f"max {max(types)}, total {sum(types)}", file=out)
    print(f"identity with own subfamily ancestor: min {100 * to_anc[0]:.0f} %, "
          f"median {100 * to_anc[n // 2]:.0f} %", file=out)
    print(f"best identity with 20 subfamily peers: min {100 * min(best):.0f} %", file=out)
    print(f"identity between subfamily ancestors: {min(cross) * 100:.0f}-"
          f"{max(cross) * 100:.0f} %", file=out)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--seqs", type=int, default=500)
    p.add_argument("--cols", type=int, default=300)
    p.add_argument("--seed", type=int, default=20261215)
    p.add_argument("--stats", action="store_true", help="summary on standard error")
    p.add_argument("--groups", type=int, default=4)
    p.add_argument("--planted", type=int, default=PLANTED_POSITIONS)
    p.add_argument("--branch", type=float, default=SUBFAMILY_BRANCH)
    p.add_argument("--noise", type=float, default=0.0)
    p.add_argument("--conserved", type=int, default=0)
    p.add_argument("--gappy", type=int, default=0)
    p.add_argument("--gappy-planted", type=int, default=0)
    p.add_argument("--functions", metavar="FILE")
    p.add_argument("--truth", metavar="FILE")
    args = p.parse_args()
    if not 2 <= args.groups <= len(BACKGROUND):
        p.error("--groups must be 2 to 20 (one residue of its own per subfamily)")
    if args.gappy_planted > args.planted or args.planted + args.conserved + args.gappy > args.cols:
        p.error("more planted, conserved and gappy positions than columns")
    ancestors, members, kinds = make(args.seqs, args.cols, args.seed, args.groups, args.planted,
                                     args.noise, args.conserved, args.gappy, args.gappy_planted,
                                     args.branch)
    out = sys.stdout
    for s, k, seq in members:
        out.write(f">{member_name(s, k)}\n")
        for i in range(0, len(seq), 60):
            out.write(seq[i:i + 60] + "\n")
    if args.functions:
        write_functions(args.functions, args.groups, members)
    if args.truth:
        write_truth(args.truth, kinds)
    if args.stats:
        stats(ancestors, members, args.cols, sys.stderr)


if __name__ == "__main__":
    main()
