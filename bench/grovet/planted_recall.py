#!/usr/bin/env python3
"""Reads grovet's columns table and report for planted_recall.sh.

    planted_recall.py score TRUTH PREFIX.columns.tsv REPORT
        one key=value line: how many planted columns each view finds
    planted_recall.py table RESULTS
        the key=value lines of score (with the run's settings and times
        added by the script) as a markdown table
    planted_recall.py columns PREFIX.columns.tsv COLUMN ...
        where the given columns, and every SDP, stand in each view
    planted_recall.py oversample FASTA FUNCTIONS TIMES OUT_FASTA OUT_FUNCTIONS
        the family with each member of its smallest subfamily copied
        TIMES - 1 times, each copy with one or two random substitutions

A planted column that grovet removes as gappy counts as not found in both
views, though specificity_rank ranks gappy columns too: the views are
compared on the columns grovet analyses, and that rank is shown apart.
"""
import random
import sys


def read_columns(path):
    rows = []
    header = None
    for line in open(path):
        if line.startswith("#"):
            continue
        fields = line.rstrip("\n").split("\t")
        if header is None:
            header = fields
        else:
            rows.append(dict(zip(header, fields)))
    return {int(r["column"]): r for r in rows}


def number(text):
    return None if text == "NA" else float(text)


def report_sdps(path):
    """The columns of the report's "RE:" lines."""
    return {int(line.split()[1]) for line in open(path) if line.startswith("RE:")}


def average_rank_places(columns):
    """Each ranked column's place in grovet's order: 1 + the columns with a
    better (smaller) average rank, and how many share its value."""
    ranks = sorted(number(r["average_rank"]) for r in columns.values()
                   if number(r["average_rank"]) is not None)
    places = {}
    for c, r in columns.items():
        a = number(r["average_rank"])
        if a is not None:
            better = sum(1 for x in ranks if x < a)
            places[c] = (better + 1, sum(1 for x in ranks if x == a), len(ranks))
    return places


def score(truth_path, columns_path, report_path):
    truth = {}
    for line in open(truth_path):
        kind, _, cols = line.rstrip("\n").partition("\t")
        truth[kind] = {int(c) for c in cols.split()}
    columns = read_columns(columns_path)
    sdps = {c for c, r in columns.items() if r["sdp"] == "yes"}
    if sdps != report_sdps(report_path):
        sys.exit(f"planted_recall: the SDPs of {columns_path} are not the RE: lines of {report_path}")
    planted = truth["planted"]
    m = len(planted)
    analysed = {c for c in planted if columns[c]["status"] == "analysed"}
    removed = sorted(planted - analysed)

    def rank(c):
        r = columns[c]["specificity_rank"]
        return None if r == "NA" else int(r)

    def in_top(k):
        return sum(1 for c in analysed if rank(c) is not None and rank(c) <= k)

    fields = {
        "m": m, "top_m": in_top(m), "top_2m": in_top(2 * m),
        "sdp_found": len(analysed & sdps), "sdps": len(sdps),
        "removed": len(removed),
        "removed_ranks": ",".join(str(rank(c)) for c in removed) or "-",
        "conserved_sdps": len(truth.get("conserved", set()) & sdps),
    }
    print(" ".join(f"{k}={v}" for k, v in fields.items()))


def table(results_path):
    print("| sequences | branch | subfamilies | noise | smallest subfamily x | weights | outliers | m "
          "| top m of specificity_rank "
          "| top 2m | planted among the SDPs (RE:) | SDPs called | planted removed as gappy "
          "(their specificity_rank) | wall s | CPU s |")
    print("|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|---|---:|---:|")
    for line in open(results_path):
        f = dict(w.split("=", 1) for w in line.split() if "=" in w)
        m = int(f["m"])

        def share(k):
            return f"{f[k]}/{m} ({100 * int(f[k]) / m:.0f} %)"

        removed = f["removed"] if f["removed"] == "0" else f"{f['removed']} ({f['removed_ranks']})"
        print(f"| {f['n']} | {f['branch']} | {f['subfamilies']} | {f['noise']} | {f.get('oversampled', '1')} "
              f"| {f.get('weights', 'none')} | {f['outliers']} | {m} "
              f"| {share('top_m')} | {share('top_2m')} | {share('sdp_found')} | {f['sdps']} "
              f"| {removed} | {f['wall']} | {float(f['user']) + float(f['sys']):.2f} |")


def where(columns_path, wanted):
    columns = read_columns(columns_path)
    places = average_rank_places(columns)
    sdps = sorted((c for c, r in columns.items() if r["sdp"] == "yes"),
                  key=lambda c: (number(columns[c]["average_rank"]), c))
    # specificity_rank ranks gappy columns too; the place among the
    # analysed ones is the one to set beside grovet's.
    analysed = sorted((int(r["specificity_rank"]), c) for c, r in columns.items()
                      if r["status"] == "analysed" and r["specificity_rank"] != "NA")
    among_analysed = {c: i + 1 for i, (_, c) in enumerate(analysed)}
    print("| column | reference residue | status | average_rank | place by average_rank "
          f"| SDP | mi (bits) | mi_z | q_value | specificity_rank (of {len(columns)}) "
          f"| among the {len(analysed)} analysed |")
    print("|---:|---|---|---:|---|---|---:|---:|---:|---:|---:|")
    for c in wanted + [c for c in sdps if c not in wanted]:
        r = columns[c]
        if c in places:
            place, tied, ranked = places[c]
            place = f"{place} of {ranked}" + (f" ({tied} tied)" if tied > 1 else "")
        else:
            place = "unranked"
        print(f"| {c} | {r['reference_residue']} | {r['status']} | {r['average_rank']} | {place} "
              f"| {r['sdp']} | {r['mi']} | {r['mi_z']} | {r.get('q_value', 'NA')} | {r['specificity_rank']} "
              f"| {among_analysed.get(c, '-')} |")


def read_fasta(path):
    names, seqs = [], []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith(">"):
                names.append(line[1:])
                seqs.append("")
            else:
                seqs[-1] += line
    return names, seqs


def oversample(fasta, functions, times, out_fasta, out_functions):
    rng = random.Random(20261216)
    names, seqs = read_fasta(fasta)
    lines = [line.rstrip("\n").split("\t") for line in open(functions)]
    header, rows = lines[0], {r[0]: r[1:] for r in lines[1:]}
    sizes = [sum(1 for v in rows.values() if v[k] == "1") for k in range(len(header))]
    smallest = sizes.index(min(sizes))
    residues = "ARNDCQEGHILKMFPSTWYV"
    with open(out_fasta, "w") as f, open(out_functions, "w") as g:
        g.write("\t".join(header) + "\n")
        for name, seq in zip(names, seqs):
            f.write(f">{name}\n{seq}\n")
            g.write("\t".join([name] + rows[name]) + "\n")
            if rows[name][smallest] != "1":
                continue
            for copy in range(1, times):
                letters = list(seq)
                places = [p for p, c in enumerate(letters) if c in residues]
                for p in rng.sample(places, rng.choice((1, 2))):
                    letters[p] = rng.choice([a for a in residues if a != letters[p]])
                f.write(f">{name}_copy{copy}\n{''.join(letters)}\n")
                g.write("\t".join([f"{name}_copy{copy}"] + rows[name]) + "\n")


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "score":
        score(*args)
    elif mode == "table":
        table(*args)
    elif mode == "columns":
        where(args[0], [int(c) for c in args[1:]])
    elif mode == "oversample":
        oversample(args[0], args[1], int(args[2]), args[3], args[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
