#!/usr/bin/env bash
# grovet-server --executor slurm on a real one-node SLURM cluster that this
# test starts (tests/support/slurm_cluster.sh) and stops; skipped when not
# root, without SLURM, or where bubblewrap cannot make a sandbox (the node
# runs each job under it).
#   slurm_test.sh SERVER GROVET SOURCE_DIR
set -u
source_dir=$3
if ! bwrap --ro-bind / / --unshare-all -- /bin/true 2>/dev/null; then
    echo "SKIP: bubblewrap cannot make a sandbox here"
    exit 77
fi
here=$(mktemp -d "${TMPDIR:-/tmp}/server_slurm_test.XXXXXX")
source "$source_dir/tests/support/slurm_cluster.sh"
trap 'slurm_cluster_stop "$here/cluster"; rm -rf "$here"' EXIT
slurm_cluster_start "$here/cluster"
case $? in
    0) ;;
    1) exit 77 ;;
    *) exit 1 ;;
esac
python3 "$source_dir/tests/server/slurm_jobs.py" "$1" "$2" "$source_dir" "$here"
