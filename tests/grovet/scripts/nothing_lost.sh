#!/usr/bin/env bash
# Nothing a run did not finish replaces what was there: -o naming an input,
# two outputs on one path, write-protected outputs and a structure name that
# would add a ChimeraX command are refused before any work; an interrupted run (at loading, in the search, while R runs) ends
# with 128 + the signal, its R gone, no temporary file or exchange folder
# left and the previous report and tables intact; a full disk under the
# report or an output leaves the previous files (root only: a small tmpfs).
#   nothing_lost.sh GROVET GROVET_SLOW_R SLOW_EXCHANGE DATA EXAMPLES
set -u
# Job control: a background run gets its own process group and keeps
# SIGINT, which a script's background jobs otherwise ignore.
set -m
grovet=$1 slow_r=$2 exchange=$3 data=$4 examples=$5
work=$(mktemp -d)
mounted=
cleanup() {
    [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- refusals before any work: status 1, every file as it was
cp "$data/varied.fasta" in.fasta
printf 'functions\n' >functions.tsv
ln -s in.fasta link.fasta
ln in.fasta hard.fasta
sum=$(cksum <in.fasta)
refused() {  # expected-text args...
    local expected=$1
    shift
    "$grovet" "$@" >out.log 2>err.log
    local status=$?
    [ $status -eq 1 ] || fail "status $status for: $*"
    grep -qF "$expected" out.log || fail "no \"$expected\" for: $* ($(cat out.log err.log))"
    [ "$(cksum <in.fasta)" = "$sum" ] || fail "in.fasta changed by: $*"
    grep -q "Initial number" out.log && fail "work began for: $*"
}
refused "in.fasta cannot be written: it is one of this run's input files" -i in.fasta -o in.fasta -x 2 -k 3
refused "link.fasta cannot be written: it is one of this run's input files" -i in.fasta -o link.fasta -x 2 -k 3
refused "hard.fasta cannot be written: it is one of this run's input files" -i in.fasta -o hard.fasta -x 2 -k 3
refused "functions.tsv cannot be written: it is one of this run's input files" -i in.fasta -o functions.tsv -f functions.tsv
[ "$(cat functions.tsv)" = functions ] || fail "functions.tsv changed"
refused "t.columns.tsv cannot be written: it is also written by --tsv" -i in.fasta -o r.txt -x 2 -k 2 --tsv t --html t.columns.tsv
refused "v cannot be written: it is also written by --pymol" -i in.fasta -o r.txt -x 2 -k 2 --pymol v --chimerax v
echo protected >p.html
chmod 444 p.html
refused "p.html cannot be written: it is write-protected" -i in.fasta -o r.txt -x 2 -k 2 --html p.html
echo protected >p.columns.tsv
chmod 444 p.columns.tsv
refused "p.columns.tsv cannot be written: it is write-protected" -i in.fasta -o r.txt -x 2 -k 2 --tsv p
echo protected >p.txt
chmod 444 p.txt
refused "Error opening file p.txt" -i in.fasta -o p.txt -x 2 -k 2
grep -qF "grovet: the report p.txt cannot be written: it is write-protected" err.log || fail "no cause for p.txt"
for f in p.html p.columns.tsv p.txt; do [ "$(cat $f)" = protected ] || fail "$f changed"; done

# A structure name that no ChimeraX quoting keeps whole is refused for
# --chimerax (the structure need not exist: nothing is read before).
for name in "a\"b'c.pdb" "a;close.pdb" $'a\nb.pdb'; do
    refused "v.cxc cannot be written: it would open the structure, whose name holds" \
        -i in.fasta -o r.txt --structure "$name" --chimerax v.cxc
done

# --- interruptions: the previous report and table stay, nothing is left
# Waits (at most 20 s) for a file to appear.
wait_for() {
    for _ in $(seq 200); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# Temporary names beside the outputs, and exchange folders this run added.
leftovers() {
    ls -A | grep -E '\.[A-Za-z0-9]{6}$'
    ls -A "$exchange" | grep -vxF -f exchange-before.txt
}
interrupt() {  # phase signal status input command...
    local phase=$1 signal=$2 expected=$3 input=$4
    shift 4
    echo previous >report.txt
    echo previous >t.columns.tsv
    rm -f r.pid
    ls -A "$exchange" >exchange-before.txt
    "$@" >out.log 2>err.log <"$input" &
    local pid=$!
    case $phase in
        loading) sleep 1 ;;
        search) wait_for err.log && for _ in $(seq 100); do grep -q "Estimated search" err.log && break; sleep 0.1; done ;;
        R) wait_for r.pid || fail "R did not start ($phase $signal)" ;;
    esac
    kill -s "$signal" $pid
    local status=0
    wait $pid || status=$?
    [ $status -eq "$expected" ] || fail "$phase $signal: status $status, expected $expected"
    grep -qF "grovet: interrupted by SIG$signal" err.log || fail "$phase $signal: no line ($(cat err.log))"
    [ "$(cat report.txt)" = previous ] || fail "$phase $signal: report replaced"
    [ "$(cat t.columns.tsv)" = previous ] || fail "$phase $signal: table replaced"
    [ -z "$(leftovers)" ] || fail "$phase $signal: left $(leftovers)"
    if [ -f r.pid ] && kill -0 "$(cat r.pid)" 2>/dev/null; then
        fail "$phase $signal: R still runs"
        kill "$(cat r.pid)"
    fi
}
fifo=$work/never-ending
mkfifo "$fifo"
sleep 30 >"$fifo" &
writer=$!
interrupt loading INT 130 "$fifo" "$grovet" -i /dev/stdin -o report.txt --tsv t
kill $writer 2>/dev/null; wait $writer 2>/dev/null
interrupt search TERM 143 /dev/null "$grovet" -i "$examples/family.fasta" -o report.txt -x 2 -k 3 --passes 100000000 --tsv t
for signal in INT:130 TERM:143 HUP:129; do
    interrupt R "${signal%:*}" "${signal#*:}" /dev/null "$slow_r" -i in.fasta -o report.txt --tsv t
done

# --- a full disk: the previous files stay, status 1, no closing line
if [ "$(id -u)" -eq 0 ] && mkdir disk && mount -t tmpfs -o size=64k tmpfs disk 2>/dev/null; then
    mounted=$work/disk
    for what in report table; do
        echo previous >disk/report.txt
        echo previous >disk/t.columns.tsv
        # The disk full, or but two blocks free: room for the report, not
        # for the tables.
        head -c 1000000 /dev/zero >disk/filler 2>/dev/null
        [ $what = table ] && truncate -s -8192 disk/filler
        "$grovet" -i "$examples/family.fasta" -o disk/report.txt -x 2 -k 3 -v --tsv disk/t --seed 1 >out.log 2>err.log
        status=$?
        [ $status -eq 1 ] || fail "full disk ($what): status $status"
        grep -q "Program finished OK" out.log && fail "full disk ($what): says finished OK"
        grep -q "Error writing file disk/" out.log || fail "full disk ($what): no error line ($(cat out.log))"
        [ "$(cat disk/report.txt)" = previous ] || fail "full disk ($what): report replaced"
        [ "$(cat disk/t.columns.tsv)" = previous ] || fail "full disk ($what): table replaced"
        [ "$(ls -A disk | sort | tr '\n' ' ')" = "filler report.txt t.columns.tsv " ] || fail "full disk ($what): left $(ls -A disk)"
        rm -f disk/filler
    done
else
    echo "full disk: left out (needs root and a tmpfs mount)"
fi
[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
