#include "extent/mesh_graph_edges.h"

#include "base/parallel.h"
#include "extent/mesh_graph.h"
#include "report/progress.h"
#include "report/report.h"
#include "tools/edgelist.h"
#include "xy/elements.h"
#include "xy/list_rules.h"
#include "xy/nodes.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

// The elements, nodes and slots of ElementSides a thread takes at least.
constexpr size_t kElementsPerRange = 16384;
constexpr size_t kNodesPerRange = 16384;
constexpr size_t kSlotsPerRange = 65536;

int SideCount(int type) {
    return type == 2 ? 4 : 3;
}

// The slots of an element in ElementSides: its sides, for a quadrilateral
// its corners as well.
size_t SlotCount(int type) {
    return type == 2 ? 8 : 3;
}

// The corners of an element that gives edges, with their node indexes.
struct TCorners {
    int Count;
    const TNode* Node[4];
    int Index[4];
};

// The node indexes of the edge of side k: the lower number first, as the
// build element by element directs it (the numbers of a side differ here).
std::pair<int, int> SideEnds(const TCorners& c, int k) {
    const int p = k;
    const int q = (k + 1) % c.Count;
    if (c.Node[p]->Nr < c.Node[q]->Nr) {
        return {c.Index[p], c.Index[q]};
    }
    return {c.Index[q], c.Index[p]};
}

// The corners of an element whose sides give their edges without an error
// and without two nodes of one number on a side: every corner in the list
// and numbered from 0, the two nodes of every side of different numbers and
// at different places. False for another element.
bool PlainCorners(const TMeshGraph& graph, const TElement& element, TCorners* c) {
    *c = {
        SideCount(element.Type), {element.Node1, element.Node2, element.Node3, element.Node4}, {}};
    for (int k = 0; k < c->Count; ++k) {
        const TNode* p = c->Node[k];
        const TNode* q = c->Node[(k + 1) % c->Count];
        c->Index[k] = graph.IndexOf(p);
        if (p->Nr < 0 || c->Index[k] < 0 || p->Nr == q->Nr || (p->X == q->X && p->Y == q->Y)) {
            return false;
        }
    }
    return true;
}

// A counter of one range, on a cache line of its own.
struct alignas(64) TRangeCounter {
    int Value = 0;
};

} // namespace

void WriteEdgesMade(int counter, int total, int edges) {
    WriteProgress("%d von %d Elementen, %d Kanten erzeugt\n", counter, total, edges);
}

// The edges of the sides grouped by their first node: of the sides of one
// node pair the first in element order gives the edge, and a sum over the
// elements in order numbers the edges. ElementSides holds per side slot
// first the second node of its edge, then, for a side whose edge an earlier
// side gives, ~ the earlier side's slot, at last the edge.
class TParallelEdges {
public:
    TParallelEdges(TMeshGraph* graph, TElementList* elements, int debug)
        : Graph(*graph), Elements(*elements), Debug(debug),
          Parts(RangeCount(elements->size(), kElementsPerRange)) {}

    bool Run() {
        if (!PlaceElements()) {
            return false;
        }
        GroupSidesByFirstNode();
        MarkSidesOfEarlierEdges();
        Sides.reset();
        std::vector<std::atomic<int>>().swap(SideEnd);
        CountEdges();
        ReportProgress();
        NumberEdges();
        ResolveSidesOfEarlierEdges();
        return true;
    }

private:
    TCorners CornersOf(const TElement& element) const {
        TCorners c{SideCount(element.Type),
                   {element.Node1, element.Node2, element.Node3, element.Node4},
                   {}};
        for (int k = 0; k < c.Count; ++k) {
            c.Index[k] = Graph.ListedIndexOf(c.Node[k]);
        }
        return c;
    }

    // Calls visit(part, element, its position in ElementType, its first
    // slot) for every element that gives edges, in the ranges of the list
    // that PlaceElements counted.
    template <typename F> void ForGivingElements(F visit) const {
        ForRanges(Elements.size(), kElementsPerRange, [&](int part, size_t begin, size_t end) {
            size_t position = FirstElement[part];
            size_t slot = FirstSlot[part];
            for (size_t i = begin; i < end; ++i) {
                const TElement& element = *Elements[i];
                if (element.Type == 0) {
                    continue;
                }
                visit(part, element, position++, slot);
                slot += SlotCount(element.Type);
            }
        });
    }

