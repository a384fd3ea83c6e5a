#!/usr/bin/env python3
"""grovet-server through its HTTP interface, on 127.0.0.1 only, with bounded
request counts and waits: many clients at once with results identical to
the command line's, the queue limit, cancel and the time and memory limits
killing the whole run, hostile requests, and a server killed mid-job and
started again.

    api_test.py SERVER GROVET SOURCE_DIR

Exits 77 (skipped) when bubblewrap cannot make a sandbox here.
"""
import concurrent.futures
import gzip
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import uuid

from service_client import (Checks, Server as ServiceClient, address_space_limit_works, free_port, multipart, read,
                            without_dates)

SERVER, GROVET, SOURCE = (os.path.abspath(a) for a in sys.argv[1:4])
EXAMPLE = os.path.join(SOURCE, "examples", "subfamilies.fasta")
FUNCTIONS = os.path.join(SOURCE, "examples", "subfamilies.functions.tsv")
check = Checks()
failures = check.failures


# Under AddressSanitizer no job's program could start within the limit.
LIMITED = address_space_limit_works(SERVER)


def Server(data, *options):
    if not LIMITED and "--memory-limit" not in options:
        options += ("--memory-limit", "0")
    return ServiceClient(SERVER, data, *options)


def job_id(answer):
    code, _, data = answer
    return json.loads(data)["id"] if code == 201 else None



def processes_in(folder):
    """Processes whose working folder is inside `folder`."""
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                if os.readlink("/proc/%s/cwd" % pid).startswith(folder):
                    found.append(pid)
            except OSError:
                pass
    return found


def first_difference(got, want):
    """Where two texts part, for a failure's line; "" when they do not."""
    got_lines, want_lines = got.split(b"\n"), want.split(b"\n")
    for number, (a, b) in enumerate(zip(got_lines, want_lines), 1):
        if a != b:
            return " (line %d: %r, not %r)" % (number, a[:200], b[:200])
    if len(got_lines) != len(want_lines):
        return " (%d lines, not %d)" % (len(got_lines), len(want_lines))
    return ""


