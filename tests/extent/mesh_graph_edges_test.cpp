// The graph's edges found from the elements over the threads, against the
// library's edge list of the same elements.

#include "extent/mesh_graph.h"
#include "support/capture.h"
#include "support/reports.h"
#include "support/threads.h"
#include "tools/edgelist.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace floodlib {

namespace {

constexpr int kColumns = 190;
constexpr int kRows = 210;

// A lattice of kColumns x kRows nodes 10 m apart, jittered by up to 3.07 m,
// with negative coordinates left of and below the middle; number(k) numbers
// the k-th node of the list. A cell is a quadrilateral where quad(cell)
// says so, else two triangles; every 17th element is of Type 0 and the
// elements at the node in the middle are left out as at a corner node.
struct TMesh {
    TNodeList Nodes;
    TElementList Elements;
};

struct TLattice : TMesh {
    TLattice(const std::function<int(int)>& number, const std::function<bool(int)>& quad) {
        uint32_t state = 31337;
        const auto jitter = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<int>((state >> 8) % 615u) - 307;
        };
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const int k = row * kColumns + column;
                const int z = k == kRows / 2 * kColumns + kColumns / 2 ? kCornerNodeZ : 0;
                Nodes.Add(new TNode(number(k), (column - kColumns / 2) * 1000 + jitter(),
                                    (row - kRows / 2) * 1000 + jitter(), z, kNoWsp));
            }
        }
        for (int row = 0; row + 1 < kRows; ++row) {
            for (int column = 0; column + 1 < kColumns; ++column) {
                TNode* a = Nodes[row * kColumns + column];
                TNode* b = Nodes[row * kColumns + column + 1];
                TNode* c = Nodes[(row + 1) * kColumns + column + 1];
                TNode* d = Nodes[(row + 1) * kColumns + column];
                if (quad(row * kColumns + column)) {
                    Add(new TElement(a, b, c, d));
                } else if ((row + column) % 2 == 0) {
                    Add(new TElement(a, b, c));
                    Add(new TElement(c, d, a));
                } else {
                    Add(new TElement(b, c, d));
                    Add(new TElement(a, b, d));
                }
            }
        }
    }

    void Add(TElement* element) {
        if (Elements.size() % 17 == 5) {
            element->Type = 0;
        }
        Elements.Add(element);
    }
};

// A graph built from the elements with its progress log.
struct TBuilt {
    TMeshGraph Graph;
    std::string Log;
};

void BuildFromElements(TMesh* mesh, int debug, TBuilt* built) {
    TCapturedReports reports;
    built->Graph.BuildFromElements(&mesh->Nodes, &mesh->Elements, debug);
    built->Log = PlainProgress(reports.ProgressText());
}

// The graph over the library's edge list, with the edge list's log.
void BuildFromEdgeList(TMesh* mesh, int debug, TBuilt* built) {
    TEdgeList edges;
    {
        TCapturedReports reports;
        BuildEdgeList(&mesh->Nodes, &mesh->Elements, &edges, debug);
        built->Log = PlainProgress(reports.ProgressText());
    }
    built->Graph.Build(&mesh->Nodes, &edges);
    mesh->Nodes.ClearEdgeIndex();
}

// The edge between node indexes a and b (one at most here); -1 for none.
int EdgeBetween(const TMeshGraph& graph, int a, int b) {
    for (int k = graph.First[a]; k < graph.First[a + 1]; ++k) {
        if (graph.Across(graph.Around[k], a) == b) {
            return graph.Around[k];
        }
    }
    return -1;
}

std::vector<int> TypesOf(const TElementList& elements) {
    std::vector<int> types;
    for (const TElement* element : elements) {
        types.push_back(element->Type);
    }
    return types;
}

void SetTypes(const std::vector<int>& types, TElementList* elements) {
    for (size_t k = 0; k < types.size(); ++k) {
        (*elements)[k]->Type = static_cast<uint8_t>(types[k]);
    }
}

// Where two logs part: the first line that differs in both, empty when
// they are the same (the logs are too long for a diff).
std::string FirstDifference(const std::string& log, const std::string& expected) {
    std::istringstream a(log);
    std::istringstream b(expected);
    std::string lineA;
    std::string lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) {
            return "";
        }
        if (moreA != moreB || lineA != lineB) {
            return "line " + std::to_string(line) + ": " + (moreA ? lineA : "(end)") + " / " +
                   (moreB ? lineB : "(end)");
        }
    }
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

struct TLatticeCase {
    const char* Name;
    std::function<int(int)> Number;
    std::function<bool(int)> Quad;
    int Debug;
    // How often the edge arrays grow beyond the room reserved for them.
    int Growths;
};

void PrintTo(const TLatticeCase& c, std::ostream* os) {
    *os << c.Name;
}

class LatticeEdges : public ::testing::TestWithParam<TLatticeCase> {};

