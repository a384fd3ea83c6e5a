#!/usr/bin/env python3
"""pelmic timings against the targets, with scipy's Spearman beside them.

    bench.py PELMIC [--repeats R] [--sizes 300,1000] [--length 300] [--shuffles 100]

For each family size: pelmic without shuffles (R runs, shortest wall time,
divided by the scored columns) against spearmanr on one column (target: at
most 1/30 of it), and pelmic with -S=n (shortest of R runs; target for 300
sequences: under a minute). Peak resident memory of each run is reported.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
MATRIX = os.path.join(REPO, "examples", "blosum62.raw")


def timed_run(args):
    """Wall time and output of one run."""
    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        status = subprocess.call(args, stdout=out, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        if status != 0:
            sys.exit("failed: %s" % " ".join(args))
        out.seek(0)
        return wall, out.read().decode()


def peak_memory(args):
    """Peak resident memory (MB) of one run, from the high-water mark that
    /proc shows while it runs (the rusage of a child forked from this
    interpreter would count the interpreter's own pages)."""
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while child.poll() is None:
        try:
            with open("/proc/%d/status" % child.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]))
        except OSError:
            pass
        time.sleep(0.002)
    return peak / 1024.0


def best_of(args, repeats):
    runs = [timed_run(args) for _ in range(repeats)]
    return min(r[0] for r in runs), peak_memory(args), runs[0][1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("pelmic")
    ap.add_argument("--repeats", type=int, default=5)
    ap.add_argument("--sizes", default="300,1000")
    ap.add_argument("--length", type=int, default=300)
    ap.add_argument("--shuffles", type=int, default=100)
    ap.add_argument("--shuffle-repeats", type=int, default=3)
    ap.add_argument("--scipy-python", default=sys.executable,
                    help="interpreter that has scipy (default: this one)")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as work:
        for n in (int(s) for s in a.sizes.split(",")):
            family = os.path.join(work, "family%d.fasta" % n)
            with open(family, "w") as f:
                subprocess.check_call([sys.executable, os.path.join(HERE, "generate_family.py"),
                                       str(n), str(a.length), str(n)], stdout=f)
            pairs = n * (n - 1) // 2
            wall, rss, out = best_of([a.pelmic, family, MATRIX], a.repeats)
            scored = len(out.splitlines())
            per_column = wall / scored
            scipy = float(subprocess.check_output(
                [a.scipy_python, os.path.join(HERE, "scipy_column.py"), family, MATRIX]).decode())
            print("N=%d L=%d pairs=%d scored=%d" % (n, a.length, pairs, scored))
            print("  -S=0   whole run %.3f s (best of %d), %.3f ms per scored column, peak %.1f MB"
                  % (wall, a.repeats, per_column * 1e3, rss))
            print("  scipy  spearmanr on one column %.3f ms; ours is 1/%.0f of it (target 1/30: %s)"
                  % (scipy * 1e3, scipy / per_column, "met" if per_column * 30 <= scipy else "MISSED"))
            if a.shuffles:
                wall, rss, _ = best_of([a.pelmic, family, MATRIX, "-S=%d" % a.shuffles], a.shuffle_repeats)
                target = " (target < 60 s: %s)" % ("met" if wall < 60 else "MISSED") if n == 300 else ""
                print("  -S=%d whole run %.2f s (best of %d), peak %.1f MB%s"
                      % (a.shuffles, wall, a.shuffle_repeats, rss, target))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
