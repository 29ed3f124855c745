/*
 * Checks the file readers and the polygon writer against samples in test_daten, mainly by counts
 * and sums rather than full contents. TestFile hands one function or lambda per case to RunCase,
 * between BeginSuite and EndSuite, and each returns true when the result matches. The helpers load
 * into lists of their own and hand back plain numbers or a verdict, so no case builds on what
 * another has loaded. The terrain cases are rows of a table that a single function works through.
 * Paths are relative, so the suite has to start in the directory that holds test_daten.
 */
#include "base/path.h"
#include "check/check.h"
#include "check/suites.h"
#include "file/achse_loader.h"
#include "file/dgm.h"
#include "file/linien.h"
#include "file/profil_loader.h"
#include "file/writers.h"
#include "file/wsp_loader.h"
#include "parameter/parameter.h"
#include "xy/achse.h"
#include "xy/elements.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/profiles.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace floodlib {

namespace {

// Every loader runs at this detail level, the writer at the next.
constexpr int kLoadDebug = 8;
constexpr int kWriteDebug = 9;

struct TCorner {
    int X;
    int Y;
};

// Allocates the ring and one point of height 0 per corner, in the order given. Callers list each
// corner once and do not repeat the first at the end.
TErgebnisPolygon* MakeRing(std::initializer_list<TCorner> corners) {
    TErgebnisPolygon* ring = new TErgebnisPolygon(0);
    for (const TCorner& c : corners) {
        ring->AddPoint(new TXYZ(c.X, c.Y, 0));
    }
    return ring;
}

// The sum of the bytes of fileName read in text mode, each 0 to 255.
long ByteSum(const std::string& fileName) {
    FILE* file = OpenFile(fileName, "r");
    if (file == nullptr) {
        // No real sum is negative, so a file that cannot be opened never matches an expected
        // total.
        return -1;
    }
    long sum = 0;
    // c has to be an int: in a char, the byte 255 could not be told from EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        sum += c;
    }
    std::fclose(file);
    return sum;
}

bool WritesResultPolygons() {
    TErgebnisPolygonList polygons;
    polygons.push_back(MakeRing({{10000, 10000}, {30000, 10000}, {30000, 30000}, {10000, 30000}}));
    // The fifth corner is the centre of the square, so the last two sides cut a notch into it. The
    // whole ring lies inside the first one.
    polygons.push_back(
        MakeRing({{15000, 15000}, {25000, 15000}, {25000, 25000}, {15000, 25000}, {20000, 20000}}));
    // With Y pointing up, this triangle runs clockwise, while the two rings before it run
    // counterclockwise.
    polygons.push_back(MakeRing({{45000, 25000}, {55000, 25000}, {55000, 15000}}));
    const std::string fileName = "test_daten\\ergebnispolygone.shp";
    SaveResultPolygons(fileName, &polygons, kWriteDebug);
    // The total belongs to a text mode read. On Windows that mode turns CR LF into LF and ends at
    // byte 26, so a binary read could give another number. An intended change to the written bytes
    // needs a new total here.
    return ByteSum(fileName) == 10322;
}

bool ReadsParameterFile() {
    // The first entry takes the place of the program name, so the count of 2 covers just one real
    // argument.
    const char* argv[] = {"test", "-par=test_daten\\test.par"};
    TParameter p(2, argv);
    // The chain stops at the first mismatch. StreckeVon and StreckeBis are compared without a
    // tolerance, so parsing has to yield exactly the double that the literals 123.34 and 123.78
    // denote.
    return p.ParGiven && p.DgmGiven && p.DgmFileName == "egal.shp" && p.ProGiven &&
           p.ProFileName == "egal.shp" && p.WspGiven && p.WspFileName == "egal.shp" &&
           p.AchseGiven && p.AchseFileName == "egal.shp" && p.GebietGiven &&
           p.GebietFileName == "total egal.shp" && p.GelGiven && p.Sperre && p.DeltaGiven &&
           p.DeltaVon == 0 && p.DeltaBis == 100 && p.DeltaDiff == 23 && p.StreckeGiven &&
           p.StreckeVon == 123.34 && p.StreckeBis == 123.78 && p.AusgabeGiven &&
           p.AusgabeFileName == "egal.shp" && p.SaveTri;
}

size_t ProfileCount(const char* fileName) {
    TProfilList profiles;
    LoadProfiles(fileName, &profiles, nullptr, -9999.9, 9999.9, kLoadDebug);
    return profiles.size();
}