// On 1, 2, 3 and 8 threads: the edges, their order and direction, the edges
// around the nodes, the elements' types and sides and the progress lines of
// the edge list.
TEST_P(LatticeEdges, AreTheEdgesOfTheEdgeListOnEveryThreadCount) {
    const TLatticeCase& c = GetParam();
    TLattice mesh(c.Number, c.Quad);
    const std::vector<int> given = TypesOf(mesh.Elements);
    TBuilt expected;
    BuildFromEdgeList(&mesh, c.Debug, &expected);
    ASSERT_GT(expected.Graph.EdgeCount(), 75000);
    EXPECT_EQ(Occurrences(expected.Log, "Kapazität der Kantenliste wurde auf "), 1 + c.Growths);
    const std::vector<int> types = TypesOf(mesh.Elements);
    for (int threads : {1, 2, 3, 8}) {
        const TThreads count(threads);
        SetTypes(given, &mesh.Elements);
        TBuilt built;
        BuildFromElements(&mesh, c.Debug, &built);
        const TMeshGraph& graph = built.Graph;
        EXPECT_EQ(FirstDifference(built.Log, expected.Log), "") << threads;
        EXPECT_EQ(graph.From, expected.Graph.From) << threads;
        EXPECT_EQ(graph.To, expected.Graph.To) << threads;
        EXPECT_EQ(graph.First, expected.Graph.First) << threads;
        EXPECT_EQ(graph.Around, expected.Graph.Around) << threads;
        EXPECT_EQ(graph.From.capacity(), graph.From.size()) << threads;
        EXPECT_EQ(TypesOf(mesh.Elements), types) << threads;
        // Per element that gives edges, in list order, its Type, corners
        // and the edges between them.
        size_t k = 0;
        int mismatches = 0;
        graph.ForEachElement([&](const TGraphElement& e) {
            while (k < mesh.Elements.size() && types[k] == 0) {
                k++;
            }
            ASSERT_LT(k, mesh.Elements.size());
            const TElement* element = mesh.Elements[k++];
            const TNode* corners[4] = {element->Node1, element->Node2, element->Node3,
                                       element->Node4};
            bool same = e.Type == element->Type && e.Count == (element->Type == 2 ? 4 : 3);
            for (int j = 0; same && j < e.Count; ++j) {
                same = e.Corner[j] == graph.IndexOf(corners[j]) &&
                       e.Side[j] == EdgeBetween(graph, graph.IndexOf(corners[j]),
                                                graph.IndexOf(corners[(j + 1) % e.Count]));
            }
            mismatches += !same;
        });
        EXPECT_EQ(mismatches, 0) << threads;
        EXPECT_EQ(std::count_if(types.begin() + static_cast<long>(k), types.end(),
                                [](int type) { return type != 0; }),
                  0)
            << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, LatticeEdges,
    ::testing::Values(
        TLatticeCase{"NumberedInOrderEveryFifthCellAQuad", [](int k) { return k + 1; },
                     [](int cell) { return cell % 5 == 3; }, 0, 0},
        // Numbers against the list order: the edges point the other way
        // than the indexes; a progress line every 5000 elements.
        TLatticeCase{"NumberedBackwardsEveryThirdCellAQuad",
                     [](int k) { return kColumns * kRows - k; },
                     [](int cell) { return cell % 3 == 1; }, 1, 0},
        // Numbers far apart, found through the addresses; quadrilaterals
        // only, whose edges outgrow the room reserved for them.
        TLatticeCase{"SparselyNumberedQuadrilaterals",
                     [](int k) { return 1000 * ((k * 7919) % (kColumns * kRows)) + 3; },
                     [](int) { return true; }, 0, 1},
        TLatticeCase{"ShuffledNumbersQuadrilateralsAtDebugLevel8",
                     [](int k) { return (k * 7919) % (kColumns * kRows); },
                     [](int) { return true; }, 8, 1},
        // A progress line for every element and the check for reverse edges.
        TLatticeCase{"NumberedInOrderAtDebugLevel9", [](int k) { return k + 1; },
                     [](int cell) { return cell % 4 == 2; }, 9, 0}),
    [](const ::testing::TestParamInfo<TLatticeCase>& c) { return c.param.Name; });

// A strip of quadrilaterals (3 quads + 1 edges) behind elements of Type 0,
// which the room reserved for the edges (twice the elements and one) counts
// as well: room for every edge, or for one less.
TEST(StripEdges, GrowTheEdgeArraysOnlyBeyondTheRoomReserved) {
    for (const auto& [quads, off, growths] : {std::tuple{40000, 20000, 0}, {40001, 20000, 1}}) {
        TMesh mesh;
        for (int row = 0; row < 2; ++row) {
            for (int k = 0; k <= quads; ++k) {
                mesh.Nodes.Add(new TNode(row * (quads + 1) + k + 1, -2000000 + 100 * k,
                                         -300 + 250 * row, 0, kNoWsp));
            }
        }
        for (int k = 0; k < off; ++k) {
            mesh.Elements.Add(new TElement(mesh.Nodes[0], mesh.Nodes[1], mesh.Nodes[quads + 1]));
            mesh.Elements.back()->Type = 0;
        }
        for (int k = 0; k < quads; ++k) {
            mesh.Elements.Add(new TElement(mesh.Nodes[k], mesh.Nodes[k + 1],
                                           mesh.Nodes[quads + 2 + k], mesh.Nodes[quads + 1 + k]));
        }
        TBuilt expected;
        BuildFromEdgeList(&mesh, 0, &expected);
        EXPECT_EQ(expected.Graph.EdgeCount(), 3 * quads + 1);
        EXPECT_EQ(Occurrences(expected.Log, "Kapazität der Kantenliste wurde auf "), 1 + growths);
        const TThreads threads(8);
        TBuilt built;
        BuildFromElements(&mesh, 0, &built);
        EXPECT_EQ(FirstDifference(built.Log, expected.Log), "") << quads;
        EXPECT_EQ(built.Graph.From, expected.Graph.From) << quads;
        EXPECT_EQ(built.Graph.To, expected.Graph.To) << quads;
    }
}

// A lattice in list order, with one element near its end changed by a test.
class LateElement : public ::testing::Test {
protected:
    LateElement() : Mesh([](int k) { return k + 1; }, [](int cell) { return cell % 5 == 3; }) {}

    // The graph built on 8 threads: the error text, empty when none.
    std::string ErrorOnEightThreads(int debug = 0) {
        const TThreads threads(8);
        TCapturedReports reports;
        TMeshGraph graph;
        try {
            graph.BuildFromElements(&Mesh.Nodes, &Mesh.Elements, debug);
        } catch (const std::runtime_error&) {
            return reports.ErrorText();
        }
        return "";
    }

    // The element that gives edges at or after position.
    TElement* GivingFrom(size_t position) {
        while (Mesh.Elements[position]->Type == 0) {
            position++;
        }
        return Mesh.Elements[position];
    }

    // An element that gives edges in the last tenth of the list.
    TElement* Late(size_t fromEnd) { return GivingFrom(Mesh.Elements.size() * 9 / 10 + fromEnd); }

    TNode* NodeAt(int row, int column) { return Mesh.Nodes[row * kColumns + column]; }

    TLattice Mesh;
};

// The first element with a node outside the list names it, though the
// threads meet a later one first.
TEST_F(LateElement, WithAForeignNodeIsTheErrorOfTheFirstSuch) {
    TNode first(424242, 1000, 1000, 0, kNoWsp);
    TNode second(777777, 1000, 1000, 0, kNoWsp);
    GivingFrom(Mesh.Elements.size() * 2 / 3)->Node2 = &first;
    Late(2)->Node3 = &second;
    const std::string error = ErrorOnEightThreads();
    EXPECT_NE(error.find("Zeile: 1161\nDer Knoten 424242 liegt außerhalb der Knotenliste\n"),
              std::string::npos)
        << error;
}

TEST_F(LateElement, WithANegativeNumberIsTheErrorOfTheEdge) {
    Late(3)->Node1->Nr = -12;
    const std::string error = ErrorOnEightThreads();
    EXPECT_NE(error.find("Zeile: 2109\nBeim Erzeugen einer Kante ist die Knotennummer\t1 negativ "
                         "(-12)\n"),
              std::string::npos)
        << error;
}

TEST_F(LateElement, WithTwoCornersAtOnePlaceIsTheErrorOfTheEdge) {
    Late(4)->Node2->X = Late(4)->Node1->X;
    Late(4)->Node2->Y = Late(4)->Node1->Y;
    const std::string error = ErrorOnEightThreads();
    EXPECT_NE(error.find("Zeile: 2126\nBeim Erzeugen einer Kante ist der Abstand der Knoten zu "
                         "dicht\n"),
              std::string::npos)
        << error;
}

// Nodes of one number side by side inside the lattice: the edges and the
// log of the edge list, and at the full check the reverse edge that the two
// elements at their side give.
TEST_F(LateElement, WithRepeatedNumbersGivesTheEdgesOfTheEdgeList) {
    for (int column : {50, 60, 70}) {
        NodeAt(150, column + 1)->Nr = NodeAt(150, column)->Nr;
    }
    TBuilt expected;
    BuildFromEdgeList(&Mesh, 0, &expected);
    const TThreads threads(8);
    TBuilt built;
    BuildFromElements(&Mesh, 0, &built);
    EXPECT_EQ(FirstDifference(built.Log, expected.Log), "");
    EXPECT_EQ(built.Graph.From, expected.Graph.From);
    EXPECT_EQ(built.Graph.To, expected.Graph.To);
    EXPECT_EQ(built.Graph.Around, expected.Graph.Around);
    const std::string error = ErrorOnEightThreads(9);
    EXPECT_NE(error.find("Zeile: 1162\nDie Kante "), std::string::npos) << error;
    EXPECT_NE(error.find(" dürfte es nicht geben"), std::string::npos) << error;
}

} // namespace

} // namespace floodlib
