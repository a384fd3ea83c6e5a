#!/usr/bin/env bash
# The workflow over four small good families (supervised, unsupervised,
# Stockholm, A3M), one with groups as labels, one that the cleaning halves,
# one without SDPs and two broken ones, on 2 cores, then the filter over a
# family of copies that it leaves too few to analyse: every
# output of the good families, the negative one, the broken ones failed in
# summary.tsv with the message of grovet (and of pelmic), settings and
# folders refused before any job, a second run that does nothing, a deleted
# report, table or page that reruns its family's grovet step only, and a job
# killed by a signal that fails the run (status 1 with --keep-going), leaves
# the other families done and reruns alone next time; the engine itself
# killed, unlocked and restarted, finishes the missing families only.
# Stockholm and A3M go to the programs without a conversion.
#
#   run_workflow.sh SOURCE_DIR GROVET PURLEX PELMIC
set -uo pipefail

source_dir=$1
# The programs under test come first on the PATH, where the workflow looks first.
folder_of() { (cd "$(dirname "$1")" && pwd); }
export PATH="$(folder_of "$2"):$(folder_of "$3"):$(folder_of "$4"):$PATH"
here=$(mktemp -d "${TMPDIR:-/tmp}/workflow_test.XXXXXX")
trap 'rm -rf "$here"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

families=$here/families
out=$here/out
python3 "$source_dir/tests/workflow/make_families.py" "$families" || exit 1

workflow() {  # workflow OUT FAMILIES LOG [more options]
    local dir=$1 fams=$2 log=$3
    shift 3
    (cd "$source_dir" && snakemake -s workflow/Snakefile --cores 2 --keep-going --directory "$dir" \
        --configfile tests/workflow/config.yaml --config families="$fams" "$@") > "$log" 2>&1
}

# Every file under OUT but the engine's own, with its modification time.
listing() { (cd "$1" && find . -path ./.snakemake -prune -o -type f -printf '%p %T@\n' | sort); }

# Jobs the engine ran, one "rule family" line each.
jobs_run() {
    awk '/^(local)?rule [a-z]+:/ { rule = $NF; sub(":", "", rule); family = "-"; pending = 1; next }
         pending && /wildcards: family=/ { sub(/.*family=/, ""); family = $0 }
         pending && /^$/ { print rule, family; pending = 0 }' "$1"
}

# --- the first run --------------------------------------------------------
workflow "$out" "$families" "$here/first.log"
status=$?
[ "$status" -eq 0 ] || { fail "first run: status $status, not 0"; cat "$here/first.log"; }

for family in supervised unsupervised stockholm inserts; do
    for suffix in report columns.tsv sequences.tsv groups.tsv html pelmic.txt; do
        [ -s "$out/results/$family/$family.$suffix" ] || fail "$family: no $family.$suffix"
    done
    check "$family: grovet step not ok" grep -qx ok "$out/results/$family/steps/grovet.status"
    check "$family: no SDP line in the report" grep -q '^PR: YES' "$out/results/$family/$family.report"
done
# Stockholm and A3M go to the programs as they are, without a conversion
# (the A3M inserts dropped by the programs: the summary counts 40 columns).
for family in stockholm inserts; do
    [ ! -e "$out/results/$family/steps/convert.status" ] || fail "$family: converted"
done
check "stockholm: not read directly" grep -q -- "-i [^ ]*families/stockholm.sto " "$out/results/stockholm/steps/grovet.log"
check "stockholm: Pfam names not kept" grep -q '^alpha_1/1-41	' "$out/results/stockholm/stockholm.sequences.tsv"
check "supervised: not run with its function file" \
    grep -q -- "-f [^ ]*supervised.functions.tsv" "$out/results/supervised/steps/grovet.log"
check "grovet not given the job's threads and the seed" \
    grep -q -- "--seed 1 --threads 2 " "$out/results/unsupervised/steps/grovet.log"
check "pelmic not given the shuffles and the seed" \
    grep -q -- "-S=5 --seed=1$" "$out/results/unsupervised/steps/pelmic.log"