def command_line_run(work, seed, supervised):
    """grovet as a user runs it, in a folder laid out as a job's."""
    os.makedirs(os.path.join(work, "input"))
    os.makedirs(os.path.join(work, "results"))
    shutil.copy(EXAMPLE, os.path.join(work, "input", "family.fasta"))
    args = [GROVET, "-i", "input/family.fasta", "-o", "results/family.report", "--tsv", "results/family",
            "--html", "results/family.html", "--jalview", "results/family", "--pymol", "results/family.pml",
            "--chimerax", "results/family.cxc"]
    if supervised:
        shutil.copy(FUNCTIONS, os.path.join(work, "input", "functions.txt"))
        args += ["-f", "input/functions.txt"]
    args += ["--seed", str(seed), "--threads", "1", "--progress"]
    subprocess.run(args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return os.path.join(work, "results")


def test_many_clients(tmp):
    """50 jobs from 10 clients at once, 4 workers: each job's results are
    the command line's for the same seed, byte for byte but the date."""
    server = Server(os.path.join(tmp, "many"), "--workers", "4", "--max-queue", "60")
    try:
        family = read(EXAMPLE)
        functions = read(FUNCTIONS)

        def one(k):
            fields = {"seed": str(k % 5 + 1)}
            files = {"family": ("subfamilies.fasta", family)}
            if k % 2:
                fields["mode"] = "supervised"
                files["functions"] = ("subfamilies.functions.tsv", functions)
            return k, job_id(server.submit(fields, files))

        with concurrent.futures.ThreadPoolExecutor(10) as pool:
            jobs = list(pool.map(one, range(50)))
        check(all(j for _, j in jobs), "every one of 50 concurrent submissions is accepted")
        check(len({j for _, j in jobs}) == 50, "50 jobs have 50 identifiers")
        expected = {}
        for seed in range(1, 6):
            for supervised in (False, True):
                expected[seed, supervised] = command_line_run(
                    os.path.join(tmp, "cli-%d-%d" % (seed, supervised)), seed, supervised)
        for k, job in jobs:
            s = server.wait(job)
            if not check(s and s["state"] == "done", "job %d is done: %s" % (k, s and s["reason"])):
                continue
            check(s.get("outcome", {}).get("sdp_columns", [])[:6] and s["outcome"]["sdps_predicted"] == "YES",
                  "job %d tells what grovet found: %s" % (k, s.get("outcome")))
            names = sorted(f["name"] for f in s["results"])
            want = expected[k % 5 + 1, bool(k % 2)]
            check(names == sorted(os.listdir(want)), "job %d has the command line's files: %s" % (k, names))
            for name in names:
                code, headers, data = server.request("GET", "/jobs/%s/files/%s" % (job, name))
                got, wanted = without_dates(data), without_dates(read(os.path.join(want, name)))
                check(code == 200 and got == wanted,
                      "job %d: %s is the command line's%s" % (k, name, first_difference(got, wanted)))
        code, headers, archive = server.request("GET", "/jobs/%s/archive" % jobs[0][1])
        check(code == 200 and headers.get("Content-Type") == "application/gzip" and
              "attachment" in headers.get("Content-Disposition", ""), "the archive downloads")
        unpacked = os.path.join(tmp, "archive")
        os.makedirs(unpacked)
        with open(os.path.join(unpacked, "a.tar.gz"), "wb") as f:
            f.write(archive)
        subprocess.run(["tar", "-xzf", "a.tar.gz"], cwd=unpacked, check=True)
        check(without_dates(read(os.path.join(unpacked, "results", "family.report"))) ==
              without_dates(read(os.path.join(expected[1, False], "family.report"))),
              "the archive holds the report")
        check(os.path.isfile(os.path.join(unpacked, "results", "steps", "grovet.log")), "the archive holds the logs")
    finally:
        server.stop()


def long_job(server, **fields):
    """A job whose k-means search would take hours."""
    fields.setdefault("passes", "100000000")
    return job_id(server.submit(fields, {"family": ("long.fasta", read(EXAMPLE))}))


def test_queue_cancel_and_limits(tmp):
    data = os.path.join(tmp, "queue")
    server = Server(data, "--workers", "1", "--max-queue", "2", "--time-limit", "600")
    try:
        running, queued = long_job(server), long_job(server)
        code, headers, body = server.submit({}, {"family": ("x.fasta", read(EXAMPLE))})
        check(code == 429 and b"queue is full" in body and headers.get("Retry-After"), "a third job is refused with 429")
        code, _, page = server.submit({}, {"family": ("x.fasta", read(EXAMPLE))}, api=False)
        check(code == 429 and b"<h1>The queue is full</h1>" in page, "the form's refusal is a page")
        s = server.wait(running, ("running",), 60)
        folder = os.path.join(data, "jobs", running)
        for _ in range(300):
            if processes_in(folder):
                break
            time.sleep(0.1)
        check(processes_in(folder), "the running job has processes")
        code, _, body = server.request("POST", "/api/jobs/%s/cancel" % running, b"")
        check(code == 200, "cancel answers 200: %s" % body)
        s = server.wait(running, seconds=30)
        check(s["state"] == "cancelled", "the job is cancelled: %s" % s)
        check(not processes_in(folder), "no process of the cancelled job is left")
        code, _, body = server.request("POST", "/api/jobs/%s/cancel" % running, b"")
        check(code == 409, "a second cancel answers 409")
        code, _, body = server.request("POST", "/jobs/%s/cancel" % queued, b"")
        check(code == 303, "the form's cancel redirects to the job")
        s = server.wait(queued, seconds=30)
        check(s["state"] == "cancelled", "the second job is cancelled too: %s" % s)
    finally:
        server.stop()

    memory = ("--memory-limit", "512") if LIMITED else ()
    server = Server(os.path.join(tmp, "limits"), "--workers", "2", "--time-limit", "3", *memory)
    try:
        timed = long_job(server)
        rng = random.Random(5)
        letters = "ACDEFGHIKLMNPQRSTVWY"
        ancestor = [rng.choice(letters) for _ in range(300)]
        big = "".join(">s%d\n%s\n" % (k, "".join(c if rng.random() > 0.2 else rng.choice(letters) for c in ancestor))
                      for k in range(5000)).encode()
        large = job_id(server.submit({"seed": "1"}, {"family": ("large.fasta", big)}))
        s = server.wait(timed, seconds=60)
        check(s["state"] == "failed" and "time limit of 3 s" in s["reason"], "the time limit fails the job: %s" % s)
        s = server.wait(large, seconds=120)
        if LIMITED:
            check(s["state"] == "failed" and "Not enough memory" in s["reason"],
                  "the memory limit fails the job: %s" % s)
        else:
            print("the memory limit is left out: the programs cannot start under one (AddressSanitizer)")
    finally:
        server.stop()


def test_hostile(tmp):
    data = os.path.join(tmp, "hostile")
    server = Server(data, "--workers", "2", "--max-upload", "1")
    try:
        evil = "<script>alert(1)</script>\".fasta"
        named = read(EXAMPLE).replace(b">kinase_like_1\n", b">kinase_<b>x</b><script>y</script>\n")
        job = job_id(server.submit({"seed": "1"}, {"family": (evil, named)}))
        check(job, "a family with HTML in its name is accepted")
        s = server.wait(job)
        check(s["state"] == "done", "it runs: %s" % s["reason"])
        code, headers, page = server.request("GET", "/jobs/" + job)
        check(b"<script>alert" not in page and b"&lt;script&gt;alert(1)&lt;/script&gt;&quot;.fasta" in page,
              "the job page escapes the name")
        check("default-src 'none'" in headers.get("Content-Security-Policy", ""), "the job page allows no script")
        code, headers, page = server.request("GET", "/jobs/%s/files/family.html" % job)
        check(code == 200 and b"<b>x</b>" not in page, "grovet's page escapes the sequence names")
        check(headers.get("Content-Security-Policy", "").startswith("sandbox"), "a result page runs sandboxed")
        check(headers.get("Referrer-Policy") == "no-referrer", "no job address leaves in a Referer")
        for path in ["/jobs/../../etc/passwd", "/jobs/%s/files/..%%2F..%%2Finput%%2Ffamily.fasta" % job,
                     "/jobs/%s/files/../input/family.fasta" % job, "/jobs/%s/files/.." % job,
                     "/jobs/%s/files/%%2e%%2e" % job, "/jobs/%s/logs/..%%2Fresults.tar.gz" % job,
                     "/jobs/%s/files/steps" % job, "/jobs/%s/files/family.html%%00.txt" % job,
                     "/jobs/%s/files/%%2Fetc%%2Fpasswd" % job, "/jobs/%s/../%s/files/family.report" % (job, job),
                     "/api/jobs/" + job.upper(), "/api/jobs/" + job[:-1], "/api/jobs/" + job + "0",
                     "/api/jobs/%s%%00" % job, "/jobs/" + "0" * 32, "/api/jobs/" + uuid.uuid4().hex,
                     "/jobs/%s/archive" % ("f" * 32)]:
            code, _, body = server.request("GET", path)
            check(code in (400, 404) and b"root:" not in body and b">s_1" not in body,
                  "%s is refused (%d)" % (path, code))
        check(server.request("POST", "/api/jobs/%s/cancel" % ("0" * 32), b"")[0] == 404, "cancel of a guessed id")
        before = set(os.listdir("/tmp"))
        for name in ["../../../../tmp/escaped.fasta", "/tmp/escaped.fasta", "..", "a\\..\\..\\b.fasta"]:
            job = job_id(server.submit({}, {"family": (name, read(EXAMPLE))}))
            stored = sorted(os.listdir(os.path.join(data, "jobs", job, "input"))) if job else []
            check(stored in (["blosum62.raw", "family.fasta"], ["blosum62.raw", "family"]),
                  "file name %r is stored under a fixed name: %s" % (name, stored))
        check("escaped.fasta" not in set(os.listdir("/tmp")) - before, "no upload lands outside its job")
        for fields, files, status, words in [
                ({"seed": "1; rm -rf /"}, {"family": ("f.fasta", read(EXAMPLE))}, 400, b"seed must be"),
                ({"weights": "../../x"}, {"family": ("f.fasta", read(EXAMPLE))}, 400, b"weights must be"),
                ({"../x": "1"}, {"family": ("f.fasta", read(EXAMPLE))}, 400, b"no field"),
                ({}, {"family": ("f.fasta", b"A" * (2 << 20))}, 413, b"limit"),
                ({}, {"family": ("bomb.fasta.gz", gzip.compress(b"A" * (200 << 20)))}, 413, b"once decompressed"),
                ({}, {"structure": ("s.pdb", b"ATOM")}, 400, b"a family"),
        ]:
            code, _, body = server.submit(fields, files)
            check(code == status and words in body, "%s: %d %s" % (list(fields) + list(files), code, body[:120]))
        code, _, body = server.submit({}, {"family": ("f.fasta", b"A" * (5 << 20))}, api=False)
        check(code == 413 and b"<h1>The upload is too large</h1>" in body, "an upload beyond the limit gets a page")
        body, ctype = multipart({}, {"family": ("f.fasta", read(EXAMPLE))})
        code, _, answer = server.request("POST", "/api/jobs", gzip.compress(body),
                                         {"Content-Type": ctype, "Content-Encoding": "gzip"})
        check(code == 415, "a compressed request body is refused (%d)" % code)
        mode = os.stat(os.path.join(data, "jobs", job)).st_mode & 0o777
        check(mode == 0o700, "a job's folder is private (%o)" % mode)
    finally:
        server.stop()


def test_restart(tmp):
    """kill -9 mid-job: the running job fails with the reason and nothing
    half-written is served; the queued job runs after the restart."""
    data = os.path.join(tmp, "restart")
    server = Server(data, "--workers", "1")
    running = long_job(server)
    queued = job_id(server.submit({"seed": "3"}, {"family": ("f.fasta", read(EXAMPLE))}))
    server.wait(running, ("running",), 60)
    folder = os.path.join(data, "jobs", running)
    for _ in range(300):
        if os.path.exists(os.path.join(folder, "results", "steps", "grovet.log")) and processes_in(folder):
            break
        time.sleep(0.1)
    leftover = os.path.join(data, "jobs", uuid.uuid4().hex)
    os.makedirs(leftover)
    server.stop(signal.SIGKILL)
    for _ in range(100):
        if not processes_in(folder):
            break
        time.sleep(0.1)
    check(not processes_in(folder), "the killed server's job dies with it")
    server = Server(data, "--workers", "1")
    try:
        s = server.status(running)
        check(s["state"] == "failed" and "server stopped" in s["reason"], "the running job failed: %s" % s)
        check(s["results"] == [] and s["archive"] is None, "its partial results are gone")
        check(server.request("GET", "/jobs/%s/files/family.report" % running)[0] == 404, "none is served")
        s = server.wait(queued)
        check(s["state"] == "done", "the queued job ran after the restart: %s" % s["reason"])
        check(not os.path.exists(leftover), "a folder without a job is removed")
        p = subprocess.run([SERVER, "--data", data, "--port", str(free_port())], capture_output=True, text=True,
                           timeout=60)
        check(p.returncode == 1 and "another grovet-server uses" in p.stderr, "one server per data folder")
        p = subprocess.run([SERVER, "--data", os.path.join(tmp, "other"), "--port", str(server.port)],
                           capture_output=True, text=True, timeout=60)
        check(p.returncode == 1 and "cannot listen" in p.stderr, "one server per port")
        stopped = long_job(server)
        server.wait(stopped, ("running",), 60)
        server.stop(signal.SIGTERM)
        check(server.process.returncode == 0, "SIGTERM stops the server with status 0")
        check(not processes_in(os.path.join(data, "jobs", stopped)), "a stop ends the running job's programs")
        # The queued job ended eight days ago, as far as the table knows.
        with sqlite3.connect(os.path.join(data, "jobs.sqlite")) as db:
            db.execute("UPDATE jobs SET finished = finished - 8 * 86400 WHERE id = ?", (queued,))
        db.close()
        server = Server(data, "--workers", "1")
        s = server.status(stopped)
        check(s["state"] == "failed" and "server stopped" in s["reason"], "a stop fails the running job: %s" % s)
        check(server.status(queued) is None and not os.path.exists(os.path.join(data, "jobs", queued)),
              "a job ended more than --keep-days ago is removed")
    finally:
        server.stop()


PROBE = """#!/bin/bash
# What a job's program can do inside the sandbox, written where grovet
# writes its report.
exec > results/family.report 2>&1
echo "cwd $(pwd)"
touch /usr/probe-write 2>/dev/null && echo "wrote /usr" || echo "no write /usr"
touch '{other}/probe-write' 2>/dev/null && echo "wrote other job" || echo "no write other job"
ls '{other}' >/dev/null 2>&1 && echo "sees other job" || echo "no other job"
[ -e '{data}/jobs.sqlite' ] && echo "sees the database" || echo "no database"
[ -e '{host_tmp}' ] && echo "sees host /tmp" || echo "private /tmp"
(exec 3<>/dev/tcp/127.0.0.1/{port}) 2>/dev/null && echo "reached the server" || echo "no network"
touch results/written && echo "writes its results"
"""


def test_sandbox(tmp):
    """A probe in grovet's place reports what a job's program can reach:
    its own folder only, no other job, no database, a private /tmp, no
    network, even with the programs in a folder above the data."""
    probe = os.path.join(tmp, "probe")
    os.makedirs(probe)
    script = os.path.join(probe, "grovet")
    with open(script, "w") as f:
        f.write("#!/bin/sh\n: > results/family.report\n")
    os.chmod(script, 0o755)
    for program in ("purlex", "pelmic"):
        os.symlink(os.path.join(os.path.dirname(os.path.dirname(GROVET)), program, program),
                   os.path.join(probe, program))
    data = os.path.join(probe, "data")
    server = Server(data, "--workers", "1", "--programs", probe)
    try:
        other = job_id(server.submit({}, {"family": ("f.fasta", read(EXAMPLE))}))
        check(server.wait(other)["state"] == "done", "a first job ran")
        with tempfile.NamedTemporaryFile(prefix="server-probe.", dir="/tmp") as host_tmp:
            # Read at each start: the next job runs this one.
            with open(script + ".new", "w") as f:
                f.write(PROBE.format(other=os.path.join(data, "jobs", other), data=data, host_tmp=host_tmp.name,
                                     port=server.port))
            os.chmod(script + ".new", 0o755)
            os.rename(script + ".new", script)
            job = job_id(server.submit({}, {"family": ("f.fasta", read(EXAMPLE))}))
            server.wait(job)
        code, _, report = server.request("GET", "/jobs/%s/files/family.report" % job)
        lines = report.decode().splitlines()
        check(lines and lines[0] == "cwd " + os.path.join(os.path.realpath(data), "jobs", job),
              "the probe runs in its job's folder: %s" % lines)
        for line in ["no write /usr", "no write other job", "no other job", "no database", "private /tmp",
                     "no network", "writes its results"]:
            check(line in lines, "the sandbox: %s (the probe says %s)" % (line, lines))
        check(not os.path.exists("/usr/probe-write"), "nothing was written into /usr")
    finally:
        server.stop()


def sandbox_works():
    try:
        r = subprocess.run(["bwrap", "--ro-bind", "/", "/", "--unshare-all", "--", "/bin/true"],
                           capture_output=True, timeout=60)
        return r.returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def main():
    if not sandbox_works():
        print("skipped: bubblewrap cannot make a sandbox here")
        return 77
    tmp = tempfile.mkdtemp(prefix="server-api.")
    try:
        for test in (test_many_clients, test_queue_cancel_and_limits, test_hostile, test_restart, test_sandbox):
            start = time.time()
            test(tmp)
            print("%-32s %.1f s" % (test.__name__, time.time() - start), flush=True)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
