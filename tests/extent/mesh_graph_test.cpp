// The flat mesh graph and the crossings of its edges with line objects.

#include "base/parallel.h"
#include "extent/contour.h"
#include "extent/mesh_graph.h"
#include "extent_fixture.h"
#include "support/coordinates.h"
#include "support/threads.h"
#include "tri/tri.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// A triangulated scatter of nodes and lines through it: through nodes,
// along edges, beyond the mesh, long and diagonal.
class Crossings : public ::testing::Test, protected TTestMesh {
protected:
    void SetUp() override {
        uint32_t state = 777;
        const auto next = [&state](int range) {
            state = state * 1664525u + 1013904223u;
            return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
        };
        for (int k = 0; k < 400; ++k) {
            Nodes.Add(new TNode(k + 1, next(40000) - 20000, next(30000) - 15000, 0, kNoWsp));
        }
        // A row of nodes on y = 5000, one line through them.
        for (int k = 0; k < 10; ++k) {
            Nodes.Add(new TNode(401 + k, -9000 + 2000 * k, 5000, 0, kNoWsp));
        }
        Triangulate(&Nodes, &Elements, nullptr, 0);
        BuildGraphFromEdgeList();
        Lines.insert(MakeLine(1, 0, {{-9000, 5000}, {9000, 5000}}));
        Lines.insert(MakeLine(2, 0, {{-30000, -20000}, {31000, 17000}}));
        Lines.insert(MakeLine(3, 0, {{-100, -100}, {150, 80}, {151, -3000}, {-2000, 9000}}));
        Lines.insert(MakeLine(4, 0, {{50000, 50000}, {60000, 50000}}));
        const TEdge* edge = Edges.Edges[Edges.Edges.size() / 2];
        Lines.insert(
            MakeLine(5, 0, {{edge->Node1->X, edge->Node1->Y}, {edge->Node2->X, edge->Node2->Y}}));
    }
    TProfilList Lines;
};

// Tests each edge against each line as the reference. Edge is the outer loop, so FindCrossings
// must also return its pairs by edge, then by line, without duplicates.
TEST_F(Crossings, AreExactlyTheEdgesThatTheLinesCross) {
    const std::vector<const TProfil*> lines = LinesOf(&Lines);
    std::vector<std::pair<int, int>> expected;
    for (int e = 0; e < Graph.EdgeCount(); ++e) {
        for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
            // Relies on edge e of the graph being entry e of the edge list.
            if (lines[l]->IntersectEdge(Edges.Edges[e])) {
                expected.emplace_back(e, l);
            }
        }
    }
    std::vector<std::pair<int, int>> found;
    for (const TLineCrossing& c : FindCrossings(Graph, lines)) {
        found.emplace_back(c.Edge, c.Line);
    }
    // Keeps two empty or nearly empty results from passing as equal.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(found, expected);
}

TEST_F(Crossings, NodesOnALineAreTheNodesLyingExactlyOnIt) {
    const std::vector<const TProfil*> lines = LinesOf(&Lines);
    const std::vector<uint8_t> on = NodesOnLines(Graph, FindCrossings(Graph, lines), lines);
    int count = 0;
    for (int v = 0; v < Graph.NodeCount(); ++v) {
        bool expected = false;
        for (const TProfil* line : lines) {
            expected = expected || LiesOnLine(line, Graph.Node[v]->X, Graph.Node[v]->Y);
        }
        EXPECT_EQ(on[v] != 0, expected) << v;
        count += on[v];
    }
    // The ten nodes of the row and the two ends of the edge.
    EXPECT_GE(count, 12);
    // Between two nodes still counts as on the line; 1 cm beside it or past its end does not.
    const TProfil* row = *Lines.begin();
    EXPECT_TRUE(LiesOnLine(row, -9000, 5000));
    EXPECT_TRUE(LiesOnLine(row, 123, 5000));
    EXPECT_FALSE(LiesOnLine(row, 123, 5001));
    EXPECT_FALSE(LiesOnLine(row, 9001, 5000));
}

