#pragma once
// Nodes joined into connected parts on several threads at once.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace floodlib {

// The nodes joined so far, as trees whose roots are the smallest node of
// their part: edges are joined on the threads, each root linked below the
// smaller one by an atomic exchange, so the parts do not depend on the order
// of the joins.
class TJoinedNodes {
public:
    explicit TJoinedNodes(int nodes) : Parent(static_cast<size_t>(nodes)) {
        for (int v = 0; v < nodes; ++v) {
            Parent[v].store(v, std::memory_order_relaxed);
        }
    }

    void Join(int a, int b) {
        for (;;) {
            a = Root(a);
            b = Root(b);
            if (a == b) {
                return;
            }
            if (a < b) {
                std::swap(a, b);
            }
            // a, the larger root, goes below b, unless another join moved it.
            int expected = a;
            if (Parent[a].compare_exchange_weak(expected, b)) {
                return;
            }
        }
    }

    // The root of v's tree, halving the path on the way.
    int Root(int v) {
        for (;;) {
            const int parent = Parent[v].load();
            if (parent == v) {
                return v;
            }
            const int grandparent = Parent[parent].load();
            if (grandparent != parent) {
                int expected = parent;
                Parent[v].compare_exchange_weak(expected, grandparent);
            }
            v = grandparent;
        }
    }

private:
    std::vector<std::atomic<int>> Parent;
};

} // namespace floodlib
