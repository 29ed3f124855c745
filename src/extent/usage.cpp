/*
 * Holds the German help text as one constant and decides from the command line whether and where
 * it is written. The text is handed out unchanged to callers that want to read it, and the same
 * constant goes to a stream when the run starts. The return value tells the caller only whether to
 * stop, not whether anything was written.
 */
#include "extent/usage.h"

#include <cstdio>
#include <cstring>

namespace floodlib {

namespace {

// One line per option, the option column 27 characters wide; every line
// fits a terminal of 80 columns.
constexpr const char* kUsage =
    "Aufruf: floodextent -DGM=<Datei> -PRO=<Datei> -ACHSE=<Datei> -WSP=<Datei> ...\n"
    "        floodextent -PAR=<Parameterdatei>\n"
    "Optionen (ganz groß oder ganz klein, in beliebiger Reihenfolge):\n"
    "  -PAR=<Datei>               Parameterdatei, eine Option je Zeile\n"
    "  -DGM=<Datei>               Gelände: .xyz .txt .grd .asc .adf (TIN) .shp .2dm\n"
    "  -PRO=<Datei>               Profilspuren: Linien-Shape, Feld STATION in km\n"
    "  -ACHSE=<Datei>             Gewässerachse: Linien-Shape\n"
    "  -WSP=<Datei>               Wasserstände je Station: .wst .dbf .txt .dat .asc\n"
    "  -WSPTAG=<Spalte>[,...]     Spalte(n) der WST-Tabelle, je Spalte ein Ereignis\n"
    "  -LIN=<Datei>               Dämme, Gräben, Rohre: Shape, Feld TYP; mehrfach\n"
    "  -GEBIET=<Datei>            hydraulische Grenze: Polygon-Shape\n"
    "  -STRECKE=<Von>,<Bis>       nur Profile von Station <Von> bis <Bis> km\n"
    "  -DIST=<Abstand>            Zwischenprofile: Abstand höchstens <Abstand> km\n"
    "  -DELTA=<Von>,<Bis>,<Diff>  Tiefenklassen in m: ab <Von> je <Diff> bis <Bis>\n"
    "  -GEL=SPERRE|NOSPERRE       SPERRE: Wasser nur über nasses Gelände (Vorgabe)\n"
    "  -AUSGABE=<Datei>           Ergebnis-Shape (Vorgabe KAVENTO.SHP)\n"
    "  -SAVESOL                   Knoten, Wasserstand, Tiefe: <Ausgabe>_sol.shp\n"
    "  -SAVETRI                   Elemente des Netzes: <Ausgabe>_tri.shp\n"
    "  -SAVE2DM                   Netz als 2DM-Datei: <Ausgabe>.2dm\n"
    "  -RASTER=<Zellgröße>        Raster von Tiefe und Wasserspiegel, Zelle in m\n"
    "  -BILD                      Vorschaubild je Ereignis: <Ausgabe>.png\n"
    "  -OUTPUT=<0..9>             Umfang der Fortschrittsausgabe (Vorgabe 0)\n"
    "  -THREADS=<Anzahl>          Threads der Berechnung (Vorgabe: alle Kerne)\n"
    "  -h, --help                 diese Übersicht\n"
    "Pflicht sind -DGM, -PRO, -ACHSE und -WSP. Die Profile müssen auf beiden Ufern\n"
    "bis ins trockene Gelände reichen. Fehlende Werte von -DELTA: <Von> 0, <Bis> die\n"
    "größte Wassertiefe, <Diff> ein Zehntel von <Bis> - <Von>, auf ganze cm\n"
    "aufgerundet (höchstens zehn Klassen). Klassen unter 0 zeigen trockenes Gelände\n"
    "bis zu dieser Höhe über dem Wasserspiegel und zählen nicht zur überschwemmten\n"
    "Fläche. -GEL=NOSPERRE: jeder Knoten unter dem Wasserspiegel ist nass (mit -LIN\n"
    "gilt SPERRE).\n";

// Compares the whole argument and its case, so "-H" and "-DGM=-h" are no request for help. The
// argument must not be null, as strcmp reads it.
bool IsHelpOption(const char* argument) {
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

} // namespace

// The pointer refers to string literals, so it stays valid for the whole run and must not be
// freed.
const char* UsageText() {
    return kUsage;
}

bool WriteUsageIfWanted(int argc, const char* const* argv) {
    // Starts at 1 to pass over the program name. Help counts at any position: with "floodextent
    // -DGM=a.xyz --help" argc is 3, i = 1 does not match and i = 2 does.
    for (int i = 1; i < argc; ++i) {
        if (IsHelpOption(argv[i])) {
            std::fputs(kUsage, stdout);
            // Returning at the first match keeps the text from being written twice for "-h
            // --help".
            return true;
        }
    }
    // Also covers an argc of 0, where the loop has looked at nothing.
    if (argc <= 1) {
        std::fputs(kUsage, stderr);
    }
    return false;
}

} // namespace floodlib
