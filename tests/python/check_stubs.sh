#!/usr/bin/env bash
# The module's types: its stubs (_native.pyi) against the built module with
# mypy's stubtest, the package's own annotations, and a usage file under
# mypy --strict.
#   check_stubs.sh PYTHON USAGE_FILE
# Skips (77) without mypy. pandas (1.5 in Debian 12) ships no types: it is
# taken as untyped.
set -u
python=$1
usage=$2
if ! "$python" -c 'import mypy' 2>/dev/null; then
    echo "SKIP: mypy is not installed for $python (Debian package mypy)"
    exit 77
fi
source "$(dirname "$0")/sanitizer_runtimes.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/mypy.ini" <<'INI'
[mypy]
cache_dir = /dev/null
[mypy-pandas.*]
ignore_missing_imports = True
INI
status=0
# pybind11's classes have a metaclass and a constructor of their own that
# refuses every call; the stub says neither.
cat >"$work/allowlist" <<'LIST'
alignment_suite._native.GrovetRun
alignment_suite._native.GrovetRun.__init__
LIST
"$python" -m mypy.stubtest --mypy-config-file "$work/mypy.ini" --allowlist "$work/allowlist" \
    alignment_suite._native || status=1
"$python" -m mypy --config-file "$work/mypy.ini" --strict -p alignment_suite || status=1
"$python" -m mypy --config-file "$work/mypy.ini" --strict "$usage" || status=1
exit $status
