#!/usr/bin/env bash
# The sample valley's three reaches as a Slurm array job on a single-node
# Slurm that the test starts and stops: the first submission fails in the
# middle reach (its dike is missing), the status report says so, the whole
# array submitted again runs only that reach, and the merged map agrees with
# one run over the valley. Exit code 77 (skipped) where Slurm cannot run.
#   slurm_test.sh <build directory>
build=$(cd "$1" && pwd)
here=$(dirname "$(readlink -f "$0")")
source "$here/cluster_support.sh"
source "$here/slurm_node.sh"

require_slurm

start_slurm_in_work 4

cd "$work"
make_reaches "$work"
reference_run "$work"
results=$work/tal_ergebnis
check "status before the submission: every reach missing" \
    eval "! '$build/floodextent-status' tal.txt >status.txt"
check "status before the submission: the totals" \
    has_line status.txt "^3 Abschnitte: 0 fertig, 0 fehlgeschlagen, 3 fehlen$"

# The submission as floodextent-array prints it, waiting for the array's end.
submission=$("$build/floodextent-array" -p 2 tal.txt | grep '^sbatch ')
submit() {
    local code=0
    eval "$submission --wait" >"$1" 2>&1 || code=$?
    sed -n 's/^Submitted batch job \([0-9]*\)$/\1/p' "$1"
    return $code
}
first=$(submit first.txt) && fail "the first array succeeded although the middle reach has no dike"
check "the first array was submitted" test -n "$first"
for index in 1 2 3; do
    check "task $index of the first array wrote its output" \
        test -f "$results/slurm/tal_${first}_$index.out"
done

code=0
"$build/floodextent-status" tal.txt >status.txt || code=$?
check "status after the failed task exits with 1" test "$code" -eq 1
check "status: the first reach done" has_line status.txt "^ +1  oben +fertig$"
check "status: the failed reach with its error" \
    has_line status.txt "^ +2  mitte +fehlgeschlagen  Fehler 2201: Konnte 'mitte_deich/tal_deich.shp' nicht zum Lesen öffnen$"
check "status: the third reach done" has_line status.txt "^ +3  unten +fertig$"
check "status: the totals" has_line status.txt "^3 Abschnitte: 2 fertig, 1 fehlgeschlagen, 0 fehlen$"
check "status: the index to submit again" has_line status.txt "^Noch zu rechnen: --array=2$"

# The whole array once more: the done reaches are skipped by their markers.
restore_dike "$work"
cp "$results/oben/oben.log" oben.log
cp "$results/unten/unten.log" unten.log
second=$(submit second.txt) || fail "the second array failed: $(cat second.txt)"
check "the second array was submitted" test -n "$second"
check "the second array: the first reach skipped" \
    has_line "$results/slurm/tal_${second}_1.out" "^Abschnitt 'oben' \(1 von 3\) ist fertig und wird übersprungen\.$"
check "the second array: the middle reach ran" \
    has_line "$results/slurm/tal_${second}_2.out" "^Abschnitt 'mitte': Rückgabewert von floodextent 0\.$"
check "the second array: the third reach skipped" \
    has_line "$results/slurm/tal_${second}_3.out" "^Abschnitt 'unten' \(3 von 3\) ist fertig und wird übersprungen\.$"
check "the skipped reaches kept their logs" cmp -s oben.log "$results/oben/oben.log"
check "the skipped reaches kept their logs" cmp -s unten.log "$results/unten/unten.log"
check "status when all are done exits with 0" eval "'$build/floodextent-status' tal.txt >status.txt"
check "status: all done" has_line status.txt "^3 Abschnitte: 3 fertig, 0 fehlgeschlagen, 0 fehlen$"

make_rasters "$results"
check "the merge" eval "'$build/floodextent-merge' -c tal.txt >merge.txt"
check_merged_map "$work" "$results"
check_merged_rasters "$results"
finish
