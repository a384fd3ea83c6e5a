#!/usr/bin/env bash
# Runs the README's two commands on a bare Debian 12 (bookworm), to show
# that the set-up scripts install everything they need: builds a minimal
# root with debootstrap, puts in it a clean clone of one commit with a
# read-only ../shared beside it, and runs in a chroot, as root, from the
# clone:
#   bash scripts/setup.sh && build/grovet/grovet -i examples/subfamilies.fasta -o subfamilies.report
#   bash scripts/test.sh
# timing each. The last lines give the times and statuses of debootstrap
# and of both commands; the status is 0 when both commands passed.
#
# As root on a Debian host (installs debootstrap when missing):
#   bash scripts/bare_machine.sh [OPTION...]
#   --ref REF      the commit to clone (default HEAD; uncommitted changes are
#                  not in the clone)
#   --dir DIR      work in DIR (made when absent): the root is DIR/root, the
#                  logs of every step are in DIR/logs; default: a new
#                  mktemp -d folder under TMPDIR or /var/tmp
#   --reuse        DIR/root is a root made by an earlier run: no debootstrap,
#                  the packages installed then stay (quicker, but no longer
#                  bare); only the clone is made anew
#   --keep         keep DIR/root afterwards (kept anyway with --reuse); by
#                  default it is removed and only DIR/logs stays (with a
#                  copy of the clone's build/setup-logs/)
#   --first-only   run only the first command
#   --shared DIR   the data folder to place beside the clone (default: the
#                  checkout's ../shared)
#   --mirror URL   the archive for debootstrap (default: the one this host's
#                  apt uses for bookworm)
# The mounts (/proc, /sys, /dev, /dev/pts, /dev/shm and the shared folder)
# are made in a mount namespace of this script's own, so the host never sees
# them, and are unmounted on any exit, Ctrl-C included; processes left
# running in the root are ended then.
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
die() { echo "bare_machine: $*" >&2; exit 2; }

checkout=$(cd "$(dirname "$0")/.." && pwd -P)
ref=HEAD dir="" reuse=0 keep=0 first_only=0 shared="" mirror=""
while [ $# -gt 0 ]; do
    case $1 in
        --ref) ref=${2:?--ref needs a value}; shift ;;
        --dir) dir=${2:?--dir needs a value}; shift ;;
        --reuse) reuse=1 ;;
        --keep) keep=1 ;;
        --first-only) first_only=1 ;;
        --shared) shared=${2:?--shared needs a value}; shift ;;
        --mirror) mirror=${2:?--mirror needs a value}; shift ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
    shift
done
[ "$(id -u)" -eq 0 ] || die "run it as root (debootstrap, mount and chroot need it)"
[ "$reuse" -eq 0 ] || [ -n "$dir" ] || die "--reuse needs --dir"
commit=$(git -C "$checkout" rev-parse --verify --quiet "$ref^{commit}") || die "no commit $ref"
shared=${shared:-$checkout/../shared}
[ -d "$shared" ] || die "no shared folder at $shared (--shared DIR)"
shared=$(cd "$shared" && pwd -P)

# Everything below runs in a private mount namespace: nothing mounted there
# (debootstrap's own /proc and /sys included) can outlive the script or
# show on the host, even when it is killed.
if [ -z "${BARE_MACHINE_IN_NAMESPACE:-}" ]; then
    bash "$checkout/scripts/install_packages.sh" debootstrap
    again=(--ref "$commit" --shared "$shared")
    [ -z "$dir" ] || again+=(--dir "$dir")
    [ -z "$mirror" ] || again+=(--mirror "$mirror")
    [ "$reuse" -eq 0 ] || again+=(--reuse)
    [ "$keep" -eq 0 ] || again+=(--keep)
    [ "$first_only" -eq 0 ] || again+=(--first-only)
    exec env BARE_MACHINE_IN_NAMESPACE=1 unshare --mount --propagation private bash "$0" "${again[@]}"
fi

