#!/usr/bin/env python3
"""grovet-server --executor slurm against the real one-node cluster that
slurm_test.sh started (SLURM_CONF set): jobs run on the cluster with the
command line's results, a cancel reaches the cluster's job, the time limit
holds there, and a server killed mid-job cancels the cluster's job when it
starts again.

    slurm_jobs.py SERVER GROVET SOURCE_DIR WORK_DIR
"""
import json
import os
import signal
import subprocess
import sys
import time

from service_client import Checks, Server, address_space_limit_works, read, without_dates

SERVER, GROVET, SOURCE, WORK = (os.path.abspath(a) for a in sys.argv[1:5])
EXAMPLE = os.path.join(SOURCE, "examples", "subfamilies.fasta")
check = Checks()
failures = check.failures



def submit(server, **fields):
    files = {"family": ("subfamilies.fasta", read(EXAMPLE))}
    code, _, data = server.submit(fields, files)
    return json.loads(data)["id"] if code == 201 else None


def squeue():
    return subprocess.run(["squeue", "-h", "-o", "%j %T"], capture_output=True, text=True).stdout


def completion_log():
    conf = read(os.environ["SLURM_CONF"]).decode()
    path = [l.split("=", 1)[1] for l in conf.splitlines() if l.startswith("JobCompLoc=")][0]
    return read(path).decode() if os.path.exists(path) else ""


def main():
    data = os.path.join(WORK, "data")
    # Under AddressSanitizer the programs cannot start under a memory limit.
    limited = address_space_limit_works(SERVER)
    options = ["--executor", "slurm", "--workers", "3", "--memory-limit", "1024" if limited else "0",
               "--time-limit", "8"]
    server = Server(SERVER, data, *options)
    try:
        jobs = [submit(server, seed="1"), submit(server, seed="2", pelmic="on", filter="on")]
        long_one = submit(server, passes="100000000")
        states = [server.wait(j, seconds=120) for j in jobs]
        check(all(s and s["state"] == "done" for s in states), "the cluster's jobs are done: %s" % states)
        cli = os.path.join(WORK, "cli")
        os.makedirs(os.path.join(cli, "input"))
        os.makedirs(os.path.join(cli, "results"))
        os.symlink(EXAMPLE, os.path.join(cli, "input", "family.fasta"))
        subprocess.run([GROVET, "-i", "input/family.fasta", "-o", "results/family.report", "--tsv", "results/family",
                        "--html", "results/family.html", "--jalview", "results/family", "--pymol",
                        "results/family.pml", "--chimerax", "results/family.cxc", "--seed", "1", "--threads", "1",
                        "--progress"], cwd=cli, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        code, _, report = server.request("GET", "/jobs/%s/files/family.report" % jobs[0])
        check(code == 200 and without_dates(report) == without_dates(read(os.path.join(cli, "results",
                                                                                      "family.report"))),
              "the cluster's report is the command line's")
        names = [f["name"] for f in (states[1] or {}).get("results", [])]
        check("family.pelmic.txt" in names and "family.filtered.fasta" in names, "the filter and pelmic ran: %s" % names)
        log = completion_log()
        check("Name=grovet-%s" % jobs[0] in log and "TimeLimit=2 " in log and ("mem=1280M" in log or not limited),
              "sbatch asked for the job's time and memory:\n" + log[:600])
        s = server.wait(long_one, seconds=120)
        check(s["state"] == "failed" and "time limit of 8 s" in s["reason"],
              "the time limit holds on the cluster: %s" % s)

        cancelled = submit(server, passes="100000000")
        server.wait(cancelled, ("running",), 60)
        for _ in range(300):
            if "grovet-%s RUNNING" % cancelled in squeue():
                break
            time.sleep(0.1)
        code, _, body = server.request("POST", "/api/jobs/%s/cancel" % cancelled, b"")
        s = server.wait(cancelled, seconds=60)
        check(s["state"] == "cancelled" and "SLURM job" in s["reason"], "a cancel reaches the cluster: %s" % s)
        check("grovet-%s" % cancelled not in squeue(), "the cluster's job is gone")

        running = submit(server, passes="100000000")
        for _ in range(300):
            if "grovet-%s RUNNING" % running in squeue():
                break
            time.sleep(0.1)
        server.stop(signal.SIGKILL)
        check("grovet-%s RUNNING" % running in squeue(), "the cluster's job outlives the killed server")
        server = Server(SERVER, data, *options)
        s = server.status(running)
        check(s["state"] == "failed" and "server stopped" in s["reason"], "the job failed on restart: %s" % s)
        check("grovet-%s" % running not in squeue(), "the restarted server cancelled its cluster job")
    finally:
        server.stop()
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
