#!/usr/bin/env python3
"""Writes the summary of a run over many families: summary.tsv and index.html.

    summarise.py --summary FILE --index FILE [--top N] RESULTS/NAME...

Each RESULTS/NAME folder holds one family's outputs: NAME.report and, after
grovet, NAME.columns.tsv, NAME.sequences.tsv, NAME.groups.tsv and
NAME.html (empty when grovet failed); steps/STEP.status ("ok" or
"failed<TAB>message") and steps/STEP.log for each step that ran. A row per
family: its status is "failed" when a step failed (the message names the
step), else "ok" when SDPs were predicted and "negative" for a complete run
without them (grovet's outcome is the message). Both files are written
whole under a temporary name.
"""
import argparse
import csv
import html
import os
import re
import sys
import urllib.parse

from common import OK, SDPS_PREDICTED, grovet_files, read_status, write_whole

STEPS = ["convert", "filter", "grovet", "pelmic"]
# The counts added later come last, so that a column keeps its place for
# the scripts that read summary.tsv by position; the page shows the three
# counts of sequences side by side.
COLUMNS = ["family", "sequences", "columns_kept", "groups", "sdps", "top_sdp_columns", "status", "message",
           "input_sequences", "analysed_sequences", "flags", "filter_rules"]
PAGE_COLUMNS = ["family", "input_sequences", "sequences", "analysed_sequences", "columns_kept", "groups", "sdps",
                "top_sdp_columns", "status", "message", "flags", "filter_rules"]
# A family that lost more than this share of its sequences on the way is flagged.
FLAGGED_LOSS = 0.25


def read_table(path):
    """(comment lines, rows as dicts) of a grovet table, or None when absent or
    empty (the step failed and left an empty file in its place)."""
    try:
        with open(path, encoding="utf-8", errors="replace", newline="") as f:
            lines = f.read().split("\n")
    except FileNotFoundError:
        return None
    if lines == [""]:
        return None
    comments = [line for line in lines if line.startswith("#")]
    body = [line for line in lines if line and not line.startswith("#")]
    return comments, list(csv.DictReader(body, delimiter="\t"))


def first_failure(folder):
    for step in STEPS:
        path = os.path.join(folder, "steps", f"{step}.status")
        if not os.path.exists(path):
            continue
        status, message = read_status(path)
        if status != OK:
            return step, message
    return None


