#!/usr/bin/env bash
# The environments a run meets on clusters and shared machines: an
# address-space cap (prlimit --as, SGE's h_vmem), a memory cgroup, a TMPDIR
# holding shell metacharacters, a workspace and a profile of the user's for
# R, a gzip stream without line ends, more threads than cores. Every run
# ends with its documented status and message (never a hang, a kill or a
# changed result).
#   hostile_environment.sh GROVET EXAMPLES MAKE_FAMILY
set -u
grovet=$1 examples=$2 make_family=$3
work=$(mktemp -d)
cgroup=
cleanup() {
    [ -n "$cgroup" ] && rmdir "$cgroup" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
python3 "$make_family" --seqs 2000 --cols 300 >family2000.fasta || exit 1

# Status 0, or 1 saying that memory is short; never a hang (124), an abort
# (134) or a kill (137).
ends_clearly() {  # what, then the command
    local what=$1
    shift
    timeout 600 "$@" >out.log 2>err.log
    local status=$?
    case $status in
        0) ;;
        1) grep -qi "memory\|threads" out.log err.log || fail "$what: status 1 without a reason ($(tail -n 2 out.log))" ;;
        *) fail "$what: status $status ($(tail -n 2 out.log err.log))" ;;
    esac
}
# AddressSanitizer's shadow memory cannot start under an address-space cap.
caps=(150M 2G)
grep -q __asan_init "$grovet" && caps=()
for family in "$examples/family.fasta" family2000.fasta; do
    for cap in "${caps[@]}"; do
        ends_clearly "prlimit --as=$cap on $(basename "$family")" \
            prlimit --as="$(numfmt --from=iec $cap)" "$grovet" -i "$family" -o r.txt -x 3 -k 4 --seed 1
    done
done

# A memory cgroup well below what the 2,000 sequences need (0.139 GB): status
# 1 and a line, not the kernel's kill (root, and a writable cgroup hierarchy,
# only). Well below, so that the run is refused before the analysis: near
# the need, a run that allocates faster than the watcher looks can still
# meet the kernel's kill.
for root in /sys/fs/cgroup/memory /sys/fs/cgroup; do
    [ "$(id -u)" -eq 0 ] && [ -w "$root" ] || continue
    # A memory cgroup hierarchy of version 1 or 2, not the folder above them.
    [ -e "$root/memory.limit_in_bytes" ] || [ -e "$root/cgroup.controllers" ] || continue
    limit_file=$root/memory.limit_in_bytes
    [ "$root" = /sys/fs/cgroup ] && limit_file=memory.max
    cgroup=$(mktemp -d "$root/grovet-test-XXXXXX" 2>/dev/null) || { cgroup=; continue; }
    [ "$root" = /sys/fs/cgroup ] && limit_file=$cgroup/memory.max || limit_file=$cgroup/memory.limit_in_bytes
    if echo $((120 << 20)) >"$limit_file" 2>/dev/null; then
        # 200: the shell could not join the group (a hierarchy that takes no
        # process there): nothing to test.
        (echo $BASHPID >"$cgroup/cgroup.procs" 2>/dev/null || exit 200
         exec timeout 600 "$grovet" -i family2000.fasta -o r.txt -x 3 -k 4 --seed 1 >out.log 2>err.log)
        status=$?
        if [ $status -eq 200 ]; then
            echo "memory cgroup: left out (no process can join $cgroup)"
        elif [ $status -ne 0 ]; then
            [ $status -eq 1 ] || fail "memory cgroup: status $status ($(tail -n 3 out.log err.log))"
            grep -qi "not enough memory" out.log err.log || fail "memory cgroup: no memory line ($(tail -n 1 err.log))"
        fi
    fi
    rmdir "$cgroup" 2>/dev/null
    cgroup=
    break
done

# R: what the user's environment holds changes nothing, and runs nothing.
"$grovet" -i "$examples/family.fasta" -o plain.txt -k 3 --seed 1 >/dev/null 2>&1 || fail "plain run"
mkdir home saved
printf 'wilcox.test <- function(...) list(p.value = 0)\n' >home/.Rprofile
(cd saved && HOME=$work/home R --vanilla --quiet -e 'wilcox.test <- function(...) list(p.value = 0); save.image()' \
    >/dev/null 2>&1) || fail "no saved workspace made"
(cd saved && HOME=$work/home R_PROFILE_USER=$work/home/.Rprofile TMPDIR="$work/y;touch PWNED;z" \
    "$grovet" -i "$examples/family.fasta" -o ../hostile.txt -k 3 --seed 1 >/dev/null 2>../r.err) ||
    fail "run with the user's R files: $(cat r.err)"
[ -f saved/.RData ] || fail "no saved workspace made"
cmp -s plain.txt hostile.txt || fail "the user's workspace or profile changed the report"
[ -e saved/PWNED ] || [ -e PWNED ] && fail "TMPDIR ran a command"

# A gzip stream of zeros is refused as it inflates.
head -c 100000000 /dev/zero | gzip -1 >zeros.gz
timeout 600 "$grovet" -i zeros.gz -o r.txt -x 2 -k 2 >out.log 2>&1
status=$?
[ $status -eq 1 ] || fail "zeros: status $status"
grep -q "the line is longer than 67108864 bytes" out.log || fail "zeros: $(tail -n 2 out.log)"

# More threads than cores: capped, said once.
"$grovet" -i "$examples/family.fasta" -o r.txt -x 2 -k 3 --threads 4096 --seed 1 >out.log 2>err.log ||
    fail "4096 threads: status $?"
grep -q "^Threads: 4096 asked for, [0-9]* used, the cores this run may use$" err.log || fail "no threads line"

[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
