#include "file/dgm.h"
#include "file/dgm_fixture.h"

#include <shapefil.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct TTinNode {
    double X; // m
    double Y; // m
    float Z;  // m
};

using TTinTriangle = std::array<int32_t, 3>;

// A square of 10 m with its centre, node 5, in four triangles around it.
const std::vector<TTinNode> kSquare = {
    {0, 0, 1.0f}, {10, 0, 2.0f}, {10, 10, 3.0f}, {0, 10, 4.0f}, {5, 5, 5.0f}};
const std::vector<TTinTriangle> kFan = {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
// The preamble ends with the first value <= 0.
const std::vector<int32_t> kSquareHull = {4, 0, 1, 2, 3, 4};

class TTinTest : public TDgmFixture {
protected:
    void WriteTin(const std::vector<TTinNode>& nodes, const std::vector<TTinTriangle>& triangles,
                  const std::vector<int32_t>& hull) const {
        std::filesystem::create_directories(PathOf("tin"));
        std::string xy, z, nod, hul;
        for (const TTinNode& node : nodes) {
            AppendBigEndian(&xy, node.X);
            AppendBigEndian(&xy, node.Y);
            AppendBigEndian(&z, node.Z);
        }
        for (const TTinTriangle& triangle : triangles)
            for (int32_t number : triangle)
                AppendBigEndian(&nod, number);
        for (int32_t value : hull)
            AppendBigEndian(&hul, value);
        WriteFile("tin/tnxy.adf", xy);
        WriteFile("tin/tnz.adf", z);
        WriteFile("tin/tnod.adf", nod);
        WriteFile("tin/thul.adf", hul);
    }

    void Load(TXYZList* boundary = nullptr, int debug = 0) {
        EXPECT_TRUE(LoadDgmTin(PathOf("tin/tnxy.adf"), &NodeList, &Elements, boundary, debug));
    }

    // The TIN numbers of every element's nodes.
    std::vector<TTinTriangle> Triangles() const {
        std::vector<TTinTriangle> result;
        for (const TElement* e : Elements)
            result.push_back({e->Node1->Nr, e->Node2->Nr, e->Node3->Nr});
        return result;
    }
};

TEST_F(TTinTest, SharedNodesAreCreatedOnceWithTheirTinNumbers) {
    WriteTin(kSquare, kFan, kSquareHull);
    Load();
    const std::vector<TExpectedNode> expected = {{1, 0, 0, 100},
                                                 {2, 1000, 0, 200},
                                                 {5, 500, 500, 500},
                                                 {3, 1000, 1000, 300},
                                                 {4, 0, 1000, 400}};
    EXPECT_EQ(Nodes(), expected);
    EXPECT_EQ(Triangles(), kFan);
    EXPECT_EQ(Elements[0]->Node3, Elements[3]->Node3);
}

TEST_F(TTinTest, HeightsAreWidenedBeforeRounding) {
    // As a float, 100.004997 × 100 + 0.5 would round up to 10001.
    std::vector<TTinNode> nodes = kSquare;
    nodes[4].Z = 100.004997f;
    WriteTin(nodes, kFan, kSquareHull);
    Load();
    EXPECT_EQ(NodeList[2]->Z, 10000);
}

class TTinMarker : public TTinTest, public ::testing::WithParamInterface<float> {};

TEST_P(TTinMarker, NodeWithoutHeightSkipsItsTriangles) {
    std::vector<TTinNode> nodes = kSquare;
    nodes[2].Z = GetParam();
    WriteTin(nodes, kFan, kSquareHull);
    Load();
    const std::vector<TTinTriangle> expected = {{1, 2, 5}, {4, 1, 5}};
    EXPECT_EQ(Triangles(), expected);
    EXPECT_EQ(NodeList.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Markers, TTinMarker,
                         ::testing::Values(3.4e38f, -3.4e38f,
                                           std::numeric_limits<float>::quiet_NaN()));

TEST_F(TTinTest, TrianglesWithTheirCentroidOutsideTheHullAreSkipped) {
    WriteTin(kSquare, kFan, {0, 1, 2, 3, 5, 4});
    Load();
    const std::vector<TTinTriangle> expected = {{1, 2, 5}, {2, 3, 5}, {4, 1, 5}};
    EXPECT_EQ(Triangles(), expected);
    EXPECT_EQ(NodeList.size(), 5u);
}

TEST_F(TTinTest, BoundaryReplacesTheHullFile) {
    WriteTin(kSquare, kFan, kSquareHull);
    std::filesystem::remove(PathOf("tin/thul.adf"));
    SetBoundary({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
    Load(&Boundary);
    const std::vector<TTinTriangle> expected = {{1, 2, 5}};
    EXPECT_EQ(Triangles(), expected);
}

TEST_F(TTinTest, CentroidOfFarCoordinatesIsSummedWithoutOverflow) {
    std::vector<TTinNode> nodes = kSquare;
    for (TTinNode& node : nodes) {
        node.X += 8100000.0;
        node.Y += 2600000.0;
    }
    WriteTin(nodes, kFan, kSquareHull);
    Load();
    EXPECT_EQ(Elements.size(), 4u);
    EXPECT_EQ(NodeList[0]->X, 810000000);
}

TEST_F(TTinTest, CutOffTriangleRecordIsNotRead) {
    WriteTin(kSquare, kFan, kSquareHull);
    std::ofstream(PathOf("tin/tnod.adf"), std::ios::binary | std::ios::app) << "abcde";
    Load();
    EXPECT_EQ(Elements.size(), 4u);
}

TEST_F(TTinTest, DebugNineWritesTheHullAsPolygon) {
    WriteTin(kSquare, kFan, kSquareHull);
    Load(nullptr, 9);
    SHPHandle hull = SHPOpen(PathOf("tin/tnxy_huelle.shp").c_str(), "rb");
    ASSERT_NE(hull, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(hull, &count, &type, nullptr, nullptr);
    SHPObject* polygon = SHPReadObject(hull, 0);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(type, SHPT_POLYGON);
    EXPECT_EQ(polygon->nVertices, 5);
    EXPECT_EQ(polygon->padfX[2], 10.0);
    SHPDestroyObject(polygon);
    SHPClose(hull);
}

struct TTinError {
    const char* Name;
    std::vector<TTinTriangle> Triangles;
    std::vector<int32_t> Hull;
    int HeightCount; // heights written
    int Code;
    std::string Message;
};

void PrintTo(const TTinError& c, std::ostream* os) {
    *os << c.Name;
}

class TTinErrors : public TTinTest, public ::testing::WithParamInterface<TTinError> {};

TEST_P(TTinErrors, NeverReadOutsideTheFiles) {
    WriteTin(kSquare, GetParam().Triangles, GetParam().Hull);
    std::string heights;
    for (int i = 0; i < GetParam().HeightCount; ++i)
        AppendBigEndian(&heights, kSquare[i].Z);
    WriteFile("tin/tnz.adf", heights);
    EXPECT_EQ(ErrorOf([&] { Load(); }), ErrorBlock(GetParam().Code, GetParam().Message));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, TTinErrors,
    ::testing::Values(TTinError{"NodeZero",
                                {{1, 2, 0}},
                                kSquareHull,
                                5,
                                2226,
                                "Konnte keine X/Y-Werte für den Knoten 0 lesen\n"},
                      TTinError{"NegativeNode",
                                {{-3, 2, 5}},
                                kSquareHull,
                                5,
                                2226,
                                "Konnte keine X/Y-Werte für den Knoten -3 lesen\n"},
                      TTinError{"NodeBeyondTheFile",
                                {{1, 9, 5}},
                                kSquareHull,
                                5,
                                2226,
                                "Konnte keine X/Y-Werte für den Knoten 9 lesen\n"},
                      TTinError{"HeightFileTooShort", kFan, kSquareHull, 4, 2227,
                                "Konnte keinen Z-Wert für den Knoten 5 lesen\n"},
                      TTinError{"HullNodeBeyondTheFile",
                                kFan,
                                {0, 1, 7},
                                5,
                                2226,
                                "Konnte keine 2 Werte für den Knoten 7 lesen\n"},
                      TTinError{"HullNodeNotPositive",
                                kFan,
                                {0, 1, -2},
                                5,
                                2226,
                                "Konnte keine 2 Werte für den Knoten -2 lesen\n"}),
    [](const ::testing::TestParamInfo<TTinError>& info) { return info.param.Name; });

TEST_F(TTinTest, MissingFilesAreError2201NamingThePath) {
    for (const char* file : {"tnxy.adf", "tnod.adf", "tnz.adf", "thul.adf"}) {
        WriteTin(kSquare, kFan, kSquareHull);
        std::filesystem::remove(PathOf(std::string("tin/") + file));
        TCapturedReports reports;
        EXPECT_THROW(LoadDgmTin(PathOf("tin/tnxy.adf"), &NodeList, &Elements, nullptr, 0),
                     std::runtime_error);
        EXPECT_EQ(reports.ErrorText(), ErrorBlock(2201, "Konnte '" + PathOf("tin/") + file +
                                                            "' nicht zum Lesen öffnen\n"));
    }
}

} // namespace
