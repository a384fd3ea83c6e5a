#!/usr/bin/env python3
"""Points for the k-means timings: N points in P dimensions drawn around K
centres, written one point a line, tab-separated, with 17 significant digits
so that every tool reads exactly the same doubles.

    python3 kmeans_make_points.py N P K SEED > points.tsv

The centres are uniform in [0, 10]^P and the spread (standard deviation 1.5
on every axis) is wide enough that neighbouring groups overlap: restarts end
in different local minima, as on real coordinates, instead of all finding one
obvious partition in two steps. Group sizes are unequal (each point picks its
centre with weights drawn once per data set).
"""
import random
import sys


def main():
    n, p, k, seed = (int(a) for a in sys.argv[1:5])
    rng = random.Random(seed)
    centres = [[rng.uniform(0.0, 10.0) for _ in range(p)] for _ in range(k)]
    weights = [rng.uniform(0.5, 2.0) for _ in range(k)]
    out = sys.stdout
    for _ in range(n):
        c = rng.choices(centres, weights)[0]
        out.write("\t".join("%.17g" % rng.gauss(x, 1.5) for x in c))
        out.write("\n")


if __name__ == "__main__":
    main()