    // Sets Type 0 for the elements with a corner node, counts the elements
    // that give edges and their slots per range and the sides of every
    // first node, and makes room for them; false for an element that is not
    // plain.
    bool PlaceElements() {
        std::vector<size_t> elements(Parts + 1, 0);
        std::vector<size_t> slots(Parts + 1, 0);
        std::vector<uint8_t> plain(Parts, 1);
        SideEnd = std::vector<std::atomic<int>>(Graph.Node.size());
        ForRanges(Elements.size(), kElementsPerRange, [&](int part, size_t begin, size_t end) {
            size_t giving = 0;
            size_t taken = 0;
            TCorners c;
            for (size_t i = begin; i < end; ++i) {
                TElement* element = Elements[i];
                if (!GivesEdges(element)) {
                    continue;
                }
                if (!PlainCorners(Graph, *element, &c)) {
                    plain[part] = 0;
                    return;
                }
                for (int k = 0; k < c.Count; ++k) {
                    SideEnd[SideEnds(c, k).first].fetch_add(1, std::memory_order_relaxed);
                }
                giving++;
                taken += SlotCount(element->Type);
            }
            elements[part + 1] = giving;
            slots[part + 1] = taken;
        });
        for (int part = 0; part < Parts; ++part) {
            elements[part + 1] += elements[part];
            slots[part + 1] += slots[part];
        }
        // Slots are kept as int while the sides are grouped.
        if (std::count(plain.begin(), plain.end(), 0) > 0 || slots[Parts] > INT_MAX) {
            return false;
        }
        FirstElement = std::move(elements);
        FirstSlot = std::move(slots);
        Graph.ElementType.assign(FirstElement[Parts], 0);
        Graph.ElementSides.assign(FirstSlot[Parts], 0);
        // From the counts to where every node's sides begin.
        int begin = 0;
        for (std::atomic<int>& end : SideEnd) {
            const int count = end.load(std::memory_order_relaxed);
            end.store(begin, std::memory_order_relaxed);
            begin += count;
        }
        Sides.reset(new int[static_cast<size_t>(begin)]);
        return true;
    }

    // Writes ElementType, the quadrilaterals' corners and every side's
    // second node, and puts every side's slot among the sides of its first
    // node, in any order; leaves SideEnd at the end of every node's sides.
    void GroupSidesByFirstNode() {
        ForGivingElements([&](int, const TElement& element, size_t position, size_t slot) {
            const TCorners c = CornersOf(element);
            Graph.ElementType[position] = element.Type;
            for (int k = 0; k < c.Count; ++k) {
                const auto [a, b] = SideEnds(c, k);
                Graph.ElementSides[slot + k] = b;
                Sides[SideEnd[a].fetch_add(1, std::memory_order_relaxed)] =
                    static_cast<int>(slot + k);
            }
            if (c.Count == 4) {
                std::copy(c.Index, c.Index + 4, Graph.ElementSides.begin() + slot + 4);
            }
        });
    }

    // Per first node, the sides sorted by second node and slot: the first of
    // every second node gives the edge, the others refer to it.
    void MarkSidesOfEarlierEdges() {
        std::vector<int>& slots = Graph.ElementSides;
        ForRanges(SideEnd.size(), kNodesPerRange, [&](int, size_t begin, size_t end) {
            std::vector<std::pair<int, int>> group;
            for (size_t v = begin; v < end; ++v) {
                const int from = v == 0 ? 0 : SideEnd[v - 1].load(std::memory_order_relaxed);
                const int to = SideEnd[v].load(std::memory_order_relaxed);
                group.clear();
                for (int i = from; i < to; ++i) {
                    group.emplace_back(slots[Sides[i]], Sides[i]);
                }
                std::sort(group.begin(), group.end());
                int giver = 0;
                for (size_t i = 0; i < group.size(); ++i) {
                    if (i > 0 && group[i].first == group[i - 1].first) {
                        slots[group[i].second] = ~giver;
                    } else {
                        giver = group[i].second;
                    }
                }
            }
        });
    }

