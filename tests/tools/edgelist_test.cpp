#include "tools/edgelist.h"

#include "report/progress.h"
#include "support/capture.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace floodlib {

namespace {

// A small mesh: the nodes (numbers as given, coordinates x, y in cm) and
// elements made of positions in the node list.
class TMesh {
public:
    // An element is given by three or four positions. Three make a triangle; with any other count
    // the fourth position is read too, so shorter lists must not be passed. Positions count from 0
    // and are independent of the node numbers: with nodes 7, 3, 5 the element {0, 1, 2} has the
    // corners 7, 3, 5.
    TMesh(const std::vector<std::tuple<int, int, int>>& nodes,
          const std::vector<std::vector<int>>& elements) {
        Nodes.Clear();
        for (const auto& [nr, x, y] : nodes) {
            Nodes.Add(new TNode(nr, x, y, 0, kNoWsp));
        }
        for (const std::vector<int>& corners : elements) {
            Elements.Add(corners.size() == 3
                             ? new TElement(Nodes[corners[0]], Nodes[corners[1]], Nodes[corners[2]])
                             : new TElement(Nodes[corners[0]], Nodes[corners[1]], Nodes[corners[2]],
                                            Nodes[corners[3]]));
        }
    }

    // The edges as (Node1.Nr, Node2.Nr, IsBoundary) in list order.
    std::vector<std::tuple<int, int, bool>> EdgeTable() const {
        // Keeps the list order, so a comparison with this table also fixes the order in which
        // edges were created. It shows numbers only: two edges whose end nodes share their numbers
        // look the same here.
        std::vector<std::tuple<int, int, bool>> table;
        for (const TEdge* edge : Edges.Edges) {
            table.emplace_back(edge->Node1->Nr, edge->Node2->Nr, edge->IsBoundary);
        }
        return table;
    }

    // The edges of a node's index, as (Node1.Nr, Node2.Nr).
    std::set<std::pair<int, int>> IndexOf(const TNode* node) const {
        // A set drops order and repetition, so an edge entered twice for one node would not show
        // up here. SecondCallReplacesTheEdgesAndIndexesOfTheFirst counts the raw entries for that
        // reason.
        std::set<std::pair<int, int>> entries;
        for (const TEdgeIndex* entry = node->EdgeIndex; entry != nullptr; entry = entry->Next) {
            entries.emplace(entry->Edge->Node1->Nr, entry->Edge->Node2->Nr);
        }
        return entries;
    }

    // Members in this order: the edges die before the elements and nodes.
    TNodeList Nodes;
    TElementList Elements;
    TEdgeList Edges;
};

using TEdgeTable = std::vector<std::tuple<int, int, bool>>;

// One mesh in the form the TMesh constructor takes, with the edge table it must give.
struct TEdgeCase {
    // Also becomes the last part of the test name, so it must be unique among the cases and
    // consist of letters, digits and underscores.
    const char* Name;
    // The numbers within one case must differ, because the test picks the expected index entries
    // of a node by its number.
    std::vector<std::tuple<int, int, int>> Nodes;
    std::vector<std::vector<int>> Elements;
    // In order of creation: element by element, and within an element side by side from its first
    // corner.
    TEdgeTable Expected;
};

// GoogleTest finds this overload through the namespace of TEdgeCase and prints the name on failure
// instead of the raw bytes. It must therefore stay in the same namespace as the struct.
void PrintTo(const TEdgeCase& c, std::ostream* os) {
    *os << c.Name;
}

class BuildEdgeListCases : public testing::TestWithParam<TEdgeCase> {};

TEST_P(BuildEdgeListCases, GiveOneEdgePerAdjacentPairLowerNumberFirst) {
    const TEdgeCase& c = GetParam();
    TCapturedReports reports;
    TMesh mesh(c.Nodes, c.Elements);
    BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, 0);
    EXPECT_EQ(mesh.EdgeTable(), c.Expected);
    // Count is a member of its own next to the container, so it is compared separately from the
    // table.
    EXPECT_EQ(mesh.Edges.Count, static_cast<int>(c.Expected.size()));
    for (const TNode* node : mesh.Nodes) {
        // The expected index is derived from the edge table: an edge belongs in the index of both
        // its end nodes. In the single triangle 7, 3, 5, node 3 must list (3, 7) and (3, 5) but
        // not (5, 7).
        std::set<std::pair<int, int>> expected;
        for (const auto& [first, second, boundary] : c.Expected) {
            if (first == node->Nr || second == node->Nr) {
                expected.emplace(first, second);
            }
        }
        EXPECT_EQ(mesh.IndexOf(node), expected) << "node " << node->Nr;
    }
}