TEST(MeshGraph, FindsNodesBySparseAndRepeatedNumbers) {
    for (int sparse : {0, 1}) {
        TTestMesh mesh;
        TNodeList& nodes = mesh.Nodes;
        nodes.Add(new TNode(7, 0, 0, 0, kNoWsp));
        nodes.Add(new TNode(sparse ? 900000000 : 8, 1000, 0, 0, kNoWsp));
        nodes.Add(new TNode(7, 0, 1000, 0, kNoWsp));
        mesh.Elements.Add(new TElement(nodes[0], nodes[1], nodes[2]));
        mesh.BuildGraphFromEdgeList();
        const TMeshGraph& graph = mesh.Graph;
        EXPECT_EQ(graph.IndexOf(nodes[0]), 0);
        EXPECT_EQ(graph.IndexOf(nodes[1]), 1);
        EXPECT_EQ(graph.IndexOf(nodes[2]), 2);
        EXPECT_EQ(graph.EdgeCount(), 3);
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(graph.First[v + 1] - graph.First[v], 2);
        }
        EXPECT_DOUBLE_EQ(graph.Length(0) + graph.Length(1) + graph.Length(2),
                         2000 + std::sqrt(2.0) * 1000);
    }
}

// Nodes numbered in list order are found by their number; a node of the
// same number that is not in the list is not.
TEST(MeshGraph, FindsNodesNumberedInListOrderAndNoStranger) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    nodes.Add(new TNode(5, 0, 0, 0, kNoWsp));
    nodes.Add(new TNode(6, 1000, 0, 0, kNoWsp));
    nodes.Add(new TNode(7, 0, 1000, 0, kNoWsp));
    elements.Add(new TElement(nodes[0], nodes[1], nodes[2]));
    TMeshGraph graph;
    graph.BuildFromElements(&nodes, &elements, 0);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(graph.IndexOf(nodes[v]), v);
    }
    const TNode stranger(6, 1000, 0, 0, kNoWsp);
    const TNode below(4, 0, 0, 0, kNoWsp);
    const TNode above(8, 0, 0, 0, kNoWsp);
    EXPECT_EQ(graph.IndexOf(&stranger), -1);
    EXPECT_EQ(graph.IndexOf(&below), -1);
    EXPECT_EQ(graph.IndexOf(&above), -1);
}

// A new edge between nodes of a negative number or at one place ends the
// graph's build with the critical error of the edge's constructor, which
// gets the node of the lower number first.
TEST(MeshGraph, NodesOfANewEdgeAreCheckedAsTheEdgeChecksThem) {
    struct TCase {
        int Nr1, X1, Nr2, X2;
        const char* Error;
    };
    for (const TCase& c : {TCase{-1, 0, 2, 500,
                                 "Zeile: 2109\nBeim Erzeugen einer Kante ist die Knotennummer\t1 "
                                 "negativ (-1)\n"},
                           TCase{1, 0, -7, 500,
                                 "Zeile: 2109\nBeim Erzeugen einer Kante ist die Knotennummer\t1 "
                                 "negativ (-7)\n"},
                           TCase{1, 250, 2, 250,
                                 "Zeile: 2126\nBeim Erzeugen einer Kante ist der Abstand der "
                                 "Knoten zu dicht\n"}}) {
        TCapturedReports reports;
        TNodeList nodes;
        TElementList elements;
        nodes.Add(new TNode(c.Nr1, c.X1, 0, 0, kNoWsp));
        nodes.Add(new TNode(c.Nr2, c.X2, 0, 0, kNoWsp));
        nodes.Add(new TNode(3, 0, 1000, 0, kNoWsp));
        elements.Add(new TElement(nodes[0], nodes[1], nodes[2]));
        TMeshGraph graph;
        EXPECT_THROW(graph.BuildFromElements(&nodes, &elements, 0), std::runtime_error);
        EXPECT_NE(reports.ErrorText().find("Datei: xy.cpp\n"), std::string::npos);
        EXPECT_NE(reports.ErrorText().find(c.Error), std::string::npos) << reports.ErrorText();
    }
}

