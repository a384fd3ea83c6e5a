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
COLUMNS = ["family", "sequences", "columns_kept", "groups", "sdps", "top_sdp_columns", "status", "message"]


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
    failure = first_failure(folder)
    if failure:
        row["status"] = "failed"
        row["message"] = failure[1]
        row["log"] = os.path.join(folder, "steps", f"{failure[0]}.log")
    elif row["status"] == "NA":
        row["status"] = "failed"
        row["message"] = "no tables: grovet wrote none"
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
)


def link(path):
    return html.escape(urllib.parse.quote(path))


def index_html(rows):
    e = html.escape
    counts = {s: sum(r["status"] == s for r in rows) for s in ("ok", "negative", "failed")}
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<!DOCTYPE html>",
           '<html xmlns="http://www.w3.org/1999/xhtml" lang="en">',
           '<head><meta charset="UTF-8"/><title>Families</title>', f"<style>{PAGE_STYLE}</style></head>",
           "<body>", "<h1>Families</h1>",
           f"<p>{len(rows)} families: {counts['ok']} with SDPs, {counts['negative']} without, "
           f"{counts['failed']} failed. The same rows are in <a href=\"summary.tsv\">summary.tsv</a>.</p>",
           "<table>", "<tr>" + "".join(f"<th>{e(c)}</th>" for c in COLUMNS) + "</tr>"]
    for row in rows:
        page = grovet_files(os.path.join(row["folder"], row["family"]))["page"]
        name = e(row["family"])
        if os.path.exists(page) and os.path.getsize(page) > 0:
            name = f'<a href="{link(page)}">{name}</a>'
        message = e(row["message"])
        if row.get("log"):
            message += f' (<a href="{link(row["log"])}">log</a>)'
        cells = [name] + [e(row[c]) for c in COLUMNS[1:6]] + [e(row["status"]), message]
        classes = ["", "n", "n", "n", "n", "", "", ""]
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
