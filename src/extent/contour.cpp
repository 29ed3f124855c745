#include "extent/contour.h"

#include "base/parallel.h"
#include "plane/geometry.h"
#include "xy/nodes.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace floodlib {

namespace {

// The elements a thread contours at least.
constexpr size_t kElementsPerRange = 16384;

long long DepthOf(const TMeshGraph& graph, const TNodeLevels& wsp, int v) {
    return static_cast<long long>(wsp[v]) - graph.Node[v]->Z;
}

// A corner of a band piece: a mesh node, or the crossing of a class limit
// with a triangle side. Side is the triangle side it lies on (a node lies on
// Side and on the side before it).
struct TCorner {
    int X;
    int Y;
    int Side;
    bool IsNode;
};

// One triangle of the contouring: node indexes counter-clockwise, and per
// side (k to k + 1) whether it is part of the boundary of the contoured
// elements.
struct TTriangle {
    int Node[3];
    bool Outer[3];
};

class TContouring {
public:
    // Contours the classes from kBegin up to, not including, kEnd.
    TContouring(const TMeshGraph& graph, const std::vector<int>& depth,
                const TDepthClasses& classes, int kBegin, int kEnd,
                std::vector<TBoundarySide>* sides)
        : Graph(graph), Depth(depth), Classes(classes), Begin(kBegin), End(kEnd), Sides(sides) {}

    void Contour(TTriangle t) {
        if (!Orient(&t)) {
            return;
        }
        int low = INT_MAX, high = INT_MIN;
        for (int v : t.Node) {
            low = std::min(low, Depth[v]);
            high = std::max(high, Depth[v]);
        }
        const int first = std::max(Classes.ClassOf(low), Begin);
        const int last = std::min(Classes.ClassOf(high), End - 1);
        for (int k = first; k <= last; ++k) {
            Band(t, k);
        }
    }

private:
    // Counter-clockwise corners; false for a triangle without area.
    bool Orient(TTriangle* t) const {
        const int a = t->Node[0], b = t->Node[1], c = t->Node[2];
        const long double turn =
            CrossProduct(Graph.X[a], Graph.Y[a], Graph.X[b], Graph.Y[b], Graph.X[c], Graph.Y[c]);
        if (turn == 0) {
            return false;
        }
        if (turn < 0) {
            // Reversed: sides 0 and 2 swap roles, side 1 keeps its nodes.
            std::swap(t->Node[1], t->Node[2]);
            std::swap(t->Outer[0], t->Outer[2]);
        }
        return true;
    }

    bool InBand(int v, int k) const {
        // The lower limit belongs to the class and the upper one to the next, so a node falls into
        // no more than one class. A class that is not bounded is tested against its lower limit
        // alone.
        return Depth[v] >= Classes.Lower[k] &&
               (!Classes.Bounded(k) || Depth[v] < Classes.Lower[k + 1]);
    }

    TCorner Crossing(int a, int b, int limit, int side) const {
        const TXYZ point = LimitCrossing(Graph, Depth, a, b, limit);
        return {point.X, point.Y, side, false};
    }

    bool Crosses(int a, int b, int limit) const {
        // A depth equal to the limit counts as above it, as in InBand. When this is true the two
        // depths differ, which LimitCrossing needs for its division.
        return (Depth[a] >= limit) != (Depth[b] >= limit);
    }

    // The corners of class k's piece of the triangle, counter-clockwise.
    int Corners(const TTriangle& t, int k, TCorner* corners) const {
        int n = 0;
        const int lower = Classes.Lower[k];
        // Walks round the triangle, taking a side's start node if it is in the class and then the
        // limits crossed on the way. With limits 0 and 100 and node depths -50, 50 and 150, class
        // 0 gets five corners: a crossing on side 0, node 1 and a crossing on side 1, then the
        // crossings of 100 and of 0 on the falling side 2.
        for (int s = 0; s < 3; ++s) {
            const int a = t.Node[s];
            const int b = t.Node[(s + 1) % 3];
            if (InBand(a, k)) {
                corners[n++] = {Graph.X[a], Graph.Y[a], s, true};
            }
            // The limits in the order the way from a to b meets them.
            const bool rising = Depth[a] <= Depth[b];
            if (rising && Crosses(a, b, lower)) {
                corners[n++] = Crossing(a, b, lower, s);
            }
            if (Classes.Bounded(k) && Crosses(a, b, Classes.Lower[k + 1])) {
                corners[n++] = Crossing(a, b, Classes.Lower[k + 1], s);
            }
            if (!rising && Crosses(a, b, lower)) {
                corners[n++] = Crossing(a, b, lower, s);
            }
        }
        return n;
    }

