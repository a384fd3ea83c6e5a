#!/usr/bin/env python3
"""The engine time of grovet's K search, added up from its calls.

    python3 kmeans_search_estimate.py CALL_LOG PER_K_RESULTS PASSES

CALL_LOG: one "kcluster K=.. n=.. p=.." line per engine call of a search
run (logged under gdb by kmeans_whole_run.sh). PER_K_RESULTS: kmeans_bench
lines for every K on the run's coordinates. PASSES: restarts per call.
Prints, per K, the calls and the time per pass of the engine and of the two
candidates, then the search's engine time: sum over K of calls x PASSES x
time per pass, for each.
"""
import collections
import sys


def main():
    calls = collections.Counter()
    for line in open(sys.argv[1]):
        if line.startswith("kcluster K="):
            calls[int(line.split()[1].split("=")[1])] += 1
    per = collections.defaultdict(dict)
    for line in open(sys.argv[2]):
        f = dict(w.split("=", 1) for w in line.split() if "=" in w)
        if "tool" in f:
            per[int(f["K"])][f["tool"]] = float(f["per_pass_us"])
    passes = int(sys.argv[3])
    tools = ("grovet", "tuned", "bounded")
    total = dict.fromkeys(tools, 0.0)
    print("| K | calls | grovet µs/pass | tuned | bounded | grovet s in the search |")
    print("|---:|---:|---:|---:|---:|---:|")
    for k in sorted(calls):
        if k not in per:
            continue
        for t in tools:
            total[t] += calls[k] * passes * per[k][t] * 1e-6
        print("| %d | %d | %.0f | %.0f | %.0f | %.1f |" % (
            k, calls[k], per[k]["grovet"], per[k]["tuned"], per[k]["bounded"],
            calls[k] * passes * per[k]["grovet"] * 1e-6))
    print()
    print("search: %d engine calls of %d passes over K = %d..%d; engine CPU time, added up: "
          "grovet %.1f s, tuned %.1f s (%.2fx), bounded %.1f s (%.2fx)" % (
              sum(calls.values()), passes, min(calls), max(calls), total["grovet"],
              total["tuned"], total["grovet"] / total["tuned"],
              total["bounded"], total["grovet"] / total["bounded"]))


if __name__ == "__main__":
    main()
