#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ (or SANITIZE_BUILD_DIR) and runs every test there; any
# sanitizer report fails the test that caused it.
#   bash scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SANITIZE_BUILD_DIR:-build-sanitize}
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"

# pelmic and purlex keep their storage until the process ends, by design;
# the suppressions name exactly those blocks (see the file).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# pelmic's Limits tests run the program under "ulimit -v", which
# AddressSanitizer's shadow memory cannot start under; the normal test run
# covers them, and the in-process storage tests check the same booking here.
# The installation and package tests (label "package") check how the suite
# is installed and packaged, not its code (the package is built apart,
# without the sanitizers); the normal test run has them.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E '^Limits[.]' -LE '^package$' "$@"