// The third value is true while one element uses the edge. With two triangles, the first gives
// 1-2, 2-3 and 1-3; the second meets 1-3 again, which adds no edge but turns its flag to false,
// and then appends 3-4 and 1-4. A quadrilateral gives its four sides and no diagonal: corners 4,
// 2, 3, 1 become 2-4, 2-3, 1-3, 1-4.
INSTANTIATE_TEST_SUITE_P(
    Meshes, BuildEdgeListCases,
    testing::Values(
        TEdgeCase{"OneTriangle",
                  {{7, 0, 0}, {3, 100, 0}, {5, 0, 100}},
                  {{0, 1, 2}},
                  {{3, 7, true}, {3, 5, true}, {5, 7, true}}},
        TEdgeCase{"TwoTrianglesSharingASide",
                  {{1, 0, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}},
                  {{0, 1, 2}, {0, 2, 3}},
                  {{1, 2, true}, {2, 3, true}, {1, 3, false}, {3, 4, true}, {1, 4, true}}},
        TEdgeCase{"QuadrilateralSidesInTheirOrder",
                  {{4, 0, 0}, {2, 100, 0}, {3, 100, 100}, {1, 0, 100}},
                  {{0, 1, 2, 3}},
                  {{2, 4, true}, {2, 3, true}, {1, 3, true}, {1, 4, true}}},
        TEdgeCase{
            "QuadrilateralAndTriangle",
            {{1, 0, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}, {5, 200, 50}},
            {{0, 1, 2, 3}, {1, 4, 2}},
            {{1, 2, true}, {2, 3, false}, {3, 4, true}, {1, 4, true}, {2, 5, true}, {3, 5, true}}}),
    [](const testing::TestParamInfo<TEdgeCase>& testInfo) { return testInfo.param.Name; });

// Of two nodes with one number the second of the pair becomes Node1.
TEST(BuildEdgeList, EqualNumbersInAPairPutTheSecondNodeFirst) {
    TCapturedReports reports;
    TMesh mesh({{6, 0, 0}, {6, 100, 0}, {2, 0, 100}}, {{0, 1, 2}});
    BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, 0);
    // The last two edges look alike but run from node 2 to different nodes numbered 6. Both stay
    // and both are boundary edges, so edges are told apart by node and not by number.
    ASSERT_EQ(mesh.EdgeTable(), (TEdgeTable{{6, 6, true}, {2, 6, true}, {2, 6, true}}));
    // Only the pointers can show the order here, since both ends carry the number 6.
    EXPECT_EQ(mesh.Edges.Edges[0]->Node1, mesh.Nodes[1]);
    EXPECT_EQ(mesh.Edges.Edges[0]->Node2, mesh.Nodes[0]);
}

TEST(BuildEdgeList, SkipsDeletedElementsAndDeletesThoseWithACornerNode) {
    TCapturedReports reports;
    TMesh mesh({{1, 0, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}, {5, 300, 300}},
               {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}});
    // Type 0 marks a deleted element; it keeps its place in the list.
    mesh.Elements[1]->Type = 0;
    // This is node 5, which only the third element uses.
    mesh.Nodes[4]->Z = kCornerNodeZ;
    BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, 0);
    // Only the first triangle contributes. Its sides 1-3 and 2-3, shared with the other two
    // elements, stay boundary edges because those elements do not count as neighbours.
    EXPECT_EQ(mesh.EdgeTable(), (TEdgeTable{{1, 2, true}, {2, 3, true}, {1, 3, true}}));
    EXPECT_EQ(mesh.Elements[2]->Type, 0);
    // The first figure counts the elements used, the second the whole list including the two that
    // were left out.
    EXPECT_NE(reports.ProgressText().find("1 von 3 Elementen, 3 Kanten erzeugt\n"),
              std::string::npos);
}

