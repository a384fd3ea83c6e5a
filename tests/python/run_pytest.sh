#!/usr/bin/env bash
# One file of the Python module's tests under pytest.
#   run_pytest.sh PYTHON TEST_FILE
# Skips (77) without pytest. In a sanitized build the module needs the
# sanitizers' runtimes, which a Python interpreter does not load: they are
# preloaded, and the interpreter's own leaks are not reported.
set -u
python=$1
test_file=$2
if ! "$python" -c 'import pytest' 2>/dev/null; then
    echo "SKIP: pytest is not installed for $python (python3-pytest)"
    exit 77
fi
module=$(ls "$SUITE_BUILD"/python/alignment_suite/_native*.so 2>/dev/null | head -n 1)
if [ -n "$module" ] && grep -q __asan_init "$module"; then
    compiler=$(awk -F= '/^CMAKE_CXX_COMPILER:/ {print $2}' "$SUITE_BUILD/CMakeCache.txt")
    LD_PRELOAD="$("$compiler" -print-file-name=libasan.so) $("$compiler" -print-file-name=libubsan.so)"
    export LD_PRELOAD
    export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
fi
# pytest's own temporary folders, in one of this run's: its default place
# is shared by every run of the machine, and it prunes old ones there.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$test_file")" || exit 1
"$python" -m pytest -q -p no:cacheprovider --basetemp="$work/pytest" "$test_file"
