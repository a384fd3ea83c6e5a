#!/usr/bin/env python3
"""scikit-learn's Lloyd k-means from random centres on a file of points.

    python3 kmeans_sklearn.py POINTS K NINIT REPS SAMPLES [TOL]

Times KMeans(n_clusters=K, init="random", n_init=NINIT, algorithm="lloyd",
tol=TOL).fit(x) REPS times on one thread and keeps the minimum process CPU
time (the machine is shared; the minimum wall time is printed beside it);
per restart it is that minimum divided by NINIT. Iterations per restart are the mean
n_iter_ of SAMPLES untimed fits with n_init=1 (a fit with many restarts only
reports the iterations of its best one). TOL defaults to scikit-learn's
1e-4; 0 makes it run until no point changes group.
"""
import sys
import time

import numpy as np
from sklearn.cluster import KMeans
from threadpoolctl import threadpool_info, threadpool_limits


def main():
    path = sys.argv[1]
    k, ninit, reps, samples = (int(a) for a in sys.argv[2:6])
    tol = float(sys.argv[6]) if len(sys.argv) > 6 else 1e-4
    x = np.loadtxt(path, dtype=np.float64)
    with threadpool_limits(limits=1):
        pools = ";".join(
            "%s:%s:%s" % (p["internal_api"], p.get("architecture"), p["num_threads"])
            for p in threadpool_info()
        )
        best = wall = float("inf")
        inertia = None
        for r in range(reps):
            km = KMeans(n_clusters=k, init="random", n_init=ninit, algorithm="lloyd",
                        tol=tol, random_state=r)
            c0, w0 = time.process_time(), time.perf_counter()
            km.fit(x)
            best = min(best, time.process_time() - c0)
            wall = min(wall, time.perf_counter() - w0)
            inertia = km.inertia_ if inertia is None else min(inertia, km.inertia_)
        iters = []
        for s in range(samples):
            km = KMeans(n_clusters=k, init="random", n_init=1, algorithm="lloyd",
                        tol=tol, random_state=1000 + s).fit(x)
            iters.append(km.n_iter_)
    mean_iter = sum(iters) / len(iters)
    per = best / ninit
    print("tool=sklearn tol=%g n=%d p=%d K=%d restarts=%d seconds=%.6f wall_seconds=%.6f per_pass_us=%.3f wss=%.10g "
          "iter_per_restart=%.3f iter_min=%d iter_max=%d per_iter_us=%.4f pools=%s"
          % (tol, x.shape[0], x.shape[1], k, ninit, best, wall, 1e6 * per, inertia,
             mean_iter, min(iters), max(iters), 1e6 * per / mean_iter, pools))


if __name__ == "__main__":
    main()
