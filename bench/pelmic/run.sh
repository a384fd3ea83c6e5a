#!/usr/bin/env bash
# pelmic benchmarks: generated families of 300 and 1,000 sequences x 300
# columns, without and with 100 shuffles, scipy's spearmanr beside them.
# Builds pelmic in build-bench-pelmic/ (Release) unless PELMIC names a binary.
#   bash bench/pelmic/run.sh [bench.py options]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${PELMIC:-}" ]; then
    cmake -S . -B build-bench-pelmic -DCMAKE_BUILD_TYPE=Release -DSUITE_BUILD_TESTS=OFF \
          -DSUITE_PROGRAM_LIST=pelmic >/dev/null
    cmake --build build-bench-pelmic -j2 --target pelmic >/dev/null
    PELMIC=build-bench-pelmic/pelmic/pelmic
fi
# scipy may live in the system interpreter only (Debian python3-scipy).
scipy_python=""
for p in python3 /usr/bin/python3; do
    if "$p" -c "import scipy" 2>/dev/null; then scipy_python=$p; break; fi
done
[ -n "$scipy_python" ] || { echo "python3-scipy is needed for the comparison" >&2; exit 1; }
exec python3 bench/pelmic/bench.py "$PELMIC" --scipy-python "$scipy_python" "$@"
