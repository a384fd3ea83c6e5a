#!/usr/bin/env python3
"""Groups given as name<TAB>group lines (--groups) with members of no group:

- the same groups as the function-coding file give the same report and
  tables as -f;
- unlabelled sequences added to the family (given NA, an empty group, or
  not named) leave every specificity score of the columns table as it was,
  and the weights and shuffled units with them: no score uses them;
- they stay in the analysis: their rows say NA in the sequences table and
  the report, and on the page their points are grey, with the legend's NA,
  and their rows of the alignment come after the groups'.
- a real label file of the shared data (name, then subfamily) gives the
  SDPs, with their average ranks, of the family's function-coding file
  (skipped when that folder is absent).

    group_labels_check.py GROVET EXAMPLES_FOLDER [SHARED_FAMILIES_FOLDER]
"""
import os
import random
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

grovet, examples = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shared = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
fasta = os.path.join(examples, "subfamilies.fasta")
functions = os.path.join(examples, "subfamilies.functions.tsv")
SCORES = ["mi", "mi_z", "within_between", "specific_group", "specific_kl", "specificity_rank", "p_value",
          "q_value", "harmony"]
GREY = "#999999"


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    sys.exit(1)


def read_fasta(path):
    records = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                records.append([line[1:], ""])
            elif line:
                records[-1][1] += line
    return records


def write_fasta(path, records):
    with open(path, "w") as f:
        for name, letters in records:
            f.write(f">{name}\n{letters}\n")


def run(work, *args):
    result = subprocess.run([grovet, *args], cwd=work, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"grovet {' '.join(args)} ended with status {result.returncode}: {result.stdout}{result.stderr}")
    return result


def table(path):
    """(the # lines but the command's and date's, the header, the rows)."""
    with open(path) as f:
        lines = f.read().split("\n")
    comments = [l for l in lines if l.startswith("#") and not l.startswith(("# command:", "# date:", "# groups:"))]
    rows = [l.split("\t") for l in lines if l and not l.startswith("#")]
    return comments, rows[0], rows[1:]


def score_columns(path):
    comments, header, rows = table(path)
    places = [header.index(name) for name in SCORES]
    kept = [l for l in comments if l.startswith(("# specificity", "# significance", "# shuffled", "# sequence w",
                                                 "# effective"))]
    return kept, [[row[0]] + [row[k] for k in places] for row in rows]


def mutated(letters, rng, share):
    out = list(letters)
    for k, ch in enumerate(out):
        if ch != "-" and rng.random() < share:
            out[k] = rng.choice("ACDEFGHIKLMNPQRSTVWY")
    return "".join(out)


