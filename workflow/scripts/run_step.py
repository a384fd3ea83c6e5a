#!/usr/bin/env python3
"""Runs one program of a family's chain and records how it ended.

    run_step.py --step NAME --status FILE --log FILE [--after STATUS]...
                [--stdout-to FILE] [--touch FILE]... -- COMMAND...

The status file holds one line, "ok" or "failed<TAB>message", and is written
last, whole, so that a job killed half-way leaves none. A failure the program
reports itself (status 1 and its message) is a result of the family, not of
the job: it is recorded and the step ends with 0, so that the engine goes on
and the summary shows it. Anything else (a signal, a missing program, an
unexpected status) ends the step with that status and the engine sees a
failed job, reruns it next time and keeps its log.

--after names the status files of the earlier steps: when one of them
records a failure the program is not run and the failure is passed on.
--stdout-to writes standard output there (whole, on success); otherwise it
goes to the log with standard error. --touch names outputs the engine
expects that a failed program does not write (the engine itself removes
those of an earlier run before the step starts).
"""
import argparse
import os
import subprocess
import sys

from common import OK, read_status, write_status, write_whole

PROGRAM_FAILURE = 1


def grovet_message(lines):
    """The lines grovet writes before "Execution aborted", one message.

    Its failure lines carry two tabs where its progress lines carry one; the
    WARNING lines after an R failure are advice, not the failure.
    """
    for end in range(len(lines) - 1, -1, -1):
        if lines[end].strip() == "Execution aborted":
            break
    else:
        return ""
    block = []
    for line in reversed(lines[:end]):
        if not line.startswith("\t\t"):
            break
        block.insert(0, line.strip())
    return ": ".join(part for part in block if not part.startswith("WARNING:"))


def last_message(lines):
    """The last "** " line (purlex, pelmic), else the last line written."""
    stripped = [line.strip() for line in lines if line.strip()]
    flagged = [line for line in stripped if line.startswith("**")]
    if flagged:
        return flagged[-1]
    return stripped[-1] if stripped else ""


def failure_message(step, output, errors, status):
    out_lines = output.splitlines()
    message = grovet_message(out_lines) if step == "grovet" else ""
    message = message or last_message(out_lines) or last_message(errors.splitlines())
    return message or f"exited with status {status}"


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def earlier_failure(status_files):
    for path in status_files:
        status, message = read_status(path)
        if status != OK:
            return message
    return None


def touch(paths):
    for path in paths:
        if not os.path.exists(path):
            write_whole(path, "")


def run(args):
    """Runs the command; returns its status and the standard output it wrote."""
    stdout_file = f"{args.stdout_to}.tmp{os.getpid()}" if args.stdout_to else None
    with open(args.log, "w", encoding="utf-8") as log:
        log.write("$ " + " ".join(args.command) + "\n")
        log.flush()
        out = open(stdout_file, "w") if stdout_file else log
        try:
            status = subprocess.call(args.command, stdout=out, stderr=log)
        except OSError as e:
            log.write(f"{args.command[0]}: {e.strerror}\n")
            status = 127
        finally:
            if stdout_file:
                out.close()
    if not stdout_file:
        return status, read_text(args.log).split("\n", 1)[-1]
    output = read_text(stdout_file)
    if status == 0:
        os.replace(stdout_file, args.stdout_to)
    else:
        os.remove(stdout_file)
        with open(args.log, "a", encoding="utf-8") as log:
            log.write(output)
    return status, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--step", required=True)
    parser.add_argument("--status", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--after", action="append", default=[])
    parser.add_argument("--stdout-to")
    parser.add_argument("--touch", action="append", default=[])
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    upstream = earlier_failure(args.after)
    if upstream is not None:
        write_whole(args.log, f"Not run: an earlier step failed: {upstream}\n")
        touch(args.touch + ([args.stdout_to] if args.stdout_to else []))
        write_status(args.status, upstream)
        return 0

    status, output = run(args)
    if status == 0:
        touch(args.touch)
        write_status(args.status)
        return 0
    if status != PROGRAM_FAILURE:
        how = f"was killed by signal {-status}" if status < 0 else f"ended with status {status}"
        print(f"{args.step}: {args.command[0]} {how}; see {args.log}", file=sys.stderr)
        return status if status > 0 else 128 - status
    message = failure_message(args.step, output, read_text(args.log), status).replace("\t", " ")
    touch(args.touch + ([args.stdout_to] if args.stdout_to else []))
    write_status(args.status, f"{args.step}: {message}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
