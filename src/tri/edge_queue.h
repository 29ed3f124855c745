#pragma once
// A queue of ints that keeps only its live part: the entries from the one in
// progress on, in a ring that doubles when full.

#include <cstddef>
#include <vector>

namespace floodlib {

// The edges of a front in the order appended. size() counts every edge
// appended, also those dropped.
class TEdgeQueue {
public:
    size_t size() const { return End; }

    // The edge at position, which must not lie before the one in progress.
    int operator[](size_t position) const { return Ring[position & (Ring.size() - 1)]; }

    void push_back(int edge) {
        if (End - Begin == Ring.size()) {
            Grow();
        }
        Ring[End & (Ring.size() - 1)] = edge;
        ++End;
    }

    // The edges before position are processed and no longer needed.
    void DropBefore(size_t position) { Begin = position; }

private:
    static constexpr size_t kFirstRing = 1024;

    void Grow() {
        std::vector<int> wider(2 * Ring.size());
        for (size_t position = Begin; position < End; ++position) {
            wider[position & (wider.size() - 1)] = (*this)[position];
        }
        Ring.swap(wider);
    }

    std::vector<int> Ring = std::vector<int>(kFirstRing);
    size_t Begin = 0;
    size_t End = 0;
};

} // namespace floodlib