expected_summary=$(printf '%s\n' \
    "family	sequences	columns_kept	groups	sdps	top_sdp_columns	status	message	input_sequences	analysed_sequences	flags	filter_rules" \
    "broken	NA	NA	NA	NA	NA	failed	grovet: Error loading file $families/broken.fasta: Different sequence sizes within the alignment	NA	NA	-	-" \
    "copies	24	40	3	4	24:F24,28:E28,33:Q33,39:P39	ok	SDPs predicted	24	24	-	-" \
    "halved	48	40	3	1	24:F24	ok	SDPs predicted	48	25	lost 23 of 48 sequences (47.9 %): cleaning 23	-" \
    "inserts	24	40	3	4	6:H6,15:S15,24:F24,33:Q33	ok	SDPs predicted	24	24	-	-" \
    "labelled	24	40	3	1	40:K40	ok	SDPs predicted	24	24	-	-" \
    "ragged	NA	NA	NA	NA	NA	failed	grovet: Error loading file $families/ragged.sto: Stockholm file $families/ragged.sto, line 3: second/1-4 has 4 columns in this block, first/1-6 (line 2) has 6.	NA	NA	-	-" \
    "single	24	40	1	0	-	negative	no SDP predicted	24	24	-	-" \
    "stockholm	24	40	3	5	6:H6,15:S15,25:F25,27:N27,34:Q34	ok	SDPs predicted	24	24	-	-" \
    "supervised	24	40	3	4	6:H6,15:S15,24:F24,33:Q33	ok	SDPs predicted	24	24	-	-" \
    "unsupervised	24	40	3	4	6:H6,15:S15,24:F24,33:Q33	ok	SDPs predicted	24	24	-	-")
if [ "$(cat "$out/summary.tsv")" != "$expected_summary" ]; then
    fail "summary.tsv differs:"
    diff <(echo "$expected_summary") "$out/summary.tsv"
fi
# Groups as name<TAB>group lines go to grovet --groups, without the search's
# -x and -k; the unlabelled members stay in the analysis as NA.
check "labelled: not run with its groups" \
    grep -q -- "--groups [^ ]*labelled.groups.tsv --seed 1 " "$out/results/labelled/steps/grovet.log"
check "labelled: an unlabelled member not NA" grep -q '^beta_1	NA	' "$out/results/labelled/labelled.sequences.tsv"
check "halved: the cleaning's line not in the log" \
    grep -q '^Hint: 23 of 48 sequences (47.9 %) were removed as outliers' "$out/results/halved/steps/grovet.log"
check "index.html: the flag not shown" grep -q '<td class="flag">lost 23 of 48 sequences' "$out/index.html"
# The broken family keeps what explains its failure.
check "broken: report not kept" grep -q 'Different sequence sizes' "$out/results/broken/broken.report"
check "broken: grovet's output not in its log" grep -q 'Execution aborted' "$out/results/broken/steps/grovet.log"
check "broken: pelmic's message not recorded" grep -qx \
    'failed	pelmic: \*\* Error: Record 6 (>gamma_2) has 43 positions, more than the 40 of the first record.' \
    "$out/results/broken/steps/pelmic.status"
check "ragged: grovet's message not in its log" grep -q 'Stockholm file .*ragged.sto, line 3: ' "$out/results/ragged/steps/grovet.log"
check "ragged: pelmic's message not recorded" grep -qF \
    "failed	pelmic: ** Error: Stockholm file $families/ragged.sto, line 3: second/1-4 has 4 columns" \
    "$out/results/ragged/steps/pelmic.status"
check "index.html not well-formed" xmllint --noout "$out/index.html"
for family in supervised unsupervised stockholm inserts; do
    check "index.html: no link to $family's page" grep -q "href=\"results/$family/$family.html\"" "$out/index.html"
done
check "index.html: no link to the broken family's log" \
    grep -q 'href="results/broken/steps/grovet.log"' "$out/index.html"
check "index.html: no link to the ragged family's log" \
    grep -q 'href="results/ragged/steps/grovet.log"' "$out/index.html"

# --- settings and folders refused before any job ---------------------------
mkdir -p "$here/twice" "$here/none" "$here/both"
cp "$families/supervised.fasta" "$families/supervised.functions.tsv" "$here/both/"
cp "$families/labelled.groups.tsv" "$here/both/supervised.groups.tsv"
cp "$families/supervised.fasta" "$here/twice/"
cp "$families/stockholm.sto" "$here/twice/supervised.sto"
while IFS='|' read -r fams setting message; do
    extra=()  # more settings of the same --config, then the dry run
    [ -z "$setting" ] || extra+=("$setting")
    workflow "$here/refused" "$fams" "$here/refused.log" "${extra[@]}" -n
    status=$?
    [ "$status" -eq 1 ] || fail "'$fams $setting': status $status, not 1"
    grep -qF -- "$message" "$here/refused.log" || { fail "'$fams $setting': no '$message'"; cat "$here/refused.log"; }
    [ ! -e "$here/refused/results" ] || fail "'$fams $setting': results written"
