/*
 * Grows the mesh outward from the left side of the corner square. Triangulate shifts the nodes,
 * adds the four corners and seeds the front with one edge; Step then turns an edge into a triangle
 * and appends its new sides to the list still being walked. For each edge ProbeCandidates collects
 * the nodes on its open side and ChooseBest picks one. Coordinates stay shifted until the front
 * has ended, so Unshift must come last.
 */
#pragma once
// The advancing front in its plain form: a TEdgeList as the queue, the probe
// circles of 2, 4, ... 256 edge lengths searched with FindInCircle, and one
// pass over the candidates in the order the quadtree returns them. Slow, but
// written straight from the rules, it is the oracle for the fast search.

#include "plane/geometry.h"
#include "tri/mesh_check.h"
#include "tri/tri.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace floodlib {

namespace reference {

inline bool PrecedesInXY(const TNode* a, const TNode* b) {
    return a->X < b->X || (a->X == b->X && a->Y < b->Y);
}

inline long double Turn(const TNode* a, const TNode* b, const TNode* c) {
    return CrossProduct(a->X, a->Y, b->X, b->Y, c->X, c->Y);
}

// N lies on the circle of A, B and best within the tolerance.
inline bool OnCircleTakesN(const TNode* a, const TNode* b, const TNode* best, const TNode* n) {
    const int sign = InCircle(a, b, best, n);
    if (sign != 0) {
        return sign > 0;
    }
    // On an exact tie the four nodes are split by the diagonal through the first of them in XY
    // order, whichever edge asks. With a (0,0), b (2,0), best (2,2), n (0,2), a is first and n
    // lies left of a to best, so best stays.
    const TNode* first = a;
    for (const TNode* other : {b, best, n}) {
        if (PrecedesInXY(other, first)) {
            first = other;
        }
    }
    if (first == n) {
        return true;
    }
    if (first == best) {
        return false;
    }
    if (first == a) {
        return Turn(a, best, n) < 1e-7;
    }
    return Turn(a, best, n) >= 1e-7;
}

inline std::vector<TNode*> ProbeCandidates(TNodeList* nodes, TNode* a, TNode* b) {
    const int64_t dx = int64_t(b->X) - a->X;
    const int64_t dy = int64_t(b->Y) - a->Y;
    const int64_t mx = (int64_t(a->X) + b->X) / 2;
    const int64_t my = (int64_t(a->Y) + b->Y) / 2;
    std::vector<TNode*> candidates;
    // The third point lies k edge lengths left of the midpoint: for (0,0) to (10,0) and k = 2 it
    // is (5,20), giving radius 10.625. The first circle with a candidate suffices, since nodes
    // left of the edge but outside it span larger circles.
    for (long double k = 2; k <= 256 && candidates.empty(); k *= 2) {
        long double cx = 0, cy = 0, r2 = 0;
        CircumCircle(a->X, a->Y, b->X, b->Y, mx - k * dy, my + k * dx, cx, cy, r2);
        for (TNode* n : *nodes->FindInCircle(double(cx), double(cy), double(sqrtl(r2) + 0.001))) {
            // Comparing numbers, not pointers, also bars another node that shares an end's number.
            if (n->Nr != a->Nr && n->Nr != b->Nr && Turn(a, b, n) >= 1e-7) {
                candidates.push_back(n);
            }
        }
    }
    return candidates;
}

// Needs at least one candidate; the circle shrinks to each node taken.
inline TNode* ChooseBest(TNode* a, TNode* b, const std::vector<TNode*>& candidates) {
    TNode* best = candidates.front();
    long double cx = 0, cy = 0, r2 = 0;
    CircumCircle(a->X, a->Y, b->X, b->Y, best->X, best->Y, cx, cy, r2);
    for (size_t i = 1; i < candidates.size(); ++i) {
        TNode* n = candidates[i];
        const double ex = double(cx - n->X);
        const double ey = double(cy - n->Y);
        const double d2 = ex * ex + ey * ey;
        const bool take = d2 < r2 - 0.01 || (d2 <= r2 + 0.01 && OnCircleTakesN(a, b, best, n));
        if (take) {
            best = n;
            CircumCircle(a->X, a->Y, b->X, b->Y, best->X, best->Y, cx, cy, r2);
        }
    }
    return best;
}

inline void Step(TNodeList* nodes, TElementList* elements, TEdgeList* front, size_t index) {
    TEdge* e = front->Edges[index];
    // The ends are swapped so that the open side lies to the left.
    TNode* a = e->Node2;
    TNode* b = e->Node1;
    if ((index != 0 && IsCornerNode(a) && IsCornerNode(b)) || front->FindEdge(a, b) != nullptr) {
        return;
    }
    const std::vector<TNode*> candidates = ProbeCandidates(nodes, a, b);
    if (candidates.empty()) {
        return;
    }
    TNode* best = ChooseBest(a, b, candidates);
    if (index == 0) {
        front->AddEdge(a, b);
    }
    // Edges go in before the element, so if AddEdge throws, this triangle is not listed.
    front->AddEdge(b, best);
    front->AddEdge(best, a);
    elements->Add(new TElement(a, b, best));
}

// Triangulates like Triangulate without a boundary, leaving out its progress
// output and its deletion pass.
inline void Triangulate(TNodeList* nodes, TElementList* elements) {
    nodes->Shift();
    // The minimum keeps the square from collapsing: height 18 gives 9, raised to 10.
    const int64_t mx = std::max<int64_t>((int64_t(nodes->MaxX) - nodes->MinX) / 2, 10);
    const int64_t my = std::max<int64_t>((int64_t(nodes->MaxY) - nodes->MinY) / 2, 10);
    const int64_t x0 = nodes->MinX - mx, x1 = nodes->MaxX + mx;
    const int64_t y0 = nodes->MinY - my, y1 = nodes->MaxY + my;
    for (auto corner : {std::make_pair(x0, y0), std::make_pair(x0, y1), std::make_pair(x1, y1),
                        std::make_pair(x1, y0)}) {
        nodes->Add(new TNode(nodes->MaxNr + 1, int(corner.first), int(corner.second), kCornerNodeZ,
                             kNoWsp));
    }
    nodes->Sort();
    nodes->ClearEdgeIndex();
    {
        TEdgeList front;
        const size_t n = nodes->size();
        front.Add(new TEdge((*nodes)[n - 4], (*nodes)[n - 3]));
        // The size is read anew each round because Step appends edges.
        for (size_t index = 0; index < front.Edges.size(); ++index) {
            Step(nodes, elements, &front, index);
        }
    }
    nodes->ClearEdgeIndex();
    nodes->Unshift();
}

} // namespace reference

} // namespace floodlib
