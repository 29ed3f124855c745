#pragma once
// Validators for triangulations: they look only at the result (orientation,
// tiling, empty circumcircles), never at how it was made.

#include "tri/tri.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace floodlib {

using TWide = __int128;

// Twice the signed area of the triangle p, q, r, exact.
inline TWide DoubledArea(const TNode* p, const TNode* q, const TNode* r) {
    const TWide ax = int64_t(q->X) - p->X, ay = int64_t(q->Y) - p->Y;
    const TWide bx = int64_t(r->X) - p->X, by = int64_t(r->Y) - p->Y;
    return ax * by - ay * bx;
}

// Positive when d lies strictly inside the circle through the counter-clockwise
// triangle a, b, c; 0 on it; exact.
inline int InCircle(const TNode* a, const TNode* b, const TNode* c, const TNode* d) {
    const TWide adx = int64_t(a->X) - d->X, ady = int64_t(a->Y) - d->Y;
    const TWide bdx = int64_t(b->X) - d->X, bdy = int64_t(b->Y) - d->Y;
    const TWide cdx = int64_t(c->X) - d->X, cdy = int64_t(c->Y) - d->Y;
    const TWide det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                      (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                      (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

inline bool IsCornerNode(const TNode* node) {
    return node->Z == kCornerNodeZ;
}

// The elements from position first on tile the square of the four corner
// nodes (the last four nodes of the list) exactly once: every triangle is
// counter-clockwise, no directed side occurs twice, and the areas add up to
// the square's.
inline testing::AssertionResult TilesCornerSquare(const TNodeList& nodes,
                                                  const TElementList& elements, size_t first) {
    const size_t n = nodes.size();
    const TWide square = DoubledArea(nodes[n - 4], nodes[n - 1], nodes[n - 2]) +
                         DoubledArea(nodes[n - 4], nodes[n - 2], nodes[n - 3]);
    std::set<std::pair<const TNode*, const TNode*>> sides;
    TWide sum = 0;
    for (size_t i = first; i < elements.size(); ++i) {
        const TElement* e = elements[i];
        const TWide area = DoubledArea(e->Node1, e->Node2, e->Node3);
        if (area <= 0) {
            return testing::AssertionFailure() << "element " << i << " is not counter-clockwise";
        }
        sum += area;
        for (auto side : {std::make_pair(e->Node1, e->Node2), std::make_pair(e->Node2, e->Node3),
                          std::make_pair(e->Node3, e->Node1)}) {
            if (!sides.insert(side).second) {
                return testing::AssertionFailure()
                       << "side " << side.first->Nr << "-" << side.second->Nr << " used twice";
            }
        }
    }
    if (sum != square) {
        return testing::AssertionFailure() << "triangles overlap or leave gaps";
    }
    return testing::AssertionSuccess();
}

// No triangle's circumcircle holds the far node of its neighbour across a
// side strictly inside; for a tiling this makes every circumcircle empty.
inline testing::AssertionResult IsLocallyDelaunay(const TElementList& elements, size_t first) {
    std::map<std::pair<const TNode*, const TNode*>, const TNode*> across;
    for (size_t i = first; i < elements.size(); ++i) {
        const TElement* e = elements[i];
        across[{e->Node1, e->Node2}] = e->Node3;
        across[{e->Node2, e->Node3}] = e->Node1;
        across[{e->Node3, e->Node1}] = e->Node2;
    }
    for (size_t i = first; i < elements.size(); ++i) {
        const TElement* e = elements[i];
        for (auto side : {std::make_pair(e->Node1, e->Node2), std::make_pair(e->Node2, e->Node3),
                          std::make_pair(e->Node3, e->Node1)}) {
            auto other = across.find({side.second, side.first});
            if (other != across.end() &&
                InCircle(e->Node1, e->Node2, e->Node3, other->second) > 0) {
                return testing::AssertionFailure() << "node " << other->second->Nr
                                                   << " lies inside the circle of element " << i;
            }
        }
    }
    return testing::AssertionSuccess();
}

// Every kept triangle (Type 1) has no node of the list strictly inside its
// circumcircle; brute force over all nodes.
inline testing::AssertionResult KeptCirclesAreEmpty(const TNodeList& nodes,
                                                    const TElementList& elements) {
    for (size_t i = 0; i < elements.size(); ++i) {
        const TElement* e = elements[i];
        if (e->Type != 1) {
            continue;
        }
        for (const TNode* node : nodes) {
            if (InCircle(e->Node1, e->Node2, e->Node3, node) > 0) {
                return testing::AssertionFailure()
                       << "node " << node->Nr << " lies inside the circle of element " << i;
            }
        }
    }
    return testing::AssertionSuccess();
}

// Kept triangles are counter-clockwise and touch no corner node; the deleted
// ones are exactly those with a corner node.
inline testing::AssertionResult KeepsExactlyTheTrianglesWithoutCorner(const TElementList& elements,
                                                                      size_t first) {
    for (size_t i = first; i < elements.size(); ++i) {
        const TElement* e = elements[i];
        const bool corner =
            IsCornerNode(e->Node1) || IsCornerNode(e->Node2) || IsCornerNode(e->Node3);
        if (e->Type != (corner ? 0 : 1)) {
            return testing::AssertionFailure() << "element " << i << " has Type " << int(e->Type);
        }
        if (!corner && DoubledArea(e->Node1, e->Node2, e->Node3) <= 0) {
            return testing::AssertionFailure() << "element " << i << " is not counter-clockwise";
        }
    }
    return testing::AssertionSuccess();
}

} // namespace floodlib
