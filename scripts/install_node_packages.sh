#!/usr/bin/env bash
# Installs the npm packages of tests/browser/package-lock.json (the browser-
# automation library the page and service tests drive headless Chromium
# with) into tests/browser/node_modules, on the machine's Node.js; Debian's
# nodejs and npm are installed first where no npm is on the PATH (a bare
# Debian 12 has Node.js 18, which the pinned versions support). Nothing is
# fetched when node_modules already matches the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quiet_step.sh

command -v npm >/dev/null 2>&1 || bash scripts/install_packages.sh nodejs npm
dir=tests/browser
# npm ci keeps a copy of the lock file in node_modules; an unchanged one
# means the packages are those of the lock file.
if cmp -s "$dir/package-lock.json" "$dir/node_modules/.package-lock.json.installed" 2>/dev/null; then
    exit 0
fi
log=$(mktemp "$(setup_log_dir)/npm-XXXXXX.log")
quiet_step "$log" "Installing the npm packages of $dir/" \
    npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error
cp "$dir/package-lock.json" "$dir/node_modules/.package-lock.json.installed"
