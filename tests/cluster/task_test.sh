#!/usr/bin/env bash
# The cluster scripts without a scheduler, as a cloud batch service or a
# Kubernetes indexed job runs them: the manifest's errors, the index from each
# batch system's variable, the manifest's options over the parameter file's,
# skipping what is done, the status report, the submission line and the
# merged map of the sample valley's three reaches against one run over it.
#   task_test.sh <build directory>
build=$(cd "$1" && pwd)
source "$(dirname "$0")/cluster_support.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
batch_variables=(SLURM_ARRAY_TASK_ID AWS_BATCH_JOB_ARRAY_INDEX JOB_COMPLETION_INDEX BATCH_TASK_INDEX)
for variable in "${batch_variables[@]}"; do
    unset "$variable"
done

task() { "$build/floodextent-task" "$@"; }
status() { "$build/floodextent-status" "$@"; }

# Runs a script of the cluster with the manifest TEXT (in case.txt) and the
# further arguments; it must end with the error block NUMBER and exit code 2.
expect_error() {
    local number=$1 text=$2 code=0
    shift 2
    printf '%s' "$text" >case.txt
    "$@" >case.out 2>case.err || code=$?
    check "error $number from '$*' on '$text': exit code $code" test "$code" -eq 2
    check "error $number from '$*' on '$text': its block" \
        has_line case.err "^->Fehler \($number\)$"
    check "error $number from '$*' on '$text': its block's end" \
        has_line case.err "^<-Fehler \($number\)$"
}

# --- the manifest's and the index's errors ---
touch empty.par
expect_error 2490 "" task missing.txt 1
expect_error 2491 "oben" task case.txt 1
expect_error 2491 ";empty.par" task case.txt 1
expect_error 2492 "ob en;empty.par" task case.txt 1
expect_error 2492 "-oben;empty.par" task case.txt 1
expect_error 2493 $'oben;empty.par\n\noben;empty.par' task case.txt 1
expect_error 2494 "oben;missing.par" task case.txt 1
expect_error 2495 "oben;empty.par;-ausgabe=x.shp" task case.txt 1
expect_error 2495 "oben;empty.par;-PAR=x.par" task case.txt 1
expect_error 2496 $'# nur ein Kommentar\n\n' task case.txt 1
expect_error 1491 "oben;empty.par" task case.txt
expect_error 1492 "oben;empty.par" task case.txt 0
expect_error 1492 "oben;empty.par" task case.txt 2
expect_error 1492 "oben;empty.par" task case.txt x
expect_error 1492 "oben;empty.par" env AWS_BATCH_JOB_ARRAY_INDEX=1 "$build/floodextent-task" case.txt
expect_error 1490 "oben;empty.par" task case.txt 1 2
expect_error 1493 "oben;empty.par" "$build/floodextent-array" -p 0 case.txt
expect_error 1493 "oben;empty.par" "$build/floodextent-merge" -t -1 case.txt

# --- the three reaches, each task given its index by another batch system ---
make_reaches "$work"
reference_run "$work"
results=$work/tal_ergebnis
check "status before any run exits with 1" eval "! status tal.txt >status.txt"
check "status before any run: every reach missing" \
    test "$(awk '$3 == "fehlt" { print $2 }' status.txt | tr '\n' ' ')" = "oben mitte unten "
check "status before any run: the totals" has_line status.txt "^3 Abschnitte: 0 fertig, 0 fehlgeschlagen, 3 fehlen$"
check "status before any run: all to run" has_line status.txt "^Noch zu rechnen: --array=1-3$"

"$build/floodextent-array" -p 2 tal.txt >array.txt
check "the submission from the terrain file's points" \
    has_line array.txt "^# oben: 96111 Knoten \(DGM-Datei\), 3 Ereignis\(se\): [0-9]+ MB, [0-9]+ min$"
check "the submission's array range" has_line array.txt "^sbatch --array=1-3%2 --job-name=tal --mem=[1-9][0-9]*M --time=0:05:00 "

check "AWS Batch's index 0 runs the first reach" \
    env AWS_BATCH_JOB_ARRAY_INDEX=0 "$build/floodextent-task" tal.txt >run1.txt
check "Kubernetes' index 2 runs the third reach" \
    env JOB_COMPLETION_INDEX=2 "$build/floodextent-task" tal.txt >run3.txt
code=0
env BATCH_TASK_INDEX=1 "$build/floodextent-task" tal.txt >run2.txt || code=$?
check "Google Batch's index 1 runs the second reach, which fails without its dike" test "$code" -eq 2
check "the first reach ran" has_line run1.txt "^Abschnitt 'oben' \(1 von 3\) wird berechnet"
check "the third reach ran" has_line run3.txt "^Abschnitt 'unten' \(3 von 3\) wird berechnet"
check "the second reach ran" has_line run2.txt "^Abschnitt 'mitte' \(2 von 3\) wird berechnet"
check "a failed reach has no marker" test ! -e "$results/mitte/mitte.fertig"
check "a done reach has its marker" test -f "$results/oben/oben.fertig"

# The manifest's options replace the parameter file's: no warning 1106.
check "the manifest's options run without a warning" has_line "$results/oben/oben.log" "^Rückgabewert von floodextent: 0$"
check "one -WSP, the manifest's" test "$(grep -c '^-WSP=' "$results/oben/oben.par")" -eq 1
check "the manifest's -WSP" has_line "$results/oben/oben.par" "^-WSP=daten/tal_wsp.wst$"
check "the manifest's -LIN replaces the parameter file's" \
    test "$(grep '^-LIN=' "$results/mitte/mitte.par")" = "-LIN=mitte_deich/tal_deich.shp"