# The host's archive for bookworm: the first deb source of that suite in
# sources.list or in a .list or .sources file of sources.list.d.
host_mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++;
                           if ($(i + 1) == "bookworm") { print $i; exit } }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             { types = uris = suites = ""
               for (i = 1; i <= NF; i++) {
                   if ($i ~ /^Types:/) types = $i
                   if ($i ~ /^URIs:/) uris = $i
                   if ($i ~ /^Suites:/) suites = $i }
               if (types ~ /[ \t]deb([ \t]|$)/ && (suites " ") ~ /[ \t]bookworm[ \t]/) {
                   split(uris, u, /[ \t]+/); print u[2]; exit } }' "$f"
    done
}

if [ -z "$dir" ]; then
    dir=$(mktemp -d "${TMPDIR:-/var/tmp}/bare-machine.XXXXXX")
else
    mkdir -p "$dir"
fi
dir=$(cd "$dir" && pwd -P)
root=$dir/root
logs=$dir/logs
marker=$dir/made-by-bare-machine
if [ "$reuse" -eq 1 ]; then
    [ -f "$marker" ] && [ -f "$root/etc/debian_version" ] ||
        die "$dir holds no root made by this script"
else
    [ -z "$(ls -A "$dir")" ] || die "$dir is not empty (--reuse to use its root again)"
fi
mkdir -p "$logs"
: >"$marker"

mounts=()   # what this run mounted, in order
suite=$root/work/suite
remove_root=0
[ "$keep" -eq 1 ] || [ "$reuse" -eq 1 ] || remove_root=1
# shellcheck disable=SC2317  # (run by the traps)
cleanup() {
    local status=$? p i
    trap - EXIT INT TERM HUP
    # A step's progress line may wait for its end.
    [ "$status" -lt 129 ] || printf '\nbare_machine: stopped by a signal\n'
    # Processes still running with the root as theirs were started in it.
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] || continue
        echo "bare_machine: ending process ${p#/proc/} left running in the root:" \
            "$(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)"
        kill -KILL "${p#/proc/}" 2>/dev/null || true
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount -R "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
    done
    # The set-up logs of the clone outlive the root.
    [ ! -d "${suite:-}/build/setup-logs" ] || cp -r "$suite/build/setup-logs" "$logs/" || true
    if [ "$remove_root" -eq 1 ] && [ -d "$root" ]; then
        if awk -v r="$root" '$2 == r || index($2, r "/") == 1 { found = 1 } END { exit !found }' \
               /proc/self/mounts; then
            echo "bare_machine: something is still mounted in $root; it stays"
        else
            rm -rf --one-file-system "$root"
        fi
    fi
    [ "$remove_root" -eq 1 ] || echo "bare_machine: the root stays in $root"
    echo "bare_machine: logs in $logs"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

bind() {  # bind SOURCE TARGET [ro]
    mkdir -p "$2"
    mount --bind "$1" "$2"
    mounts+=("$2")
    [ "${3:-}" != ro ] || mount -o remount,bind,ro "$2"
}

times=()
timed() {  # timed NAME COMMAND...: runs COMMAND, notes its time and status
    local name=$1 start status=0
    shift
    start=$(date +%s)
    "$@" || status=$?
    times+=("$(printf '%-58s %5d s  status %d' "$name" $(($(date +%s) - start)) "$status")")
    return "$status"
}

source "$checkout/scripts/quiet_step.sh"
if [ "$reuse" -eq 0 ]; then
    mirror=${mirror:-$(host_mirror | head -n 1)}
    mirror=${mirror:-http://deb.debian.org/debian}
    # debootstrap does not read apt's settings: the host's apt proxy, if any.
    apt_proxy=""
    eval "$(apt-config shell apt_proxy Acquire::http::Proxy)"
    [ -z "$apt_proxy" ] || export http_proxy=${http_proxy:-$apt_proxy}
    timed "debootstrap --variant=minbase bookworm ($mirror)" \
        quiet_step "$logs/debootstrap.log" "debootstrap: a bare bookworm into $root" \
        debootstrap --variant=minbase bookworm "$root" "$mirror" || exit 1
fi

# What a networked machine has that debootstrap leaves out: name service,
# and apt's sources and settings as the host has them (the settings may hold
# the proxy or the checks that the archive needs here).
rm -f "$root/etc/resolv.conf"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
[ -f "$root/etc/hosts" ] ||
    printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
copied_sources=0
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] || continue
    mkdir -p "$root$(dirname "$f")"
    cp "$f" "$root$f"
    copied_sources=1
    # A source signed by a keyring of the host's that the root lacks.
    grep -ohiE '(signed-by[:=] *)[^] ,]+' "$f" | sed -E 's/^[^:=]*[:=] *//' | while read -r key; do
        if [ -f "$key" ] && [ ! -e "$root$key" ]; then
            mkdir -p "$root$(dirname "$key")"
            cp "$key" "$root$key"
        fi
    done || true
