#!/usr/bin/env bash
# A real one-node SLURM cluster for the tests, from Debian's munge and
# slurm-wlm: munged, slurmctld and slurmd started on this machine, as root,
# with everything (keys, sockets, state, logs, the configuration) in one
# folder that the test made, on free loopback ports.
#
#   source tests/support/slurm_cluster.sh
#   slurm_cluster_start DIR || exit 77    # sets SLURM_CONF; 77: not root, or no SLURM
#   ...                                   # sbatch, scontrol, sacct -c, scancel
#   slurm_cluster_stop DIR                # ends the three daemons it started
#
# The node offers 4 CPUs and 8000 MB whatever the machine has (the node
# takes the configured values), so that jobs ask what they would on a real
# cluster. There is no accounting database: scontrol knows the jobs the
# controller holds, and the completion log (jobcomp/filetxt) the ended ones,
# which sacct -c reads.

slurm_cluster_free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

slurm_cluster_start() {
    local dir=$1 ctld_port slurmd_port
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: the test's SLURM cluster runs its daemons as root"; return 1; }
    for tool in munged slurmctld slurmd sbatch scontrol; do
        command -v "$tool" >/dev/null || { echo "SKIP: no $tool (scripts/test.sh installs munge and slurm-wlm)"; return 1; }
    done
    mkdir -p "$dir/munge" "$dir/state" "$dir/spool"
    chmod 700 "$dir/munge"
    dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
    chmod 400 "$dir/munge/munge.key"
    munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.sock" \
        --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
        --seed-file="$dir/munge/munged.seed" || { echo "FAIL: munged did not start"; return 2; }
    ctld_port=$(slurm_cluster_free_port)
    slurmd_port=$(slurm_cluster_free_port)
    cat > "$dir/slurm.conf" <<EOF
ClusterName=suitetest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.sock
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
SlurmdParameters=config_overrides
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/jobcomp.txt
MpiDefault=none
ReturnToService=2
SlurmctldTimeout=30
SlurmdTimeout=30
InactiveLimit=0
MinJobAge=300
KillWait=5
NodeName=node1 NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=4 RealMemory=8000 State=UNKNOWN
PartitionName=test_queue Nodes=node1 Default=YES MaxTime=INFINITE State=UP
EOF
    export SLURM_CONF=$dir/slurm.conf
    slurmctld -i || { echo "FAIL: slurmctld did not start"; tail -n 20 "$dir/slurmctld.log"; return 2; }
    slurmd -N node1 || { echo "FAIL: slurmd did not start"; tail -n 20 "$dir/slurmd.log"; return 2; }
    local k
    for k in $(seq 300); do
        sinfo -h -o %t 2>/dev/null | grep -qx idle && return 0
        sleep 0.1
    done
    echo "FAIL: the node did not come up within 30 s"
    tail -n 20 "$dir/slurmctld.log" "$dir/slurmd.log"
    return 2
}

# Cancels what is left of the tests' jobs and waits for them to end (their
# slurmstepd would outlive slurmd), then ends the daemons by the pids they
# wrote, slurmd first, and waits for each.
slurm_cluster_stop() {
    local dir=$1 pidfile pid k
    if [ -s "$dir/slurmctld.pid" ]; then
        SLURM_CONF=$dir/slurm.conf scancel --user=root 2>/dev/null
        for k in $(seq 300); do
            [ -z "$(SLURM_CONF=$dir/slurm.conf squeue -h 2>/dev/null)" ] && break
            sleep 0.1
        done
    fi
    for pidfile in "$dir/slurmd.pid" "$dir/slurmctld.pid" "$dir/munge/munged.pid"; do
        [ -s "$pidfile" ] || continue
        pid=$(cat "$pidfile")
        kill "$pid" 2>/dev/null || continue
        for k in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
    done
    return 0
}
