# The shared part of floodextent-task, floodextent-array, floodextent-status
# and floodextent-merge (sourced, not run): the reach manifest, the parameter
# file of one reach, its completion marker and its result files, and the
# numbered messages in floodextent's own form.
#
# A manifest has one reach per line, its fields separated by ';':
#   <name>;<parameter file>[;<option>]...
# Empty lines and lines beginning with '#' are skipped. The parameter file is
# taken relative to the manifest's folder, and floodextent runs in that folder,
# so relative paths inside the parameter files and in the options are taken
# from there too.

set -euo pipefail
# File names and texts are ISO-8859-1 bytes, as everywhere in floodlib.
export LC_ALL=C

# Writes a text of these scripts (UTF-8 in the source) in ISO-8859-1.
latin1() {
    printf '%s' "$1" | iconv -f UTF-8 -t ISO-8859-1
}

# Writes the numbered block "->KIND (NUMBER)" ... "<-KIND (NUMBER)" on
# standard error, FORMAT filled in with the further arguments.
#   report_block KIND NUMBER FORMAT [ARGUMENT ...]
report_block() {
    local kind=$1 number=$2 format=$3
    shift 3
    {
        printf -- '->%s (%s)\n' "$kind" "$number"
        # shellcheck disable=SC2059 # the format is the message
        printf -- "$(latin1 "$format")\n" "$@"
        printf -- '<-%s (%s)\n' "$kind" "$number"
    } >&2
}

# The error block "->Fehler (NUMBER)"; exits with 2.
error() {
    report_block Fehler "$@"
    exit 2
}

# The same as a warning, "->Warnung (NUMBER)"; the run goes on.
warning() {
    report_block Warnung "$@"
}

# Prints a line of progress (FORMAT and its arguments) on standard output.
say() {
    local format=$1
    shift
    # shellcheck disable=SC2059
    printf -- "$(latin1 "$format")\n" "$@"
}