done <<EOF
$here/twice||Two files for the family supervised: $here/twice/supervised.fasta and $here/twice/supervised.sto
$here/none||No family in $here/none: expected files ending in .fasta
$here/nowhere||The families folder $here/nowhere is not a folder
$families|grovet={axes: two}|Setting grovet.axes: "two" is not a whole number from 1 up, or null (e.g. --config grovet='{axes: 2}')
$families|pelmic_shuffles=-1|Setting pelmic_shuffles: "-1" is not a whole number from 0 to 2147483646
$families|pelmic_shuffles=yes|Setting pelmic_shuffles: "yes" is not a whole number from 0 to 2147483646 (e.g. --config pelmic_shuffles=1)
$families|grovet={colour: red}|Unknown setting grovet.colour: expected one of grovet.gaps, grovet.outliers
$here/both||Two files of groups for the family supervised: $here/both/supervised.functions.tsv and $here/both/supervised.groups.tsv; keep one
EOF

# --- the filter: what each rule removes, and a family it leaves too few ---
filtered=$here/filtered
mkdir -p "$filtered"
cp "$families/copies.fasta" "$families/supervised.fasta" "$families/supervised.functions.tsv" "$filtered/"
workflow "$here/filtered_out" "$filtered" "$here/filtered.log" filter=true || fail "filter run: status not 0"
expected_rules=$(printf 'input\t24\nkept\t4\n-M=0\t0\n-R=90\t20\n-F=50\t0')
[ "$(cat "$here/filtered_out/results/copies/steps/filter.rules.tsv")" = "$expected_rules" ] ||
    fail "copies: filter.rules.tsv: $(cat "$here/filtered_out/results/copies/steps/filter.rules.tsv")"
check "copies: not flagged as the filter's negative" grep -qF \
    "copies	4	40	1	0	-	negative	not enough group diversity	24	4	lost 20 of 24 sequences (83.3 %): filter 20, cleaning 0; negative after the filter kept 4 of 24 (-R=90 alone removes 20)	-M=0: 0, -R=90: 20, -F=50: 0" \
    "$here/filtered_out/summary.tsv"
check "supervised: flagged, or its counts wrong" grep -qF "	24	19	-	-M=0: 0, -R=90: 5, -F=50: 0" "$here/filtered_out/summary.tsv"

# --- a second run with nothing changed does nothing -----------------------
before=$(listing "$out")
workflow "$out" "$families" "$here/second.log" || fail "second run: status not 0"
check "second run did something" grep -q "Nothing to be done" "$here/second.log"
[ "$(listing "$out")" = "$before" ] || fail "second run changed files"

# --- a deleted report reruns its family only -------------------------------
rm "$out/results/unsupervised/unsupervised.report"
workflow "$out" "$families" "$here/third.log" || fail "third run: status not 0"
ran=$(jobs_run "$here/third.log" | sort | tr '\n' ';')
[ "$ran" = "all -;grovet unsupervised;summary -;" ] || fail "after deleting a report, the jobs run were: $ran"
check "the family's report not made again" grep -q '^PR: YES' "$out/results/unsupervised/unsupervised.report"
[ "$(cat "$out/summary.tsv")" = "$expected_summary" ] || fail "summary.tsv changed by the rerun"

# --- a deleted table or page reruns the grovet step of its family only ----
rm "$out/results/supervised/supervised.groups.tsv" "$out/results/stockholm/stockholm.html"
workflow "$out" "$families" "$here/fourth.log" || fail "fourth run: status not 0"
ran=$(jobs_run "$here/fourth.log" | sort | tr '\n' ';')
[ "$ran" = "all -;grovet stockholm;grovet supervised;summary -;" ] ||
    fail "after deleting a table and a page, the jobs run were: $ran"
check "the deleted table not made again" test -s "$out/results/supervised/supervised.groups.tsv"
check "the deleted page not made again" test -s "$out/results/stockholm/stockholm.html"
[ "$(cat "$out/summary.tsv")" = "$expected_summary" ] || fail "summary.tsv changed by the fourth run"

