/*
 * Checks the triangulation by its result counts alone: a table of cases supplies nodes from memory
 * or from a sample file, and a case passes when the lists end up with the expected numbers of
 * elements and nodes. The suite function walks the table and hands each case to RunCase, whose
 * callback builds fresh lists, so no case sees another's nodes.
 */
#include "check/check.h"
#include "check/suites.h"
#include "file/dgm.h"
#include "tri/tri.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <vector>

namespace floodlib {

namespace {

struct TPlace {
    int X;
    int Y;
};

// One case: the nodes come from memory (File null) or from a sample file.
struct TTriCase {
    const char* Title;
    const char* File;
    std::vector<TPlace> Places;
    size_t Elements;
    size_t Nodes;
};

bool TriangulationGives(const TTriCase& c) {
    TElementList* elements = new TElementList;
    TNodeList* nodes = new TNodeList;
    if (c.File != nullptr)
        LoadDgm(c.File, nodes, elements, nullptr, 1);
    // Node numbers run from 1 in the order of Places. The cases with a file leave Places empty, so
    // only one source fills the list.
    for (size_t i = 0; i < c.Places.size(); ++i)
        nodes->Add(new TNode(static_cast<int>(i) + 1, c.Places[i].X, c.Places[i].Y, 0, kNoWsp));
    Triangulate(nodes, elements, nullptr, 8);
    const bool pass = elements->size() == c.Elements && nodes->size() == c.Nodes;
    delete elements;
    delete nodes;
    return pass;
}

} // namespace

void TestTri() {
    BeginSuite("Test Triangulierung\n");
    // For n input nodes the table expects n + 4 nodes and 2n + 2 elements, so Triangulate has to
    // leave four extra nodes in the list: 3 places give 7 nodes and 8 elements, 114 give 118 and
    // 230.
    const std::vector<TTriCase> cases = {
        {"Test Triangulierung 3 Knoten:", nullptr, {{1, 1}, {9, 1}, {9, 9}}, 8, 7},
        {"Test Triangulierung 10 Knoten:", "test_daten\\dgm.xyz", {}, 22, 14},
        {"Test Triangulierung 12 Knoten:",
         nullptr,
         {{1, 1},
          {9, 1},
          {9, 9},
          {1, 9},
          {4, 9},
          {7, 9},
          {7, 7},
          {3, 4},
          {7, 4},
          {7, 6},
          {3, 6},
          {4, 5}},
         26,
         16},
        {"Test Triangulierung 114 Knoten:", "test_daten\\dgm.shp", {}, 230, 118},
        {"Test Triangulierung 1126 Knoten:", "test_daten\\dgm_gross.xyz", {}, 2254, 1130},
        {"Test Triangulierung 43332 Knoten:",
         "test_daten\\dgm_ziemlich_gross.xyz",
         {},
         86666,
         43336},
        {"Test Triangulierung 71250 Knoten:", "test_daten\\dgm.grd", {}, 142502, 71254},
        {"Test Triangulierung 156249 Knoten:", "test_daten\\dgm2.shp", {}, 312500, 156253},
    };
    for (const TTriCase& c : cases)
        RunCase(c.Title, [&] { return TriangulationGives(c); });
    EndSuite();
}

} // namespace floodlib