check "the task sets -AUSGABE" test "$(grep -c '^-AUSGABE=' "$results/mitte/mitte.par")" -eq 1

code=0
status tal.txt >status.txt || code=$?
check "status with a failed reach exits with 1" test "$code" -eq 1
check "status: the first reach done" has_line status.txt "^ +1  oben +fertig$"
check "status: the failed reach with its error number and first error line" \
    has_line status.txt "^ +2  mitte +fehlgeschlagen  Fehler 2201: Konnte 'mitte_deich/tal_deich.shp' nicht zum Lesen öffnen$"
check "status: the third reach done" has_line status.txt "^ +3  unten +fertig$"
check "status: the totals" has_line status.txt "^3 Abschnitte: 2 fertig, 1 fehlgeschlagen, 0 fehlen$"
check "status: the reach to run again" has_line status.txt "^Noch zu rechnen: --array=2$"
expect_error 2499 "" "$build/floodextent-merge" tal.txt
check "no merged map while a reach is not done" test ! -e "$results/tal_HQ10.gpkg"

# The dike back, every index once more: only the failed reach runs.
restore_dike "$work"
cp "$results/oben/oben.log" oben.log
for index in 1 2 3; do
    env SLURM_ARRAY_TASK_ID=$index "$build/floodextent-task" tal.txt >"again$index.txt" ||
        fail "the task of index $index failed when run again"
done
check "a done reach is skipped" has_line again1.txt "^Abschnitt 'oben' \(1 von 3\) ist fertig und wird übersprungen\.$"
check "a done reach keeps its log" cmp -s oben.log "$results/oben/oben.log"
check "the failed reach runs again" has_line again2.txt "^Abschnitt 'mitte': Rückgabewert von floodextent 0\.$"
check "the other done reach is skipped" has_line again3.txt "ist fertig und wird übersprungen"
env SLURM_ARRAY_TASK_ID=3 "$build/floodextent-task" tal.txt 1 >argument.txt
check "the argument comes before the batch system's index" has_line argument.txt "'oben'"

check "status when all are done exits with 0" eval "status tal.txt >status.txt"
check "status: all done" has_line status.txt "^3 Abschnitte: 3 fertig, 0 fehlgeschlagen, 0 fehlen$"
"$build/floodextent-array" tal.txt >array.txt
check "the submission from the logs' node counts" \
    has_line array.txt "^# mitte: [0-9]+ Knoten \(Protokoll\), 3 Ereignis\(se\)"
check "the submission without a limit of tasks at once" has_line array.txt "^sbatch --array=1-3 "

# --- the merged map ---
make_rasters "$results"
check "the merge" eval "'$build/floodextent-merge' -c tal.txt >merge.txt"
check_merged_map "$work" "$results"
check_merged_rasters "$results"
check "the merge leaves no temporary file" test -z "$(find "$results" -maxdepth 1 -name '.*')"

# --- one flood: no flood in the file names ---
printf 'ganz;tal.par\n' >einzeln.txt
check "a manifest of one reach with one flood" eval "task einzeln.txt 1 >einzeln.out"
check "its result is done" test -f einzeln_ergebnis/ganz/ganz.fertig
check "its merge" eval "'$build/floodextent-merge' einzeln.txt >merge.txt"
check "the merged single flood within 0.1 % of the run over the valley" areas_agree \
    <(class_figures "$work/ganz/ganz_HQ100.shp" ganz_HQ100 geometry | awk '{ print $1, $2 }') \
    <(class_figures einzeln_ergebnis/einzeln.gpkg einzeln geom | awk '{ print $1, $2 }')

# --- what makes a done reach run again ---
sed -i 's/^oben;tal.par;/oben;tal.par;-OUTPUT=0;/' tal.txt
task tal.txt 1 >changed.txt
check "a changed manifest line runs its reach again" has_line changed.txt "wird berechnet"
# A failed run leaves the result before it in place: that is no longer done.
sed -i 's/^oben;tal.par;/oben;tal.par;-LIN=fehlt\/deich.shp;/' tal.txt
code=0
task tal.txt 1 >failed.txt || code=$?
check "a done reach whose new run fails exits with 2" test "$code" -eq 2
check "a done reach whose new run fails has no marker" test ! -e "$results/oben/oben.fertig"
check "a done reach whose new run fails keeps its old result" test -f "$results/oben/oben_HQ10.shp"
status tal.txt >status.txt || true
check "status: a done reach whose new run failed" has_line status.txt "^ +1  oben +fehlgeschlagen  Fehler 2201: "
task tal.txt 3 >unchanged.txt
check "an unchanged line is still skipped" has_line unchanged.txt "übersprungen"
rm "$results/unten/unten_HQ100.dbf"
status tal.txt >status.txt || true
check "a reach with a result file missing is not done" \
    has_line status.txt "^ +3  unten +fehlgeschlagen  Rückgabewert 0, aber kein vollständiges Ergebnis"
task tal.txt 3 >missing.txt
check "and runs again" has_line missing.txt "wird berechnet"
# A task killed while floodextent ran: its log has no end.
rm "$results/unten/unten.fertig"
head -n 5 "$results/unten/unten.log" >cut.log && mv cut.log "$results/unten/unten.log"
status tal.txt >status.txt || true
check "status: a killed task" has_line status.txt "^ +3  unten +fehlgeschlagen  abgebrochen oder läuft noch"
finish