    static bool OnSameSide(const TCorner& u, const TCorner& v) {
        // Expects v to follow u in counter-clockwise order. For example, u on side 2 and v being
        // node 0 share side 2, since (0 + 2) % 3 = 2.
        if (u.Side == v.Side) {
            return true;
        }
        // A node also lies on the side before its own.
        return v.IsNode && (v.Side + 2) % 3 == u.Side;
    }

    void Band(const TTriangle& t, int k) {
        // A side contributes at most its start node and two crossings, so three sides need no more
        // than nine places.
        TCorner corners[9];
        const int n = Corners(t, k, corners);
        for (int i = 0; i < n; ++i) {
            const TCorner& u = corners[i];
            const TCorner& v = corners[(i + 1) % n];
            // Corners can coincide through rounding, or when a node's depth equals the limit and
            // the crossing falls on the node itself. Such a side has no length and is left out.
            if (u.X == v.X && u.Y == v.Y) {
                continue;
            }
            const bool alongSide = OnSameSide(u, v);
            // A side through the interior follows a class limit and is part of the boundary. A
            // side along the triangle's edge counts only on the outer boundary; elsewhere the
            // piece continues in the neighbouring triangle. Sides keep the counter-clockwise
            // direction, with their class on the left.
            if (!alongSide || t.Outer[u.Side]) {
                Sides->push_back({u.X, u.Y, v.X, v.Y, k});
            }
        }
    }

    const TMeshGraph& Graph;
    const std::vector<int>& Depth;
    const TDepthClasses& Classes;
    const int Begin;
    const int End;
    std::vector<TBoundarySide>* Sides;
};

// What a pass asks of an element's corners (node indexes).
struct TCornerFlags {
    const TNodeLevels& Wsp;
    const std::vector<uint8_t>& Wet;
};
using TElementTest = bool (*)(const int* corner, int count, const TCornerFlags& flags);

bool HasWetCorner(const int* corner, int count, const TCornerFlags& flags) {
    return std::any_of(corner, corner + count, [&](int v) { return flags.Wet[v] != 0; });
}

// The dry classes map the ground above the water surface wherever every
// corner has a level, and next to the water.
bool HasLevelsOrWetCorner(const int* corner, int count, const TCornerFlags& flags) {
    return HasWetCorner(corner, count, flags) ||
           std::all_of(corner, corner + count, [&](int v) { return flags.Wsp[v] != kNoWsp; });
}

} // namespace

TXYZ LimitCrossing(const TMeshGraph& graph, const std::vector<int>& depth, int a, int b,
                   int limit) {
    const int nrA = graph.Node[a]->Nr, nrB = graph.Node[b]->Nr;
    if (nrB < nrA || (nrB == nrA && b < a)) {
        std::swap(a, b);
    }
    const long double t = (static_cast<long double>(limit) - depth[a]) /
                          (static_cast<long double>(depth[b]) - depth[a]);
    const long double x = graph.X[a] + t * (static_cast<long double>(graph.X[b]) - graph.X[a]);
    const long double y = graph.Y[a] + t * (static_cast<long double>(graph.Y[b]) - graph.Y[a]);
    return TXYZ(RoundHalfAway(x), RoundHalfAway(y), 0);
}

std::vector<int> ContourDepths(const TMeshGraph& graph, const TNodeLevels& wsp,
                               const std::vector<uint8_t>& wet, const std::vector<uint8_t>& cut) {
    const int n = graph.NodeCount();
    std::vector<int> depth(n, 0);
    for (int v = 0; v < n; ++v) {
        const TNode* node = graph.Node[v];
        if (wsp[v] != kNoWsp) {
            const long long d = DepthOf(graph, wsp, v);
            depth[v] = ClampToInt(wet[v] || cut[v] ? d : std::min<long long>(d, 0));
            continue;
        }
        int highest = kNoWsp;
        for (int k = graph.First[v]; k < graph.First[v + 1]; ++k) {
            const int other = wsp[graph.Across(graph.Around[k], v)];
            if (other != kNoWsp) {
                highest = std::max(highest, other);
            }
        }
        if (highest != kNoWsp) {
            depth[v] =
                ClampToInt(std::min<long long>(static_cast<long long>(highest) - node->Z, 0));
        }
    }
    return depth;
}

int LargestWetDepth(const TMeshGraph& graph, const TNodeLevels& wsp,
                    const std::vector<uint8_t>& wet) {
    long long largest = 0;
    for (int v = 0; v < graph.NodeCount(); ++v) {
        if (wet[v]) {
            largest = std::max(largest, DepthOf(graph, wsp, v));
        }
    }
    return ClampToInt(largest);
}

