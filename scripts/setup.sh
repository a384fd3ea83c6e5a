#!/usr/bin/env bash
# Sets up a Debian machine for the suite and builds it in build/.
# Installs, as root, only the packages that are missing; a second run changes
# nothing and only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The suite's build and tests (gemmi with PEGTL and stb reads and writes
# grovet's structures, parasail aligns them); chromium-headless-shell and libxml2-utils
# check grovet's page; pymol, jalview and unzip load its viewer files in the
# viewers themselves (label viewers); ncbi-data holds the BLOSUM and PAM
# matrices in the NCBI layout that the matrix tests read (they skip when it
# is absent); then manual pages, and building and checking the Debian
# package; the last line: the many-families workflow, its converters of
# alignment formats and its tests.
packages=(g++ make cmake libgtest-dev libnewmat10-dev libboost-regex-dev
          gemmi-dev tao-pegtl-dev libstb-dev zlib1g-dev libparasail-dev
          r-base-core liblapack-dev libopenblas-dev
          chromium-headless-shell libxml2-utils
          pymol jalview unzip ncbi-data
          man-db groff-base dpkg-dev debhelper lintian
          snakemake python3-biopython hhsuite)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${BUILD_DIR:-build}
# SUITE_CMAKE_OPTIONS adds configure options to a new build folder (CI:
# -DSUITE_WARNINGS_AS_ERRORS=ON).
# shellcheck disable=SC2086
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release ${SUITE_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
