#!/usr/bin/env python3
"""Converts a family from the format a database handed out to aligned FASTA.

    convert.py FORMAT SOURCE OUTPUT --status FILE --log FILE [--reformat PATH]

FORMAT is stockholm, clustal, phylip or nexus (read by Biopython's AlignIO)
or a3m (hhsuite's reformat.pl, with the inserts, its lower-case letters,
dropped so that every record has the columns of the alignment, and its
secondary-structure records left out). Records are written as ">name" and
the residues, "." gaps as "-".

A file that cannot be read as its format is a result of the family: the
status file records "failed<TAB>message" and OUTPUT is left empty. A missing
converter is a failure of the job (status 1).
"""
import argparse
import os
import re
import subprocess
import sys

from common import write_status, write_whole

# PHYLIP comes relaxed (names up to a blank), strict (names in 10 columns)
# or sequential; every layout is tried and the_one_reading settles which.
ALIGNIO_FORMATS = {
    "stockholm": ["stockholm"],
    "clustal": ["clustal"],
    "phylip": ["phylip-relaxed", "phylip", "phylip-sequential"],
    "nexus": ["nexus"],
}


class ConversionError(Exception):
    pass


def fasta_of_records(records):
    lines = []
    for name, residues in records:
        lines.append(f">{name}\n{residues.replace('.', '-')}\n")
    return "".join(lines)


def read_with_alignio(source, fmt):
    from Bio import AlignIO  # only the formats that need it need Biopython

    first_error = None
    readings = {}
    for reading in ALIGNIO_FORMATS[fmt]:
        try:
            alignment = AlignIO.read(source, reading)
            readings[reading] = [(record.id, str(record.seq)) for record in alignment]
        except Exception as e:  # Biopython raises ValueError and others on bad input
            first_error = first_error or e
    if not readings:
        raise ConversionError(f"not a {fmt} alignment that Biopython can read: {first_error}")
    return the_one_reading(readings, fmt)


# Residue letters and the gap, missing and stop characters.
ALIGNED_RESIDUES = re.compile(r"[A-Za-z.?*-]*")


def the_one_reading(readings, fmt):
    """The records of a file that more than one layout can read.

    An interleaved reading of a sequential PHYLIP file does not fail: it runs
    a record's name into another's residues. A sequential reading of an
    interleaved file fails on the lengths, unless every record is on one
    line, where both agree. So where the readings differ, a reading with
    anything but residues in its records is dropped, and of those left the
    sequential one is taken; a file that still reads in two ways is refused
    rather than guessed.
    """
    distinct = {}
    for layout, records in readings.items():
        if records not in distinct.values():
            distinct[layout] = records
    if len(distinct) == 1:
        return next(iter(distinct.values()))
    plausible = {layout: r for layout, r in distinct.items()
                 if all(ALIGNED_RESIDUES.fullmatch(residues) for _, residues in r)}
    if len(plausible) == 1:
        return next(iter(plausible.values()))
    if "phylip-sequential" in plausible:
        return plausible["phylip-sequential"]
    layouts = ", ".join(readings)
    raise ConversionError(f"the {fmt} file reads differently as {layouts}; give the family as aligned FASTA")


def reformat_script(given):
    if given:
        return given
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        candidate = os.path.join(folder, "reformat.pl")
        if os.path.isfile(candidate):
            return candidate
    return "/usr/share/hhsuite/scripts/reformat.pl"


def read_a3m(source, script, log, output):
    """The records reformat.pl writes to OUTPUT, a scratch file it removes."""
    if not os.path.isfile(script):
        print(f"convert: hhsuite's reformat.pl not found ({script}); install hhsuite", file=sys.stderr)
        sys.exit(1)
    command = ["perl", script, "a3m", "fas", source, output, "-r", "-noss", "-v", "0"]
    with open(log, "a", encoding="utf-8") as f:
        f.write("$ " + " ".join(command) + "\n")
        f.flush()
        status = subprocess.call(command, stdout=f, stderr=f)
    try:
        if status != 0:
            with open(log, encoding="utf-8", errors="replace") as f:
                said = [line.strip() for line in f if line.strip() and not line.startswith("$ ")]
            raise ConversionError(said[-1] if said else f"reformat.pl ended with status {status}")
        return read_fasta(output)
    finally:
        if os.path.exists(output):
            os.remove(output)


def read_fasta(path):
    records = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith(">"):
                records.append([line[1:], ""])
            elif records:
                records[-1][1] += line.strip()
    return [tuple(r) for r in records]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("format", choices=sorted(ALIGNIO_FORMATS) + ["a3m"])
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("--status", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--reformat", help="reformat.pl (default: on the PATH, else hhsuite's)")
    args = parser.parse_args()

    write_whole(args.log, f"Converting {args.source} ({args.format}) to aligned FASTA\n")
    try:
        if args.format == "a3m":
            scratch = f"{args.output}.tmp{os.getpid()}.fas"
            records = read_a3m(args.source, reformat_script(args.reformat), args.log, scratch)
        else:
            records = read_with_alignio(args.source, args.format)
        if not records:
            raise ConversionError(f"no sequence in {args.source}")
    except (ConversionError, OSError) as e:
        message = " ".join(str(e).split())
        with open(args.log, "a", encoding="utf-8") as f:
            f.write(f"Failed: {message}\n")
        write_whole(args.output, "")
        write_status(args.status, f"conversion: {message}")
        return 0
    write_whole(args.output, fasta_of_records(records))
    with open(args.log, "a", encoding="utf-8") as f:
        f.write(f"{len(records)} sequences written to {args.output}\n")
    write_status(args.status)
    return 0


if __name__ == "__main__":
    sys.exit(main())