// A triangulated scatter large enough for several ranges of nodes, edges
// and elements: crossings and class boundaries on 1, 2 and 8 threads are
// the same, in the same order.
// On a mesh large enough for several threads to link its nodes: around
// every node the edges that touch it, in edge order, each once.
TEST(MeshGraph, EdgesAroundEveryNodeComeInEdgeOrderOnEveryThreadCount) {
    TTestMesh mesh;
    const TGrid grid{-80000, -60000, 761, 701, 100};
    AddGridNodes(&mesh.Nodes, grid, [](int x, int y) { return (x + 2 * y) % 97; });
    AddGridQuads(&mesh.Elements, mesh.Nodes, grid);
    for (const int threads : {1, 2, 8}) {
        const TThreads count(threads);
        TMeshGraph graph;
        graph.BuildFromElements(&mesh.Nodes, &mesh.Elements, 0);
        ASSERT_EQ(graph.First.back(), 2 * graph.EdgeCount());
        for (int v = 0; v < graph.NodeCount(); ++v) {
            for (int k = graph.First[v]; k < graph.First[v + 1]; ++k) {
                const int e = graph.Around[k];
                ASSERT_TRUE(graph.From[e] == v || graph.To[e] == v) << v << " " << threads;
                if (k > graph.First[v]) {
                    ASSERT_LT(graph.Around[k - 1], e) << v << " " << threads;
                }
            }
        }
    }
}

TEST(MeshGraph, CrossingsAndClassBoundariesAreTheSameOnEveryThreadCount) {
    TCapturedReports reports;
    TNodeList nodes;
    TElementList elements;
    uint32_t state = 2024;
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (int k = 0; k < 40000; ++k) {
        nodes.Add(
            new TNode(k + 1, next(400000) - 200000, next(300000) - 150000, next(500), kNoWsp));
    }
    Triangulate(&nodes, &elements, nullptr, 0);
    TMeshGraph graph;
    graph.BuildFromElements(&nodes, &elements, 0);
    ASSERT_GT(graph.EdgeCount(), 3 * 32768);
    ASSERT_GT(graph.ElementCount(), 3u * 16384);
    TProfilList lines;
    // Across the middle of the edges where a range of up to eight begins, so
    // that a range that lost its first edge shows.
    for (int parts = 2; parts <= 8; ++parts) {
        for (int k = 1; k < parts; ++k) {
            const int e = static_cast<int>(static_cast<long long>(graph.EdgeCount()) * k / parts);
            const TNode* a = graph.Node[graph.From[e]];
            const TNode* b = graph.Node[graph.To[e]];
            const int mx = (a->X + b->X) / 2, my = (a->Y + b->Y) / 2;
            const int px = -(b->Y - a->Y) / 4, py = (b->X - a->X) / 4;
            lines.insert(MakeLine(100 * parts + k, 0, {{mx - px, my - py}, {mx + px, my + py}}));
        }
    }
    for (int k = 0; k < 30; ++k) {
        lines.insert(MakeLine(k, 0,
                              {{next(400000) - 200000, next(300000) - 150000},
                               {next(400000) - 200000, next(300000) - 150000},
                               {next(400000) - 200000, next(300000) - 150000}}));
    }
    std::vector<int> depth(graph.NodeCount());
    TNodeLevels levels(graph.NodeCount());
    std::vector<uint8_t> wet(graph.NodeCount());
    for (int v = 0; v < graph.NodeCount(); ++v) {
        depth[v] = 250 - graph.Node[v]->Z;
        levels[v] = 250;
        wet[v] = depth[v] > 0;
    }
    TDepthClasses classes;
    classes.Lower = {-100, 0, 50, 125, 200};
    std::vector<std::pair<int, int>> firstCrossings;
    std::vector<std::tuple<int, int, int, int, int>> firstSides;
    for (int count : {1, 2, 8}) {
        const TThreads threads(count);
        std::vector<std::pair<int, int>> crossings;
        for (const TLineCrossing& c : FindCrossings(graph, LinesOf(&lines))) {
            crossings.emplace_back(c.Edge, c.Line);
        }
        std::vector<std::tuple<int, int, int, int, int>> sides;
        for (const TBoundarySide& b : ClassBoundaries(graph, depth, levels, wet, classes)) {
            sides.emplace_back(b.X1, b.Y1, b.X2, b.Y2, b.Class);
        }
        if (count == 1) {
            // Every edge against every line.
            std::vector<std::pair<int, int>> expected;
            const std::vector<const TProfil*> all = LinesOf(&lines);
            for (int e = 0; e < graph.EdgeCount(); ++e) {
                for (int l = 0; l < static_cast<int>(all.size()); ++l) {
                    if (all[l]->IntersectSegment(graph.Node[graph.From[e]],
                                                 graph.Node[graph.To[e]])) {
                        expected.emplace_back(e, l);
                    }
                }
            }
            EXPECT_EQ(crossings, expected);
            firstCrossings = crossings;
            firstSides = sides;
            EXPECT_GT(crossings.size(), 1000u);
            EXPECT_GT(sides.size(), 10000u);
            continue;
        }
        EXPECT_EQ(crossings, firstCrossings) << count;
        EXPECT_EQ(sides, firstSides) << count;
    }
}

