#!/usr/bin/env bash
# The Jalview files in Jalview itself, without a display: it reads them with
# the alignment, draws a PNG and saves a project, whose content must show
#   - the SDP features on exactly the letters of the SDP columns, each once
#     (so every sequence was found and its residues counted as Jalview does);
#   - the groups with exactly their members;
#   - a bar for exactly the columns that have an average rank.
#
#   jalview_files.sh GROVET DATA_DIR
#
# The fixture has headers with blanks, a "/start-end" ending, ids equal but
# for case, gaps written '.', a '*' and a reference with a leading gap.
set -u
grovet=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$(cd "$2" && pwd)
for program in jalview unzip; do
    if ! command -v "$program" >/dev/null; then
        echo "SKIP: no $program"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() {
    echo "FAIL $*"
    failed=1
}

alignment=$data/viewers.fasta
"$grovet" -i "$alignment" -f "$data/viewers.tsv" -s 0 --ref 'hyd2 esterase' -o report.txt --tsv table \
    --jalview family >/dev/null || fail "grovet"

# Jalview's launcher copies its settings into HOME and Java keeps preferences
# under user.home: both point here. Headless Java draws without a display.
HOME=$work JAVA_TOOL_OPTIONS="${JAVA_TOOL_OPTIONS:-} -Djava.awt.headless=true -Duser.home=$work" \
    timeout 600 jalview -jvmmemmax=1g -nodisplay -open "$alignment" -features family.features \
    -annotations family.annotations -png family.png -jalview family.jvp >jalview.log 2>&1
if grep -E 'Error parsing|Exception' jalview.log; then fail "Jalview's messages (above)"; fi
[ "$(head -c 8 family.png 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"

# The project's view, one element a line.
entry=$(unzip -Z1 family.jvp 2>/dev/null | grep -v 'Dataset' | head -1)
unzip -p family.jvp "$entry" 2>/dev/null | sed 's/></>\n</g' >project.xml
[ -s project.xml ] || fail "no project written"

sdp_columns=$(awk -F'\t' '!/^#/ && $1 != "column" && $7 == "yes" { printf "%s ", $1 }' table.columns.tsv)
ranked_columns=$(awk -F'\t' '!/^#/ && $1 != "column" && $6 != "NA" { printf "%s ", $1 }' table.columns.tsv)

# sequence:column of every letter of the alignment at an SDP column
# (sequences numbered from 1 in the alignment's order).
awk -v columns="$sdp_columns" '
    BEGIN { n = split(columns, c, " ") }
    /^>/ { ++seq; next }
    { line[seq] = line[seq] $0 }
    END { for (s = 1; s <= seq; s++)
              for (k = 1; k <= n; k++)
                  if (toupper(substr(line[s], c[k], 1)) ~ /[A-Z]/) print s ":" c[k] }' "$alignment" |
    sort >expected.features

# The same from the project: each feature's residue number, from the
# sequence's first number, back to its column in the aligned sequence.
awk '
    function attribute(name,   m) { return match($0, " " name "=\"[^\"]*\"") ? substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 4) : "" }
    /^<ns2:Sequence / { id = attribute("id"); order[id] = ++seqs }
    /^<ns2:sequence>/ { s = $0; gsub(/<[^>]*>/, "", s); aligned[id] = s }
    /^<ns3:JSeq / { id = attribute("id"); start = attribute("start") }
    /^<ns3:features / && attribute("type") == "SDP" {
        want = attribute("begin") - start + 1; seen = 0
        for (k = 1; k <= length(aligned[id]); k++)
            if (substr(aligned[id], k, 1) !~ /[-.]/ && ++seen == want) break
        print order[id] ":" k }' project.xml | sort >actual.features
[ "$(wc -l <expected.features)" -gt 10 ] || fail "too few SDP letters to tell anything"
diff -u expected.features actual.features || fail "SDP features (expected, actual above)"

awk -F'\t' '!/^#/ && $1 != "name" { print $2 ":" ++n }' table.sequences.tsv | sort >expected.groups
awk '
    function attribute(name,   m) { return match($0, " " name "=\"[^\"]*\"") ? substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 4) : "" }
    /^<ns2:Sequence / { order[attribute("id")] = ++seqs }
    /^<ns3:JGroup / { group = attribute("name") }
    /^<ns3:seq>/ { s = $0; gsub(/<[^>]*>/, "", s); print group ":" order[s] }' project.xml | sort >actual.groups
diff -u expected.groups actual.groups || fail "groups (expected, actual above)"

echo "$ranked_columns" | tr ' ' '\n' | grep . | sort >expected.bars
awk '
    /^<ns2:Annotation / { positions = "" }
    /^<ns2:annotationElement / { match($0, / position="[0-9]+"/); positions = positions " " substr($0, RSTART + 11, RLENGTH - 12) + 1 }
    /^<ns2:label>1\/average rank</ { print positions }' project.xml | tr ' ' '\n' | grep . | sort >actual.bars
diff -u expected.bars actual.bars || fail "bar graph columns (expected, actual above)"

# A reference named "kin2/5-28": the tables, the page and the scripts
# number its residues as Jalview numbers them (from 5), one SDP residue
# after another.
"$grovet" -i "$alignment" -f "$data/viewers.tsv" -s 0 --ref kin2/5-28 -o ranged.txt --tsv ranged \
    --pymol ranged.pml --chimerax ranged.cxc --html ranged.html >/dev/null || fail "grovet --ref kin2/5-28"
awk -F'\t' '!/^#/ && $1 != "column" && $7 == "yes" && $3 != "-" { print $2 $3 }' ranged.columns.tsv | sort >table.residues
awk '
    function attribute(name,   m) { return match($0, " " name "=\"[^\"]*\"") ? substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 4) : "" }
    /^<ns2:Sequence / { id = attribute("id") }
    /^<ns2:name>kin2<\/ns2:name>/ { kin2 = id }
    /^<ns3:JSeq / { seq = attribute("id") }
    /^<ns3:features / && attribute("type") == "SDP" { begin[seq] = begin[seq] " " attribute("begin") }
    END { print begin[kin2] }' project.xml | tr ' ' '\n' | grep . | sort -n >jalview.numbers
sed 's/^[A-Z]//' table.residues | sort -n >table.numbers
[ "$(wc -l <table.numbers)" -ge 3 ] || fail "too few SDP residues of kin2 to tell anything"
diff -u table.numbers jalview.numbers || fail "kin2's SDP residues: the table's numbers, Jalview's (above)"
pymol_numbers=$(sed -n 's/^select grovet_sdps, chain A and resi //p' ranged.pml | tr '+' '\n' | sort -n)
[ "$pymol_numbers" = "$(cat table.numbers)" ] || fail "PyMOL selects $pymol_numbers"
chimerax_numbers=$(sed -n 's/^name grovet_sdps \/A://p' ranged.cxc | tr ',' '\n' | sort -n)
[ "$chimerax_numbers" = "$(cat table.numbers)" ] || fail "ChimeraX selects $chimerax_numbers"
while read -r residue; do
    grep -q "<td>$residue</td>" ranged.html || fail "the page lacks $residue"
done <table.residues
grep -q "numbered from 5</p>" ranged.html || fail "the page does not say the numbering"

[ "$failed" -eq 0 ] && echo "ok"
exit "$failed"
