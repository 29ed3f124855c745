// Values of the river readers that do not fit the int units, and lines
// longer than the int range of centimetres.
#include "file/achse_loader.h"
#include "file/linien.h"
#include "file/profil_loader.h"
#include "file/river_fixture.h"
#include "file/wsp_loader.h"
#include "xy/achse.h"
#include "xy/profiles.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace floodlib {

namespace {

// Builds the expected text for a coordinate or height outside the int range of centimetres;
// 2147483647 cm is 21474836.47 m. The place may contain %s, which the test body replaces by the
// file's path.
std::string NotInCm(const std::string& value, const std::string& place) {
    return "Der Wert " + value + " " + place +
           " lässt sich nicht in ganze Zentimeter umrechnen.\nEs sind nur Zahlen von "
           "-21474836.49 bis 21474836.47 m möglich.\n";
}

// Kept apart from NotInCm because the wording differs and the lower limit is -21474836.48, not
// -21474836.49.
std::string LevelNotInCm(const std::string& value, const std::string& place) {
    return "Der Wasserstand " + value + " " + place +
           " lässt sich nicht in ganze Zentimeter umrechnen.\nEs sind nur Zahlen von "
           "-21474836.48 bis 21474836.47 m möglich.\n";
}

// The limits are those of int in units of 1/10000 km: 2147483647 / 10000 = 214748.3647.
std::string NotAStation(const std::string& value, const std::string& place) {
    return "Die Station " + value + " " + place +
           " lässt sich nicht in 1/10000 km umrechnen.\nEs sind nur Zahlen von -214748.3648 bis "
           "214748.3647 km möglich.\n";
}

// Names the vertex at which the running length passes the limit, here the third one of kLongLine.
const char* const kTooLong = "Die Linie wird beim Punkt (20000000.00, 20000000.00) länger als "
                             "21474836.47 m.\nSo lange Linien sind nicht möglich.\n";

// Width 12 with five decimals just holds 300000.00000, the largest station written below.
const std::vector<TFixtureField> kStation = {{"STATION", FTDouble, 12, 5}};
const std::vector<TFixtureField> kLevelFields = {{"STATION", FTDouble, 12, 5},
                                                 {"WSP", FTDouble, 12, 2}};

// What a case's fixture loads: the lists of every river reader.
struct TRiverLists {
    TProfilList Profiles;
    TProfilList Levels;
    // Handed to LoadLinien as its four separate output lists, in index order.
    TProfilList Structures[4];
    TGewaesserAchseList Axes;
    TXYZList Boundary;

