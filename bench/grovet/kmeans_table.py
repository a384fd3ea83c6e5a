#!/usr/bin/env python3
"""Turns the key=value lines of kmeans_run.sh into markdown tables.

    python3 kmeans_table.py RESULTS

Each tool's figure for an (n, K) is its minimum over all the lines (rounds)
of that (n, K). Table 1: microseconds of CPU time per restart of grovet's
engine, scikit-learn (its default tol and tol=0) and R, and the ratio of
grovet to the faster of scikit-learn (default tol) and R. Table 2: steps or
iterations per restart, time per step, and the within-group sum of squares
of each tool's best partition. Table 3 (lines of earlier versions of
kmeans_bench only): the two candidate speed-ups of the engine. Table 4 (with
BASE set in kmeans_run.sh): the engine of the base revision against the
current one.
"""
import sys


def main():
    rows = {}
    for line in open(sys.argv[1]):
        f = dict(w.split("=", 1) for w in line.split() if "=" in w)
        if "tool" not in f:
            continue
        tool = f["tool"]
        if tool == "sklearn":
            tool = "sklearn" if float(f["tol"]) != 0 else "sklearn0"
        cell = rows.setdefault((int(f["n"]), int(f["K"])), {})
        if tool not in cell or float(f["per_pass_us"]) < float(cell[tool]["per_pass_us"]):
            cell[tool] = f
    num = lambda x, key, fmt="%.0f": fmt % float(x[key]) if x else "–"
    print("| n | K | grovet µs/pass | sklearn µs/restart | sklearn tol=0 | R µs/restart "
          "| grovet ÷ faster of sklearn, R |")
    print("|---:|---:|---:|---:|---:|---:|---:|")
    for (n, k) in sorted(rows):
        r = rows[(n, k)]
        g, s, s0, R = (r.get(t) for t in ("grovet", "sklearn", "sklearn0", "R"))
        faster = min(float(x["per_pass_us"]) for x in (s, R) if x)
        print("| %d | %d | %s | %s | %s | %s | %.2f |" % (
            n, k, num(g, "per_pass_us"), num(s, "per_pass_us"), num(s0, "per_pass_us"),
            num(R, "per_pass_us"), float(g["per_pass_us"]) / faster))
    print()
    print("| n | K | steps/restart: grovet, sklearn, sklearn tol=0, R "
          "| µs/step: grovet, sklearn, R | best WSS: grovet, sklearn, R |")
    print("|---:|---:|---|---|---|")
    for (n, k) in sorted(rows):
        r = rows[(n, k)]
        g, s, s0, R = (r.get(t) for t in ("grovet", "sklearn", "sklearn0", "R"))
        print("| %d | %d | %s, %s, %s, %s | %s, %s, %s | %s, %s, %s |" % (
            n, k, num(g, "steps_per_pass", "%.1f"), num(s, "iter_per_restart", "%.1f"),
            num(s0, "iter_per_restart", "%.1f"), num(R, "iter_per_restart", "%.1f"),
            num(g, "per_step_us", "%.1f"), num(s, "per_iter_us", "%.1f"), num(R, "per_iter_us", "%.1f"),
            num(g, "wss", "%.2f"), num(s, "wss", "%.2f"), num(R, "wss", "%.2f")))
    if not any("tuned" in r for r in rows.values()):
        rows_with_candidates = []
    else:
        rows_with_candidates = sorted(rows)
        print()
        print("| n | K | grovet µs/pass | tuned µs/pass | bounded µs/pass | bounded: distances computed "
              "÷ full scans | same results | tuned, bounded ÷ faster of sklearn, R |")
        print("|---:|---:|---:|---:|---:|---:|---|---|")
    for (n, k) in rows_with_candidates:
        r = rows[(n, k)]
        g, t, b, s, R = (r.get(x) for x in ("grovet", "tuned", "bounded", "sklearn", "R"))
        if not (t and b):
            continue
        faster = min(float(x["per_pass_us"]) for x in (s, R) if x)
        same = "yes" if t["same_results"] == b["same_results"] == g["replay_exact"] == "yes" else "NO"
        print("| %d | %d | %s | %s | %s | %s | %s | %.2f, %.2f |" % (
            n, k, num(g, "per_pass_us"), num(t, "per_pass_us"), num(b, "per_pass_us"),
            num(b, "distances_per_full_scan", "%.2f"), same,
            float(t["per_pass_us"]) / faster, float(b["per_pass_us"]) / faster))
    if any("grovet_base" in r for r in rows.values()):
        print()
        print("| n | K | base µs/pass | grovet µs/pass | speed-up | base, grovet ÷ faster of sklearn, R |")
        print("|---:|---:|---:|---:|---:|---|")
        for (n, k) in sorted(rows):
            r = rows[(n, k)]
            g, b, s, R = (r.get(x) for x in ("grovet", "grovet_base", "sklearn", "R"))
            if not (g and b):
                continue
            faster = min(float(x["per_pass_us"]) for x in (s, R) if x)
            print("| %d | %d | %s | %s | %.2f | %.2f, %.2f |" % (
                n, k, num(b, "per_pass_us"), num(g, "per_pass_us"),
                float(b["per_pass_us"]) / float(g["per_pass_us"]),
                float(b["per_pass_us"]) / faster, float(g["per_pass_us"]) / faster))


if __name__ == "__main__":
    main()