done
# debootstrap's one-line sources.list would repeat the host's.
[ "$copied_sources" -eq 0 ] || [ -f /etc/apt/sources.list ] || rm -f "$root/etc/apt/sources.list"
for f in /etc/apt/apt.conf /etc/apt/apt.conf.d/* /etc/apt/trusted.gpg.d/* /etc/apt/keyrings/*; do
    [ -f "$f" ] && [ ! -e "$root$f" ] || continue
    mkdir -p "$root$(dirname "$f")"
    cp "$f" "$root$f"
done

# The certificate authorities the host adds to the system's (a workplace's
# TLS egress): without them npm, which a bare machine reaches directly,
# could not reach its registry from here. Given to Node.js as extra ones.
extra_ca=()
host_cas=(/usr/local/share/ca-certificates/*.crt)
if [ -e "${host_cas[0]}" ]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cat "${host_cas[@]}" >"$root/usr/local/share/ca-certificates/host-authorities.pem"
    extra_ca=(NODE_EXTRA_CA_CERTS=/usr/local/share/ca-certificates/host-authorities.pem)
fi

# A clean clone of the commit, with the shared folder beside it.
if [ -e "$suite" ]; then
    [ "$reuse" -eq 1 ] || die "$suite is there already"
    rm -rf --one-file-system "$suite"
fi
mkdir -p "$root/work"
git clone --quiet --no-checkout "$checkout" "$suite"
git -C "$suite" cat-file -e "$commit" 2>/dev/null || git -C "$suite" fetch --quiet "$checkout" "$commit"
git -C "$suite" checkout --quiet --detach "$commit"
git -C "$suite" remote remove origin
echo "bare_machine: $(git -C "$suite" log -1 --format='%h %s') in $suite"

mount -t proc proc "$root/proc" && mounts+=("$root/proc")
if mount -t sysfs sysfs "$root/sys"; then mounts+=("$root/sys"); else bind /sys "$root/sys" ro; fi
# A booted machine has its control groups mounted (systemd mounts them);
# slurmd, which the SLURM tests start, needs them.
if [ -d /sys/fs/cgroup ] && [ -n "$(ls -A /sys/fs/cgroup 2>/dev/null)" ] && [ -d "$root/sys/fs/cgroup" ]; then
    mount --rbind /sys/fs/cgroup "$root/sys/fs/cgroup" && mount --make-rslave "$root/sys/fs/cgroup" &&
        mounts+=("$root/sys/fs/cgroup")
fi
bind /dev "$root/dev"
bind /dev/pts "$root/dev/pts"
mkdir -p "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm" && mounts+=("$root/dev/shm")
bind "$shared" "$root/work/shared" ro

# A root login's environment, not this shell's.
# shellcheck disable=SC2317  # (run through timed)
in_root() {  # in_root LOG COMMAND-LINE
    local log=$1
    shift
    echo
    echo "bare_machine: # $*"
    chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" "${extra_ca[@]}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "cd /work/suite && $*" 2>&1 | tee "$log"
    return "${PIPESTATUS[0]}"
}
first="bash scripts/setup.sh && build/grovet/grovet -i examples/subfamilies.fasta -o subfamilies.report"
status=0
timed "$first" in_root "$logs/first-command.log" "$first" || status=1
if [ "$first_only" -eq 0 ]; then
    timed "bash scripts/test.sh" in_root "$logs/test-command.log" "bash scripts/test.sh" || status=1
fi

echo
echo "bare_machine: commit $commit"
printf 'bare_machine: %s\n' "${times[@]}"
exit "$status"
