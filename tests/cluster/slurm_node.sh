# A single-node Slurm for the cluster tests and benchmark, sourced: start_slurm FOLDER CPUS
# starts munged (its own key and socket), slurmctld and slurmd as root with
# their configuration, state and logs in FOLDER, on this host's loopback
# address, and points SLURM_CONF at it; stop_slurm cancels what is still
# queued and ends the daemons that start_slurm started.

slurm_pids=()

# A TCP port on the loopback address that nothing listens on.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 20000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || {
            echo "$port"
            return
        }
    done
    return 1
}

# Waits up to SECONDS for COMMAND to succeed.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 5))); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# Whether process PID has ended (a child that has ended stays a zombie until
# it is waited for).
process_ended() {
    [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]
}

node_idle() {
    [ "$(sinfo -h -N -o %t 2>/dev/null)" = idle ]
}

# Ends the script with exit code 77 (skipped) where the single-node Slurm
# cannot run: without root, or without its programs.
require_slurm() {
    local program
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIPPED: the single-node Slurm needs root (slurmd starts the jobs' processes)"
        exit 77
    fi
    for program in munged slurmctld slurmd sbatch squeue scancel sinfo; do
        if ! command -v "$program" >/dev/null; then
            echo "SKIPPED: $program is missing: apt-get install slurmctld slurmd slurm-client munge"
            exit 77
        fi
    done
}

start_slurm() {
    local folder=$1 cpus=$2 host memory
    host=$(hostname -s)
    # Real memory as slurmd finds it, less a margin, so that the node is not drained.
    memory=$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.8) }' /proc/meminfo)
    mkdir -p "$folder/munge" "$folder/state" "$folder/spool" "$folder/log"
    chmod 711 "$folder" "$folder/munge"
    dd if=/dev/urandom of="$folder/munge/munge.key" bs=1024 count=1 status=none
    chmod 400 "$folder/munge/munge.key"
    munged --foreground --force --key-file="$folder/munge/munge.key" \
        --socket="$folder/munge/socket" --pid-file="$folder/munge/munged.pid" \
        --seed-file="$folder/munge/seed" --log-file="$folder/log/munged.log" \
        >"$folder/log/munged.out" 2>&1 &
    slurm_pids+=($!)
    wait_for 10 test -S "$folder/munge/socket" || return 1
    # The scheduler starts a job as soon as one is submitted or ends, not on a
    # later pass: arrays of short tasks run back to back.
    cat >"$folder/slurm.conf" <<CONF
ClusterName=floodtest
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$folder/munge/socket
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
StateSaveLocation=$folder/state
SlurmdSpoolDir=$folder/spool
SlurmctldPidFile=$folder/slurmctld.pid
SlurmdPidFile=$folder/slurmd.pid
SlurmctldLogFile=$folder/log/slurmctld.log
SlurmdLogFile=$folder/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=debug Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
    export SLURM_CONF="$folder/slurm.conf"
    slurmctld -D -f "$SLURM_CONF" >"$folder/log/slurmctld.out" 2>&1 &
    slurm_pids+=($!)
    slurmd -D -f "$SLURM_CONF" >"$folder/log/slurmd.out" 2>&1 &
    slurm_pids+=($!)
    if ! wait_for 30 node_idle; then
        echo "The Slurm node did not become idle:" >&2
        tail -n 20 "$folder"/log/* >&2
        return 1
    fi
}

# Starts a single-node Slurm of CPUS cpus in a fresh temporary folder, set
# as work, which goes with the daemons when the script exits; ends the
# script with a FAILED line where Slurm does not start.
#   start_slurm_in_work CPUS
start_slurm_in_work() {
    work=$(mktemp -d)
    trap 'stop_slurm; rm -rf "$work"' EXIT
    trap 'exit 1' INT TERM
    start_slurm "$work/slurm" "$1" || {
        echo "FAILED: the single-node Slurm did not start" >&2
        exit 1
    }
}

stop_slurm() {
    local i pid
    if [ -n "${SLURM_CONF:-}" ] && [ ${#slurm_pids[@]} -gt 1 ]; then
        squeue -h -o %A 2>/dev/null | xargs -r scancel 2>/dev/null || true
        wait_for 10 test -z "$(squeue -h 2>/dev/null)" || true
    fi
    for ((i = ${#slurm_pids[@]} - 1; i >= 0; --i)); do
        pid=${slurm_pids[$i]}
        kill "$pid" 2>/dev/null || continue
        wait_for 10 process_ended "$pid" || kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    slurm_pids=()
}
