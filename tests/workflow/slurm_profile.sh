#!/usr/bin/env bash
# The SLURM profile (workflow/profiles/slurm): a dry run builds the plan and
# prints each job's commands and resources without submitting anything; then
# a run through stand-ins for sbatch and sacct on the PATH, which record
# their arguments, run each job script here in the background and report its
# state, so that the whole submit and status path is exercised.
#
#   slurm_profile.sh SOURCE_DIR GROVET PURLEX PELMIC
set -uo pipefail

source_dir=$1
folder_of() { (cd "$(dirname "$1")" && pwd); }
here=$(mktemp -d "${TMPDIR:-/tmp}/workflow_slurm_test.XXXXXX")
trap 'rm -rf "$here"' EXIT
export PATH="$here/bin:$(folder_of "$2"):$(folder_of "$3"):$(folder_of "$4"):$PATH"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

python3 "$source_dir/tests/workflow/make_families.py" "$here/all" || exit 1
mkdir -p "$here/families" "$here/bin" "$here/jobs"
cp "$here"/all/supervised.* "$here/all/stockholm.sto" "$here/families/"
cat > "$here/settings.yaml" <<'EOF'
filter: true
grovet: {axes: 2, groups: 3}
resources: {partition: test_queue}
EOF

# sbatch: one line of arguments per submission; the job script (the last
# argument) runs in the background and leaves its exit status under jobs/
# (renamed into place, so that sacct never reads half of it).
cat > "$here/bin/sbatch" <<EOF
#!/usr/bin/env bash
jobs="$here/jobs"
echo "\$*" >> "$here/sbatch.calls"
id=\$(( \$(cat "\$jobs/last" 2>/dev/null || echo 1000) + 1 ))
echo "\$id" > "\$jobs/last"
: > "\$jobs/\$id.running"
( bash "\${@: -1}" > "\$jobs/\$id.out" 2>&1; s=\$?; rm -f "\$jobs/\$id.running"
  echo \$s > "\$jobs/\$id.tmp" && mv "\$jobs/\$id.tmp" "\$jobs/\$id.status" ) \
    < /dev/null > /dev/null 2>&1 &
echo "\$id"
EOF
# sacct -j ID ...: the state of a job the stand-in sbatch started.
cat > "$here/bin/sacct" <<EOF
#!/usr/bin/env bash
jobs="$here/jobs"
id=\$2
if [ -e "\$jobs/\$id.status" ]; then
    [ "\$(cat "\$jobs/\$id.status")" = 0 ] && echo COMPLETED || echo FAILED
elif [ -e "\$jobs/\$id.running" ]; then
    echo RUNNING
fi
EOF
chmod +x "$here/bin/sbatch" "$here/bin/sacct"

profile() {  # profile LOG [more options]
    local log=$1
    shift
    # CI=true: the engine checks its cluster jobs every second instead of every 10.
    (cd "$source_dir" && CI=true snakemake -s workflow/Snakefile --profile "$source_dir/workflow/profiles/slurm" \
        --directory "$here/out" --configfile "$here/settings.yaml" --config families="$here/families" "$@") \
        > "$here/$log" 2>&1
}

# --- the dry run ----------------------------------------------------------
profile dry.log -n --printshellcmds || { fail "dry run: status not 0"; cat "$here/dry.log"; }
# The Stockholm family goes to the programs without a conversion job.
for job in "filter 2" "grovet 2" "summary 1" "total 6"; do
    check "dry run: no plan of '$job' jobs" grep -qE "^${job% *} +${job#* } " "$here/dry.log"
done
check "dry run: grovet's command not printed" \
    grep -q -- "grovet -i results/supervised/supervised.filtered.fasta .* -x 2 -k 3 --seed 1 " "$here/dry.log"
check "dry run: a job's resources not shown" \
    grep -q "runtime=720, sbatch_partition=--partition=test_queue" "$here/dry.log"
check "dry run: something submitted" test ! -e "$here/sbatch.calls"
check "dry run: files written" test ! -e "$here/out/results"

# --- through the stand-in sbatch --------------------------------------------
profile run.log || { fail "run through sbatch: status not 0"; tail -n 40 "$here/run.log"; }
calls=$here/sbatch.calls
[ "$(wc -l < "$calls" 2>/dev/null)" = 4 ] || fail "not 4 submissions (2 filters, 2 grovets): $(cat "$calls")"
check "the Stockholm family converted" bash -c "! grep -q 'convert' '$calls'"
check "grovet not submitted with its cores, memory, time and partition" grep -qE -- \
    "^--parsable --job-name=families\.grovet\.supervised --cpus-per-task=4 --mem=[0-9]+ --time=720 --partition=test_queue --output=logs/slurm/%x\.%j\.log .*/snakejob\.grovet\.[0-9]+\.sh$" \
    "$calls"
check "the local summary submitted" bash -c "! grep -q 'summary' '$calls'"
# The job runs on all the cores of its node, here the cores of this machine.
threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))
check "the submitted grovet not given $threads threads" \
    grep -q -- "--seed 1 --threads $threads " "$here/out/results/supervised/steps/grovet.log"
check "the status script not asked" grep -q "Finished job" "$here/run.log"
check "the log folder of the jobs not made" test -d "$here/out/logs/slurm"
summary=$(cut -f1,7 "$here/out/summary.tsv" | tr '\t\n' ' ;')
[ "$summary" = "family status;stockholm ok;supervised ok;" ] || fail "summary after the cluster run: $summary"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "workflow slurm profile: all checks passed"
