#include "base/radix_sort.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace floodlib {

namespace {

struct TKeyed {
    uint64_t Key;
    int Position;
};

// Ranges of 1 to 32 bits at several places in the key, with random bits
// outside the range: the result equals std::stable_sort by the range's bits.
TEST(SortStablyByBits, SortsByTheRangeAloneAndKeepsEqualKeysInOrder) {
    TSampleRandom random(2261);
    for (const int lowBit : {0, 5, 32}) {
        for (const int bits : {1, 10, 11, 12, 23, 32}) {
            if (lowBit + bits > 64) {
                continue;
            }
            std::vector<TKeyed> items;
            for (int i = 0; i < 3000; ++i) {
                // Few distinct values in the range, so that many keys tie.
                const uint64_t range = ((uint64_t(1) << bits) - 1) << lowBit;
                const uint64_t inRange = uint64_t(random.Below(int64_t(1) << std::min(bits, 9)))
                                         << (bits > 9 ? bits - 9 : 0) << lowBit;
                items.push_back({(random.Next() & ~range) | inRange, i});
            }
            const auto rangeOf = [&](const TKeyed& item) {
                return (item.Key >> lowBit) & ((uint64_t(1) << bits) - 1);
            };
            std::vector<TKeyed> expected = items;
            std::stable_sort(
                expected.begin(), expected.end(),
                [&](const TKeyed& a, const TKeyed& b) { return rangeOf(a) < rangeOf(b); });
            SortStablyByBits(&items, lowBit, bits, [](const TKeyed& item) { return item.Key; });
            for (size_t i = 0; i < items.size(); ++i) {
                ASSERT_EQ(items[i].Position, expected[i].Position)
                    << "low bit " << lowBit << ", bits " << bits << ", at " << i;
            }
        }
    }
}

} // namespace

} // namespace floodlib
