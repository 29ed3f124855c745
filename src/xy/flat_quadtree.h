#pragma once
// A point quadtree (xy/quadtree.h) laid out flat for lookups only: its nodes
// in pre-order, each with its item, the quarters it has children in and the
// size of its subtree. Finds what the tree finds, in the same order, in about
// a third of the tree's memory. Only the items' X and Y (int, cm) are used.

#include "xy/quadtree.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class TList, class TItem> class TFlatQuadTree {
public:
    // The tree's nodes (an empty tree gives none).
    explicit TFlatQuadTree(const TQuadTree<TList, TItem>& tree);

    // As TQuadTree::Find and TQuadTree::FindInCircle, given the same root
    // rectangle.
    TItem* Find(int x, int y, int minX, int maxX, int minY, int maxY) const;
    int FindInCircle(double x, double y, double r, TList* result, int minX, int maxX, int minY,
                     int maxY) const;

    // Inserts the items into tree (empty, root rectangle as given) in
    // pre-order, which gives every item its place in the tree it was made
    // from: its ancestors come before it, and it is the first to reach its
    // place.
    void InsertInto(TQuadTree<TList, TItem>* tree, int minX, int maxX, int minY, int maxY) const;

private:
    // Quarters in the order the tree visits them: 0 SouthWest, 1 NorthWest,
    // 2 SouthEast, 3 NorthEast; the children follow their node in this order.
    using TTree = TQuadTree<TList, TItem>;
    static const TTree* Child(const TTree* node, int quarter) {
        const TTree* children[4] = {node->SouthWest, node->NorthWest, node->SouthEast,
                                    node->NorthEast};
        return children[quarter];
    }

    struct TCircle {
        double X;
        double Y;
        double RadiusSquared;
        double Left;
        double Right;
        double Bottom;
        double Top;
    };
    int Collect(size_t node, const TCircle& circle, TList* result, int minX, int maxX, int minY,
                int maxY) const;

    std::vector<TItem*> Items;
    // Bit q set: a child in quarter q.
    std::vector<uint8_t> Quarters;
    // Nodes in the subtree, the node itself included.
    std::vector<uint32_t> Sizes;
};

template <class TList, class TItem>
TFlatQuadTree<TList, TItem>::TFlatQuadTree(const TQuadTree<TList, TItem>& tree) {
    if (tree.Item == nullptr) {
        return;
    }
    std::vector<uint32_t> parent;
    // Pre-order: the children are pushed last quarter first.
    std::vector<std::pair<const TTree*, uint32_t>> pending{{&tree, 0}};
    while (!pending.empty()) {
        const auto [node, up] = pending.back();
        pending.pop_back();
        const auto self = static_cast<uint32_t>(Items.size());
        Items.push_back(node->Item);
        parent.push_back(up);
        uint8_t quarters = 0;
        for (int q = 3; q >= 0; --q) {
            if (const TTree* child = Child(node, q)) {
                quarters = static_cast<uint8_t>(quarters | (1u << q));
                pending.emplace_back(child, self);
            }
        }
        Quarters.push_back(quarters);
    }
    Sizes.assign(Items.size(), 1);
    for (size_t i = Items.size() - 1; i > 0; --i) {
        Sizes[parent[i]] += Sizes[i];
    }
}

template <class TList, class TItem>
TItem* TFlatQuadTree<TList, TItem>::Find(int x, int y, int minX, int maxX, int minY,
                                         int maxY) const {
    size_t node = 0;
    while (node < Items.size()) {
        if (Items[node]->X == x && Items[node]->Y == y) {
            return Items[node];
        }
        const int midX = QuadTreeMidpoint(minX, maxX);
        const int midY = QuadTreeMidpoint(minY, maxY);
        const bool east = x >= midX;
        const bool north = y >= midY;
        const int quarter = (east ? 2 : 0) + (north ? 1 : 0);
        if ((Quarters[node] & (1u << quarter)) == 0) {
            return nullptr;
        }
        size_t child = node + 1;
        for (int q = 0; q < quarter; ++q) {
            if ((Quarters[node] & (1u << q)) != 0) {
                child += Sizes[child];
            }
        }
        node = child;
        (east ? minX : maxX) = midX;
        (north ? minY : maxY) = midY;
    }
    return nullptr;
}

template <class TList, class TItem>
int TFlatQuadTree<TList, TItem>::FindInCircle(double x, double y, double r, TList* result, int minX,
                                              int maxX, int minY, int maxY) const {
    if (Items.empty()) {
        return 0;
    }
    const TCircle circle{x, y, r * r, x - r, x + r, y - r, y + r};
    return Collect(0, circle, result, minX, maxX, minY, maxY);
}

template <class TList, class TItem>
int TFlatQuadTree<TList, TItem>::Collect(size_t node, const TCircle& circle, TList* result,
                                         int minX, int maxX, int minY, int maxY) const {
    int found = 0;
    const double dx = static_cast<double>(Items[node]->X) - circle.X;
    const double dy = static_cast<double>(Items[node]->Y) - circle.Y;
    if (circle.RadiusSquared >= dx * dx + dy * dy) {
        result->push_back(Items[node]);
        found = 1;
    }
    const int midX = QuadTreeMidpoint(minX, maxX);
    const int midY = QuadTreeMidpoint(minY, maxY);
    const bool west = midX > circle.Left;
    const bool east = midX <= circle.Right;
    const bool south = midY > circle.Bottom;
    const bool north = midY <= circle.Top;
    const bool wanted[4] = {west && south, west && north, east && south, east && north};
    size_t child = node + 1;
    for (int q = 0; q < 4; ++q) {
        if ((Quarters[node] & (1u << q)) == 0) {
            continue;
        }
        if (wanted[q]) {
            const bool inEast = q >= 2;
            const bool inNorth = q % 2 == 1;
            found += Collect(child, circle, result, inEast ? midX : minX, inEast ? maxX : midX,
                             inNorth ? midY : minY, inNorth ? maxY : midY);
        }
        child += Sizes[child];
    }
    return found;
}

template <class TList, class TItem>
void TFlatQuadTree<TList, TItem>::InsertInto(TQuadTree<TList, TItem>* tree, int minX, int maxX,
                                             int minY, int maxY) const {
    for (TItem* item : Items) {
        tree->Insert(minX, maxX, minY, maxY, item);
    }
}
