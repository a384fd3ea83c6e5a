#!/usr/bin/env bash
# cmake --install into a temporary prefix, then each installed program runs
# on the installed example files from another folder: grovet through R (its
# script found beside the installed executable), pelmic and purlex with the
# same output as the build tree's programs; the Python module from the
# prefix's lib/python3/dist-packages, with grovet's R script found there.
#   install_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
problems=0
fail() { echo "FAIL $*"; problems=1; }

if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    exit 1
fi
doc=$prefix/share/doc/alignment-suite
for f in bin/grovet bin/pelmic bin/purlex share/grovet/Grovet_Wilcoxon_test.R \
         share/man/man1/grovet.1 share/man/man1/pelmic.1 share/man/man1/purlex.1 \
         share/doc/alignment-suite/README.md \
         bin/grovet-server share/grovet-server/blosum62.raw share/man/man1/grovet-server.1 \
         share/doc/alignment-suite/examples/nginx-grovet-server.conf; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for p in grovet pelmic purlex; do
    [ "$(man --manpath="$prefix/share/man" -w "$p" 2>/dev/null)" = "$prefix/share/man/man1/$p.1" ] ||
        fail "man does not find $p(1) under the prefix"
    [ "$("$prefix/bin/$p" --version)" = "$("$build/$p/$p" --version)" ] || fail "$p --version differs"
done

mkdir "$tmp/work"
cd "$tmp/work" || exit 1
"$prefix/bin/grovet" -i "$doc/examples/subfamilies.fasta" -o subfamilies.report >grovet.out 2>&1 ||
    fail "installed grovet ended with status $?: $(cat grovet.out)"
grep -q 'Number of axes selected' grovet.out || fail "installed grovet did not select axes with R"
for column in 10 25 33 47 61 78; do
    grep -q "^RE: $column	" subfamilies.report || fail "installed grovet did not report column $column"
done

run_both() {
    local p=$1
    shift
    "$prefix/bin/$p" "$@" >"$p.installed" 2>/dev/null || fail "installed $p ended with status $?"
    "$build/$p/$p" "$@" >"$p.built" 2>/dev/null
    cmp -s "$p.installed" "$p.built" || fail "installed $p writes other results than the build tree's"
    [ -s "$p.installed" ] || fail "installed $p wrote nothing"
}
run_both pelmic "$doc/examples/family.fasta" "$doc/examples/blosum62.raw"
run_both purlex "$doc/examples/family.fasta" "$doc/examples/blosum62.raw" -M=15 -R=90 -F=50 -O=F

# The Python module under the prefix, on the installed R script.
modules=$prefix/lib/python3/dist-packages
PYTHONPATH=$modules /usr/bin/python3 -c '
import sys
from alignment_suite import grovet
result = grovet.analyse(sys.argv[1], seed=1)
sys.exit(0 if result.sdp_columns[:6] == [10, 25, 33, 47, 61, 78] else 1)
' "$doc/examples/subfamilies.fasta" >python.out 2>&1 ||
    fail "the installed Python module did not find the planted columns: $(cat python.out)"

# The installed server finds the installed programs and matrix beside it,
# and starts (unsandboxed here: this test is about the installation).
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$prefix/bin/grovet-server" --data "$tmp/server" --port "$port" --sandbox none >server.out 2>&1 &
server=$!
for _ in $(seq 100); do grep -q listening server.out && break; sleep 0.1; done
grep -q "listening on http://127.0.0.1:$port/" server.out || fail "the installed grovet-server did not start: $(cat server.out)"
kill "$server" && wait "$server" || fail "the installed grovet-server did not stop on SIGTERM"

[ "$problems" -eq 0 ] && echo "ok   installed under a temporary prefix; the three programs and the server run there"
exit "$problems"