// A mesh whose first side (nodes 1 and 2) a later element shares: the
// nodes (number, x, y in cm) and the elements as positions in the list.
struct TFirstSideCase {
    const char* Name;
    std::vector<std::tuple<int, int, int>> Nodes;
    std::vector<std::vector<int>> Elements;
    // The edges as (From, To) node numbers, in order.
    std::vector<std::pair<int, int>> Edges;
};

void PrintTo(const TFirstSideCase& c, std::ostream* os) {
    *os << c.Name;
}

class FirstSideShared : public ::testing::TestWithParam<TFirstSideCase>, protected TTestMesh {};

TEST_P(FirstSideShared, IsOneEdgeInTheGraphAsInTheEdgeList) {
    const TFirstSideCase& c = GetParam();
    for (const auto& [nr, x, y] : c.Nodes) {
        Nodes.Add(new TNode(nr, x, y, 0, kNoWsp));
    }
    for (const std::vector<int>& k : c.Elements) {
        Elements.Add(k.size() == 3
                         ? new TElement(Nodes[k[0]], Nodes[k[1]], Nodes[k[2]])
                         : new TElement(Nodes[k[0]], Nodes[k[1]], Nodes[k[2]], Nodes[k[3]]));
    }
    TMeshGraph fromElements;
    fromElements.BuildFromElements(&Nodes, &Elements, 0);
    std::vector<std::pair<int, int>> edges;
    for (int e = 0; e < fromElements.EdgeCount(); ++e) {
        edges.emplace_back(fromElements.Node[fromElements.From[e]]->Nr,
                           fromElements.Node[fromElements.To[e]]->Nr);
    }
    EXPECT_EQ(edges, c.Edges);
    BuildGraphFromEdgeList();
    EXPECT_EQ(Graph.From, fromElements.From);
    EXPECT_EQ(Graph.To, fromElements.To);
    EXPECT_EQ(Graph.Around, fromElements.Around);
}

// The first edge around a that joins it to b, as a walk around the node
// meets it; -1 for none.
int FirstEdgeBetween(const TMeshGraph& graph, int a, int b) {
    for (int k = graph.First[a]; k < graph.First[a + 1]; ++k) {
        if (graph.Across(graph.Around[k], a) == b) {
            return graph.Around[k];
        }
    }
    return -1;
}

// Elements as (Type, positions of their corners in the node list).
struct TGraphElementsCase {
    const char* Name;
    // Number, x, y (cm) per node.
    std::vector<std::tuple<int, int, int>> Nodes;
    std::vector<std::pair<int, std::vector<int>>> Elements;
    // The positions of the elements that the graph keeps.
    std::vector<int> Kept;
};

void PrintTo(const TGraphElementsCase& c, std::ostream* os) {
    *os << c.Name;
}

class GraphElements : public ::testing::TestWithParam<TGraphElementsCase>, protected TTestMesh {};

