#!/usr/bin/env python3
"""Tells Snakemake how a SLURM job stands: running, success or failed.

    slurm_status.py JOBID

The job id is what sbatch --parsable printed ("id" or "id;cluster"). sacct
knows finished jobs; right after submission, or on a cluster without
accounting, scontrol answers instead. A job id that scontrol refuses and
sacct does not know is taken as failed, so that the workflow does not wait
for it forever; a controller that does not answer leaves the job running,
to be asked again.
"""
import subprocess
import sys

RUNNING = {"PENDING", "CONFIGURING", "RUNNING", "COMPLETING", "REQUEUED", "REQUEUE_FED", "REQUEUE_HOLD",
           "RESIZING", "SUSPENDED", "STAGE_OUT", "SIGNALING"}


def ask(command):
    """(standard output, standard error) of a command, or None when it cannot run."""
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return (done.stdout if done.returncode == 0 else "", done.stderr)


def sacct_state(jobid):
    said = ask(["sacct", "-j", jobid, "-X", "-n", "-P", "-o", "State"])
    states = [line.split()[0] for line in (said[0] if said else "").splitlines() if line.strip()]
    return states[0] if states else None


def scontrol_state(jobid):
    """The job's state; UNKNOWN when scontrol does not know the id; None when it does not answer."""
    said = ask(["scontrol", "show", "job", "-o", jobid])
    if said is None:
        return None
    for field in said[0].split():
        if field.startswith("JobState="):
            return field.split("=", 1)[1]
    return "UNKNOWN" if "Invalid job id" in said[1] else None


def main():
    jobid = sys.argv[1].split(";")[0]
    state = sacct_state(jobid) or scontrol_state(jobid)
    if state is None:
        print("running")
    elif state == "COMPLETED":
        print("success")
    elif state in RUNNING:
        print("running")
    else:
        print("failed")  # FAILED, CANCELLED, TIMEOUT, OUT_OF_MEMORY, NODE_FAIL, PREEMPTED, ...
    return 0


if __name__ == "__main__":
    sys.exit(main())
