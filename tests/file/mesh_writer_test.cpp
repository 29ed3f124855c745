// The 2DM writer read back by the library's own 2DM reader, and the element
// polygons read back by shapelib.

#include "base/write_failure.h"
#include "file/dgm.h"
#include "file/mesh_writer.h"
#include "file/writers.h"
#include "support/capture.h"
#include "support/test_files.h"
#include "tri/tri.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <tuple>
#include <vector>

namespace floodlib {

namespace {

using TNodeRow = std::tuple<int, int, int, int>; // Nr, X, Y, Z (cm)
using TElementRow = std::array<int, 4>;          // node numbers, 0 for none

// Negative and positive values whose last centimetre matters, a corner
// node, a triangle, a quadrilateral and a deleted element.
class MeshWriter : public ::testing::Test {
protected:
    // The nodes go in as 3, 1, 7, 2, 9 and 10, not in the order of their numbers, so the tests can
    // tell a list position from a node number.
    void SetUp() override {
        Folder = FreshTestFolder("mesh_writer_");
        const TNodeRow rows[] = {{3, -124, -1, 35},
                                 {1, 1000, 0, -1},
                                 {7, 1000, 999, -12345},
                                 {2, -99, 1001, 0},
                                 {9, 2001, 501, 250}};
        for (const auto& [nr, x, y, z] : rows) {
            Nodes.Add(new TNode(nr, x, y, z, kNoWsp));
        }
        Nodes.Add(new TNode(10, 5000, 5000, kCornerNodeZ, kNoWsp));
        // The index is the position in the list, not the node number: n[3] is node 2. The pointer
        // is fetched after the last Add, since a growing list can move its storage.
        TNode* const* n = Nodes.data();
        Elements.Add(new TElement(n[0], n[1], n[3]));
        Elements.Add(new TElement(n[1], n[4], n[2], n[3]));
        Elements.Add(new TElement(n[0], n[1], n[5]));
        // Type 0 marks the element as deleted. It is the one element that uses the corner node,
        // and the writers must leave it out.
        Elements.back()->Type = 0;
    }
    TCapturedReports Reports;
    std::string Folder;
    TNodeList Nodes;
    TElementList Elements;
};

TEST_F(MeshWriter, TheLibrarysReaderLoadsTheSameNodesAndElements) {
    const std::string file = Folder + "netz.2dm";
    ASSERT_TRUE(SaveMesh2dm(file, &Nodes, &Elements, 0));
    // Fresh lists, so that what is compared below has really gone through the file.
    TNodeList nodes;
    TElementList elements;
    ASSERT_TRUE(LoadDgm2dm(file, &nodes, &elements, nullptr, 0));
    std::vector<TNodeRow> read;
    for (const TNode* node : nodes) {
        read.emplace_back(node->Nr, node->X, node->Y, node->Z);
    }
    // The nodes come back sorted by number and without corner node 10. Values such as -1 and 999
    // would shift by a centimetre if writing or reading rounded the wrong way.
    EXPECT_EQ(read, (std::vector<TNodeRow>{{1, 1000, 0, -1},
                                           {2, -99, 1001, 0},
                                           {3, -124, -1, 35},
                                           {7, 1000, 999, -12345},
                                           {9, 2001, 501, 250}}));
    std::vector<TElementRow> corners;
    for (const TElement* e : elements) {
        // Node4 is used just for Type 2, the quadrilateral; a triangle gets 0 in its place.
        corners.push_back(
            {e->Node1->Nr, e->Node2->Nr, e->Node3->Nr, e->Type == 2 ? e->Node4->Nr : 0});
    }
    // Positions 0, 1, 3 are nodes 3, 1, 2, and positions 1, 4, 2, 3 are nodes 1, 9, 7, 2: the
    // corners keep their order, and the deleted element is gone.
    EXPECT_EQ(corners, (std::vector<TElementRow>{{3, 1, 2, 0}, {1, 9, 7, 2}}));
    EXPECT_EQ(Reports.ErrorText(), "");
}

TEST_F(MeshWriter, AFileThatCannotBeCreatedIsError4201) {
    // The first failure is kept for the whole process, so one noted earlier would hide the one
    // expected here.
    ForgetWriteFailures();
    EXPECT_THROW(SaveMesh2dm(Folder + "fehlt/netz.2dm", &Nodes, &Elements, 0), std::runtime_error);
    EXPECT_NE(Reports.ErrorText().find("->Fehler (4201)"), std::string::npos);
    EXPECT_EQ(FirstWriteFailure().FileName, Folder + "fehlt/netz.2dm");
    EXPECT_EQ(FirstWriteFailure().Error, ENOENT);
}

// Writes the mesh with files limited to 4 KiB and exits with 0 when it
// ended in error 4400 and the failure was noted for fileName.
[[noreturn]] void SaveBeyondAFileSizeLimit(const std::string& fileName, TNodeList* nodes,
                                           TElementList* elements) {
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default SIGXFSZ ends the process at the limit. With the signal ignored, the write itself
    // fails with EFBIG and the writer gets to report it.
    std::signal(SIGXFSZ, SIG_IGN);
    TCapturedReports reports;
    ForgetWriteFailures();
    // Stays false when nothing is thrown, so a save that wrongly succeeds also ends in exit code
    // 1.
    bool reported = false;
    try {
        SaveMesh2dm(fileName, nodes, elements, 0);
    } catch (const std::runtime_error&) {
        reported = reports.ErrorText().find("->Fehler (4400)") != std::string::npos;
    }
    const TWriteFailure& noted = FirstWriteFailure();
    // The exit code is the one result the calling test looks at, so the three conditions are
    // folded into it.
    std::exit(reported && noted.FileName == fileName && noted.Error == EFBIG ? 0 : 1);
}

// 300 more nodes make a file of about 7 KB.
TEST_F(MeshWriter, AWriteBeyondAFileSizeLimitIsError4400AndNoted) {
    // Numbers 100 to 399 keep clear of the fixture's own 1 to 10.
    for (int i = 0; i < 300; ++i) {
        Nodes.Add(new TNode(100 + i, -i * 1000, 20000, 150, kNoWsp));
    }
    // The call runs in a child process; otherwise the size limit and the ignored signal would stay
    // in force for the tests that follow.
    EXPECT_EXIT(SaveBeyondAFileSizeLimit(Folder + "netz.2dm", &Nodes, &Elements),
                testing::ExitedWithCode(0), "");
}

TEST_F(MeshWriter, ElementPolygonsAreTheActiveElementsClosed) {
    const std::string file = Folder + "netz_tri.shp";
    ASSERT_TRUE(SaveElementPolygons(file, &Elements, 0));
    SHPHandle shapes = SHPOpen(file.c_str(), "rb");
    DBFHandle table = DBFOpen((Folder + "netz_tri.dbf").c_str(), "rb");
    ASSERT_NE(shapes, nullptr);
    ASSERT_NE(table, nullptr);
    int count = 0;
    int type = 0;
    SHPGetInfo(shapes, &count, &type, nullptr, nullptr);
    // Three elements are in the list, two of them active.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(type, SHPT_POLYGON);
    // Centimetres become metres, -124 to -1.24, and the first corner is repeated at the end: 4
    // points for the triangle, 5 for the quadrilateral.
    const std::vector<std::vector<std::pair<double, double>>> expected = {
        {{-1.24, -0.01}, {10.0, 0.0}, {-0.99, 10.01}, {-1.24, -0.01}},
        {{10.0, 0.0}, {20.01, 5.01}, {10.0, 9.99}, {-0.99, 10.01}, {10.0, 0.0}}};
    for (int i = 0; i < count; ++i) {
        SHPObject* object = SHPReadObject(shapes, i);
        // Asserted because the loop below uses the file's vertex count to index the expected
        // corners.
        ASSERT_EQ(object->nVertices, static_cast<int>(expected[i].size()));
        for (int k = 0; k < object->nVertices; ++k) {
            EXPECT_DOUBLE_EQ(object->padfX[k], expected[i][k].first);
            EXPECT_DOUBLE_EQ(object->padfY[k], expected[i][k].second);
        }
        SHPDestroyObject(object);
        // The first table column numbers the polygons from 1, in step with the shapes.
        EXPECT_EQ(DBFReadIntegerAttribute(table, i, 0), i + 1);
    }
    DBFClose(table);
    SHPClose(shapes);
}

} // namespace

} // namespace floodlib
