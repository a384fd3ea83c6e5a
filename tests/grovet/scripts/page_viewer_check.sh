#!/usr/bin/env bash
# The page's 3D view of a predicted model (the AlphaFold DB layout
# fixture), of the experimental fixture with its ligand and of a chain named
# "</script>", checked in headless Chromium by page_viewer_check.mjs.
#   page_viewer_check.sh GROVET DATA_FOLDER SOURCE_FOLDER
# PAGE_SHOTS=FOLDER keeps the screenshots it takes there.
set -euo pipefail
grovet=$1
data=$2
source=$3
command -v node >/dev/null 2>&1 || { echo "SKIP: no Node.js"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/grovet-viewer-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$grovet" -i "$data/structure/structure.fasta" -f "$data/structure/structure.tsv" -o "$work/report.txt" -s 0 -r 100 \
    -c 12 --structure "$data/structure/model.cif" --html "$work/page.html" >"$work/stdout.txt" 2>"$work/stderr.txt" ||
    { echo "FAIL: grovet: status $?"; cat "$work/stdout.txt" "$work/stderr.txt"; exit 1; }
"$grovet" -i "$data/structure/structure.fasta" -f "$data/structure/structure.tsv" -o "$work/report2.txt" -s 0 -r 100 \
    -c 12 --structure "$data/structure/structure.pdb" --html "$work/ligand.html" >"$work/stdout.txt" 2>"$work/stderr.txt" ||
    { echo "FAIL: grovet: status $?"; cat "$work/stdout.txt" "$work/stderr.txt"; exit 1; }
"$grovet" -i "$data/structure/structure.fasta" -f "$data/structure/structure.tsv" -o "$work/report3.txt" -s 0 -r 100 \
    -c 12 --structure "$data/structure/odd_chain.cif" --html "$work/odd.html" >"$work/stdout.txt" 2>"$work/stderr.txt" ||
    { echo "FAIL: grovet: status $?"; cat "$work/stdout.txt" "$work/stderr.txt"; exit 1; }
timeout 600 node "$source/tests/grovet/scripts/page_viewer_check.mjs" "$work/page.html" "$work/ligand.html" "$work/odd.html" \
    "$source/third_party/3dmol/3Dmol-min.js" ${PAGE_SHOTS:+"$PAGE_SHOTS"}
