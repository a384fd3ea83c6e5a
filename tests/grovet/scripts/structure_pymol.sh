#!/usr/bin/env bash
# PyMOL as the referee of grovet's structure outputs. For the small PDB and
# mmCIF fixtures (gzipped too) and for the HIV-1 protease with its inhibitor
# that PyMOL ships:
#   - every ligand distance of the column table agrees to 0.01 Å with the
#     one PyMOL computes on the same file (first model, first alternate
#     location, heavy atoms) from the ligand named by hand, measured from
#     the residue of that number on each copy of the chain named by hand
#     (a homodimer: the nearer of its two copies);
#   - the written structure (PDB and mmCIF) carries each mapped residue's
#     mi_z as its B-factors on every copy, and 0 elsewhere;
#   - the PyMOL script, run alone, loads the structure and selects exactly
#     the SDP residues of the table by the structure's own numbering.
#
#   structure_pymol.sh GROVET DATA_DIR
set -u
grovet=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$(cd "$2" && pwd)/structure
if ! command -v pymol >/dev/null; then
    echo "SKIP: no pymol"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pymol_dir=$(dirname "$(command -v pymol)")
run_pymol() { (cd "$1" && shift && HOME="$work" PATH="$pymol_dir:$PATH" timeout 300 pymol -cq "$@" 2>&1); }
failed=0
fail() {
    echo "FAIL $*"
    failed=1
}

# chain:residue:ligand distance of every mapped column, as PyMOL measures it.
cat >"$work/distances.py" <<'EOF'
import sys
from pymol import cmd
structure, table, ligand_residues, copies = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
cmd.load(structure, "s")
# First model, first alternate location: what grovet reads.
cmd.remove("s and not state 1") if cmd.count_states("s") > 1 else None
cmd.remove("not alt ''+A")
cmd.remove("hydro")
ligand = cmd.get_coords("s and resn " + ligand_residues, state=1)
def resi_word(number):
    return "\\" + number if number.startswith("-") else number
header = None
for line in open(table):
    if line.startswith("#"):
        continue
    f = line.rstrip("\n").split("\t")
    if f[0] == "column":
        header = {name: k for k, name in enumerate(f)}
        continue
    chain, residue = f[header["structure_chain"]], f[header["structure_residue"]]
    if residue == "NA":
        continue
    chains = "+".join([chain] + [c for c in copies.split(",") if c])
    atoms = cmd.get_coords("s and chain %s and resi %s and not resn HOH+" % (chains, resi_word(residue)) + ligand_residues, state=1)
    if ligand is None or atoms is None:
        print("DIST %s:%s:NA" % (chain, residue))
        continue
    best = min(((a - b) ** 2).sum() ** 0.5 for a in atoms for b in ligand)
    print("DIST %s:%s:%.4f" % (chain, residue, best))
EOF

# chain:residue:B-factor of every CA atom of the written structure.
cat >"$work/bfactors.py" <<'EOF'
import sys
from pymol import cmd, stored
cmd.load(sys.argv[1], "s")
stored.b = []
cmd.iterate("s and name CA and state 1", "stored.b.append((chain, resi, b))")
for chain, resi, b in stored.b:
    print("B %s:%s:%.3f" % (chain, resi, b))
EOF

cat >"$work/selected.py" <<'EOF'
from pymol import cmd, stored
stored.r = set()
cmd.iterate("grovet_sdps", "stored.r.add((chain, resi))")
for chain, resi in sorted(stored.r):
    print("SDP %s:%s" % (chain, resi))
EOF

