#!/usr/bin/env python3
"""grovet-server's throughput and overhead on the bundled example family:
jobs per minute and the time from upload to result with 1, 2 and 4 workers,
the server's own memory, against the same grovet command lines run
directly (one after another, and as many at once as there are workers).

    python3 bench/server/throughput.py [JOBS] [BUILD_DIR]

JOBS (default 40) jobs per round, submitted at once from 8 clients on
127.0.0.1, each with its own seed (after 10 jobs one at a time, for the
time from upload to result of a job alone); every request loop is bounded.
The server's memory is its peak resident size (VmHWM) over the round.
"""
import concurrent.futures
import http.client
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

JOBS = int(sys.argv[1]) if len(sys.argv) > 1 else 40
BUILD = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build")
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.path.join(BUILD, "server", "grovet-server")
GROVET = os.path.join(BUILD, "grovet", "grovet")
with open(os.path.join(SOURCE, "examples", "subfamilies.fasta"), "rb") as f:
    FAMILY = f.read()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(port, method, path, body=None, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    c.request(method, path, body=body, headers=headers or {})
    r = c.getresponse()
    data = r.read()
    c.close()
    return r.status, data


def submit(port, seed):
    boundary = uuid.uuid4().hex
    body = ("--%s\r\nContent-Disposition: form-data; name=\"seed\"\r\n\r\n%d\r\n"
            "--%s\r\nContent-Disposition: form-data; name=\"family\"; filename=\"subfamilies.fasta\"\r\n"
            "Content-Type: text/plain\r\n\r\n" % (boundary, seed, boundary)).encode() + FAMILY + \
           ("\r\n--%s--\r\n" % boundary).encode()
    start = time.monotonic()
    status, data = request(port, "POST", "/api/jobs", body,
                           {"Content-Type": "multipart/form-data; boundary=" + boundary})
    assert status == 201, data
    job = json.loads(data)["id"]
    for _ in range(60000):
        status, data = request(port, "GET", "/api/jobs/" + job)
        state = json.loads(data)["state"]
        if state not in ("queued", "running"):
            assert state == "done", data
            return time.monotonic() - start
        time.sleep(0.02)
    raise RuntimeError("job did not end")


def peak_memory_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def server_round(workers, tmp):
    port = free_port()
    data = os.path.join(tmp, "data-%d" % workers)
    server = subprocess.Popen([SERVER, "--data", data, "--port", str(port), "--workers", str(workers)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(300):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        alone = statistics.median(submit(port, 1000 + k) for k in range(10))
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            latencies = list(pool.map(lambda k: submit(port, k + 1), range(JOBS)))
        wall = time.monotonic() - start
        memory = peak_memory_kb(server.pid)
    finally:
        server.terminate()
        server.wait(60)
    return wall, latencies, memory, alone


def command_line_round(parallel, tmp):
    """The jobs' grovet command lines run directly, `parallel` at a time."""
    def one(k):
        work = os.path.join(tmp, "cli-%d-%d" % (parallel, k))
        os.makedirs(os.path.join(work, "input"))
        os.makedirs(os.path.join(work, "results"))
        with open(os.path.join(work, "input", "family.fasta"), "wb") as f:
            f.write(FAMILY)
        subprocess.run([GROVET, "-i", "input/family.fasta", "-o", "results/family.report", "--tsv",
                        "results/family", "--html", "results/family.html", "--jalview", "results/family",
                        "--pymol", "results/family.pml", "--chimerax", "results/family.cxc", "--seed",
                        str(k + 1), "--threads", "1", "--progress"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, OPENBLAS_NUM_THREADS="1"))
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
        list(pool.map(one, range(JOBS)))
    return time.monotonic() - start


def main():
    tmp = tempfile.mkdtemp(prefix="server-bench.")
    try:
        print("%d jobs of the bundled example (45 x 90), each with its own seed, grovet --threads 1" % JOBS)
        print("%-26s %9s %9s %12s %12s %9s" % ("", "wall s", "jobs/min", "median s", "max s", "peak MB"))
        for workers in (1, 2, 4):
            cli = command_line_round(workers, tmp)
            print("%-26s %9.2f %9.1f %12s %12s %9s" % ("command line, %d at once" % workers, cli,
                                                        60 * JOBS / cli, "", "", ""))
            wall, latencies, memory, alone = server_round(workers, tmp)
            print("%-26s %9.2f %9.1f %12.3f %12.3f %9.1f" % (
                "server, %d worker(s)" % workers, wall, 60 * JOBS / wall, statistics.median(latencies),
                max(latencies), memory / 1024))
            print("%-26s %9.3f s per job; one job alone, upload to result: %.3f s (median of 10)" % (
                "  overhead", (wall - cli) * workers / JOBS, alone))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
