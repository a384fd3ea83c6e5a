# Sourced by the runners of the Python module's tests: in a sanitized build
# the module needs the sanitizers' runtimes, which a Python interpreter does
# not load; they are preloaded, and the interpreter's own leaks (it frees
# little at exit) are not reported. $SUITE_BUILD is the build folder.
module=$(ls "${SUITE_BUILD:-.}"/python/alignment_suite/_native*.so 2>/dev/null | head -n 1)
if [ -n "$module" ] && grep -q __asan_init "$module"; then
    compiler=$(awk -F= '/^CMAKE_CXX_COMPILER:/ {print $2}' "${SUITE_BUILD:-.}/CMakeCache.txt")
    LD_PRELOAD="$("$compiler" -print-file-name=libasan.so) $("$compiler" -print-file-name=libubsan.so)"
    export LD_PRELOAD
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
fi