# The table's view of the same things, its columns found by their names.
table_distances() {
    awk -F'\t' '$1 == "column" { for (k = 1; k <= NF; ++k) c[$k] = k; next }
                /^#/ || $c["structure_residue"] == "NA" { next }
                { printf "%s:%s:%s\n", $c["structure_chain"], $c["structure_residue"], $c["ligand_distance"] }' "$1"
}
table_bfactors() {  # table, B-factors, copy chains (comma-separated)
    awk -F'\t' -v copies="$3" 'BEGIN { n = split(copies, copy, ",") }
                NR == FNR { if ($1 == "column") { for (k = 1; k <= NF; ++k) c[$k] = k }
                            else if (!/^#/) {
                                residue = $c["structure_residue"]
                                z[$c["structure_chain"] ":" residue] = $c["mi_z"]
                                for (j = 1; j <= n; ++j) if (residue != "NA") z[copy[j] ":" residue] = $c["mi_z"] }
                            next }
                { split($0, f, ":"); key = f[1] ":" f[2]; printf "%s:%s\n", key, (key in z && z[key] != "NA" ? z[key] : 0) }' "$1" "$2"
}
table_sdps() {
    awk -F'\t' '$1 == "column" { for (k = 1; k <= NF; ++k) c[$k] = k; next }
                /^#/ || $c["sdp"] != "yes" || $c["structure_residue"] == "NA" { next }
                { printf "SDP %s:%s\n", $c["structure_chain"], $c["structure_residue"] }' "$1" | sort
}

# Distances agree within 0.01 Å, and PyMOL measured the same residues.
compare_distances() {
    awk -F: 'NR == FNR { want[$1 ":" $2] = $3; next }
             { key = $1 ":" $2; seen[key] = 1
               if (!(key in want)) { print "only in PyMOL: " key; bad = 1; next }
               if (want[key] == "NA" || $3 == "NA") { if (want[key] != $3) { print key ": " want[key] " against " $3; bad = 1 } next }
               d = want[key] - $3; if (d < 0) d = -d
               if (d > 0.01) { print key ": table " want[key] ", PyMOL " $3; bad = 1 } }
             END { for (k in want) if (!(k in seen)) { print "not measured by PyMOL: " k; bad = 1 } exit bad }' "$1" "$2"
}
compare_bfactors() {
    awk -F: 'NR == FNR { want[$1 ":" $2] = $3; next }
             { key = $1 ":" $2; d = want[key] - $3; if (d < 0) d = -d
               if (d > 0.01) { print key ": mi_z " want[key] ", B-factor " $3; bad = 1 } }
             END { exit bad }' "$1" "$2"
}

check_case() {  # name structure fasta ligand copies grovet-options...
    local name=$1 structure=$2 fasta=$3 ligand=$4 copies=$5
    shift 5
    local dir=$work/$name
    mkdir "$dir"
    cp "$structure" "$fasta" "$dir/"
    for f in "$@"; do case "$f" in *.tsv) cp "$f" "$dir/" ;; esac; done
    local args=()
    for f in "$@"; do case "$f" in *.tsv) args+=("$(basename "$f")") ;; *) args+=("$f") ;; esac; done
    (cd "$dir" && "$grovet" -i "$(basename "$fasta")" -o report.txt --structure "$(basename "$structure")" \
        --tsv table --pymol sdps.pml --structure-out coloured.pdb "${args[@]}" >/dev/null 2>&1 &&
        "$grovet" -i "$(basename "$fasta")" -o report2.txt --structure "$(basename "$structure")" \
            --structure-out coloured.cif "${args[@]}" >/dev/null 2>&1) || {
        fail "$name: grovet $*"
        return
    }
    table_distances "$dir/table.columns.tsv" >"$dir/table.distances"
    [ "$(grep -vc ':NA$' "$dir/table.distances")" -gt 5 ] || fail "$name: too few ligand distances to tell anything"
    run_pymol "$dir" -r "$work/distances.py" -- "$(basename "$structure")" table.columns.tsv "$ligand" "$copies" \
        >"$dir/pymol.log"
    grep '^DIST ' "$dir/pymol.log" | sed 's/^DIST //' >"$dir/pymol.distances"
    compare_distances "$dir/table.distances" "$dir/pymol.distances" || fail "$name: ligand distances"

    for written in coloured.pdb coloured.cif; do
        run_pymol "$dir" -r "$work/bfactors.py" -- "$written" | grep '^B ' | sed 's/^B //' >"$dir/$written.b"
        [ -s "$dir/$written.b" ] || fail "$name: PyMOL read no CA atom from $written"
        table_bfactors "$dir/table.columns.tsv" "$dir/$written.b" "$copies" >"$dir/$written.expected"
        compare_bfactors "$dir/$written.expected" "$dir/$written.b" || fail "$name: B-factors of $written"
    done

    table_sdps "$dir/table.columns.tsv" >"$dir/sdps.expected"
    [ -s "$dir/sdps.expected" ] || fail "$name: no SDP on the structure to select"
    run_pymol "$dir" sdps.pml "$work/selected.py" >"$dir/selected.log"
    grep '^SDP ' "$dir/selected.log" | sort >"$dir/sdps.actual"
    diff -u "$dir/sdps.expected" "$dir/sdps.actual" || fail "$name: the script's selection (expected, actual above)"
    if grep -Ei 'error|traceback' "$dir/selected.log" "$dir/pymol.log"; then fail "$name: PyMOL's messages"; fi
}