TEST(BuildEdgeList, SecondCallReplacesTheEdgesAndIndexesOfTheFirst) {
    TCapturedReports reports;
    TMesh mesh({{1, 0, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}}, {{0, 1, 2}, {0, 2, 3}});
    BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, 0);
    const TEdgeTable first = mesh.EdgeTable();
    BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, 0);
    EXPECT_EQ(mesh.EdgeTable(), first);
    EXPECT_EQ(mesh.Edges.Count, 5);
    size_t entries = 0;
    for (const TNode* node : mesh.Nodes) {
        for (const TEdgeIndex* entry = node->EdgeIndex; entry != nullptr; entry = entry->Next) {
            // Compares the pointer without following it, so an entry left over from the first call
            // would be found even if its edge no longer exists.
            EXPECT_NE(std::find(mesh.Edges.Edges.begin(), mesh.Edges.Edges.end(), entry->Edge),
                      mesh.Edges.Edges.end());
            ++entries;
        }
    }
    // Five edges with an entry at both ends make 10. Entries surviving from the first call would
    // raise the sum.
    EXPECT_EQ(entries, 10u);
}

TEST(BuildEdgeList, ReportsReserveAndCounts) {
    TCapturedReports reports;
    TMesh mesh({{1, 0, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}}, {{0, 1, 2}, {0, 2, 3}});
    BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, 9);
    const std::string log = reports.ProgressText();
    // The lines must appear in this order, though others may stand between them.
    size_t at = 0;
    for (const char* line :
         {"->Erzeugung der Kanten gestartet\n",
          "Kapazit\xe4t der Kantenliste wurde auf 5 erh\xf6ht\n",
          "1 von 2 Elementen, 3 Kanten erzeugt\n", "2 von 2 Elementen, 5 Kanten erzeugt\n",
          "2 von 2 Elementen, 5 Kanten erzeugt\n", "0 von 5 Kanten getestet\n",
          "4 von 5 Kanten getestet\n", "5 von 5 Kanten getestet\n",
          "<-Erzeugung der Kanten beendet\n"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\nin\n" << log;
        // Moves past the start of the last hit. Without this, the line "2 von 2 Elementen, 5
        // Kanten erzeugt", listed twice for the last element and the closing report, would match
        // the same place twice.
        ++at;
    }
}

// Two nodes with one number: their side is stored once per direction, which
// the check at level 9 reports.
TEST(BuildEdgeList, ReverseEdgeIsACriticalErrorAtLevel9) {
    TCapturedReports reports;
    // Positions 1 and 2 both carry the number 2. The first triangle passes their side from 1 to 2,
    // the second from 2 to 1, and as equal numbers put the second node first, the two stored edges
    // are opposite.
    TMesh mesh({{1, 0, 0}, {2, 100, 0}, {2, 100, 100}, {4, 0, 100}}, {{0, 1, 2}, {0, 2, 1}});
    // The same mesh passes at level 8, which shows that the check depends on the level and not on
    // the building of the edges.
    EXPECT_NO_THROW(BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, 8));
    EXPECT_THROW(BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, 9), std::runtime_error);
    const std::string errors = reports.ErrorText();
    EXPECT_NE(errors.find("Datei: tools.cpp\nZeile: 1556\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Die Kante 2 - 2 d\xfcrfte es nicht geben"), std::string::npos) << errors;
}

// A strip of triangles (k, k + 1, k + 2) over a zigzag of nodes 1 m apart.
TMesh Strip(int triangles) {
    // n triangles need n + 2 nodes and have 2n + 1 edges: three for the first triangle and two
    // more for each further one. The 10001 edges expected for 5000 triangles come from this.
    std::vector<std::tuple<int, int, int>> nodes;
    std::vector<std::vector<int>> elements;
    for (int k = 0; k < triangles + 2; ++k) {
        nodes.emplace_back(k + 1, k * 100, (k % 2) * 100);
    }
    for (int k = 0; k < triangles; ++k) {
        elements.push_back({k, k + 1, k + 2});
    }
    // Returned as a temporary, the mesh is built directly in the caller's variable, so its lists
    // of raw pointers are neither copied nor moved.
    return TMesh(nodes, elements);
}

