#!/usr/bin/env python3
"""The engine time of grovet's K search, added up from its calls.

    python3 kmeans_search_estimate.py CALL_LOG PER_K_RESULTS PASSES

CALL_LOG: one "kcluster K=.. n=.. p=.." line per engine call of a search
run (logged under gdb by kmeans_whole_run.sh). PER_K_RESULTS: kmeans_bench
lines for every K on the run's coordinates. PASSES: restarts per call.
Prints, per K, the calls and the time per pass of the engine (and of the two
candidates when the lines have them), then the search's engine time: sum
over K of calls x PASSES x time per pass, for each.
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
    # "tuned" and "bounded" lines come from versions of kmeans_bench that
    # still timed those two rewrites; later ones time the engine alone.
    tools = [t for t in ("grovet", "tuned", "bounded") if all(t in per[k] for k in calls if k in per)]
    total = dict.fromkeys(tools, 0.0)
    print("| K | calls | " + " | ".join(t + " µs/pass" for t in tools) + " | grovet s in the search |")
    print("|---:|---:|" + "---:|" * len(tools) + "---:|")
    for k in sorted(calls):
        if k not in per:
            continue
        for t in tools:
            total[t] += calls[k] * passes * per[k][t] * 1e-6
        print("| %d | %d | %s | %.1f |" % (
            k, calls[k], " | ".join("%.0f" % per[k][t] for t in tools),
            calls[k] * passes * per[k]["grovet"] * 1e-6))
    print()
    print("search: %d engine calls of %d passes over K = %d..%d; engine CPU time, added up: grovet %.1f s%s" % (
        sum(calls.values()), passes, min(calls), max(calls), total["grovet"],
        "".join(", %s %.1f s (%.2fx)" % (t, total[t], total["grovet"] / total[t]) for t in tools[1:])))

if __name__ == "__main__":
    main()