// Every element that gives edges, in list order, with its Type, its corners
// and, per side, the first edge around its corner that joins the next one.
TEST_P(GraphElements, AreTheElementsThatGiveEdgesWithTheirCornersAndSides) {
    const TGraphElementsCase& c = GetParam();
    for (const auto& [nr, x, y] : c.Nodes) {
        Nodes.Add(new TNode(nr, x, y, nr == 99 ? kCornerNodeZ : 0, kNoWsp));
    }
    for (const auto& [type, k] : c.Elements) {
        TElement* element = k.size() == 3
                                ? new TElement(Nodes[k[0]], Nodes[k[1]], Nodes[k[2]])
                                : new TElement(Nodes[k[0]], Nodes[k[1]], Nodes[k[2]], Nodes[k[3]]);
        element->Type = static_cast<uint8_t>(type);
        Elements.Add(element);
    }
    Graph.BuildFromElements(&Nodes, &Elements, 0);
    std::vector<int> types;
    std::vector<std::vector<int>> corners;
    std::vector<std::vector<int>> sides;
    Graph.ForEachElement([&](const TGraphElement& e) {
        types.push_back(e.Type);
        corners.emplace_back(e.Corner, e.Corner + e.Count);
        sides.emplace_back(e.Side, e.Side + e.Count);
    });
    ASSERT_EQ(types.size(), c.Kept.size());
    ASSERT_EQ(Graph.ElementCount(), c.Kept.size());
    // Element by element from any start: the same elements.
    for (size_t k = 0; k < Graph.ElementCount(); ++k) {
        int visits = 0;
        Graph.ForEachElement(k, k + 1, [&](const TGraphElement& e) {
            visits++;
            EXPECT_EQ(std::vector<int>(e.Corner, e.Corner + e.Count), corners[k]) << k;
            EXPECT_EQ(std::vector<int>(e.Side, e.Side + e.Count), sides[k]) << k;
        });
        EXPECT_EQ(visits, 1);
    }
    for (size_t i = 0; i < c.Kept.size(); ++i) {
        const auto& [type, k] = c.Elements[c.Kept[i]];
        EXPECT_EQ(types[i], type) << i;
        EXPECT_EQ(corners[i], k) << i;
        std::vector<int> expected;
        for (size_t j = 0; j < k.size(); ++j) {
            expected.push_back(FirstEdgeBetween(Graph, k[j], k[(j + 1) % k.size()]));
        }
        EXPECT_EQ(sides[i], expected) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, GraphElements,
    ::testing::Values(
        // Nodes 1 and 3 share a number: the side between them is two edges,
        // one per direction, and either element's side is the earlier.
        TGraphElementsCase{"RepeatedNumbers",
                           {{1, -250, -130}, {2, 150, -130}, {1, -250, 270}, {4, 150, 270}},
                           {{1, {0, 1, 2}}, {1, {2, 1, 3}}, {1, {0, 2, 3}}, {1, {2, 0, 1}}},
                           {0, 1, 2, 3}},
        // A quadrilateral folded onto itself (its first and third corner are
        // one node) keeps its corners; Type 0 and an element with a corner
        // node give nothing; another type counts as a triangle.
        TGraphElementsCase{
            "FoldedQuadrilateralAndSkippedElements",
            {{1, -250, -130}, {2, 150, -130}, {3, 150, 270}, {4, -250, 270}, {99, 5000, 5000}},
            {{2, {0, 1, 0, 3}}, {0, {0, 1, 2}}, {1, {1, 2, 4}}, {3, {1, 2, 3}}, {2, {0, 1, 2, 3}}},
            {0, 3, 4}}),
    [](const ::testing::TestParamInfo<TGraphElementsCase>& c) { return c.param.Name; });

INSTANTIATE_TEST_SUITE_P(
    Meshes, FirstSideShared,
    ::testing::Values(
        TFirstSideCase{"TriangleNextToTheFirst",
                       {{1, -250, -130}, {2, 150, -130}, {3, -250, 270}, {4, 150, -530}},
                       {{0, 1, 2}, {1, 0, 3}},
                       {{1, 2}, {2, 3}, {1, 3}, {1, 4}, {2, 4}}},
        TFirstSideCase{"TriangleAfterAnotherBesideAQuadrilateral",
                       {{1, -250, -130},
                        {2, 150, -130},
                        {3, 150, 270},
                        {4, -250, 270},
                        {5, -50, -530},
                        {6, 550, 70}},
                       {{0, 1, 2, 3}, {1, 5, 2}, {0, 4, 1}},
                       {{1, 2}, {2, 3}, {3, 4}, {1, 4}, {2, 6}, {3, 6}, {1, 5}, {2, 5}}}),
    [](const ::testing::TestParamInfo<TFirstSideCase>& c) { return c.param.Name; });

} // namespace

} // namespace floodlib
