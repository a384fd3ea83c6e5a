#!/usr/bin/env bash
# Builds the Debian package from a copy of the sources in a temporary folder
# (nothing is written into the source tree or beside it), checks it with
# lintian (no error; warnings are shown), unpacks it into a scratch root and
# runs the unpacked grovet, through R, on the packaged example family, and
# the unpacked Python module (the second package) on the same family.
#   debian_package_test.sh SOURCE_DIR
set -u
src=$(cd "$1" && pwd -P)
for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool (scripts/test.sh installs it)"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# lintian and the packaging tools leave cache files in the temporary folder.
export TMPDIR=$tmp
problems=0
fail() { echo "FAIL $*"; problems=1; }
step_start=$(date +%s)
timings=()
lap() {
    local now
    now=$(date +%s)
    timings+=("$1 $((now - step_start)) s")
    step_start=$now
}

# The files of the checkout as they are now (committed or not, deleted ones
# left out), or, outside a checkout, everything but version control and
# build folders.
copy_sources() {
    local dest=$1 top
    mkdir -p "$dest"
    top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null) && top=$(cd "$top" && pwd -P)
    if [ "$top" = "$src" ]; then
        (cd "$src" && git ls-files -z --cached --others --exclude-standard |
             while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
             tar --null -T - -cf -) | tar -C "$dest" -xf -
    else
        tar -C "$src" --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . |
            tar -C "$dest" -xf -
    fi
}

copy_sources "$tmp/alignment-suite"
lap copy
if ! (cd "$tmp/alignment-suite" &&
      DEB_BUILD_OPTIONS="parallel=2" dpkg-buildpackage -us -uc -b) >"$tmp/build.log" 2>&1; then
    tail -n 40 "$tmp/build.log"
    echo "FAIL dpkg-buildpackage (the log's last lines above)"
    exit 1
fi
lap dpkg-buildpackage
# Debian's build flags (fortification, -O2) may bring warnings of their own.
grep -E 'warning:' "$tmp/build.log" | sed 's/^/    build: /'
deb=$(ls "$tmp"/alignment-suite_*.deb)

# Errors fail the test; warnings and the rest are listed for the record.
lintian --fail-on error --info "$tmp"/*.changes >"$tmp/lintian.log" 2>&1 || fail "lintian reports errors"
sed 's/^/    lintian: /' "$tmp/lintian.log"
lap lintian

python_deb=$(ls "$tmp"/python3-alignment-suite_*.deb)
dpkg -x "$deb" "$tmp/root"
dpkg -x "$python_deb" "$tmp/root"
usr=$tmp/root/usr
for f in bin/grovet bin/pelmic bin/purlex share/grovet/Grovet_Wilcoxon_test.R \
         share/man/man1/grovet.1.gz share/doc/alignment-suite/copyright \
         bin/grovet-server share/grovet-server/blosum62.raw share/man/man1/grovet-server.1.gz \
         share/doc/alignment-suite/examples/nginx-grovet-server.conf; do
    [ -f "$usr/$f" ] || fail "not in the package: /usr/$f"
done
[ -f "$tmp/root/lib/systemd/system/grovet-server.service" ] || fail "not in the package: grovet-server.service"
dpkg-deb -f "$deb" Depends | grep -q bubblewrap || fail "the package does not depend on bubblewrap"
dpkg-deb -f "$deb" Depends | sed 's/^/    Depends: /'
version=$(dpkg-deb -f "$deb" Version)
[ "$("$usr/bin/grovet" --version | head -n 1)" = "grovet $version (alignment suite)" ] ||
    fail "packaged grovet --version: $("$usr/bin/grovet" --version), package version $version"

mkdir "$tmp/work"
examples=$usr/share/doc/alignment-suite/examples
(cd "$tmp/work" &&
 "$usr/bin/grovet" -i "$examples/subfamilies.fasta" -o subfamilies.report >grovet.out 2>&1) ||
    fail "packaged grovet ended with status $?: $(cat "$tmp/work/grovet.out")"
grep -q 'Number of axes selected' "$tmp/work/grovet.out" || fail "packaged grovet did not select axes with R"
for column in 10 25 33 47 61 78; do
    grep -q "^RE: $column	" "$tmp/work/subfamilies.report" 2>/dev/null ||
        fail "packaged grovet did not report column $column"
done
lap "grovet run"

# The Python module of the second package, on the first one's R script.
modules=$usr/lib/python3/dist-packages
ls "$modules"/alignment_suite/_native*.so >/dev/null 2>&1 || fail "not in the Python package: the native module"
for f in __init__.py grovet.py _native.pyi py.typed; do
    [ -f "$modules/alignment_suite/$f" ] || fail "not in the Python package: alignment_suite/$f"
done
dpkg-deb -f "$python_deb" Depends | sed 's/^/    Depends (Python): /'
(cd "$tmp/work" && PYTHONPATH=$modules /usr/bin/python3 -c '
import sys
from alignment_suite import grovet
result = grovet.analyse(sys.argv[1], seed=1)
sys.exit(0 if result.sdp_columns[:6] == [10, 25, 33, 47, 61, 78] else 1)
' "$examples/subfamilies.fasta" >python.out 2>&1) ||
    fail "the packaged Python module did not find the planted columns: $(cat "$tmp/work/python.out")"
lap "Python module run"

echo "timings: ${timings[*]}"
[ "$problems" -eq 0 ] && echo "ok   $(basename "$deb") built, checked and run"
exit "$problems"
