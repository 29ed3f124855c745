# Shared by the cluster tests, sourced with the build directory (floodextent,
# the cluster scripts and test_daten) as $build: the sample valley cut into
# three reaches, the run over the whole valley, and the checks of a merged map
# against that run.
set -euo pipefail
export LC_ALL=C

floods=(HQ10 HQ100 HQextrem)
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Runs COMMAND; its failure is a failed check with MESSAGE.
check() {
    local message=$1
    shift
    "$@" || fail "$message"
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures checks failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# Whether the file holds a line matching the extended regular expression (as
# ISO-8859-1 bytes: the pattern is given in UTF-8 and converted).
has_line() {
    grep -q -E -- "$(printf '%s' "$2" | iconv -f UTF-8 -t ISO-8859-1)" "$1"
}

# Writes into FOLDER the manifest tal.txt: the sample valley in three reaches
# that share the traces at 5.75 and 6.45, three floods from the WST table set
# by the manifest over the parameter file's -WSP, and the middle reach's dike
# read from FOLDER/mitte_deich/ (which restore_dike fills). The reaches are
# cut where the valley's water crosses the traces whole: at 5.85 the extreme
# flood reaches a hollow across the trace, which neither reach sees alone.
make_reaches() {
    local folder=$1
    ln -s "$build/test_daten" "$folder/daten"
    sed 's#test_daten/#daten/#' "$build/test_daten/tal.par" >"$folder/tal.par"
    local floods_option="-WSP=daten/tal_wsp.wst;-WSPTAG=HQ10,HQ100,HQextrem"
    cat >"$folder/tal.txt" <<MANIFEST
# Das Beispieltal in drei Abschnitten, die sich ihre Endprofile teilen
oben;tal.par;-STRECKE=5.15,5.75;$floods_option

mitte;tal.par;-STRECKE=5.75,6.45;$floods_option;-LIN=mitte_deich/tal_deich.shp
 unten ; tal.par ; -STRECKE=6.45,7.15 ; $floods_option
MANIFEST
}

restore_dike() {
    mkdir -p "$1/mitte_deich"
    cp "$build"/test_daten/tal_deich.* "$1/mitte_deich/"
}

# floodextent over the whole valley with the reaches' options, into FOLDER/ganz/.
reference_run() {
    local folder=$1 data=$build/test_daten
    mkdir -p "$folder/ganz"
    "$build/floodextent" "-DGM=$data/tal_dgm.xyz" "-PRO=$data/tal_profile.shp" \
        "-ACHSE=$data/tal_achse.shp" "-WSP=$data/tal_wsp.wst" -WSPTAG=HQ10,HQ100,HQextrem \
        "-LIN=$data/tal_deich.shp" "-GEBIET=$data/tal_gebiet.shp" -GEL=SPERRE \
        -DELTA=0,2.5,0.5 -DIST=0.05 "-AUSGABE=$folder/ganz/ganz.shp" 2>"$folder/ganz/ganz.log"
}

# Per class of a layer: DIFF, area, validity, outer rings, holes (one line each).
class_figures() {
    local file=$1 layer=$2 geometry=$3
    ogrinfo -ro -q -dialect SQLite -sql "SELECT DIFF, ST_Area($geometry) AS a, \
ST_IsValid($geometry) AS v, ST_NumGeometries($geometry) AS n, \
ST_NRings($geometry) - ST_NumGeometries($geometry) AS h FROM \"$layer\" ORDER BY DIFF" "$file" |
        awk '/ = / { value[++k] = $NF } k == 5 { print value[1], value[2], value[3], value[4], value[5]; k = 0 }'
}

# Compares two "<key> <area>" lists: the same keys, each area within 0.1 %.
areas_agree() {
    awk 'NR == FNR { reference[$1] = $2; next }
         { seen[$1] = 1; if (!($1 in reference) || ($2 - reference[$1]) ^ 2 > (0.001 * reference[$1]) ^ 2) bad = 1 }
         END { for (k in reference) if (!(k in seen)) bad = 1; exit bad }' "$1" "$2"
}

# Checks the merged map in OUTPUT (named after the manifest tal.txt) against
# the run over the whole valley in FOLDER/ganz: per flood one record per
# class, each valid, within 0.1 % of the single run's area and with as many
# outer rings and holes (no sliver or gap where the reaches meet); the summed
# area table within 0.1 % of the single run's.
check_merged_map() {
    local folder=$1 output=$2 flood merged reference
    for flood in "${floods[@]}"; do
        merged=$(class_figures "$output/tal_$flood.gpkg" "tal_$flood" geom)
        reference=$(class_figures "$folder/ganz/ganz_$flood.shp" "ganz_$flood" geometry)
        check "$flood: the single run has its classes" test "$(wc -l <<<"$reference")" -eq 5
        check "$flood: one record per class, as in the single run" \
            test "$(awk '{ print $1 }' <<<"$merged")" = "$(awk '{ print $1 }' <<<"$reference")"
        check "$flood: every merged class is valid" test -z "$(awk '$3 != 1' <<<"$merged")"
        check "$flood: the classes' areas within 0.1 % of the single run" \
            areas_agree <(awk '{ print $1, $2 }' <<<"$reference") <(awk '{ print $1, $2 }' <<<"$merged")
        check "$flood: outer rings and holes per class as in the single run: $(tr '\n' '|' <<<"$merged")" \
            test "$(awk '{ print $1, $4, $5 }' <<<"$merged")" = "$(awk '{ print $1, $4, $5 }' <<<"$reference")"
    done
    check "the summed area table within 0.1 % of the single run's" areas_agree \
        <(awk -F';' 'NR > 1 { print $1 ";" $2 ";" $3, $5 }' "$folder/ganz/ganz_flaechen.csv") \
        <(awk -F';' 'NR > 1 { print $1 ";" $2 ";" $3, $5 }' "$output/tal_flaechen.csv")
    check "the area table keeps its header" \
        test "$(head -n 1 "$output/tal_flaechen.csv")" = "Ereignis;Art;Von_m;Bis_m;Flaeche_m2"
}

# Writes for every reach and flood a depth and a level raster as floodextent
# names them (<base>_<flood>_tiefe.tif, _wsp.tif), COGs on one 2 m grid with
# NoData outside the reach's classes.
make_rasters() {
    local output=$1 reach flood base
    for reach in oben mitte unten; do
        for flood in "${floods[@]}"; do
            base="$output/$reach/${reach}_$flood"
            gdal_rasterize -q -a DIFF -tr 2 2 -tap -a_nodata -9999 -ot Float32 "$base.shp" "$base.raw.tif"
            gdal_translate -q -of COG "$base.raw.tif" "${base}_tiefe.tif"
            gdal_translate -q -of COG -scale 0 1 40 41 "$base.raw.tif" "${base}_wsp.tif"
            rm "$base.raw.tif"
        done
    done
}

# The value of RASTER at x y ("" for NoData).
raster_value() {
    gdallocationinfo -valonly -geoloc "$1" "$2" "$3" | sed 's/^-9999$//'
}

# The cells of RASTER that hold a value (not NoData).
valid_cells() {
    GDAL_PAM_ENABLED=NO gdalinfo -stats "$1" 2>/dev/null |
        awk '/^Size is / { gsub(",", ""); cells = $3 * $4 }
             /STATISTICS_VALID_PERCENT=/ { split($0, kv, "="); print int(cells * kv[2] / 100 + 0.5) }'
}

# Checks the mosaics: a VRT per flood and kind, its COG; the mosaic holds
# the reaches' valued cells (where one reach's NoData lies over its
# neighbour's values, the neighbour's show), and at a point inside each class
# of each reach the reach's own value.
check_merged_rasters() {
    local output=$1 reach flood kind point own cells
    for flood in "${floods[@]}"; do
        for kind in tiefe wsp; do
            check "$flood $kind: the VRT mosaic" test -f "$output/tal_${flood}_$kind.vrt"
            check "$flood $kind: the COG" has_line <(gdalinfo "$output/tal_${flood}_$kind.tif") "LAYOUT=COG"
            cells=0
            for reach in oben mitte unten; do
                cells=$((cells + $(valid_cells "$output/$reach/${reach}_${flood}_$kind.tif")))
            done
            # Only the cells on the shared traces count twice in the sum;
            # GDAL gives the share of valued cells to 0.01 %.
            check "$flood $kind: the mosaic's valued cells are the reaches'" \
                awk -v m="$(valid_cells "$output/tal_${flood}_$kind.vrt")" -v r="$cells" \
                'BEGIN { exit !(m <= 1.001 * r && m >= 0.99 * r) }'
            for reach in oben mitte unten; do
                while read -r point; do
                    own=$(raster_value "$output/$reach/${reach}_${flood}_$kind.tif" $point)
                    [ -n "$own" ] || continue
                    check "$flood $kind $reach at $point: the mosaic has the reach's value" \
                        test "$(raster_value "$output/tal_${flood}_$kind.vrt" $point)" = "$own"
                    check "$flood $kind $reach at $point: the COG has the reach's value" \
                        test "$(raster_value "$output/tal_${flood}_$kind.tif" $point)" = "$own"
                done < <(ogrinfo -ro -q -dialect SQLite -sql "SELECT ST_X(p) AS x, ST_Y(p) AS y FROM \
(SELECT ST_PointOnSurface(geometry) AS p FROM \"${reach}_$flood\")" \
                    "$output/$reach/${reach}_$flood.shp" |
                    awk '/ x \(/ { x = $NF } / y \(/ { print x, $NF }')
            done
        done
    done
}