size_t Occurrences(const std::string& log, const std::string& line) {
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        ++count;
    }
    return count;
}

// Element progress every 5000th element from level 1 (besides the closing
// line), every one at level 9; a multiple of 50000 would be due at level 0.
TEST(BuildEdgeList, ElementProgressFollowsThe5000Rule) {
    // With exactly 5000 elements the progress line for the last element reads the same as the
    // closing line. Level 0 therefore gives one occurrence, the closing line alone, and the higher
    // levels two. Element 4999 has a line only at level 9.
    const struct {
        int Debug;
        size_t LinesAt5000;
        size_t LinesAt4999;
    } levels[] = {{0, 1, 0}, {1, 2, 0}, {8, 2, 0}, {9, 2, 1}};
    for (const auto& level : levels) {
        TCapturedReports reports;
        TMesh mesh = Strip(5000);
        BuildEdgeList(&mesh.Nodes, &mesh.Elements, &mesh.Edges, level.Debug);
        const std::string log = reports.ProgressText();
        // The leading blank makes the whole number match, so that a longer number ending in the
        // same digits is not counted.
        EXPECT_EQ(Occurrences(log, " 5000 von 5000 Elementen, 10001 Kanten erzeugt\n"),
                  level.LinesAt5000)
            << "debug " << level.Debug;
        EXPECT_EQ(Occurrences(log, " 4999 von 5000 Elementen"), level.LinesAt4999)
            << "debug " << level.Debug;
    }
}

// Both element passes of the duplicate search report every 10000th element
// from level 1, not every 5000th.
TEST(RemoveDuplicateNodes, ElementProgressFollowsThe10000Rule) {
    for (const int debug : {0, 1}) {
        TCapturedReports reports;
        TMesh mesh = Strip(10000);
        RemoveDuplicateNodes(&mesh.Nodes, &mesh.Elements, debug);
        const std::string log = reports.ProgressText();
        // Neither pass writes a closing line of its own, so level 0 gives none, unlike
        // BuildEdgeList.
        const size_t expected = debug > 0 ? 1 : 0;
        EXPECT_EQ(Occurrences(log, " 10000 von 10000 Elementen, 0 doppelte Knoten gefunden\n"),
                  expected);
        EXPECT_EQ(Occurrences(log, " 10000 von 10000 Elementen, 0 Elemente gel\xf6scht\n"),
                  expected);
        EXPECT_EQ(Occurrences(log, " 5000 von 10000 Elementen"), 0u);
    }
}

std::vector<int> NumbersOf(const TNodeList& nodes) {
    std::vector<int> numbers;
    for (const TNode* node : nodes) {
        numbers.push_back(node->Nr);
    }
    return numbers;
}

TEST(RemoveDuplicateNodes, ElementWithADuplicateLosesTheNodeAndTheElement) {
    TCapturedReports reports;
    TMesh mesh({{1, 0, 0}, {2, 100, 0}, {3, 0, 0}}, {{0, 1, 2}});
    RemoveDuplicateNodes(&mesh.Nodes, &mesh.Elements, 9);
    EXPECT_EQ(NumbersOf(mesh.Nodes), (std::vector<int>{1, 2}));
    const TElement* element = mesh.Elements[0];
    // Node 3 lies on node 1, so the third corner now points to node 1 as well. With only two
    // different corners left the element gets Type 0, but it remains in the list.
    EXPECT_EQ(element->Node3, mesh.Nodes[0]);
    EXPECT_EQ(element->Type, 0);
    const std::string log = reports.ProgressText();
    EXPECT_NE(log.find("3 Knoten und 1 Elemente vorhanden\n"), std::string::npos);
    EXPECT_NE(log.find("L\xf6sche Knoten 3 (0.00, 0.00) ident mit Knoten 1 (0.00, 0.00)\n"),
              std::string::npos);
    // The degenerate-element pass reports before it counts the element.
    EXPECT_NE(log.find("1 von 1 Elementen, 0 Elemente gel\xf6scht\n"), std::string::npos);
    EXPECT_NE(log.find("1 Knoten gel\xf6scht, 1 Elemente gel\xf6scht\n"), std::string::npos);
}