// Adds up the heights over all points of all structures, which catches wrong heights that a mere
// count would miss. The sum is a long long so that many int heights cannot overflow it.
long long SumOfZ(const TProfilList& structures) {
    long long sum = 0;
    for (const TProfil* structure : structures) {
        // A structure may have no point list at all; it then adds nothing.
        if (structure->PointList != nullptr) {
            for (const TPoint* point : *structure->PointList) {
                sum += point->Z;
            }
        }
    }
    return sum;
}

struct TStructureCounts {
    size_t Dams;
    size_t Ditches;
    size_t Pipes1;
    size_t Pipes2;
    long long DamZ;
    long long DitchZ;
};

TStructureCounts LoadStructures(const char* fileName) {
    TProfilList dams, ditches, pipes1, pipes2;
    LoadLinien(fileName, &dams, &ditches, &pipes1, &pipes2, kLoadDebug);
    // The values must follow the field order of TStructureCounts. The four sizes share one type,
    // so swapping two of them would still compile. The sums are taken here because the lists end
    // with this function.
    return {dams.size(),   ditches.size(), pipes1.size(),
            pipes2.size(), SumOfZ(dams),   SumOfZ(ditches)};
}

// Loads each tag of fileName into a list of its own, all before any count
// is compared, and tells whether the sizes are the expected ones.
bool LoadsWstColumns(const char* fileName, const std::vector<std::string>& tags,
                     const std::vector<size_t>& expected) {
    // The vector holds pointers, so each list keeps its address when the vector grows.
    std::vector<std::unique_ptr<TProfilList>> lists;
    for (const std::string& tag : tags) {
        lists.push_back(std::make_unique<TProfilList>());
        LoadWsp(fileName, lists.back().get(), tag, kLoadDebug);
    }
    // Tags and expected sizes are paired by position. The loop runs over expected, which therefore
    // must not be longer than tags.
    for (size_t i = 0; i < expected.size(); ++i) {
        if (lists[i]->size() != expected[i]) {
            return false;
        }
    }
    return true;
}

size_t WspCount(const char* fileName, const std::string& tag) {
    TProfilList levels;
    LoadWsp(fileName, &levels, tag, kLoadDebug);
    return levels.size();
}

bool LoadsAchse() {
    TGewaesserAchseList axes;
    LoadAchse("test_daten\\achse.shp", &axes, kLoadDebug);
    // The order of the tests matters: axes[0] is touched only once there is exactly one axis, and
    // its point list only once it is known to exist.
    return axes.size() == 1 && axes[0]->PointList != nullptr && axes[0]->PointList->size() == 4788;
}

bool LoadsHydGrenze() {
    TXYZList boundary;
    LoadHydGrenze("test_daten\\hydgrenze.shp", &boundary, kLoadDebug);
    return boundary.size() == 14;
}

// Elements are not compared where kAnyElements is expected.
constexpr long kAnyElements = -1;

// One row of the terrain table: what to load, how to limit it and what must come out.
struct TDgmCase {
    const char* Title;
    const char* FileName;
    std::vector<TCorner> Boundary; // empty: no boundary polygon
    size_t Nodes;
    long Elements;
};

// The boundary list is created only when the row has corners; otherwise LoadDgm receives a null
// pointer, not an empty list. Corner order is kept.
bool LoadsDgm(const TDgmCase& c) {
    TNodeList nodes;
    TElementList elements;
    std::unique_ptr<TXYZList> boundary;
    if (!c.Boundary.empty()) {
        boundary = std::make_unique<TXYZList>();
        for (const TCorner& corner : c.Boundary) {
            boundary->AddPoint(new TXYZ(corner.X, corner.Y, 0));
        }
    }
    LoadDgm(c.FileName, &nodes, &elements, boundary.get(), kLoadDebug);
    // The sentinel is tested before the cast, since -1 turned into a size_t would become the
    // largest possible value.
    return nodes.size() == c.Nodes &&
           (c.Elements == kAnyElements || elements.size() == static_cast<size_t>(c.Elements));
}