for structure in structure.pdb structure.cif structure.cif.gz; do
    check_case "fixture_${structure//./_}" "$data/$structure" "$data/structure.fasta" LIG "" -f "$data/structure.tsv" -s 0 -r 100 -c 12
done

# A homodimer with the ligand between its copies: each distance the nearer
# copy's, each copy coloured.
check_case dimer "$data/dimer.pdb" "$data/structure.fasta" LIG B -f "$data/structure.tsv" -s 0 -r 100 -c 12

# The HIV-1 protease of PyMOL's tutorial, with a family made from its own
# chain A: two groups told apart at the inhibitor's residues.
hiv=/usr/share/pymol/data/tut/1hpv.pdb
if [ -f "$hiv" ]; then
    python3 - "$hiv" "$work/hiv.fasta" "$work/hiv.tsv" <<'EOF'
import random, sys
three = dict(ALA="A", ARG="R", ASN="N", ASP="D", CYS="C", GLN="Q", GLU="E", GLY="G", HIS="H", ILE="I", LEU="L",
             LYS="K", MET="M", PHE="F", PRO="P", SER="S", THR="T", TRP="W", TYR="Y", VAL="V")
seq, seen = [], set()
for line in open(sys.argv[1]):
    if line.startswith("ATOM") and line[21] == "A" and line[22:27] not in seen:
        seen.add(line[22:27])
        seq.append(three[line[17:20]])
random.seed(7)
with open(sys.argv[2], "w") as fasta, open(sys.argv[3], "w") as functions:
    functions.write("one\ttwo\n")
    for g, sites in enumerate(({24: "D", 29: "D", 81: "P", 83: "N"}, {24: "W", 29: "Y", 81: "K", 83: "E"})):
        for k in range(5):
            s = list(seq)
            for p, letter in sites.items():
                s[p] = letter
            for _ in range(3):
                s[random.randrange(len(s))] = random.choice("ACDEFGHIKLMNPQRSTVWY")
            name = "hiv%d_%d" % (g, k)
            fasta.write(">%s\n%s\n" % (name, "".join(s)))
            functions.write("%s\t%s\n" % (name, "1\t0" if g == 0 else "0\t1"))
EOF
    check_case hiv "$hiv" "$work/hiv.fasta" 478 B -f "$work/hiv.tsv" -s 0 -r 100 -c 12
    grep -q '^# copies of the chain: chain B ([0-9.]* % identity, 99 residues mapped); ' "$work/hiv/table.columns.tsv" ||
        fail "hiv: chain B not mapped as a copy of chain A"
    grep -qx '# ligands: 1 (478)' "$work/hiv/table.columns.tsv" || fail "hiv: the ligands line"
else
    echo "no $hiv: the real structure was not tried"
fi

[ "$failed" -eq 0 ] && echo "ok"
exit "$failed"