with tempfile.TemporaryDirectory() as work:
    records = read_fasta(fasta)
    with open(functions) as f:
        lines = [l.split("\t") for l in f.read().split("\n") if l]
    names = lines[0]
    group_of = {fields[0]: names[[float(v) for v in fields[1:]].index(1.0)] for fields in lines[1:]}
    with open(os.path.join(work, "groups.tsv"), "w") as f:
        f.write("# the example's functions as a list\nname\tgroup\n")
        for name, _ in records:
            f.write(f"{name}\t{group_of[name]}\n")

    run(work, "-i", fasta, "-o", "f.txt", "-f", functions, "--tsv", "f")
    run(work, "-i", fasta, "-o", "g.txt", "--groups", "groups.tsv", "--tsv", "g")
    for ending in ["columns.tsv", "sequences.tsv", "groups.tsv"]:
        if table(os.path.join(work, "f." + ending)) != table(os.path.join(work, "g." + ending)):
            fail(f"--groups and -f differ in the {ending} table")
    with open(os.path.join(work, "f.txt")) as a, open(os.path.join(work, "g.txt")) as b:
        if a.read() != b.read():
            fail("--groups and -f differ in the report")

    # Mutated copies of every fifth sequence, spread through the family,
    # each without a group in one of the three ways.
    rng = random.Random(7)
    family, unlabelled = [], {}
    for k, (name, letters) in enumerate(records):
        family.append((name, letters))
        if k % 5 == 2:
            copy = (f"unknown_{k}", mutated(letters, rng, 0.3))
            family.append(copy)
            unlabelled[copy[0]] = ["NA", "", None][len(unlabelled) % 3]
    write_fasta(os.path.join(work, "more.fasta"), family)
    with open(os.path.join(work, "more.groups.tsv"), "w") as f:
        f.write("name\tgroup\n")
        for name, _ in family:
            group = unlabelled.get(name, group_of.get(name))
            if group is not None:
                f.write(f"{name}\t{group}\n")
    run(work, "-i", "more.fasta", "-o", "more.txt", "--groups", "more.groups.tsv", "--tsv", "more", "--html",
        "more.html")
    before, after = score_columns(os.path.join(work, "g.columns.tsv")), score_columns(os.path.join(work, "more.columns.tsv"))
    if before[0] != after[0]:
        fail(f"the scores' # lines changed with unlabelled sequences: {before[0]} / {after[0]}")
    for old, new in zip(before[1], after[1]):
        if old != new:
            fail(f"column {old[0]}: scores {old[1:]} became {new[1:]} with unlabelled sequences")

    _, _, rows = table(os.path.join(work, "more.sequences.tsv"))
    shown = {row[0]: row[1] for row in rows}
    for name in unlabelled:
        if shown.get(name) != "NA":
            fail(f"sequences table: {name} in {shown.get(name)!r}, expected NA")
    if len(rows) != len(family) or any(shown[n] != group_of[n] for n in group_of):
        fail("sequences table: the labelled sequences' groups")
    with open(os.path.join(work, "more.txt")) as f:
        report_na = {l.split("\t")[0][4:] for l in f.read().split("\n") if l.startswith("CL: ") and l.endswith("\tNA")}
    if report_na != set(unlabelled):
        fail(f"report: CL lines with NA {sorted(report_na)}")

    with open(os.path.join(work, "more.html"), encoding="utf-8") as f:
        root = ET.fromstring(f.read().split("\n", 1)[1])
    for element in root.iter():
        element.tag = element.tag.split("}")[-1]
    grey = [c.find("title").text.split(" (")[0] for c in root.iter("circle") if c.get("fill") == GREY]
    if sorted(grey) != sorted(2 * list(unlabelled)):
        fail(f"grey points {sorted(grey)}, expected each unlabelled sequence on both maps")
    legend = [s.find("span").tail for s in root.iter("span")
              if s.find("span") is not None and GREY in (s.find("span").get("style") or "")]
    if legend != [f"NA, in no group ({len(unlabelled)})"]:
        fail(f"legend's grey entries {legend}")
    # The alignment at the SDPs: the groups' rows, then those of no group.
    rows = [tr.findall("td") for tr in root.iter("tr")]
    shown = [cells[1].text for cells in rows if len(cells) > 1 and cells[0].find("span") is not None]
    if not shown or sorted(shown[-len(unlabelled):]) != sorted(unlabelled):
        fail(f"alignment rows: the unlabelled sequences are not last: {shown}")

    real = "kinases_pka_pkg_akt_bradley"
    if shared and os.path.isfile(os.path.join(shared, real + ".labels.tsv")):
        def sdps(*args):
            run(work, "-i", os.path.join(shared, real + ".fasta"), "-o", "real.txt", *args)
            with open(os.path.join(work, "real.txt")) as f:
                return sorted(tuple(l.split("\t")[:2]) for l in f.read().split("\n") if l.startswith("RE: "))
        by_labels = sdps("--groups", os.path.join(shared, real + ".labels.tsv"))
        by_functions = sdps("-f", os.path.join(shared, real + ".functions.tsv"))
        if not by_labels or by_labels != by_functions:
            fail(f"{real}: SDPs from the labels {by_labels}, from the functions {by_functions}")
    else:
        print(f"no {real}.labels.tsv: the real labels were not tried")
print("ok")