// Node 4 lies at node 1's place; the first triangle uses both, at the
// corners named, and merges them; the second triangle keeps three nodes.
TEST(RemoveDuplicateNodes, ElementWithAnyTwoCornersMergedIsDegenerate) {
    struct TMergeCase {
        const char* Corners;
        std::vector<int> Element;
    };
    const TMergeCase cases[] = {
        {"1 and 2", {0, 3, 1}}, {"2 and 3", {1, 0, 3}}, {"3 and 1", {3, 1, 0}}};
    for (const TMergeCase& c : cases) {
        TCapturedReports reports;
        TMesh mesh({{1, -470, -230}, {2, 130, -230}, {3, -470, 370}, {4, -470, -230}},
                   {c.Element, {3, 1, 2}});
        RemoveDuplicateNodes(&mesh.Nodes, &mesh.Elements, 0);
        EXPECT_EQ(NumbersOf(mesh.Nodes), (std::vector<int>{1, 2, 3})) << c.Corners;
        EXPECT_EQ(mesh.Elements[0]->Type, 0) << c.Corners;
        EXPECT_EQ(mesh.Elements[1]->Type, 1) << c.Corners;
        EXPECT_NE(reports.ProgressText().find("1 Knoten gel\xf6scht, 1 Elemente gel\xf6scht\n"),
                  std::string::npos)
            << c.Corners;
    }
}