// The table is static, built on the first call, and stays alive until the program ends, so
// references to its rows remain valid. The first two rows load the same file: the boundary cuts it
// from 114 nodes and 218 elements to 71 and 110. Corner coordinates reach about 827 million, which
// still fits a 32-bit int.
const std::vector<TDgmCase>& DgmCases() {
    static const std::vector<TDgmCase> cases = {
        {"Test DGM-TIN ohne Begrenzungspolygon laden:",
         "test_daten\\dgmtin\\tnxy.adf",
         {},
         114,
         218},
        {"Test DGM-TIN mit Begrenzungspolygon laden:",
         "test_daten\\dgmtin\\tnxy.adf",
         {{807711500, 246716800},
          {807711500, 262559500},
          {826648700, 262559500},
          {826648700, 246716800}},
         71,
         110},
        {"Test DGM-TIN2 ohne Begrenzungspolygon laden:",
         "test_daten\\dgmtin2\\tnxy.adf",
         {},
         19,
         28},
        {"Test DGM-GRD mit Begrenzungspolygon laden:",
         "test_daten\\dgm.grd",
         {{807811000, 246716800},
          {807811000, 262559500},
          {826648700, 262559500},
          {826648700, 246716800}},
         24624,
         kAnyElements},
        {"Test DGM-XYZ ohne Begrenzungspolygon laden:",
         "test_daten\\dgm.xyz",
         {},
         10,
         kAnyElements},
        {"Test DGM-XYZ ohne Begrenzungspolygon laden:",
         "test_daten\\dgm_gross.xyz",
         {},
         1126,
         kAnyElements},
        {"Test DGM-XYZ ohne Begrenzungspolygon laden:",
         "test_daten\\dgm_ziemlich_gross.xyz",
         {},
         43332,
         kAnyElements},
        {"Test DGM-XYZ ohne Begrenzungspolygon laden:",
         "test_daten\\dgm_sehr_gross.xyz",
         {},
         98636,
         kAnyElements},
        {"Test DGM-SHP ohne Begrenzungspolygon laden:",
         "test_daten\\dgm.shp",
         {},
         114,
         kAnyElements},
        {"Test DGM-SHP mit Begrenzungspolygon laden:",
         "test_daten\\dgm2.shp",
         {{349478100, 587483400},
          {349478100, 587493600},
          {349516400, 587493600},
          {349516400, 587483400}},
         28287,
         kAnyElements},
        {"Test DGM-2DM ohne Begrenzungspolygon laden:", "test_daten\\dgm.2dm", {}, 1126, 2225},
    };
    return cases;
}

} // namespace

void TestFile() {
    BeginSuite("Test Datei Ein- und Ausgabe\n");

    RunCase("Test Ergebnispolygon schreiben:", WritesResultPolygons);
    RunCase("Test Parameterdatei laden:", ReadsParameterFile);
    RunCase("Test Profilspuren laden:",
            [] { return ProfileCount("test_daten\\profile.shp") == 8; });
    RunCase("Test Z-Profilspuren laden:",
            [] { return ProfileCount("test_daten\\profilez.shp") == 5; });
    RunCase("Test Strukturen als Linien laden:", [] {
        TStructureCounts s = LoadStructures("test_daten\\linien.shp");
        return s.Dams == 5 && s.Ditches == 4 && s.Pipes1 == 0 && s.Pipes2 == 0;
    });
    // Counts alone would not show whether heights were read, so this case also compares the height
    // sums of the dams and ditches.
    RunCase("Test Strukturen als Polygone laden:", [] {
        TStructureCounts s = LoadStructures("test_daten\\linien3.shp");
        return s.Dams == 1 && s.Ditches == 1 && s.Pipes1 == 0 && s.Pipes2 == 0 && s.DamZ == 22000 &&
               s.DitchZ == 29000;
    });
    RunCase("Test Wasserstände als TXT laden:",
            [] { return WspCount("test_daten\\wsp.txt", "") == 2834; });
    RunCase("Test Wasserstände als DBF laden:",
            [] { return WspCount("test_daten\\wsp.dbf", "") == 32; });
    RunCase("Test Wasserstände als WST laden:",
            [] { return WspCount("test_daten\\mosel.wst", "W(HQ100)") == 2375; });
    RunCase("Test Wasserstände als WST laden:", [] {
        // The tags contain quotes, a backslash and outer blanks, and are passed on unchanged. The
        // sizes differ from tag to tag, so a mixed-up column shows at once; the last tag is
        // expected to load nothing.
        return LoadsWstColumns("test_daten\\test.wst",
                               {"Dies ist ein langer Bezeichner", "Ein \"sehr\" langer Bezeichner",
                                "Bez \\ Mez", "Normal  ", " Einfach  ", "  Langabernormal   "},
                               {11, 10, 9, 8, 7, 0});
    });
    RunCase("Test Wasserstände als WST laden:", [] {
        return LoadsWstColumns("test_daten\\DEMO-HWM.wst",
                               {"Demo-1960", "Demo-1970", "Demo-1980", "Demo-1990"},
                               {14, 12, 25, 20});
    });
    RunCase("Test Gewässerachse laden:", LoadsAchse);
    RunCase("Test Hydraulische Grenze laden:", LoadsHydGrenze);
    // The lambda refers to the row inside the static table, not to a copy that would end with the
    // loop pass.
    for (const TDgmCase& c : DgmCases()) {
        RunCase(c.Title, [&c] { return LoadsDgm(c); });
    }

    EndSuite();
}

} // namespace floodlib
