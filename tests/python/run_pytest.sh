#!/usr/bin/env bash
# One file of the Python module's tests under pytest.
#   run_pytest.sh PYTHON TEST_FILE
# Skips (77) without pytest.
set -u
python=$1
test_file=$2
if ! "$python" -c 'import pytest' 2>/dev/null; then
    echo "SKIP: pytest is not installed for $python (python3-pytest)"
    exit 77
fi
source "$(dirname "$0")/sanitizer_runtimes.sh"
# pytest's own temporary folders, in one of this run's: its default place
# is shared by every run of the machine, and it prunes old ones there.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$test_file")" || exit 1
"$python" -m pytest -q -p no:cacheprovider --basetemp="$work/pytest" "$test_file"
