// The tools suite: water levels onto a sample mesh, the text functions, the
// plane primitives and the edge list of a triangulated sample terrain.

#include "base/text.h"
#include "check/check.h"
#include "check/suites.h"
#include "file/achse_loader.h"
#include "file/dgm.h"
#include "file/linien.h"
#include "file/profil_loader.h"
#include "file/wsp_loader.h"
#include "plane/geometry.h"
#include "tools/edgelist.h"
#include "tools/wsp.h"
#include "tri/tri.h"
#include "xy/achse.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/profiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace floodlib {

namespace {

// The tolerance itself still passes, and a NaN fails because every comparison with it is false.
bool Near(double value, double expected, double tolerance) {
    return std::fabs(value - expected) <= tolerance;
}

// Counts the mesh nodes that carry a water level after the transfer.
bool CheckTransferWsp() {
    TNodeList* nodes = new TNodeList();
    TNodeList* wetNodes = new TNodeList();
    TElementList* elements = new TElementList();
    LoadDgm("test_daten\\dgm2.2dm", nodes, elements, nullptr, 8);

    TProfilList* profiles = new TProfilList();
    LoadProfiles("test_daten\\profile2.shp", profiles, nullptr, -9999.9, 9999.9, 8);
    TGewaesserAchseList* axes = new TGewaesserAchseList();
    LoadAchse("test_daten\\achse2.shp", axes, 8);

    TProfilList* levels = new TProfilList();
    LoadWsp("test_daten\\profile2.dbf", levels, "", 8);
    InterpolateWsp(profiles, levels, 8);
    // The levels are deleted as soon as they have been interpolated, so the later steps work from
    // the profiles alone.
    delete levels;

    TProfilList* dams = new TProfilList();
    TProfilList* ditches = new TProfilList();
    TProfilList* pipes1 = new TProfilList();
    TProfilList* pipes2 = new TProfilList();
    LoadLinien("test_daten\\linien2.shp", dams, ditches, pipes1, pipes2, 8);

    TEdgeList* edges = new TEdgeList();
    // TransferWsp does not take the edge list as an argument, so edges and index are set up before
    // it runs: the nodes' index is cleared first, then the edges build theirs.
    BuildEdgeList(nodes, elements, edges, 8);
    nodes->ClearEdgeIndex();
    edges->BuildEdgeIndex();

    TransferWsp(profiles, nodes, axes, dams, wetNodes, true, 8);

    int wet = 0;
    // The count runs over all mesh nodes and not over wetNodes, so it checks the levels stored in
    // the nodes themselves.
    for (const TNode* node : *nodes) {
        if (node->Wsp != kNoWsp) {
            ++wet;
        }
    }

    // Edges point to their nodes through Node1 and Node2, so the nodes are deleted last.
    delete pipes2;
    delete pipes1;
    delete ditches;
    delete dams;
    delete profiles;
    delete axes;
    delete edges;
    delete elements;
    wetNodes->clear(); // the wet nodes belong to nodes
    delete wetNodes;
    delete nodes;
    return wet == 20;
}

bool CheckToUTF8() {
    // Seven letters at two bytes each, plus the terminator that snprintf writes.
    char reference[15];
    std::snprintf(reference, sizeof reference, "%c%c%c%c%c%c%c%c%c%c%c%c%c%c", 0xC3, 0xA4, 0xC3,
                  0xB6, 0xC3, 0xBC, 0xC3, 0x84, 0xC3, 0x96, 0xC3, 0x9C, 0xC3, 0x9F);
    // Compares the 14 encoded bytes without the terminator. The bytes of the argument depend on
    // the encoding this source is stored and compiled in, so saving it in another one can change
    // the input.
    return std::memcmp(ToUTF8("äöüÄÖÜß"), reference, 14) == 0;
}

bool CheckTrim() {
    // Covers empty and all-blank text, both of which give an empty result, and blanks on either
    // side or both. The blank between a and b must survive.
    const char* const cases[][2] = {{"", ""},          {" ", ""},        {"   ", ""},
                                    {"a b", "a b"},    {" a b ", "a b"}, {"  a b  ", "a b"},
                                    {"   a b", "a b"}, {"a b  ", "a b"}};
    for (const auto& c : cases) {
        if (Trim(c[0]) != c[1]) {
            return false;
        }
    }
    return true;
}

struct TCrossing {
    bool Found;
    double X, Y;
};

// Takes the line from a to b and the line from c to d. The coordinates start at 0 and mean
// something only when Found is true.
TCrossing Crossing(const TNode* a, const TNode* b, const TNode* c, const TNode* d) {
    TCrossing result{false, 0.0, 0.0};
    result.Found =
        Calc2Schnitt(a->X, a->Y, b->X, b->Y, c->X, c->Y, d->X, d->Y, &result.X, &result.Y);
    return result;
}

bool CrossesAt(const TCrossing& crossing, double x, double y) {
    return crossing.Found && Near(crossing.X, x, 0.01) && Near(crossing.Y, y, 0.01);
}

// The first four nodes form a square: its diagonals cross at (2.5, 2.5), while its opposite sides
// are parallel and must report no crossing. The other pairs are tested in both orders, which must
// give the same point.
bool CheckCalc2Schnitt() {
    TNode* k1 = new TNode(1, 1, 1, 1, kNoWsp);
    TNode* k2 = new TNode(2, 4, 4, 1, kNoWsp);
    TNode* k3 = new TNode(3, 1, 4, 1, kNoWsp);
    TNode* k4 = new TNode(4, 4, 1, 1, kNoWsp);
    // Coordinates of this size need double: near 580 million a float moves in steps of 64, far
    // coarser than the tolerance of 0.01.
    TNode* k5 = new TNode(5, 350000000, 580000000, 100, kNoWsp);
    TNode* k6 = new TNode(5, 350000100, 580000200, 100, kNoWsp);
    TNode* k7 = new TNode(7, 350000060, 580000060, 100, kNoWsp);
    TNode* k8 = new TNode(8, 350000060, 580000250, 100, kNoWsp);
    TNode* k9 = new TNode(9, 350000000, 580000000, 100, kNoWsp);
    TNode* k10 = new TNode(10, 350000110, 580000200, 100, kNoWsp);
    TNode* k11 = new TNode(11, 349999390, 579998780, 100, kNoWsp);
    TNode* k12 = new TNode(12, 350000890, 580001750, 100, kNoWsp);

    const TCrossing c1 = Crossing(k1, k2, k3, k4);
    const TCrossing c2 = Crossing(k1, k3, k2, k4);
    const TCrossing c3 = Crossing(k1, k4, k2, k3);
    const TCrossing c4 = Crossing(k5, k6, k7, k8);
    // Relative to node 5, the first line runs from (0, 0) to (100, 200) and the second is vertical
    // at X 60, so they meet at Y 120.
    const TCrossing c5 = Crossing(k7, k8, k5, k6);
    // The slopes, about 1.82 and 1.98, are close together, which makes the crossing sensitive to
    // rounding. From node 9, 1.818 * x = 1.98 * x - 12.2 gives x = 75.39 and y = 137.08.
    const TCrossing c6 = Crossing(k9, k10, k11, k12);
    const TCrossing c7 = Crossing(k11, k12, k9, k10);

    const bool pass =
        CrossesAt(c1, 2.5, 2.5) && !c2.Found && !c3.Found &&
        CrossesAt(c4, 350000060.0, 580000120.0) && CrossesAt(c5, 350000060.0, 580000120.0) &&
        CrossesAt(c6, 350000075.39, 580000137.08) && CrossesAt(c7, 350000075.39, 580000137.08);
    for (TNode* node : {k1, k2, k3, k4, k5, k6, k7, k8, k9, k10, k11, k12}) {
        delete node;
    }
    return pass;
}

// R2 is the squared radius.
struct TCircle {
    bool Found;
    long double X, Y, R2;
};

TCircle Circle(const TNode* a, const TNode* b, const TNode* c) {
    TCircle result{false, 0.0L, 0.0L, 0.0L};
    result.Found = CircumCircle(a->X, a->Y, b->X, b->Y, c->X, c->Y, result.X, result.Y, result.R2);
    return result;
}

// Takes the root of R2 first, so callers state the plain radius and one tolerance serves for
// radius and centre alike.
bool CircleIs(const TCircle& circle, double x, double y, double r, double tolerance) {
    return circle.Found && Near(std::sqrt(static_cast<double>(circle.R2)), r, tolerance) &&
           Near(static_cast<double>(circle.X), x, tolerance) &&
           Near(static_cast<double>(circle.Y), y, tolerance);
}

bool CheckCircumCircle() {
    TNode* c1 = new TNode(1, 1, 1, 1, kNoWsp);
    TNode* c2 = new TNode(2, 3, 4, 1, kNoWsp);
    TNode* c3 = new TNode(3, 3, 6, 1, kNoWsp);
    TNode* c4 = new TNode(4, 3, 7, 1, kNoWsp);
    TNode* c5 = new TNode(5, 350083339, 587315140, 100, kNoWsp);
    TNode* c6 = new TNode(6, 350083554, 587315565, 100, kNoWsp);
    TNode* c7 = new TNode(7, 350080924, 587315903, 100, kNoWsp);
    TNode* c8 = new TNode(8, 350081510, 587317062, 100, kNoWsp);

    // The points (3, 4) and (3, 6) put the centre at Y 5, and equal distance to (1, 1) gives X
    // -1.75. The squared radius is 2.75 * 2.75 + 16 = 23.5625, the radius 4.8541.
    const TCircle k1 = Circle(c1, c2, c3);
    // All three points have X 3 and lie on one line, so there is no circle.
    const TCircle k2 = Circle(c2, c3, c4);
    // This circle and the next share two points and differ in the third. Their centres are about 1
    // apart in X, which a tolerance of 0.01 tells apart. Squares of such coordinates reach 3.4e17,
    // beyond the range in which a double holds every whole number.
    const TCircle k3 = Circle(c5, c6, c7);
    const TCircle k4 = Circle(c5, c6, c8);

    const bool pass = CircleIs(k1, -1.75, 5.0, 4.8541, 0.001) && !k2.Found &&
                      CircleIs(k3, 350082266.676, 587315949.352, 1343.476, 0.01) &&
                      CircleIs(k4, 350082265.674, 587315949.859, 1344.582, 0.01);
    for (TNode* node : {c1, c2, c3, c4, c5, c6, c7, c8}) {
        delete node;
    }
    return pass;
}

bool CheckToUpperCase() {
    return ToUpperCase("aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZaabbccddeeff") ==
           "AABBCCDDEEFFGGHHIIJJKKLLMMNNOOPPQQRRSSTTUUVVWWXXYYZZAABBCCDDEEFF";
}

// The extension starts at the last dot, includes it and keeps its case: test.txt.SHP gives .SHP. A
// name without a dot gives an empty string.
bool CheckGetFileExt() {
    const std::string adf = GetFileExt("c:\\hallo\\test.adf");
    const std::string none = GetFileExt("c:\\hallo\\test");
    const std::string shp = GetFileExt("c:\\hallo\\test.txt.SHP");
    return adf == ".adf" && none.empty() && shp == ".SHP";
}

bool CheckExchangeFileExt() {
    return ExchangeFileExt("c:\\hallo\\test.adf", ".dat") == "c:\\hallo\\test.dat";
}

bool CheckGetFilePath() {
    // Either kind of slash ends the path and stays part of it. Without a slash, a drive colon
    // takes that role, and a bare file name has no path.
    const char* const cases[][2] = {{"c:\\hallo\\test.adf", "c:\\hallo\\"},
                                    {"c:/test/einwenigunix.txt", "c:/test/"},
                                    {"c:test/nichtganzkorrekt.txt", "c:test/"},
                                    {"c:nochwenigerkorrekt.txt", "c:"},
                                    {"c:\\", "c:\\"},
                                    {"test.txt", ""}};
    std::vector<std::string> results;
    // All results are collected before the first comparison, so each one must outlast the later
    // calls.
    for (const auto& c : cases) {
        results.push_back(GetFilePath(c[0]));
    }
    for (size_t i = 0; i < results.size(); ++i) {
        if (results[i] != cases[i][1]) {
            return false;
        }
    }
    return true;
}

// The polygon grows between the queries, so their order matters. The expected values are 0
// outside, -1 on a corner or side, and -4 for the point strictly inside. An empty polygon contains
// nothing, and a single point matches only itself.
bool CheckIsInside() {
    TXYZList* polygon = new TXYZList();
    int results[7];
    results[0] = IsInside(polygon, 1, 1);
    polygon->push_back(new TXYZ(2, 3, 0));
    results[1] = IsInside(polygon, 2, 3);
    results[2] = IsInside(polygon, 1, 1);
    polygon->push_back(new TXYZ(2, 0, 0));
    // With two points the polygon is just the side from (2, 3) to (2, 0), and (2, 1) lies on it.
    results[3] = IsInside(polygon, 2, 1);
    polygon->push_back(new TXYZ(0, 0, 0));
    polygon->push_back(new TXYZ(0, 2, 0));
    results[4] = IsInside(polygon, 1, 1);
    results[5] = IsInside(polygon, 3, 3);
    // The finished shape has corners (2, 3), (2, 0), (0, 0) and (0, 2), so (2, 2) lies on its
    // right side.
    results[6] = IsInside(polygon, 2, 2);
    delete polygon;
    const int expected[7] = {0, -1, 0, -1, -4, 0, -1};
    return std::equal(results, results + 7, expected);
}

// Triangulates the sample terrain and checks that every edge runs from the
// smaller to the larger node number.
bool CheckBuildEdgeList() {
    TNodeList* nodes = new TNodeList();
    TElementList* elements = new TElementList();
    TEdgeList* edges = new TEdgeList();
    LoadDgm("test_daten\\test_buildedgelist.xyz", nodes, elements, nullptr, 8);
    // Has to come before BuildEdgeList, which takes the element list handed in here.
    Triangulate(nodes, elements, nullptr, 8);
    BuildEdgeList(nodes, elements, edges, 8);
    bool misordered = false;
    for (const TEdge* edge : edges->Edges) {
        // Equal numbers count as misordered too, so an edge joining a node to itself also fails
        // the case.
        if (edge->Node1->Nr >= edge->Node2->Nr) {
            misordered = true;
        }
    }
    const bool pass = edges->Edges.size() == 29 && !misordered;
    // The edges go before the nodes they point to, and pass has been worked out by then.
    delete edges;
    delete elements;
    delete nodes;
    return pass;
}

} // namespace

// Each check creates and frees its own objects, so none relies on data left by another.
void TestTools() {
    BeginSuite("Test Tools\n");
    RunCase("Test TransferWsp:", CheckTransferWsp);
    RunCase("Test ToUTF8:", CheckToUTF8);
    RunCase("Test Trim:", CheckTrim);
    RunCase("Test Calc2Schnitt:", CheckCalc2Schnitt);
    RunCase("Test CircumCircle:", CheckCircumCircle);
    RunCase("Test ToUpperCase:", CheckToUpperCase);
    RunCase("Test GetFileExt:", CheckGetFileExt);
    RunCase("Test ExchangeFileExt:", CheckExchangeFileExt);
    RunCase("Test GetFilePath:", CheckGetFilePath);
    RunCase("Test IsInside:", CheckIsInside);
    RunCase("Test BuildEdgeList:", CheckBuildEdgeList);
    EndSuite();
}

} // namespace floodlib