namespace {

// The boundary sides of the classes kBegin up to, not including, kEnd over
// the triangles and quadrilaterals of the graph that take the test.
void ContourElements(const TMeshGraph& graph, const std::vector<int>& depth,
                     const TCornerFlags& flags, const TDepthClasses& classes, int kBegin, int kEnd,
                     TElementTest takes, std::vector<TBoundarySide>* sides) {
    const auto contoured = [&](const TGraphElement& e) {
        return (e.Type == 1 || e.Type == 2) && takes(e.Corner, e.Count, flags);
    };
    const size_t elements = graph.ElementCount();
    // Per mesh edge: bit 1 once a contoured element has it as a side, bit 2
    // once a second one has.
    std::vector<std::atomic<uint8_t>> users(graph.EdgeCount());
    ForRanges(elements, kElementsPerRange, [&](int, size_t begin, size_t end) {
        graph.ForEachElement(begin, end, [&](const TGraphElement& e) {
            if (!contoured(e)) {
                return;
            }
            for (int i = 0; i < e.Count; ++i) {
                if ((users[e.Side[i]].fetch_or(1) & 1) != 0) {
                    users[e.Side[i]].fetch_or(2);
                }
            }
        });
    });
    const auto outer = [&](int edge) { return (users[edge].load() & 2) == 0; };
    // The sides of every range, joined in element order.
    std::vector<std::vector<TBoundarySide>> parts(
        static_cast<size_t>(RangeCount(elements, kElementsPerRange)));
    ForRanges(elements, kElementsPerRange, [&](int part, size_t begin, size_t end) {
        TContouring contouring(graph, depth, classes, kBegin, kEnd, &parts[part]);
        graph.ForEachElement(begin, end, [&](const TGraphElement& e) {
            if (!contoured(e)) {
                return;
            }
            int split[2][3];
            const int n = ElementTriangles(graph, e.Corner, e.Count, split);
            for (int t = 0; t < n; ++t) {
                TTriangle triangle;
                for (int s = 0; s < 3; ++s) {
                    const int p = split[t][s], q = split[t][(s + 1) % 3];
                    triangle.Node[s] = e.Corner[p];
                    // A side between neighbouring corners is the element's; a
                    // diagonal lies inside it.
                    triangle.Outer[s] = q == (p + 1) % e.Count && outer(e.Side[p]);
                }
                contouring.Contour(triangle);
            }
        });
    });
    for (const std::vector<TBoundarySide>& part : parts) {
        sides->insert(sides->end(), part.begin(), part.end());
    }
}

// The squared length is enough to compare two diagonals and avoids the rounding of a root.
long long Distance2(const TMeshGraph& graph, int a, int b) {
    const long long dx = static_cast<long long>(graph.X[a]) - graph.X[b];
    const long long dy = static_cast<long long>(graph.Y[a]) - graph.Y[b];
    return dx * dx + dy * dy;
}

} // namespace

int ElementTriangles(const TMeshGraph& graph, const int* corner, int count, int (*triangle)[3]) {
    static constexpr int kWhole[3] = {0, 1, 2};
    static constexpr int kFirstDiagonal[2][3] = {{0, 1, 2}, {0, 2, 3}};
    static constexpr int kSecondDiagonal[2][3] = {{0, 1, 3}, {1, 2, 3}};
    if (count != 4) {
        std::copy(kWhole, kWhole + 3, triangle[0]);
        return 1;
    }
    const bool first =
        Distance2(graph, corner[0], corner[2]) <= Distance2(graph, corner[1], corner[3]);
    const int(*split)[3] = first ? kFirstDiagonal : kSecondDiagonal;
    std::copy(split[0], split[0] + 3, triangle[0]);
    std::copy(split[1], split[1] + 3, triangle[1]);
    return 2;
}

std::vector<TBoundarySide> ClassBoundaries(const TMeshGraph& graph, const std::vector<int>& depth,
                                           const TNodeLevels& wsp, const std::vector<uint8_t>& wet,
                                           const TDepthClasses& classes) {
    std::vector<TBoundarySide> sides;
    const TCornerFlags flags{wsp, wet};
    const int count = static_cast<int>(classes.Lower.size());
    const int firstWet = classes.FirstWetClass();
    if (firstWet < count) {
        ContourElements(graph, depth, flags, classes, firstWet, count, HasWetCorner, &sides);
    }
    if (firstWet > 0) {
        ContourElements(graph, depth, flags, classes, 0, firstWet, HasLevelsOrWetCorner, &sides);
    }
    return sides;
}

} // namespace floodlib