// The log lines without those of the quadtree rebuilds and list growth,
// their time stamps and indentation cut.
std::vector<std::string> LinesWithoutSorting(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        // A last line without a line break is still taken: the search then gives npos, substr
        // returns the rest, and start moves to the end of the log.
        const size_t end = log.find('\n', start);
        std::string line = log.substr(start, end - start);
        start = end == std::string::npos ? log.size() : end + 1;
        // The first colon followed by a blank ends the stamp; colons inside a time do not.
        line.erase(0, line.find(": ") + 2);
        line.erase(0, line.find_first_not_of(' '));
        if (line.find("Sortieren") == std::string::npos &&
            line.find("Suchbaumes") == std::string::npos &&
            line.find("Kapazit") == std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Node 4 duplicates node 1 as Node1 of the triangle: one pass marks it, the
// deletion pass counts the last kept node again after removing it, a second
// pass finds nothing.
TEST(RemoveDuplicateNodes, LogsEveryStepOfBothPassesAtLevel9) {
    TCapturedReports reports;
    TMesh mesh({{1, 1234, 5678}, {2, 1334, 5678}, {3, 1234, 5778}, {4, 1234, 5678}}, {{3, 1, 2}});
    RemoveDuplicateNodes(&mesh.Nodes, &mesh.Elements, 9);
    EXPECT_EQ(NumbersOf(mesh.Nodes), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mesh.Elements[0]->Node1, mesh.Nodes[0]);
    // Comparing the complete list also rules out additional lines. The count of duplicates found
    // starts again at 0 in the second pass, while the closing line gives the sum over both.
    EXPECT_EQ(LinesWithoutSorting(reports.ProgressText()),
              (std::vector<std::string>{
                  "->Suche nach doppelten Knoten gestartet",
                  "4 Knoten und 1 Elemente vorhanden",
                  "L\xf6sche Knoten 4 (12.340, 56.780) ident mit Knoten 1 (12.340, 56.780)",
                  "1 von 1 Elementen, 1 doppelte Knoten gefunden",
                  "1 von 4 Knoten, 0 von 1 Knoten gel\xf6scht",
                  "2 von 4 Knoten, 0 von 1 Knoten gel\xf6scht",
                  "3 von 4 Knoten, 0 von 1 Knoten gel\xf6scht",
                  "4 von 4 Knoten, 0 von 1 Knoten gel\xf6scht",
                  "5 von 4 Knoten, 1 von 1 Knoten gel\xf6scht",
                  "1 von 1 Elementen, 0 doppelte Knoten gefunden",
                  "1 von 1 Elementen, 0 Elemente gel\xf6scht",
                  "1 Knoten gel\xf6scht, 0 Elemente gel\xf6scht",
                  "<-Suche nach doppelten Knoten beendet",
              }));
}

TEST(RemoveDuplicateNodes, WithoutElementsEveryLaterNodeAtAPlaceGoes) {
    // A null pointer and an empty list must behave alike. Deleting the null pointer at the end of
    // the loop does nothing.
    for (TElementList* elements : {static_cast<TElementList*>(nullptr), new TElementList}) {
        TCapturedReports reports;
        TNodeList nodes;
        nodes.Clear();
        nodes.Add(new TNode(1, 500, 500, 0, kNoWsp));
        // Differs from node 1 in Z but is still removed: only X and Y decide what a duplicate is.
        nodes.Add(new TNode(2, 500, 500, 7, kNoWsp));
        nodes.Add(new TNode(3, 500, 500, 9, kNoWsp));
        nodes.Add(new TNode(4, 600, 500, 0, kNoWsp));
        RemoveDuplicateNodes(&nodes, elements, 9);
        EXPECT_EQ(NumbersOf(nodes), (std::vector<int>{1, 4}));
        const std::string log = reports.ProgressText();
        EXPECT_NE(log.find("4 Knoten und keine Elemente vorhanden\n"), std::string::npos);
        // The second figure is the number of nodes left: at the fourth node two are gone, so 4 - 2
        // = 2 remain and the position exceeds it.
        EXPECT_NE(log.find("4 von 2 Knoten, 2 Knoten gel\xf6scht\n"), std::string::npos) << log;
        EXPECT_NE(log.find("2 Knoten gel\xf6scht, 0 Elemente gel\xf6scht\n"), std::string::npos);
        // The lookup must still work after the deletion and give the node that stayed.
        EXPECT_EQ(nodes.FindNode(500, 500), nodes[0]);
        delete elements;
    }
}

// A node at the place of an earlier node with the same number is no
// duplicate: it stays in the list, and elements keep using it.
TEST(RemoveDuplicateNodes, NodeWithTheNumberOfTheNodeAtItsPlaceStays) {
    for (bool withElements : {false, true}) {
        TCapturedReports reports;
        TMesh mesh({{5, -700, -300}, {5, -700, -300}, {8, -700, -300}, {9, 100, 0}, {10, 0, 100}},
                   {});
        // Without this step the element list is empty, so the loop runs both ways of searching
        // over the same nodes.
        if (withElements) {
            mesh.Elements.Add(new TElement(mesh.Nodes[1], mesh.Nodes[3], mesh.Nodes[4]));
            mesh.Elements.Add(new TElement(mesh.Nodes[2], mesh.Nodes[3], mesh.Nodes[4]));
        }
        // Kept as a pointer, because its number is the same as that of the first node.
        TNode* sameNumber = mesh.Nodes[1];
        RemoveDuplicateNodes(&mesh.Nodes, &mesh.Elements, 0);
        EXPECT_EQ(NumbersOf(mesh.Nodes), (std::vector<int>{5, 5, 9, 10})) << withElements;
        EXPECT_EQ(mesh.Nodes[1], sameNumber);
        if (withElements) {
            EXPECT_EQ(mesh.Elements[0]->Node1, sameNumber);
            EXPECT_EQ(mesh.Elements[0]->Type, 1);
            // This element used node 8, which goes. Its corner moves to the first node of the
            // place and not to the second node numbered 5.
            EXPECT_EQ(mesh.Elements[1]->Node1, mesh.Nodes[0]);
        }
    }
}

// The nodes that stay and the counter lines when every node is looked up in
// the index, which holds the first node of each place: a node goes when
// that node has another number.
struct TLookupResult {
    std::vector<std::tuple<int, int, int>> Kept; // Nr, X, Y
    std::vector<std::string> CounterLines;
};

// Works on a copy, so the caller can pass the same list to RemoveDuplicateNodes afterwards. The
// capture here ends on return, which keeps the reports of this sorting out of the caller's log.
TLookupResult RemovedByIndexLookup(const TNodeList& nodes, int debug) {
    TCapturedReports quiet;
    std::unique_ptr<TNodeList> copy(nodes.Copy());
    copy->Sort();
    TLookupResult result;
    const int total = static_cast<int>(copy->size());
    int deleted = 0;
    for (int position = 0; position < total; ++position) {
        const TNode* node = (*copy)[position];
        // Stands before the decision on the current node, so a line counts only the deletions
        // among earlier nodes.
        if (CounterDue(debug, position + 1, 10000, 100000)) {
            result.CounterLines.push_back(std::to_string(position + 1) + " von " +
                                          std::to_string(total - deleted) + " Knoten, " +
                                          std::to_string(deleted) + " Knoten gel\xf6scht");
        }
        // The first node of a place finds itself and so stays. Later ones stay only if they have
        // its number.
        if (copy->FindNode(node->X, node->Y)->Nr != node->Nr) {
            ++deleted;
            continue;
        }
        result.Kept.emplace_back(node->Nr, node->X, node->Y);
    }
    return result;
}

// Many duplicates on a small patch around the origin, some with the number
// of the first node at their place, and a few at the far ends of the int
// range: the same nodes stay, in the same order, with the same counter
// lines as with a lookup per node.
TEST(RemoveDuplicateNodes, WithoutElementsMatchesALookupPerNode) {
    // A fixed start value gives the same nodes on every run. It must not be 0, since the shifts
    // and exclusive-ors below would then yield nothing but 0.
    uint64_t state = 88172645463325252ull;
    const auto below = [&state](int limit) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<int>(state % static_cast<uint64_t>(limit));
    };
    TNodeList nodes;
    nodes.Clear();
    // 121 columns by 81 rows, X from -60 to 60 and Y from -40 to 40. 30000 nodes on these 9801
    // places give about three per place.
    std::vector<const TNode*> firstAt(121 * 81, nullptr);
    for (int i = 0; i < 30000; ++i) {
        const int place = below(121 * 81);
        const TNode* first = firstAt[place];
        // About a quarter of the later nodes at a place take the number of its first node and must
        // stay. The others get a number of their own, at most 30000, which keeps clear of the
        // 40000s used below.
        const int nr = first != nullptr && below(4) == 0 ? first->Nr : i + 1;
        nodes.Add(new TNode(nr, place % 121 - 60, place / 121 - 40, 0, kNoWsp));
        if (first == nullptr)
            firstAt[place] = nodes.back();
    }
    // Two nodes at each of two far places; 40001 and 40003 are the duplicates.
    for (int k = 0; k < 2; ++k) {
        nodes.Add(new TNode(40000 + k, INT_MIN + 1, INT_MAX, 0, kNoWsp));
        nodes.Add(new TNode(40002 + k, INT_MAX, INT_MIN, 0, kNoWsp));
    }
    // Places that differ only in the highest bits of X.
    nodes.Add(new TNode(40004, 1 << 23, 5, 0, kNoWsp));
    nodes.Add(new TNode(40005, 0, 5, 0, kNoWsp));
    const TLookupResult expected = RemovedByIndexLookup(nodes, 1);
    // 30006 nodes with a line at every 10000th give three lines. This makes sure that the later
    // comparison is not one of empty lists.
    ASSERT_EQ(expected.CounterLines.size(), 3u);

    TCapturedReports reports;
    RemoveDuplicateNodes(&nodes, nullptr, 1);
    std::vector<std::tuple<int, int, int>> kept;
    for (const TNode* node : nodes) {
        kept.emplace_back(node->Nr, node->X, node->Y);
        // Compares numbers and not pointers, since a kept node may share its place with an earlier
        // one of the same number.
        EXPECT_EQ(nodes.FindNode(node->X, node->Y)->Nr, node->Nr);
    }
    EXPECT_EQ(kept, expected.Kept);
    std::vector<std::string> counterLines;
    for (const std::string& line : LinesWithoutSorting(reports.ProgressText())) {
        // Matches only the counter lines: in the closing line "gel\xf6scht" follows "Knoten"
        // before the comma.
        if (line.find(" Knoten, ") != std::string::npos)
            counterLines.push_back(line);
    }
    EXPECT_EQ(counterLines, expected.CounterLines);
    const std::string total = std::to_string(30006 - expected.Kept.size()) + " Knoten gel\xf6scht";
    EXPECT_NE(reports.ProgressText().find(total + ", 0 Elemente gel\xf6scht\n"), std::string::npos);
}

TEST(RemoveDuplicateNodes, MeshWithoutDuplicatesTakesOnePass) {
    TCapturedReports reports;
    TMesh mesh({{1, 0, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}}, {{0, 1, 2}, {0, 2, 3}});
    RemoveDuplicateNodes(&mesh.Nodes, &mesh.Elements, 0);
    EXPECT_EQ(NumbersOf(mesh.Nodes), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(mesh.Elements[0]->Type, 1);
    EXPECT_EQ(mesh.Elements[1]->Type, 1);
    const std::string log = reports.ProgressText();
    // The log does not number the passes, so the start line of the sorting stands for them and
    // must occur exactly once.
    const std::string sort = "->Sortieren der Knoten gestartet\n";
    const size_t first = log.find(sort);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(sort, first + 1), std::string::npos);
    EXPECT_NE(log.find("0 Knoten gel\xf6scht, 0 Elemente gel\xf6scht\n"), std::string::npos);
}

// Duplicates used by several elements, as Node1 of one and as the fourth
// corner of a quadrilateral: every reference moves to the node that stays,
// elements that keep three different nodes stay.
TEST(RemoveDuplicateNodes, RedirectsEveryReferenceIncludingNode4) {
    TCapturedReports reports;
    // Node 5 lies on node 1 and node 6 on node 3. The first element has the corners 5, 2, 3 and
    // the quadrilateral 2, 6, 4, 5, so the latter changes in two corners at once.
    TMesh mesh({{1, 0, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}, {5, 0, 0}, {6, 100, 100}},
               {{4, 1, 2}, {1, 5, 3, 4}, {0, 2, 3}});
    RemoveDuplicateNodes(&mesh.Nodes, &mesh.Elements, 0);
    EXPECT_EQ(NumbersOf(mesh.Nodes), (std::vector<int>{1, 2, 3, 4}));
    const TElement* first = mesh.Elements[0];
    const TElement* quad = mesh.Elements[1];
    EXPECT_EQ(first->Node1->Nr, 1);
    EXPECT_EQ(first->Type, 1);
    EXPECT_EQ(quad->Node2->Nr, 3);
    EXPECT_EQ(quad->Node4->Nr, 1);
    // Type 2 is a quadrilateral, Type 1 a triangle; redirecting corners must not change it.
    EXPECT_EQ(quad->Type, 2);
    EXPECT_NE(reports.ProgressText().find("2 Knoten gel\xf6scht, 0 Elemente gel\xf6scht\n"),
              std::string::npos);
}

// A node numbered 0 is a deletion mark; when a duplicate (node 6) starts a
// deletion pass, the unused node numbered 0 goes, but the one an element
// still uses stays, so that the element keeps a live node.
TEST(RemoveDuplicateNodes, NodeNumberedZeroStaysWhileAnElementUsesIt) {
    TCapturedReports reports;
    TMesh mesh({{0, 0, 0}, {2, 100, 0}, {3, 100, 100}, {4, 0, 100}, {0, 500, 500}, {6, 100, 0}},
               {{0, 5, 2}, {0, 2, 3}});
    RemoveDuplicateNodes(&mesh.Nodes, &mesh.Elements, 0);
    // Six nodes less node 6 and the unused node numbered 0. The assertion stops the test before
    // the positions below are read from a shorter list.
    ASSERT_EQ(mesh.Nodes.size(), 4u);
    EXPECT_EQ(mesh.Nodes[0], mesh.Elements[0]->Node1);
    // Tells the two nodes numbered 0 apart: the unused one lay at X = 500.
    EXPECT_EQ(mesh.Nodes[0]->X, 0);
    EXPECT_EQ((std::vector<int>{mesh.Nodes[1]->Nr, mesh.Nodes[2]->Nr, mesh.Nodes[3]->Nr}),
              (std::vector<int>{2, 3, 4}));
    EXPECT_NE(reports.ProgressText().find("2 Knoten gel\xf6scht, 0 Elemente gel\xf6scht\n"),
              std::string::npos);
}

} // namespace

} // namespace floodlib
