#!/usr/bin/env bash
# Sets up a Debian machine to build and run the suite, and builds it in
# build/. Installs, as root, only the packages that are missing; a second
# run changes nothing and only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

# What building and running the three programs needs: the compiler and
# CMake, the matrix, regular-expression, linear-algebra and zlib libraries,
# gemmi (with PEGTL and stb) to read and write grovet's structures, parasail
# to align them, and R, which grovet runs to choose its axes. The tests' own
# tools (GoogleTest, the browser and viewers, the packaging tools, the
# workflow engine and its converters) are installed by scripts/test.sh.
bash scripts/install_packages.sh g++ make cmake libnewmat10-dev libboost-regex-dev zlib1g-dev \
    gemmi-dev tao-pegtl-dev libstb-dev libparasail-dev r-base-core liblapack-dev libopenblas-dev
# The Python module (python/): Debian's Python 3 headers and pybind11 to
# build it, NumPy and pandas to use it.
bash scripts/install_packages.sh python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas
# grovet-server, the web service: HTTP (cpp-httplib, found through
# pkg-config), the jobs table (SQLite), JSON, and bubblewrap, which runs
# every program of a job in a sandbox.
bash scripts/install_packages.sh pkg-config libcpp-httplib-dev libsqlite3-dev nlohmann-json3-dev bubblewrap

build=${BUILD_DIR:-build}
# One line a step; cmake's and the compiler's output go to the logs of
# build/setup-logs/ (shown when a step fails), so that the last screen of
# "setup.sh && grovet ..." is grovet's own.
source scripts/quiet_step.sh
logs=$(setup_log_dir)
# A new build folder builds the tests only when GoogleTest is installed
# (scripts/test.sh installs it and turns them on). SUITE_CMAKE_OPTIONS adds
# configure options to a new build folder (CI: -DSUITE_WARNINGS_AS_ERRORS=ON).
tests=OFF
dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed" && tests=ON
if [ ! -f "$build/CMakeCache.txt" ]; then
    # shellcheck disable=SC2086
    quiet_step "$logs/configure.log" "Configuring $build/" \
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSUITE_BUILD_TESTS=$tests ${SUITE_CMAKE_OPTIONS:-}
fi
build_step() {
    quiet_step "$logs/build.log" "Building $build/ with $(nproc) jobs" cmake --build "$build" -j "$(nproc)" || return
    # Warnings that do not fail the build would otherwise go unseen.
    local warnings
    warnings=$(grep -c 'warning:' "$logs/build.log" || true)
    [ "$warnings" -eq 0 ] || echo "    $warnings compiler warning(s): grep warning: $logs/build.log"
}
build_step
