/*
 * Checks how often terrain readers write their progress counter line while loading a file. Each
 * table entry pairs a function that writes a suitable input file with one that loads it, and gives
 * the line counts to expect. The parameterised test writes the file once, loads it at debug 1 and
 * again at debug 0, and counts the entry's fixed text in the captured progress output. Both loads
 * start from empty lists, so the debug level is the only difference between them.
 */
#include "file/dgm.h"
#include "file/dgm_fixture.h"

#include <functional>
#include <string>

namespace floodlib {

namespace {

// Each reader writes its counter line at its own interval at debug levels 1
// to 8 (and at every 100000th step at any level). Every file below holds
// exactly one interval's worth of steps, so at debug 1 the counter line
// appears once inside the loop, at debug 0 not at all; readers that write
// the counter once more at the end add one line at both levels.
struct TCounterCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* Name;
    const char* CounterText; // the fixed words of the counter line
    std::function<void(const std::string& folder)> Write;
    std::function<void(const std::string& folder, TNodeList*, TElementList*, int debug)> Load;
    int LinesAtDebugOne;
    int LinesAtDebugZero;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the
// struct's raw bytes.
void PrintTo(const TCounterCase& c, std::ostream* out) {
    *out << c.Name;
}

// Passes 1 up to and including count to line, so the argument can serve directly as a node or
// element number.
std::string Repeated(const std::function<std::string(int)>& line, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += line(i);
    return text;
}

const std::string kMeshNodes = "ND 1 0 0 0\nND 2 10 0 0\nND 3 10 10 0\n";

const TCounterCase kCounterCases[] = {
    {"Xyz", " Werte gelesen, ",
     [](const std::string& f) {
         WriteWholeFile(f + "/a.xyz",
                        "h\n" +
                            Repeated([](int i) { return std::to_string(i) + " 0 0\n"; }, 10000));
     },
     [](const std::string& f, TNodeList* nodes, TElementList*, int debug) {
         LoadDgmXyz(f + "/a.xyz", nodes, nullptr, debug);
     },
     2, 1},
    {"Grd", " Werten gelesen, ",
     [](const std::string& f) {
         WriteWholeFile(f + "/a.grd",
                        "ncols 100\nnrows 100\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value "
                        "-9\n" +
                            Repeated([](int) { return "1 "; }, 10000));
     },
     [](const std::string& f, TNodeList* nodes, TElementList*, int debug) {
         LoadDgmGrd(f + "/a.grd", nodes, nullptr, debug);
     },
     2, 1},
    {"Shp", " Objekten gelesen, ", [](const std::string& f) { WritePointShape(f, 10000); },
     [](const std::string& f, TNodeList* nodes, TElementList*, int debug) {
         LoadDgmShp(f + "/a.shp", nodes, nullptr, debug);
     },
     2, 1},
    {"MeshLines", " Elemente gezählt\n",
     [](const std::string& f) {
         // One MESH2D line and 9999 node lines make 10000 lines, hence 9999 here.
         WriteWholeFile(f + "/a.2dm", "MESH2D\n" + Repeated(
                                                       [](int i) {
                                                           const std::string nr = std::to_string(i);
                                                           return "ND " + nr + " " + nr + " 0 0\n";
                                                       },
                                                       9999));
     },
     [](const std::string& f, TNodeList* nodes, TElementList* elements, int debug) {
         LoadDgm2dm(f + "/a.2dm", nodes, elements, nullptr, debug);
     },
     1, 0},
    {"MeshBoundaryCheck", " Elementen überprüft\n",
     [](const std::string& f) {
         // The 5000 elements are the same triangle over nodes 1, 2 and 3; only their own numbers
         // differ. The file has 1 + 3 + 5000 = 5004 lines.
         WriteWholeFile(
             f + "/a.2dm",
             "MESH2D\n" + kMeshNodes +
                 Repeated([](int i) { return "E3T " + std::to_string(i) + " 1 2 3 1\n"; }, 5000));
     },
     [](const std::string& f, TNodeList* nodes, TElementList* elements, int debug) {
         // Surrounds the mesh with a margin: its nodes reach from 0 to 10 m, or 0 to 1000 cm,
         // against -100 to 1100 here. This case needs a boundary because its counter belongs to
         // the check against one.
         const int corners[4][2] = {{-100, -100}, {1100, -100}, {1100, 1100}, {-100, 1100}};
         TXYZList boundary;
         for (const auto& corner : corners)
             boundary.AddPoint(corner[0], corner[1], 0);
         LoadDgm2dm(f + "/a.2dm", nodes, elements, &boundary, debug);
     },
     1, 0},
    {"TinTriangles", " Elementen im Speicher\n",
     [](const std::string& f) {
         WriteTinSquare(f, RepeatedValues({1, 2, 5}, 5000), {0, 1, 2, 3, 4});
     },
     [](const std::string& f, TNodeList* nodes, TElementList* elements, int debug) {
         LoadDgmTin(f + "/tnxy.adf", nodes, elements, nullptr, debug);
     },
     2, 1},
    {"TinHull", " Stützstellen gelesen\n",
     [](const std::string& f) {
         // The reverse of the case above: one triangle, and a hull made long by repeating its four
         // corners after the leading 0.
         std::vector<int32_t> hull = {0};
         const std::vector<int32_t> corners = RepeatedValues({1, 2, 3, 4}, 25);
         hull.insert(hull.end(), corners.begin(), corners.end());
         WriteTinSquare(f, {1, 2, 5}, hull);
     },
     [](const std::string& f, TNodeList* nodes, TElementList* elements, int debug) {
         LoadDgmTin(f + "/tnxy.adf", nodes, elements, nullptr, debug);
     },
     2, 1},
};

class TCounterLines : public TDgmFixture, public ::testing::WithParamInterface<TCounterCase> {
protected:
    // How often the counter line appears when the file is loaded at debug.
    size_t CounterLines(int debug) const {
        // Created before the load to capture its output, and anew on each call so that lines of an
        // earlier load are not counted again.
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        GetParam().Load(Folder, &nodes, &elements, debug);
        return Occurrences(reports.ProgressText(), GetParam().CounterText);
    }
};

TEST_P(TCounterLines, FollowTheIntervalOfTheirReader) {
    GetParam().Write(Folder);
    EXPECT_EQ(CounterLines(1), static_cast<size_t>(GetParam().LinesAtDebugOne));
    EXPECT_EQ(CounterLines(0), static_cast<size_t>(GetParam().LinesAtDebugZero));
}

INSTANTIATE_TEST_SUITE_P(Readers, TCounterLines, ::testing::ValuesIn(kCounterCases),
                         [](const ::testing::TestParamInfo<TCounterCase>& testInfo) {
                             return testInfo.param.Name;
                         });

} // namespace

} // namespace floodlib