    // Sums over all the lists, so an object that ends up in an unexpected list is counted too.
    size_t Loaded() const {
        size_t count = Profiles.size() + Levels.size() + Axes.size() + Boundary.size();
        for (const TProfilList& list : Structures)
            count += list.size();
        return count;
    }
};

// Declared ahead because the two types need each other: a case's Write takes the fixture, and the
// fixture derives from an interface parameterised with the case.
class TRiverValues;

// A river file, how it is loaded, the error (%s in Message: the path of
// Named) and how many objects the lists hold afterwards.
struct TRiverValueCase {
    const char* Name;
    // Takes the fixture as const, which works because its writing methods are const.
    std::function<void(const TRiverValues&)> Write;
    std::function<void(const std::string& folder, TRiverLists*)> Load;
    int Code;
    // Left empty where Message has no %s, since it is used only for that replacement.
    const char* Named;
    std::string Message;
    // Objects read before the faulty one stay in the list; the faulty one itself must not be
    // there.
    size_t Kept;
};

void PrintTo(const TRiverValueCase& c, std::ostream* out) {
    *out << c.Name;
}

// The using declarations make inherited members public. The Write functions are lambdas outside
// the class and could not call protected members such as WriteShapes.
class TRiverValues : public TRiverFixture, public ::testing::WithParamInterface<TRiverValueCase> {
public:
    using TRiverFixture::PathOf;
    using TRiverFixture::WriteFile;
    using TRiverFixture::WriteShapes;
    using TRiverFixture::WriteTable;
};

TEST_P(TRiverValues, EndInANumberedErrorAndNothingLoadedHalf) {
    const TRiverValueCase& c = GetParam();
    TCapturedReports reports;
    c.Write(*this);
    TRiverLists lists;
    // The loaders append a bare file name to the folder, hence the slash.
    EXPECT_THROW(c.Load(Folder + "/", &lists), std::runtime_error);
    std::string message = c.Message;
    // Works on a copy because the parameter is const, and replaces the first %s only. A message
    // may therefore name its file once.
    if (message.find("%s") != std::string::npos)
        message.replace(message.find("%s"), 2, PathOf(c.Named));
    const std::string code = std::to_string(c.Code);
    // Compares the complete text, so a second error, or one in another wording, fails the test as
    // well.
    EXPECT_EQ(reports.ErrorText(),
              "->Fehler (" + code + ")\n" + message + "<-Fehler (" + code + ")\n");
    EXPECT_EQ(lists.Loaded(), c.Kept);
}

void LoadTraces(const std::string& folder, TRiverLists* lists) {
    // The range is wide, but a station of 300000 km still lies outside it. Its case expects an
    // error instead of a skipped trace, so the station is converted before the range is applied.
    LoadProfiles(folder + "traces.shp", &lists->Profiles, nullptr, -9999.9, 9999.9, 0);
}

void LoadStructures(const std::string& folder, TRiverLists* lists) {
    TProfilList* s = lists->Structures;
    // The loader gets pointers to the four elements, so whatever it stores is counted by Loaded().
    LoadLinien(folder + "linien.shp", &s[0], &s[1], &s[2], &s[3], 0);
}

// Builds the Load function for a level file. The closure keeps the bare pointers, so name and tag
// must outlive it; the string literals passed below do. The .wst case passes the heading of its
// level column as tag.
std::function<void(const std::string&, TRiverLists*)> LevelsOf(const char* name,
                                                               const char* tag = "") {
    return [name, tag](const std::string& folder, TRiverLists* lists) {
        LoadWsp(folder + name, &lists->Levels, tag, 0);
    };
}

void LoadAxes(const std::string& folder, TRiverLists* lists) {
    LoadAchse(folder + "axis.shp", &lists->Axes, 0);
}

// A valid 10 m line. Placed before a faulty record, it shows that earlier objects survive the
// error.
const TFixtureShape kShortLine = {{{0, 0}, {10, 0}}};
// Two segments of 2e9 cm: the second ends beyond the int range of Meter.
const TFixtureShape kLongLine = {{{0, 0}, {20000000, 0}, {20000000, 20000000}}};

// Each case puts a value just or far outside its unit, or a line too long for Meter, into one
// reader. Where a valid record comes first, Kept is usually 1; it is 0 where the fault is in the
// first object or is found before reading starts.
INSTANTIATE_TEST_SUITE_P(
    Readers, TRiverValues,
    ::testing::Values(
        TRiverValueCase{"TraceStationBeyondTheLimit",
                        [](const TRiverValues& f) {
                            f.WriteShapes("traces", SHPT_ARC, {kShortLine});
                            // 300000 km is 3000000000 units, above the int maximum of 2147483647.
                            f.WriteTable("traces", kStation, {{"300000"}});
                        },
                        LoadTraces, 3252, "traces.dbf",
                        NotAStation("300000", "in der Datei '%s' im Objekt 1"), 0},
        TRiverValueCase{"TraceBoundNotANumber",
                        [](const TRiverValues& f) {
                            f.WriteShapes("traces", SHPT_ARC, {kShortLine});
                            f.WriteTable("traces", kStation, {{"1.5"}});
                        },
                        [](const std::string& folder, TRiverLists* lists) {
                            // The fault is in an argument, not in the file, so the message names
                            // the upper bound and no path. The valid trace is not loaded either.
                            LoadProfiles(folder + "traces.shp", &lists->Profiles, nullptr, 0.0,
                                         std::nan(""), 0);
                        },
                        3252, "", NotAStation("nan", "als obere Grenze der Profilspuren"), 0},
        TRiverValueCase{
            "TraceVertexBeyondTheLimit",
            [](const TRiverValues& f) {
                // x = 30000000 m would be 3000000000 cm. Only the second vertex of record 2 is at
                // fault, yet the whole trace is left out.
                f.WriteShapes("traces", SHPT_ARC, {kShortLine, {{{0, 0}, {30000000, 1}}}});
                f.WriteTable("traces", kStation, {{"1.5"}, {"2.5"}});
            },
            LoadTraces, 3250, "traces.shp", NotInCm("30000000", "in der Datei '%s' im Objekt 2"),
            1},
        TRiverValueCase{"TraceLongerThanMeterHolds",
                        [](const TRiverValues& f) {
                            f.WriteShapes("traces", SHPT_ARC, {kShortLine, kLongLine});
                            f.WriteTable("traces", kStation, {{"1.5"}, {"2.5"}});
                        },
                        LoadTraces, 3255, "", kTooLong, 1},
        TRiverValueCase{"StructureHeightBeyondTheLimit",
                        [](const TRiverValues& f) {
                            // Here the height is at fault while x and y are small: z has the same
                            // limits and the same message as the coordinates.
                            f.WriteShapes("linien", SHPT_ARCZ, {{{{0, 0, 1e10}, {10, 0, 2}}}});
                            f.WriteTable("linien", {{"TYP", FTString, 12, 0}}, {{"Damm"}});
                        },
                        LoadStructures, 3250, "linien.shp",
                        NotInCm("10000000000", "in der Datei '%s' im Objekt 1"), 0},
        TRiverValueCase{
            "StructureLongerThanMeterHolds",
            [](const TRiverValues& f) {
                // The two records have different types, and only the valid Graben is left in the
                // lists.
                f.WriteShapes("linien", SHPT_ARC, {kShortLine, kLongLine});
                f.WriteTable("linien", {{"TYP", FTString, 12, 0}}, {{"Graben"}, {"Damm"}});
            },
            LoadStructures, 3255, "", kTooLong, 1},
        TRiverValueCase{"TextLevelNotANumber",
                        [](const TRiverValues& f) { f.WriteFile("w.txt", "STATION WSP\n2 nan\n"); },
                        LevelsOf("w.txt"), 3251, "w.txt",
                        LevelNotInCm("nan", "in der Datei '%s' in der Zeile 2"), 0},
        TRiverValueCase{"TextStationBeyondTheLimit",
                        [](const TRiverValues& f) {
                            f.WriteFile("w.txt", "STATION WSP\n1 2.35\n-214748.3649 3\n");
                        },
                        LevelsOf("w.txt"), 3252, "w.txt",
                        NotAStation("-214748.3649", "in der Datei '%s' in der Zeile 3"), 1},
        TRiverValueCase{"WstLevelInfinite",
                        [](const TRiverValues& f) {
                            f.WriteFile("w.wst",
                                        "1\nStation  W\n   1.000     1.35\n   2.000      inf\n");
                        },
                        LevelsOf("w.wst", "W"), 3251, "w.wst",
                        LevelNotInCm("inf", "in der Datei '%s' in der Zeile 4"), 1},
        TRiverValueCase{"DbfLevelBeyondTheLimit",
                        [](const TRiverValues& f) {
                            // 21474836.48 m is 2147483648 cm, one above the int maximum.
                            f.WriteTable("w", kLevelFields, {{"1", "2.35"}, {"2", "21474836.48"}});
                        },
                        LevelsOf("w.dbf"), 3251, "w.dbf",
                        LevelNotInCm("21474836.48", "in der Datei '%s' im Objekt 2"), 1},
        TRiverValueCase{"DbfClaimingTwoBillionRecords",
                        [](const TRiverValues& f) {
                            f.WriteTable("w", kLevelFields, {{"1", "2.35"}, {"2", "3.45"}});
                            std::string bytes = ReadWholeFile(f.PathOf("w.dbf"));
                            // Confirms the layout before bytes are patched: 97 bytes of header (32
                            // + 2 * 32 + 1), two records of 25 (deletion flag and two fields of
                            // 12) and the end mark make 148.
                            ASSERT_EQ(bytes.size(), 148u);
                            // Bytes 4 to 7 of a DBF header hold the record count, lowest byte
                            // first; this sets it to 2147483647. The reader must refuse the file
                            // before it loads even the two real records.
                            bytes.replace(4, 4, "\xff\xff\xff\x7f");
                            f.WriteFile("w.dbf", bytes);
                        },
                        LevelsOf("w.dbf"), 2230, "w.dbf",
                        "Die DBF-Datei '%s' soll 2147483647 Objekte enthalten, sie enthält aber "
                        "nur 2.\n",
                        0},
        TRiverValueCase{"AxisVertexBeyondTheLimit",
                        [](const TRiverValues& f) {
                            // The second vertex has y = -1e9 m; the message writes it out in full,
                            // without an exponent.
                            f.WriteShapes("axis", SHPT_ARC, {kShortLine, {{{0, 0}, {1, -1e9}}}});
                            f.WriteTable("axis", {{"GEW", FTString, 10, 0}}, {{"a"}, {"b"}});
                        },
                        LoadAxes, 3250, "axis.shp",
                        NotInCm("-1000000000", "in der Datei '%s' im Objekt 2"), 1},
        TRiverValueCase{"AxisLongerThanMeterHolds",
                        [](const TRiverValues& f) {
                            f.WriteShapes("axis", SHPT_ARC, {kLongLine});
                            f.WriteTable("axis", {{"GEW", FTString, 10, 0}}, {{"a"}});
                        },
                        LoadAxes, 3255, "", kTooLong, 0},
        TRiverValueCase{"BoundaryVertexBeyondTheLimit",
                        [](const TRiverValues& f) {
                            // The two vertices before the faulty one are valid, but the boundary
                            // list must still be empty: a ring is taken over whole or not at all.
                            f.WriteShapes("grenze", SHPT_POLYGON,
                                          {{{{0, 0}, {0, 10}, {10, -3e7}, {10, 0}, {0, 0}}}});
                        },
                        [](const std::string& folder, TRiverLists* lists) {
                            LoadHydGrenze(folder + "grenze.shp", &lists->Boundary, 0);
                        },
                        3250, "grenze.shp", NotInCm("-30000000", "in der Datei '%s' im Objekt 1"),
                        0}),
    [](const ::testing::TestParamInfo<TRiverValueCase>& param) { return param.param.Name; });

// The station range of the traces is rounded up by half a unit and
// truncated, without the sign rule of the stations: -0.00005 km is 0.
using TTraceBounds = TRiverFixture;

// In station units the bounds are -0.5 and 0.5; adding 0.5 and truncating gives 0 and 1. Of the
// stations -1, 1 and 2 only 1 is inside. Rounding away from zero would make the lower bound -1 and
// load the first trace too.
TEST_F(TTraceBounds, AreRoundedWithoutTheSignRule) {
    TCapturedReports reports;
    WriteShapes("traces", SHPT_ARC, {kShortLine, {{{0, 5}, {10, 5}}}, {{{0, 9}, {10, 9}}}});
    WriteTable("traces", kStation, {{"-0.0001"}, {"0.0001"}, {"0.0002"}});
    TProfilList profiles;
    LoadProfiles(PathOf("traces.shp"), &profiles, nullptr, -0.00005, 0.00005, 0);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ((*profiles.begin())->Station, 1);
}

} // namespace

} // namespace floodlib
