#!/usr/bin/env python3
"""pelmic's --tsv table against its own result lines.

    table_check.py PELMIC MATRIX DATA_DIR [SHARED_DATA_DIR]

For each case, runs pelmic with and without --tsv: the result lines must be
the same, and every table row must carry the values of its position's result
line (the same text, padding aside; NA and a status for the markers), every
position without a result line a row with status "gappy". Cases on the real
HSSP files run when the shared data folder is there.
"""
import os
import subprocess
import sys
import tempfile

AMINO_ACIDS = "ACDEFGHIKLMNPQRSTVWY"
MARKER_STATUS = {"-2.0000": "constant", "-3.0000": "too_few_pairs"}


def run(pelmic, args, cwd):
    done = subprocess.run([pelmic] + args, cwd=cwd, capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        sys.exit("pelmic %s ended with %d: %s" % (" ".join(args), done.returncode, done.stdout))
    return done.stdout


def classic_fields(line):
    """The fields of a result line, by its fixed layout."""
    head = line[:46]
    fields = {
        "position": head[0:4].strip(),
        "master_residue": head[5:9].strip(),
        "pdb_number": head[10:14].strip(),
        "chain": head[15:16],
        "accessibility": head[19:22].strip(),
        "entropy": head[24:30].strip(),
        "secondary_structure": head[33:34],
        "variability": head[35:38].strip(),
        "score": line[42:52].strip(),
    }
    rest = line[53:].split()
    if rest:
        fields["significance"] = rest
    return fields


def check_case(pelmic, args, hssp, shuffles, work):
    plain = run(pelmic, args, work)
    table = os.path.join(work, "table.tsv")
    with_table = run(pelmic, args + ["--tsv", table], work)
    problems = []
    if with_table != plain:
        problems.append("the result lines change with --tsv")
    with open(table) as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
    os.remove(table)
    header = lines[0].split("\t")
    rows = {r[0]: dict(zip(header, r)) for r in (l.split("\t") for l in lines[1:])}
    results = {}
    for line in plain.splitlines():
        if line[:4].strip().isdigit() and line[40:42] == "xx":
            f = classic_fields(line)
            results[f["position"]] = f
    for position, row in rows.items():
        where = "%s position %s" % (" ".join(args), position)
        c = results.get(position)
        if c is None:
            if row["score"] != "NA" or "gappy" not in row["status"]:
                problems.append(where + ": no result line, but the row is " + str(row))
            continue
        # The result line shows a gap, and any letter that is not an amino
        # acid, as "."; the table the letter as written, a gap as "-".
        letter = row["master_residue"]
        if c["master_residue"] != (letter if letter in AMINO_ACIDS else "."):
            problems.append(where + ": master residue %s / %s" % (c["master_residue"], letter))
        entropy = "NA" if c["entropy"] == "-1.000" else c["entropy"]
        if row["entropy"] != entropy:
            problems.append(where + ": entropy %s / %s" % (c["entropy"], row["entropy"]))
        if hssp:
            for name in ("pdb_number", "chain", "accessibility", "secondary_structure", "variability"):
                if row[name] != c[name]:
                    problems.append(where + ": %s %s / %s" % (name, c[name], row[name]))
        marker = MARKER_STATUS.get(c["score"])
        if marker:
            if row["score"] != "NA" or marker not in row["status"]:
                problems.append(where + ": marker %s / %s %s" % (c["score"], row["score"], row["status"]))
        elif row["score"] != c["score"]:
            problems.append(where + ": score %s / %s" % (c["score"], row["score"]))
        if shuffles:
            values = [row[n] for n in ("z_position", "p_position", "z_global", "p_global")]
            expected = ["NA"] * 4 if marker else c["significance"]
            if values != expected:
                problems.append(where + ": significance %s / %s" % (c.get("significance"), values))
    missing = set(results) - set(rows)
    if missing:
        problems.append("%s: positions without a row: %s" % (" ".join(args), sorted(missing)))
    return problems


def main():
    pelmic, matrix, data = sys.argv[1:4]
    shared = sys.argv[4] if len(sys.argv) > 4 else ""
    cases = [
        ([os.path.join(data, "family21.fasta"), matrix], False, False),
        ([os.path.join(data, "family11.fasta"), matrix, "-S=30", "--seed=7", "-N"], False, True),
        ([os.path.join(data, "five.fasta"), matrix, "-S=3", "--seed=2"], False, True),
        ([os.path.join(data, "seven.hssp"), matrix, "-S=5", "--seed=1", "-E"], True, True),
    ]
    if shared and os.path.isdir(shared):
        metric = os.path.join(shared, "matrices", "Maxhom_Blosum.metric")
        for name in ("3qi0", "1ppe"):
            cases.append(([os.path.join(shared, "hssp", name + ".hssp"), metric, "-S=10", "--seed=3"], True, True))
    problems = []
    with tempfile.TemporaryDirectory() as work:
        for args, hssp, shuffles in cases:
            problems += check_case(pelmic, args, hssp, shuffles, work)
    for p in problems[:30]:
        print(p)
    print("%d cases, %d problems" % (len(cases), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
