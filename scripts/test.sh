#!/usr/bin/env bash
# Sets up, installs what only the tests need, builds and runs every test:
#   bash scripts/test.sh
# Installation, configure and build print one line each (their output goes
# to build/setup-logs/, see scripts/setup.sh); ctest's output is shown whole.
set -euo pipefail
cd "$(dirname "$0")/.."

# The tests' own tools: GoogleTest; chromium-headless-shell and
# libxml2-utils check grovet's page; pymol, jalview and unzip load its
# viewer files in the viewers themselves (label viewers); ncbi-data holds
# the BLOSUM and PAM matrices in the NCBI layout that the matrix tests read
# (they skip when it is absent); then manual pages, and building and
# checking the Debian package (whose build-dependency check asks for
# build-essential); the last line: the many-families workflow,
# its converters of alignment formats and its tests.
bash scripts/install_packages.sh libgtest-dev \
    chromium-headless-shell libxml2-utils \
    pymol jalview unzip ncbi-data \
    man-db groff-base build-essential dpkg-dev debhelper lintian \
    snakemake python3-biopython hhsuite
# The Python module's tests: pytest, mypy for its stubs, and dh-python for
# its Debian package.
bash scripts/install_packages.sh python3-pytest mypy dh-python
# Cheetah, with which the Galaxy tool's test renders the tool's command as
# Galaxy does.
bash scripts/install_packages.sh python3-cheetah
# A real one-node SLURM cluster (munged, slurmctld and slurmd, started by
# the tests themselves) for grovet-server's executor and the workflow's
# SLURM profile.
bash scripts/install_packages.sh munge slurm-wlm
# nginx, which the package's example site for grovet-server is tested in.
bash scripts/install_packages.sh nginx
# The browser-automation library (npm, pinned in tests/browser/) that drives
# chromium-headless-shell in the page and service tests.
bash scripts/install_node_packages.sh
bash scripts/setup.sh
# A build folder that scripts/setup.sh made before GoogleTest was there
# builds the tests from now on.
build=${BUILD_DIR:-build}
if ! grep -q '^SUITE_BUILD_TESTS:BOOL=ON$' "$build/CMakeCache.txt"; then
    source scripts/quiet_step.sh
    logs=$(setup_log_dir)
    quiet_step "$logs/configure.log" "Turning on the tests in $build/" \
        cmake -S . -B "$build" -DSUITE_BUILD_TESTS=ON
    quiet_step "$logs/build.log" "Building the tests in $build/ with $(nproc) jobs" \
        cmake --build "$build" -j "$(nproc)"
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
