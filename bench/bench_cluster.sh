#!/usr/bin/env bash
# Twelve reaches of a synthetic valley of five million nodes (bench_extent
# --valley: a jittered 2 m lattice, 200 traces straight across, three floods)
# run one after another with floodextent-task, then as one Slurm array job of
# at most four tasks at once on a single-node Slurm of four CPUs that the
# benchmark starts and stops (timed from the submission until the job has
# left the queue). Each reach is 66 of the valley's 199 trace intervals, the
# windows starting at every twelfth trace, so each is a whole floodextent run
# of about a third of the nodes, long enough (seconds) that Slurm's start of
# a task is a small part of it. Every floodextent runs under /usr/bin/time
# (where there is one) for its peak resident size. Exit code 77 (skipped)
# where Slurm cannot run.
#   bench_cluster.sh <build directory>
set -euo pipefail
export LC_ALL=C
build=$(cd "$1" && pwd)
source "$(dirname "$(readlink -f "$0")")/../tests/cluster/slurm_node.sh"

cpu_count=4 reaches=12 nodes=5000000 intervals=66 step=12

require_slurm

start_slurm_in_work "$cpu_count"

# The valley and its parameter file tal.par in the work folder; the manifest:
# reach k runs from trace 12 k to trace 12 k + 66, at the stations of the
# level table's lines (one per trace, in order).
cd "$work"
"$build/bench/bench_extent" --valley="$work" "$nodes"
awk -v n="$reaches" -v w="$intervals" -v s="$step" '
    NR > 1 { km[NR - 2] = $1 }
    END {
        if (!(0 in km) || !((s * (n - 1) + w) in km)) {
            print "FAILED: the valley has fewer traces than the reaches need" >"/dev/stderr"
            exit 1
        }
        for (k = 0; k < n; ++k) printf "r%02d;tal.par;-STRECKE=%s,%s\n", k + 1, km[s * k], km[s * k + w]
    }' wsp.txt >tal.txt

# floodextent under /usr/bin/time: its peak in KB and its seconds beside the
# reach's parameter file (<name>.time).
if [ -x /usr/bin/time ]; then
    cat >floodextent-timed <<SCRIPT
#!/usr/bin/env bash
parameters=\${1#-PAR=}
exec /usr/bin/time -f '%M %e' -o "\${parameters%.par}.time" '$build/floodextent' "\$@"
SCRIPT
    chmod +x floodextent-timed
    export FLOODEXTENT=$work/floodextent-timed
fi

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# Fails unless every reach in output folder OUTPUT is done, with the result
# of each of the three floods.
all_done() {
    local results
    "$build/floodextent-status" -o "$1" tal.txt >"$1.status" || {
        echo "FAILED: not every reach of the $1 run is done:" >&2
        cat "$1.status" >&2
        exit 1
    }
    results=$(find "$1" -name 'r[0-9][0-9]_HQ*.shp' | wc -l)
    [ "$results" -eq $((3 * reaches)) ] || {
        echo "FAILED: the $1 run wrote $results flood results, not $((3 * reaches))" >&2
        exit 1
    }
}

start=$(milliseconds)
for ((index = 1; index <= reaches; ++index)); do
    "$build/floodextent-task" -o serial tal.txt "$index" >>serial.out || {
        echo "FAILED: reach $index of the serial run ended with exit code $?:" >&2
        tail -n 5 serial.out >&2
        exit 1
    }
done
serial=$(($(milliseconds) - start))
all_done serial

submission=$("$build/floodextent-array" -o array -p "$cpu_count" tal.txt | grep '^sbatch ')
# sbatch --wait asks for the job's state after 2 s, then 8 s later and so on,
# so the array's end is taken from the queue, polled every 50 ms, and sbatch
# gives the job's exit code.
start=$(milliseconds)
eval "$submission --wait" >array.out 2>&1 &
sbatch_pid=$!
job=""
while [ -z "$job" ] && ! process_ended "$sbatch_pid"; do
    sleep 0.05
    job=$(sed -n 's/^Submitted batch job \([0-9]*\)$/\1/p' array.out)
done
while [ -n "$job" ] && [ -n "$(squeue -h --states=PD,CF,R,CG --jobs="$job" 2>/dev/null)" ]; do
    sleep 0.05
done
array=$(($(milliseconds) - start))
wait "$sbatch_pid" || {
    echo "FAILED: the array job failed: $(cat array.out)" >&2
    exit 1
}
all_done array

awk -v r="$reaches" -v c="$cpu_count" -v s="$serial" -v a="$array" 'BEGIN {
    printf "cluster reaches=%d cpus=%d: serial %d ms, array %d ms, ratio %.3f\n", r, c, s, a, a / s }'

# Per task of the serial run: the nodes (the log's last count) and, where
# measured, floodextent's seconds and peak, and the array tasks' peak.
for base in serial/*/*.log; do
    sed -n 's/.* von \([0-9]*\) Knoten im Speicher$/\1/p' "$base" | tail -n 1
done | awk -v r="$reaches" -v s="$serial" '
    { nodes += $1; if (least == "" || $1 < least) least = $1; if ($1 > most) most = $1 }
    END { printf "cluster reaches=%d per task: %d ms, %d to %d nodes, %.1f us/node\n",
                 r, s / r, least, most, s * 1000 / nodes }'
if [ -n "${FLOODEXTENT:-}" ]; then
    cat serial/*/*.time array/*/*.time | awk -v r="$reaches" '
        { kb = $1; if (NR == 1 || kb < least) least = kb; if (kb > most) most = kb }
        END { printf "cluster reaches=%d peak memory per task: %.0f to %.0f MB\n", r, least / 1024, most / 1024 }'
fi