def report_count(report, label):
    """A count of grovet's report ("UI: LABEL: 45"), or NA."""
    try:
        with open(report, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = re.match(r"UI: " + re.escape(label) + r": (\d+)", line)
                if m:
                    return m.group(1)
    except FileNotFoundError:
        pass
    return "NA"


def read_filter_rules(folder):
    """{"input": n, "kept": k, "-M=30": removed alone, ...} of the filter, or None."""
    try:
        with open(os.path.join(folder, "steps", "filter.rules.tsv"), encoding="utf-8", errors="replace") as f:
            pairs = [line.split("\t", 1) for line in f.read().split("\n") if "\t" in line]
    except FileNotFoundError:
        return None
    counts = {key: int(value) for key, value in pairs if value.isdigit()}
    return counts if "input" in counts and "kept" in counts else None


def strongest_rule(rules):
    """The filter rule that removes the most on its own, as "-M=30 alone removes 90"."""
    measured = {key: value for key, value in rules.items() if key.startswith("-")}
    if not measured:
        return ""
    rule = max(measured, key=lambda k: (measured[k], k))
    return f"{rule} alone removes {measured[rule]}"


def rules_text(rules):
    """What each filter rule removes on its own: "-M=0: 0, -R=90: 422, -F=50: 0"; "-" without the filter."""
    if not rules:
        return "-"
    return ", ".join(f"{key}: {value}" for key, value in rules.items() if key.startswith("-"))


def count(value):
    return int(value) if str(value).isdigit() else None


def flags(row, rules):
    """What the summary warns of: a family that lost more than a quarter of
    its sequences (and to which step), and a filter that left a family too
    few to analyse."""
    found = []
    start, read, analysed = count(row["input_sequences"]), count(row["sequences"]), count(row["analysed_sequences"])
    filtered_out = start - read if rules and start is not None and read is not None else 0
    if start and analysed is not None and start - analysed > FLAGGED_LOSS * start:
        lost = start - analysed
        steps = [f"filter {filtered_out}"] if rules else []
        steps.append(f"cleaning {read - analysed}" if read is not None else "cleaning NA")
        found.append(f"lost {lost} of {start} sequences ({100 * lost / start:.1f} %): {', '.join(steps)}")
    if rules and start and filtered_out > FLAGGED_LOSS * start and row["status"] != "ok":
        rule = strongest_rule(rules)
        found.append(f"{row['status']} after the filter kept {read} of {start}" + (f" ({rule})" if rule else ""))
    return "; ".join(found) or "-"


def rank_key(row):
    try:
        return (float(row["average_rank"]), int(row["column"]))
    except ValueError:
        return (float("inf"), 0)


def sdp_label(row):
    """Column and reference residue: 47:R52, or 47:- where the reference has a gap."""
    residue = row["reference_residue"]
    return f"{row['column']}:{residue}{row['reference_number']}" if residue != "-" else f"{row['column']}:-"


def family_row(folder, top):
    name = os.path.basename(os.path.normpath(folder))
    prefix = os.path.join(folder, name)
    row = dict.fromkeys(COLUMNS, "NA")
    row["family"] = name
    row["folder"] = folder
    files = grovet_files(prefix)
    columns = read_table(files["columns"])
    sequences = read_table(files["sequences"])
    groups = read_table(files["groups"])
    if columns and sequences and groups:
        row["sequences"] = str(len(sequences[1]))
        row["analysed_sequences"] = str(sum(r["group"] != "outlier" for r in sequences[1]))
        row["columns_kept"] = str(sum(r["status"] == "analysed" for r in columns[1]))
        row["groups"] = str(len(groups[1]))
        sdps = sorted((r for r in columns[1] if r["sdp"] == "yes"), key=rank_key)
        row["sdps"] = str(len(sdps))
        row["top_sdp_columns"] = ",".join(sdp_label(r) for r in sdps[:top]) or "-"
        outcome = next((c.split(":", 1)[1].strip() for c in columns[0] if c.startswith("# outcome:")), "")
        row["status"] = "ok" if outcome == SDPS_PREDICTED else "negative"
        row["message"] = outcome
    else:
        report = prefix + ".report"
        row["sequences"] = report_count(report, "Initial number of sequences")
        row["columns_kept"] = report_count(report, "Final number of positions after removing gappy columns")
        row["analysed_sequences"] = report_count(report, "Final number of sequences after removing outliers")
    rules = read_filter_rules(folder)
    row["input_sequences"] = str(rules["input"]) if rules else row["sequences"]
    failure = first_failure(folder)
    if failure:
        row["status"] = "failed"
        row["message"] = failure[1]
        row["log"] = os.path.join(folder, "steps", f"{failure[0]}.log")
    elif row["status"] == "NA":
        row["status"] = "failed"
        row["message"] = "no tables: grovet wrote none"
    row["flags"] = flags(row, rules)
    row["filter_rules"] = rules_text(rules)
    return row


def summary_tsv(rows):
    lines = ["\t".join(COLUMNS)]
    for row in rows:
        lines.append("\t".join(" ".join(str(row[c]).split()) for c in COLUMNS))
    return "\n".join(lines) + "\n"


PAGE_STYLE = (
    "body{font-family:sans-serif;margin:1.5em;color:#222}"
    "table{border-collapse:collapse}th,td{border:1px solid #ccc;padding:.25em .6em;text-align:left}"
    "th{background:#f0f0f0}td.n{text-align:right}tr.failed{background:#fde8e8}tr.negative{background:#fff6dd}"
    "td.flag{color:#a50f15}"
)


def link(path):
    return html.escape(urllib.parse.quote(path))


def index_html(rows):
    e = html.escape
    counts = {s: sum(r["status"] == s for r in rows) for s in ("ok", "negative", "failed")}
    flagged = sum(r["flags"] != "-" for r in rows)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<!DOCTYPE html>",
           '<html xmlns="http://www.w3.org/1999/xhtml" lang="en">',
           '<head><meta charset="UTF-8"/><title>Families</title>', f"<style>{PAGE_STYLE}</style></head>",
           "<body>", "<h1>Families</h1>",
           f"<p>{len(rows)} families: {counts['ok']} with SDPs, {counts['negative']} without, "
           f"{counts['failed']} failed; {flagged} flagged. Sequences: in the family file (input), read by grovet "
           "after the filter, and analysed after its cleaning. The same rows are in "
           "<a href=\"summary.tsv\">summary.tsv</a>.</p>",
           "<table>", "<tr>" + "".join(f"<th>{e(c)}</th>" for c in PAGE_COLUMNS) + "</tr>"]
    for row in rows:
        page = grovet_files(os.path.join(row["folder"], row["family"]))["page"]
        name = e(row["family"])
        if os.path.exists(page) and os.path.getsize(page) > 0:
            name = f'<a href="{link(page)}">{name}</a>'
        message = e(row["message"])
        if row.get("log"):
            message += f' (<a href="{link(row["log"])}">log</a>)'
        cells = [name] + [e(row[c]) for c in PAGE_COLUMNS[1:8]] + [e(row["status"]), message, e(row["flags"]),
                                                                  e(row["filter_rules"])]
        classes = ["", "n", "n", "n", "n", "n", "n", "", "", "", "flag" if row["flags"] != "-" else "", ""]
        out.append(f'<tr class="{e(row["status"])}">' + "".join(
            f'<td class="{k}">{v}</td>' if k else f"<td>{v}</td>" for k, v in zip(classes, cells)) + "</tr>")
    out += ["</table>", "</body>", "</html>"]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--summary", required=True)
    parser.add_argument("--index", required=True)
    parser.add_argument("--top", type=int, default=5)
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args()
    rows = [family_row(folder, args.top) for folder in args.folders]
    write_whole(args.summary, summary_tsv(rows))
    write_whole(args.index, index_html(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
