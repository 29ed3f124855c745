#include "tri/edge_queue.h"

#include <gtest/gtest.h>

namespace floodlib {

namespace {

// Far more live entries than the first ring holds, appended and dropped in
// uneven steps so that the ring wraps and grows with its live part split at
// its end: every live entry keeps its value at its position.
TEST(EdgeQueue, KeepsTheLivePartThroughWrapsAndGrowth) {
    TEdgeQueue queue;
    size_t dropped = 0;
    for (int value = 0; value < 20000; ++value) {
        queue.push_back(3 * value - 7);
        if (value % 3 == 0 && dropped + 5000 < queue.size()) {
            dropped += 2;
            queue.DropBefore(dropped);
        }
        if (value % 997 == 0) {
            for (size_t position = dropped; position < queue.size(); ++position) {
                ASSERT_EQ(queue[position], 3 * int(position) - 7) << value << " " << position;
            }
        }
    }
    EXPECT_EQ(queue.size(), 20000u);
    for (size_t position = dropped; position < queue.size(); ++position) {
        ASSERT_EQ(queue[position], 3 * int(position) - 7) << position;
    }
}

} // namespace

} // namespace floodlib
