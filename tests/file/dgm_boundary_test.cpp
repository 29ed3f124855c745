#include "file/dgm.h"
#include "file/dgm_fixture.h"

#include <functional>
#include <string>
#include <utility>

namespace floodlib {

namespace {

// A small terrain file of each reader and how to load it with a boundary.
struct TBoundaryReader {
    const char* Name;
    std::function<void(const std::string& folder)> Write;
    std::function<void(const std::string& folder, TNodeList*, TElementList*, TXYZList*)> Load;
};

void PrintTo(const TBoundaryReader& c, std::ostream* out) {
    *out << c.Name;
}

const TBoundaryReader kReaders[] = {
    {"Xyz",
     [](const std::string& f) { WriteWholeFile(f + "/a.xyz", "x y z\n0 0 1\n5 5 1\n10 0 1\n"); },
     [](const std::string& f, TNodeList* nodes, TElementList*, TXYZList* boundary) {
         LoadDgmXyz(f + "/a.xyz", nodes, boundary, 0);
     }},
    {"Grd",
     [](const std::string& f) {
         WriteWholeFile(f + "/a.grd", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
                                      "nodata_value -9\n1 2\n3 4\n");
     },
     [](const std::string& f, TNodeList* nodes, TElementList*, TXYZList* boundary) {
         LoadDgmGrd(f + "/a.grd", nodes, boundary, 0);
     }},
    {"Shp", [](const std::string& f) { WritePointShape(f, 3); },
     [](const std::string& f, TNodeList* nodes, TElementList*, TXYZList* boundary) {
         LoadDgmShp(f + "/a.shp", nodes, boundary, 0);
     }},
    {"Mesh",
     [](const std::string& f) {
         WriteWholeFile(f + "/a.2dm", "MESH2D\nND 1 0 0 0\nND 2 10 0 0\nND 3 10 10 0\n"
                                      "E3T 1 1 2 3 1\n");
     },
     [](const std::string& f, TNodeList* nodes, TElementList* elements, TXYZList* boundary) {
         LoadDgm2dm(f + "/a.2dm", nodes, elements, boundary, 0);
     }},
    {"Tin",
     [](const std::string& f) {
         WriteTinSquare(f, {1, 2, 5, 2, 3, 5}, {0, 1, 2, 3, 4});
     },
     [](const std::string& f, TNodeList* nodes, TElementList* elements, TXYZList* boundary) {
         LoadDgmTin(f + "/tnxy.adf", nodes, elements, boundary, 0);
     }},
};

class TShortBoundary : public TDgmFixture, public ::testing::WithParamInterface<TBoundaryReader> {
protected:
    // The nodes and the element types that loading with boundary gives.
    std::pair<std::vector<TExpectedNode>, std::vector<int>> Loaded(TXYZList* boundary) {
        NodeList.Clear();
        Elements.Clear();
        GetParam().Load(Folder, &NodeList, &Elements, boundary);
        std::vector<int> types;
        for (const TElement* e : Elements)
            types.push_back(e->Type);
        return {Nodes(), types};
    }
};

// A boundary of one or two points limits nothing: every reader keeps what it
// keeps without one (the points lie far from the data, so a boundary taken
// as a ring would drop every node).
TEST_P(TShortBoundary, OfOneOrTwoPointsIsIgnored) {
    GetParam().Write(Folder);
    const auto unlimited = Loaded(nullptr);
    ASSERT_FALSE(unlimited.first.empty());
    for (int points = 1; points <= 2; ++points) {
        TXYZList boundary;
        for (int k = 0; k < points; ++k)
            boundary.AddPoint(-500000 - 1000 * k, 700000 + 30 * k, 0);
        EXPECT_EQ(Loaded(&boundary), unlimited) << points << " points";
    }
}

// Three points are a ring: a triangle far from the data leaves no node and
// no element.
TEST_P(TShortBoundary, OfThreePointsLimitsTheArea) {
    GetParam().Write(Folder);
    TXYZList boundary;
    for (const auto& [x, y] : {std::pair{-500000, 700000}, {-499000, 700000}, {-500000, 701000}})
        boundary.AddPoint(x, y, 0);
    const auto [nodes, types] = Loaded(&boundary);
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(types.empty());
}

INSTANTIATE_TEST_SUITE_P(Readers, TShortBoundary, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<TBoundaryReader>& c) {
                             return c.param.Name;
                         });

} // namespace

} // namespace floodlib