    // The edges every range gives and the progress lines due in it.
    void CountEdges() {
        FirstEdge.assign(Parts + 1, 0);
        Lines.assign(Parts, {});
        ForRanges(Elements.size(), kElementsPerRange, [&](int part, size_t, size_t) {
            size_t slot = FirstSlot[part];
            int edges = 0;
            for (size_t position = FirstElement[part]; position < FirstElement[part + 1];
                 ++position) {
                const int type = Graph.ElementType[position];
                for (int k = 0; k < SideCount(type); ++k) {
                    edges += Graph.ElementSides[slot + k] >= 0;
                }
                slot += SlotCount(type);
                const int counter = static_cast<int>(position) + 1;
                if (CounterDue(Debug, counter, 5000, 50000)) {
                    Lines[part].emplace_back(counter, edges);
                }
            }
            FirstEdge[part + 1] = edges;
        });
        for (int part = 0; part < Parts; ++part) {
            FirstEdge[part + 1] += FirstEdge[part];
        }
    }

    // The progress lines in order, each after the growth of the edge arrays
    // that the edges made so far would have caused.
    void ReportProgress() {
        const int total = static_cast<int>(Elements.size());
        for (int part = 0; part < Parts; ++part) {
            for (const auto& [counter, edges] : Lines[part]) {
                GrowEdgeArraysFor(FirstEdge[part] + edges);
                WriteEdgesMade(counter, total, FirstEdge[part] + edges);
            }
        }
        GrowEdgeArraysFor(FirstEdge[Parts]);
        WriteEdgesMade(static_cast<int>(FirstElement[Parts]), total, FirstEdge[Parts]);
    }

    // The growth that adding the edges one by one gives, with its lines.
    void GrowEdgeArraysFor(int edges) {
        while (static_cast<size_t>(edges) > Graph.From.capacity()) {
            Graph.From.resize(Graph.From.capacity());
            GrowIfFull(Graph.From, "Kantenliste");
            Graph.To.reserve(Graph.From.capacity());
        }
    }

    // From and To of every edge, and the edge in the slot of the side that
    // gives it.
    void NumberEdges() {
        // Of the room reserved only the edges' stays.
        std::vector<int>(FirstEdge[Parts]).swap(Graph.From);
        std::vector<int>(FirstEdge[Parts]).swap(Graph.To);
        std::vector<TRangeCounter> next(Parts);
        for (int part = 0; part < Parts; ++part) {
            next[part].Value = FirstEdge[part];
        }
        ForGivingElements([&](int part, const TElement& element, size_t, size_t slot) {
            const TCorners c = CornersOf(element);
            for (int k = 0; k < c.Count; ++k) {
                int& side = Graph.ElementSides[slot + k];
                if (side < 0) {
                    continue;
                }
                const int edge = next[part].Value++;
                Graph.From[edge] = SideEnds(c, k).first;
                Graph.To[edge] = side;
                side = edge;
            }
        });
    }

    // The edge of every other side, from the slot of the side that gives it.
    void ResolveSidesOfEarlierEdges() {
        std::vector<int>& slots = Graph.ElementSides;
        ForRanges(slots.size(), kSlotsPerRange, [&](int, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                if (slots[i] < 0) {
                    slots[i] = slots[~slots[i]];
                }
            }
        });
    }

    TMeshGraph& Graph;
    TElementList& Elements;
    const int Debug;
    const int Parts;
    // Per range of the element list and one beyond: its first position in
    // ElementType and its first slot.
    std::vector<size_t> FirstElement;
    std::vector<size_t> FirstSlot;
    // Per node the count of the sides it is the first node of, then where
    // they begin in Sides, then where they end.
    std::vector<std::atomic<int>> SideEnd;
    // The side slots grouped by first node.
    std::unique_ptr<int[]> Sides;
    // Per range and one beyond: its first edge.
    std::vector<int> FirstEdge;
    // Per range: the progress lines due in it, as counter and the edges the
    // range gave up to then.
    std::vector<std::vector<std::pair<int, int>>> Lines;
};

bool BuildEdgesOverThreads(TMeshGraph* graph, TElementList* elements, int debug) {
    return TParallelEdges(graph, elements, debug).Run();
}

} // namespace floodlib
