#pragma once
// Stable least-significant-digit radix sort on unsigned integer keys.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace floodlib {

// Sorts items stably by the bits lowBit .. lowBit + bits - 1 of key(item), a
// uint64_t, in passes of at most 11 bits each, which keep a pass's places in
// the caches. Bits outside that range do not take part.
// The second buffer of the passes is spare, resized to the items' size; it
// is left holding a copy of no use.
template <class T, class Key>
void SortStablyByBits(std::vector<T>* items, int lowBit, int bits, Key key, std::vector<T>* spare) {
    constexpr int kLargestDigitBits = 11;
    const int passes = (bits + kLargestDigitBits - 1) / kLargestDigitBits;
    if (passes == 0) {
        return;
    }
    const int digitBits = (bits + passes - 1) / passes;
    const int end = lowBit + bits;
    std::vector<T>& other = *spare;
    other.resize(items->size());
    std::vector<size_t> starts(size_t(1) << digitBits);
    for (int shift = lowBit; shift < end; shift += digitBits) {
        const uint64_t mask = (uint64_t(1) << std::min(digitBits, end - shift)) - 1;
        std::fill(starts.begin(), starts.end(), 0);
        for (const T& item : *items) {
            ++starts[(key(item) >> shift) & mask];
        }
        size_t start = 0;
        for (size_t& count : starts) {
            start += std::exchange(count, start);
        }
        for (const T& item : *items) {
            other[starts[(key(item) >> shift) & mask]++] = item;
        }
        items->swap(other);
    }
}

template <class T, class Key>
void SortStablyByBits(std::vector<T>* items, int lowBit, int bits, Key key) {
    std::vector<T> spare;
    SortStablyByBits(items, lowBit, bits, key, &spare);
}

} // namespace floodlib
