#!/usr/bin/env python3
"""Measures what each rule of a family's filter removes on its own.

    filter_rules.py --out FILE --status FILTER_STATUS --filtered FASTA
                    -- PURLEX ALIGNMENT MATRIX -M=a -R=b -F=c

Writes FILE, a small table read by the summary:

    input   98        (sequences purlex read)
    kept    8         (sequences the filter kept)
    -M=30   90        (sequences -M=30 removes with the other rules off)
    -R=90   0
    -F=50   0

The rules interact (-R compares a sequence with the earlier ones kept), so
the three counts need not add up to what the filter removed; each says what
its rule does to this family. When the filter failed, FILE says so and
holds no counts. Written whole under a temporary name.
"""
import argparse
import re
import subprocess
import sys

from common import OK, read_status, write_whole

# Each rule with the others at the values that remove nothing.
NEUTRAL = {"-M": "0", "-R": "100", "-F": "0"}


def records(fasta_text):
    return sum(line.startswith(">") for line in fasta_text.split("\n"))


def run_purlex(purlex, alignment, matrix, rules):
    """(sequences read, sequences kept) of one purlex run."""
    result = subprocess.run([purlex, alignment, matrix, *rules, "-O=F"], capture_output=True, text=True,
                            errors="replace")
    if result.returncode != 0:
        return None, None
    read = re.search(r"; (\d+) prots\.", result.stderr)
    return (int(read.group(1)) if read else None), records(result.stdout)


def alone(rule, options):
    """The options with every rule but RULE at its neutral value."""
    return [option if option.split("=")[0] == rule else option.split("=")[0] + "=" + NEUTRAL[option.split("=")[0]]
            for option in options]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--status", required=True)
    parser.add_argument("--filtered", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    purlex, alignment, matrix, options = command[0], command[1], command[2], command[3:]
    status, message = read_status(args.status)
    if status != OK:
        write_whole(args.out, f"failed\t{message}\n")
        return 0
    with open(args.filtered, encoding="utf-8", errors="replace") as f:
        kept = records(f.read())
    read, _ = run_purlex(purlex, alignment, matrix, alone("none", options))
    lines = [f"input\t{read if read is not None else 'NA'}", f"kept\t{kept}"]
    for option in options:
        rule = option.split("=")[0]
        _, kept_alone = run_purlex(purlex, alignment, matrix, alone(rule, options))
        removed = read - kept_alone if read is not None and kept_alone is not None else "NA"
        lines.append(f"{option}\t{removed}")
    write_whole(args.out, "\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
