"""The Python module's cost beside the command line for the same work, and
the speed-up of analyses from a thread pool.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/overhead.py [BUILD_DIR]

Each comparison alternates a run of grovet (with --tsv, so that it scores
the columns as analyse always does) and the same analysis from Python, and
reports the median wall time of each. The thread pool analyses 8 copies of
the trypsin family (seeds 1 to 8, one thread each) one after another, then
all at once from 8 Python threads. Real families come from ../shared/data.
"""

from __future__ import annotations

import os
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from alignment_suite import grovet

REPO = Path(__file__).resolve().parents[2]
BUILD = Path(sys.argv[1] if len(sys.argv) > 1 else REPO / "build").resolve()
FAMILIES = REPO.parent / "shared" / "data" / "families"


def wall(action) -> float:
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def command_line(alignment: Path, args: list[str], folder: str) -> None:
    subprocess.run(
        [str(BUILD / "grovet" / "grovet"), "-i", str(alignment), "-o", "r.report", "--tsv", "t", *args],
        cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
    )


def compare(label: str, alignment: Path, args: list[str], keywords: dict, repeats: int) -> None:
    cli, api = [], []
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(repeats):
            cli.append(wall(lambda: command_line(alignment, args, folder)))
            api.append(wall(lambda: grovet.analyse(alignment, **keywords)))
    c, a = statistics.median(cli), statistics.median(api)
    print(f"{label}: command line {c:.3f} s, Python {a:.3f} s (median of {repeats}); "
          f"Python / command line = {a / c:.3f}")


def thread_pool(alignment: Path, count: int) -> None:
    keywords = {"threads": 1, "max_groups": 6}
    one_after_another = wall(lambda: [grovet.analyse(alignment, seed=s, **keywords) for s in range(1, count + 1)])
    with ThreadPoolExecutor(count) as pool:
        at_once = wall(lambda: list(pool.map(lambda s: grovet.analyse(alignment, seed=s, **keywords),
                                             range(1, count + 1))))
    print(f"{count} analyses of {alignment.name}: one after another {one_after_another:.1f} s, "
          f"from {count} threads {at_once:.1f} s; speed-up {one_after_another / at_once:.2f}")


def main() -> None:
    print(f"{os.cpu_count()} cores; build {BUILD}")
    example = REPO / "examples" / "subfamilies.fasta"
    compare("example (45 x 90)", example, ["--seed", "1", "--threads", "2"], {"seed": 1, "threads": 2}, 15)
    large = FAMILIES / "kinases_opisthokont_bradley.fasta"
    if large.is_file():
        args = ["--seed", "1", "--threads", "4", "--max-groups", "6", "--passes", "500"]
        compare("kinases_opisthokont_bradley (2,094 sequences)", large, args,
                {"seed": 1, "threads": 4, "max_groups": 6, "passes": 500}, 3)
        thread_pool(FAMILIES / "s1a_trypsin_chymotrypsin_elastase.fasta", 8)


if __name__ == "__main__":
    main()