trim() {
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    printf '%s' "${text%"${text##*[![:space:]]}"}"
}

# The name of the option on LINE in capitals (DGM for "-dgm=x.xyz"), or nothing
# for a line that holds no option.
option_name() {
    local text
    text=$(trim "$1")
    [ "${text:0:1}" = "-" ] || return 0
    text=${text#-}
    text=${text%%=*}
    printf '%s' "${text^^}"
}

# The folder a task writes into: the one given, or <manifest without its
# extension>_ergebnis beside the manifest.
output_root() {
    local manifest=$1 given=$2 stem
    if [ -n "$given" ]; then
        mkdir -p "$given" 2>/dev/null ||
            error 4490 "Konnte den Ausgabeordner '%s' nicht anlegen.\nBitte Pfad und Rechte prüfen." "$given"
        (cd "$given" && pwd)
        return
    fi
    stem=$(basename "$manifest")
    printf '%s/%s_ergebnis' "$manifest_dir" "${stem%.*}"
}

# Reads MANIFEST into manifest_dir (absolute), reach_names, reach_parameter_files
# (absolute), reach_options (one option per line) and reach_lines (the line
# numbers), checking every line: a reach's name is a file and job name, unique
# in the manifest; -AUSGABE and -PAR are the task's own.
read_manifest() {
    local manifest=$1 number=0 line name file option field
    local -a fields
    local -A first_line=()
    [ -f "$manifest" ] && [ -r "$manifest" ] ||
        error 2490 "Konnte das Manifest '%s' nicht zum Lesen öffnen.\nBitte den Pfad prüfen." "$manifest"
    manifest_dir=$(cd "$(dirname "$manifest")" && pwd)
    reach_names=() reach_parameter_files=() reach_options=() reach_lines=()
    while IFS= read -r line || [ -n "$line" ]; do
        number=$((number + 1))
        line=$(trim "$line")
        [ -z "$line" ] || [ "${line:0:1}" = "#" ] && continue
        IFS=';' read -r -a fields <<<"$line"
        name=$(trim "${fields[0]}")
        file=$(trim "${fields[1]:-}")
        [ -n "$name" ] && [ -n "$file" ] ||
            error 2491 "Zeile %d des Manifests '%s' nennt keinen Abschnitt mit Parameterdatei.\nErwartet wird <Name>;<Parameterdatei>[;<Option>]..." "$number" "$manifest"
        [[ $name =~ ^[A-Za-z0-9][A-Za-z0-9._-]*$ ]] ||
            error 2492 "Der Name '%s' in Zeile %d des Manifests '%s' ist kein gültiger Abschnittsname.\nErlaubt sind Buchstaben A-Z, Ziffern, '.', '_' und '-' (nicht am Anfang)." "$name" "$number" "$manifest"
        [ -z "${first_line[$name]:-}" ] ||
            error 2493 "Der Abschnitt '%s' steht in Zeile %d und in Zeile %d des Manifests '%s'.\nJeder Abschnitt braucht einen eigenen Namen." "$name" "${first_line[$name]}" "$number" "$manifest"
        first_line[$name]=$number
        option=""
        for field in "${fields[@]:2}"; do
            field=$(trim "$field")
            [ -n "$field" ] || continue
            case $(option_name "$field") in
            AUSGABE | PAR)
                error 2495 "Zeile %d des Manifests '%s' setzt '%s'.\nDie Ausgabe und die Parameterdatei legt der Abschnittslauf selbst fest: bitte die Option entfernen." "$number" "$manifest" "$field"
                ;;
            esac
            option+="$field"$'\n'
        done
        [ "${file:0:1}" = "/" ] || file="$manifest_dir/$file"
        reach_names+=("$name")
        reach_parameter_files+=("$file")
        reach_options+=("$option")
        reach_lines+=("$number")
    done <"$manifest"
    [ ${#reach_names[@]} -gt 0 ] ||
        error 2496 "Das Manifest '%s' enthält keinen Abschnitt." "$manifest"
}

# The base of the result files of reach I (index from 0): <root>/<name>/<name>.
reach_base() {
    printf '%s/%s/%s' "$output_root" "${reach_names[$1]}" "${reach_names[$1]}"
}

# Writes the parameter file that reach I runs with: a log line naming the
# reach, -AUSGABE into the reach's folder, the manifest's options, then every
# line of the reach's parameter file except those setting an option that one
# of these sets. floodextent keeps the first value of an option given twice,
# so the manifest's options replace those of the parameter file (a repeated
# -LIN included) without a warning.
reach_parameters() {
    local i=$1 line name
    local -A set_here=([AUSGABE]=1 [PAR]=1)
    while IFS= read -r line; do
        name=$(option_name "$line")
        [ -z "$name" ] || set_here[$name]=1
    done <<<"${reach_options[$i]}"
    [ -f "${reach_parameter_files[$i]}" ] && [ -r "${reach_parameter_files[$i]}" ] ||
        error 2494 "Konnte die Parameterdatei '%s' des Abschnitts '%s' nicht zum Lesen öffnen.\nBitte Zeile %d des Manifests prüfen." "${reach_parameter_files[$i]}" "${reach_names[$i]}" "${reach_lines[$i]}"
    printf "'%s\n" "$(say "Abschnitt '%s' aus Zeile %d des Manifests" "${reach_names[$i]}" "${reach_lines[$i]}")"
    printf -- '-AUSGABE=%s.shp\n' "$(reach_base "$i")"
    printf '%s' "${reach_options[$i]}"
    while IFS= read -r line || [ -n "$line" ]; do
        name=$(option_name "$line")
        [ -n "$name" ] && [ -n "${set_here[$name]:-}" ] && continue
        printf '%s\n' "${line%$'\r'}"
    done <"${reach_parameter_files[$i]}"
}

# The floods of an area table, each once in the order of the table (one empty
# name for a run without -WSPTAG).
table_floods() {
    awk -F';' 'NR > 1 && !seen[$1]++ { print $1 }' "$1"
}

# The part that floodextent adds to a flood's file names: none for a single
# flood, otherwise "_<flood>" with the characters a file name cannot hold as '_'.
flood_suffix() {
    local flood=$1 count=$2
    [ "$count" -gt 1 ] || return 0
    printf '_%s' "$(printf '%s' "$flood" | tr '\001-\037/\\:*?"<>|' '_')"
}

# Whether the result of the run with base BASE is all there: its area table,
# and for each flood of the table its class polygons.
results_complete() {
    local base=$1 flood suffix extension
    local -a floods
    [ -f "${base}_flaechen.csv" ] || return 1
    mapfile -t floods < <(table_floods "${base}_flaechen.csv")
    [ ${#floods[@]} -gt 0 ] || return 1
    for flood in "${floods[@]}"; do
        suffix=$(flood_suffix "$flood" ${#floods[@]})
        for extension in shp shx dbf; do
            [ -f "$base$suffix.$extension" ] || return 1
        done
    done
}

# The completion marker of reach I: written by the task after a successful
# run, it holds the parameter file the result was computed with.
reach_marker() {
    printf '%s.fertig' "$(reach_base "$1")"
}

# Whether reach I is done: its marker holds the parameter file it would run
# with now (so a changed manifest line or parameter file runs it again), and
# its result files are all there.
reach_done() {
    local i=$1 marker
    marker=$(reach_marker "$i")
    [ -f "$marker" ] || return 1
    cmp -s "$marker" <(reach_parameters "$i" 2>/dev/null) || return 1
    results_complete "$(reach_base "$i")"
}

# Ranges of index numbers for --array: "1-3,5" for 1 2 3 5.
index_ranges() {
    local -a numbers=("$@")
    local ranges="" start end n
    start=${numbers[0]}
    end=$start
    for n in "${numbers[@]:1}" ""; do
        if [ -n "$n" ] && [ "$n" -eq $((end + 1)) ]; then
            end=$n
            continue
        fi
        [ "$start" -eq "$end" ] && ranges+="$start," || ranges+="$start-$end,"
        start=$n
        end=$n
    done
    printf '%s' "${ranges%,}"
}
