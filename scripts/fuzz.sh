#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang in build-fuzz/ (or
# FUZZ_BUILD_DIR) and runs each one for a fixed time from its corpus in
# fuzz/corpus/, one after the other.
#   bash scripts/fuzz.sh [SECONDS] [HARNESS...]   (default: 60 s, every harness)
# The checked-in corpus is only read; new inputs go to a scratch folder.
# FUZZ_MERGE=1 adds to the corpus the inputs of a run that bring new
# coverage. A finding makes the script end with status 1; its input is saved
# under build-fuzz/findings/<harness>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] ||
    harnesses=(matrix aln_names aln_annotations aln_forms similarity fasta function_coding command_line structure)

build=${FUZZ_BUILD_DIR:-build-fuzz}
[ -f "$build/CMakeCache.txt" ] ||
    cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)"

# Longest input per harness: the readers need more than the 11,298
# characters of the line buffer to split a line into pieces.
max_len() {
    case $1 in
        similarity) echo 4096 ;;
        command_line) echo 8192 ;;
        structure) echo 65536 ;;
        *) echo 16384 ;;
    esac
}

# Corpus folder of each harness: the two alignment harnesses read one format.
corpus_of() {
    case $1 in
        aln_forms) echo fuzz/corpus/aln_forms ;;
        aln_*) echo fuzz/corpus/aln ;;
        *) echo "fuzz/corpus/$1" ;;
    esac
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for h in "${harnesses[@]}"; do
    corpus=$(corpus_of "$h")
    findings=$build/findings/$h
    mkdir -p "$corpus" "$findings" "$scratch/$h"
    log=$build/fuzz-$h.log
    if ! "$build/${h}_fuzzer" -max_total_time="$seconds" -max_len="$(max_len "$h")" -timeout=30 \
            -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$findings/" \
            "$scratch/$h" "$corpus" >"$log" 2>&1; then
        echo "FINDING in $h: see $log and $findings/"
        grep -E 'ERROR|fuzz finding|runtime error|what\(\)' "$log" | head -n 5 || true
        status=1
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "$h: ${seconds} s, $runs executions, $speed exec/s, no finding"
    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        "$build/${h}_fuzzer" -merge=1 -max_len="$(max_len "$h")" "$corpus" "$scratch/$h" >>"$log" 2>&1
    fi
done
exit $status
