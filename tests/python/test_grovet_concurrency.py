"""grovet in threads and processes: two analyses at once without the GIL
give the results of each alone; results cross process pools; Ctrl-C stops
a long analysis with KeyboardInterrupt."""

from __future__ import annotations

import multiprocessing
import signal
import subprocess
import sys
import threading
import time
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

import pandas as pd

from alignment_suite import AnalysisError, grovet
from conftest import EXAMPLES, fasta_records

EXAMPLE = EXAMPLES / "subfamilies.fasta"
# Enough passes that each analysis lasts a while on any machine.
LONG = {"passes": 4000, "threads": 1, "max_groups": 6}


def assert_same_results(a: grovet.GrovetResult, b: grovet.GrovetResult) -> None:
    for table in ("columns", "sequences", "groups"):
        pd.testing.assert_frame_equal(getattr(a, table), getattr(b, table))
    assert a.report == b.report


def test_two_threads_run_at_once_and_give_the_results_of_each_alone():
    inputs = [(EXAMPLE, 1), (fasta_records(EXAMPLE)[::-1], 2)]
    alone = [grovet.analyse(alignment, seed=seed, **LONG) for alignment, seed in inputs]
    start = threading.Barrier(2)
    spans: dict[int, list[float]] = {0: [], 1: []}

    def analyse(k: int) -> grovet.GrovetResult:
        alignment, seed = inputs[k]
        start.wait(timeout=60)
        return grovet.analyse(alignment, seed=seed, progress=lambda line: spans[k].append(time.monotonic()), **LONG)

    with ThreadPoolExecutor(2) as pool:
        together = list(pool.map(analyse, [0, 1]))
    for a, b in zip(together, alone):
        assert_same_results(a, b)
    # Each reported progress while the other was still running: neither
    # held the GIL through its analysis.
    (a_first, a_last), (b_first, b_last) = [(s[0], s[-1]) for s in (spans[0], spans[1])]
    assert a_first < b_last and b_first < a_last


def test_results_come_back_from_a_process_pool():
    here = grovet.analyse(EXAMPLE, seed=3)
    with ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn")) as pool:
        futures = [pool.submit(grovet.analyse, str(EXAMPLE), seed=3), pool.submit(grovet.analyse, [("a", "AC")])]
        there = futures[0].result(timeout=300)
        refused = futures[1].exception(timeout=300)
    assert_same_results(there, here)
    assert isinstance(refused, AnalysisError)
    assert "Fewer than two" in str(refused)


CHILD = """
import sys
from alignment_suite import AnalysisError, grovet

def progress(line):
    if line.startswith("Estimated search"):
        print("searching", flush=True)

try:
    grovet.analyse(sys.argv[1], seed=1, passes=100000000, threads=1, progress=progress)
except KeyboardInterrupt:
    print("interrupted", flush=True)
    sys.exit(3)
print("finished", flush=True)
"""


def test_ctrl_c_ends_a_long_analysis_with_keyboard_interrupt():
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD, str(EXAMPLE)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True
    )
    # A child that never says it is searching is ended, and the test fails.
    guard = threading.Timer(300, child.kill)
    guard.start()
    try:
        assert child.stdout is not None
        assert child.stdout.readline().strip() == "searching"
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=120)
    finally:
        guard.cancel()
        if child.poll() is None:
            child.kill()
            child.wait()
    assert (child.returncode, out.strip()) == (3, "interrupted"), err
