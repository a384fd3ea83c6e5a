#!/usr/bin/env bash
# The SLURM profile (workflow/profiles/slurm): a dry run builds the plan and
# prints each job's commands and resources without submitting anything; then
# a run on a real one-node SLURM cluster that the test starts from Debian's
# munge and slurm-wlm (tests/support/slurm_cluster.sh, as root: without
# root or SLURM the cluster part is skipped), so that the whole submit and
# status path is exercised with the real sbatch, scontrol and scancel; what
# each job asked for is read back from the cluster's completion log.
#
#   slurm_profile.sh SOURCE_DIR GROVET PURLEX PELMIC
set -uo pipefail

source_dir=$1
folder_of() { (cd "$(dirname "$1")" && pwd); }
here=$(mktemp -d "${TMPDIR:-/tmp}/workflow_slurm_test.XXXXXX")
source "$source_dir/tests/support/slurm_cluster.sh"
trap 'slurm_cluster_stop "$here/cluster"; rm -rf "$here"' EXIT
export PATH="$(folder_of "$2"):$(folder_of "$3"):$(folder_of "$4"):$PATH"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

python3 "$source_dir/tests/workflow/make_families.py" "$here/all" || exit 1
mkdir -p "$here/families"
cp "$here"/all/supervised.* "$here/all/stockholm.sto" "$here/families/"
cat > "$here/settings.yaml" <<'EOF'
filter: true
grovet: {axes: 2, groups: 3}
resources: {partition: test_queue}
EOF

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
# The profile's submission makes logs/slurm/ before it calls sbatch.
check "dry run: something submitted" test ! -e "$here/out/logs/slurm"
check "dry run: files written" test ! -e "$here/out/results"

# --- on the cluster -----------------------------------------------------------
slurm_cluster_start "$here/cluster"
case $? in
    0) ;;
    1) [ "$failures" -eq 0 ] || exit 1
       echo "dry run passed; the cluster part is skipped"
       exit 77 ;;
    *) exit 1 ;;
esac
profile run.log || { fail "run on the cluster: status not 0"; tail -n 40 "$here/run.log"; }
# One line per ended job in the completion log: its name, state and what it asked for.
jobs=$(grep -oE '(^| )Name=[^ ]*' "$here/cluster/jobcomp.txt" 2>/dev/null | tr -d ' ' | sort | tr '\n' ' ')
[ "$jobs" = "Name=families.filter.stockholm Name=families.filter.supervised Name=families.grovet.stockholm Name=families.grovet.supervised " ] ||
    fail "not 4 cluster jobs (2 filters, 2 grovets; no conversion, no summary): $jobs"
grovet_job=$(grep 'Name=families\.grovet\.supervised ' "$here/cluster/jobcomp.txt")
for asked in "JobState=COMPLETED" "Partition=test_queue" "TimeLimit=720" "ProcCnt=4" "Tres=cpu=4,mem="; do
    [[ "$grovet_job" == *"$asked"* ]] || fail "grovet's cluster job lacks $asked: $grovet_job"
done
check "grovet's job log not in logs/slurm/" \
    bash -c "ls '$here/out/logs/slurm/' | grep -qE '^families\.grovet\.supervised\.[0-9]+\.log$'"
# The job runs on all the cores of its node, here the cores of this machine.
threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))
check "the submitted grovet not given $threads threads" \
    grep -q -- "--seed 1 --threads $threads " "$here/out/results/supervised/steps/grovet.log"
check "the status script not asked" grep -q "Finished job" "$here/run.log"
summary=$(cut -f1,7 "$here/out/summary.tsv" | tr '\t\n' ' ;')
[ "$summary" = "family status;stockholm ok;supervised ok;" ] || fail "summary after the cluster run: $summary"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "workflow slurm profile: all checks passed"