# --- a job killed by a signal fails the run; the others go on --------------
killing=$here/killing
mkdir -p "$killing/bin" "$killing/families"
cp "$families/supervised.fasta" "$families/supervised.functions.tsv" "$killing/families/"
cp "$families/unsupervised.fasta" "$killing/families/killed.fasta"
real_grovet=$(command -v grovet)
printf '#!/bin/sh\ncase "$*" in *killed.fasta*) kill -9 $$ ;; esac\nexec "%s" "$@"\n' "$real_grovet" \
    > "$killing/bin/grovet"
chmod +x "$killing/bin/grovet"
PATH="$killing/bin:$PATH" workflow "$killing/out" "$killing/families" "$here/killed.log"
status=$?
[ "$status" -eq 1 ] || fail "a killed job: status $status, not 1"
check "a killed job: the other family not done" grep -qx ok "$killing/out/results/supervised/steps/grovet.status"
check "a killed job: its log not kept" test -s "$killing/out/results/killed/steps/grovet.log"
check "a killed job: recorded as a result" test ! -e "$killing/out/results/killed/steps/grovet.status"
check "a killed job: a summary written" test ! -e "$killing/out/summary.tsv"
workflow "$killing/out" "$killing/families" "$here/after_kill.log" || fail "after a killed job: status not 0"
ran=$(jobs_run "$here/after_kill.log" | grep -c '^grovet ')
[ "$ran" -eq 1 ] || fail "after a killed job, $ran grovet jobs ran, not 1"
check "after a killed job: the family not done" grep -qx ok "$killing/out/results/killed/steps/grovet.status"

# --- the engine itself killed: unlock, then the missing families only ------
# One job at a time, and the engine killed while the second family's grovet
# runs: one family is complete, the one killed and the last are not.
restart=$here/restart
mkdir -p "$restart/bin" "$restart/families"
for family in supervised unsupervised single; do cp "$families/$family".* "$restart/families/"; done
cat > "$restart/bin/grovet" <<KILLER
#!/bin/sh
if [ -e '$restart/kill-the-engine' ]; then
    echo started >> '$restart/grovet-runs'
    if [ "\$(wc -l < '$restart/grovet-runs')" -ge 2 ]; then
        rm '$restart/kill-the-engine'
        kill -9 "\$(cat '$restart/engine.pid')"
        kill -9 \$\$
    fi
fi
exec '$real_grovet' "\$@"
KILLER
chmod +x "$restart/bin/grovet"
touch "$restart/kill-the-engine"
(cd "$source_dir" && PATH="$restart/bin:$PATH" exec snakemake -s workflow/Snakefile --cores 1 \
    --directory "$restart/out" --configfile tests/workflow/config.yaml --config families="$restart/families" \
    > "$here/engine_killed.log" 2>&1) &
echo $! > "$restart/engine.pid"
wait $! 2>/dev/null
check "the engine was not killed" test ! -e "$restart/kill-the-engine"
check "killed engine: a summary written" test ! -e "$restart/out/summary.tsv"
complete=$(cd "$restart/out/results" && for f in */steps/grovet.status; do [ -e "$f" ] && echo "${f%%/*}"; done | sort)
[ "$(echo "$complete" | grep -c .)" -eq 1 ] || fail "killed engine: families complete before the kill: [$(echo $complete)], not one"
workflow "$restart/out" "$restart/families" "$here/after_engine_killed.log"
check "a killed engine's lock not reported" grep -q -i "unlock" "$here/after_engine_killed.log"
workflow "$restart/out" "$restart/families" "$here/unlock.log" --unlock || fail "--unlock: status not 0"
workflow "$restart/out" "$restart/families" "$here/restarted.log" --rerun-incomplete ||
    fail "restart after a killed engine: status not 0"
rerun=$(jobs_run "$here/restarted.log" | awk '$1 == "grovet" {print $2}' | sort)
expected_rerun=$(printf '%s\n' supervised unsupervised single | sort | grep -vxF -f <(echo "$complete"))
[ "$rerun" = "$expected_rerun" ] ||
    fail "after a killed engine, grovet ran for [$(echo $rerun)], expected the missing [$(echo $expected_rerun)]"
for family in supervised unsupervised single; do
    check "after a killed engine: $family not done" grep -qx ok "$restart/out/results/$family/steps/grovet.status"
done
check "after a killed engine: no summary" test -s "$restart/out/summary.tsv"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; logs:"; tail -n 30 "$here"/*.log; exit 1; }
echo "workflow: all checks passed"
