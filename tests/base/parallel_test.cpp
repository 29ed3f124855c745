// The loops split over threads: every item once, the ranges in order, the
// first exception in order.

#include "base/parallel.h"
#include "support/threads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace floodlib {

namespace {

// A process bound to two cores (as a batch system binds a task) counts two.
TEST(Parallel, MachineCoresAreTheCoresTheProcessMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // With only two cores allowed, the bound count would equal the full one and prove nothing.
    if (CPU_COUNT(&all) < 3) {
        GTEST_SKIP() << "fewer than three cores to choose two of";
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    // Takes the two lowest allowed cores, since cores outside the present mask may be refused:
    // from 4, 5 and 6 it picks 4 and 5.
    for (int cpu = 0, chosen = 0; cpu < CPU_SETSIZE && chosen < 2; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++chosen;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int bound = MachineCores();
    // The full mask is put back before the checks, so that later tests in this process are not
    // left on two cores.
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(bound, 2);
    // The count must follow the mask at each call; a value cached from the bound state would still
    // say 2.
    EXPECT_EQ(MachineCores(), CPU_COUNT(&all));
}

// The count is items / least range, rounded down, then held between 1 and the thread count: 199 /
// 100 gives 1, 300 / 100 gives 3, and 100000 / 100 = 1000 is cut to 8. No items still make one
// range, and a least range of 0 acts as 1, so 5 items make 5.
TEST(Parallel, RangeCountIsBoundByTheThreadsAndTheLeastRange) {
    const TThreads threads(8);
    EXPECT_EQ(ThreadCount(), 8);
    EXPECT_EQ(RangeCount(0, 100), 1);
    EXPECT_EQ(RangeCount(199, 100), 1);
    EXPECT_EQ(RangeCount(300, 100), 3);
    EXPECT_EQ(RangeCount(100000, 100), 8);
    EXPECT_EQ(RangeCount(5, 0), 5);
    SetThreadCount(0);
    EXPECT_EQ(ThreadCount(), 1);
}

// The ranges cover the items once each, in order, part k from
// count * k / parts.
TEST(Parallel, RangesCoverEveryItemOnceInOrder) {
    for (int count : {1, 2, 8}) {
        const TThreads threads(count);
        // 1001 items on 8 threads do not divide evenly: the starts are 0, 125, 250 and so on to
        // 875, and the last range takes 126 items instead of 125.
        for (size_t items : {size_t(0), size_t(7), size_t(1000), size_t(1001)}) {
            const int parts = RangeCount(items, 100);
            std::vector<int> owner(items, -1);
            std::vector<std::pair<size_t, size_t>> ranges(static_cast<size_t>(parts));
            ForRanges(items, 100, [&](int part, size_t begin, size_t end) {
                // The slots exist before the loop and each part writes only its own, so the
                // threads need no lock here.
                ranges[static_cast<size_t>(part)] = {begin, end};
                for (size_t k = begin; k < end; ++k) {
                    owner[k] = part;
                }
            });
            // Each range must begin where the one before it ended, which rules out gaps and
            // overlaps; the last end must be the item count. With no items the single range is {0,
            // 0}.
            size_t next = 0;
            for (int part = 0; part < parts; ++part) {
                EXPECT_EQ(ranges[part].first, next);
                EXPECT_EQ(ranges[part].first, items * part / parts);
                next = ranges[part].second;
            }
            EXPECT_EQ(next, items);
            for (size_t k = 0; k < items; ++k) {
                EXPECT_GE(owner[k], 0) << k;
            }
        }
    }
}

TEST(Parallel, RangesThrowTheFirstRangesException) {
    const TThreads threads(4);
    try {
        ForRanges(4000, 100, [](int part, size_t, size_t) {
            // Of the four parts, 1, 2 and 3 throw, in whatever order their threads get there. Part
            // 1 must win by its position, not by its time, and part 0 stays quiet so that the
            // winner is not simply the first range.
            if (part >= 1) {
                throw std::runtime_error("part " + std::to_string(part));
            }
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "part 1");
    }
}

TEST(Parallel, ItemsRunOnceEachAndThrowTheSmallestItemsException) {
    for (int count : {1, 3, 8}) {
        const TThreads threads(count);
        std::vector<std::atomic<int>> runs(50);
        ForItems(50, [&](size_t k) { runs[k]++; });
        for (size_t k = 0; k < runs.size(); ++k) {
            EXPECT_EQ(runs[k].load(), 1) << k;
        }
        std::atomic<int> done{0};
        try {
            ForItems(50, [&](size_t k) {
                // Counted before the throw, so the throwing item is included: one thread does
                // items 0 to 17, which makes 18. Several threads carry on past an exception and do
                // all 50, and item 17 is reported even if 31 threw earlier.
                done++;
                if (k == 17 || k == 31) {
                    throw std::runtime_error("item " + std::to_string(k));
                }
            });
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 17");
        }
        // On one thread the first exception ends the loop.
        EXPECT_EQ(done.load(), count == 1 ? 18 : 50);
    }
}

// Every part does every round, a round's work all done before the next
// between starts; parts beyond the threads are not started.
TEST(Parallel, RoundsRunInTurnWithBetweenAlone) {
    for (int count : {1, 2, 8}) {
        const TThreads threads(count);
        // Three parts are asked for, so 8 threads give 3, 2 give 2 and 1 gives 1.
        const int parts = std::min(count, 3);
        std::vector<std::atomic<int>> doneIn(5);
        // A plain vector is enough, because the between step runs while no part is working.
        std::vector<int> seenBefore;
        ForRounds(
            5, 3,
            [&](size_t round) {
                // Round 0 has no round before it, so the part count stands in and all five entries
                // can be compared with the same value.
                seenBefore.push_back(round == 0 ? parts : doneIn[round - 1].load());
                // No part may have entered the round before its between step is done.
                EXPECT_EQ(doneIn[round].load(), 0);
            },
            [&](int part, size_t round) {
                EXPECT_LT(part, parts);
                doneIn[round]++;
            });
        EXPECT_EQ(seenBefore, std::vector<int>(5, parts)) << count;
        EXPECT_EQ(doneIn[4].load(), parts);
    }
}

// An exception from a part lets no later between step run; one from a between step keeps the work
// of its own round from starting.
TEST(Parallel, RoundsEndAtTheirFirstException) {
    for (int count : {1, 4}) {
        const TThreads threads(count);
        std::vector<size_t> betweens;
        try {
            ForRounds(
                6, 4, [&](size_t round) { betweens.push_back(round); },
                [&](int part, size_t round) {
                    // The last part throws, number 0 on one thread and 3 on four, so the exception
                    // must also get out of a part other than the first.
                    if (round == 2 && part == count - 1) {
                        throw std::runtime_error("part " + std::to_string(part));
                    }
                });
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "part " + std::to_string(count - 1));
        }
        // The between step of round 2 ran before the throw, that of round 3 must not.
        EXPECT_EQ(betweens, (std::vector<size_t>{0, 1, 2}));
        std::atomic<int> works{0};
        try {
            ForRounds(
                6, 4,
                [&](size_t round) {
                    if (round == 1) {
                        throw std::runtime_error("between");
                    }
                },
                [&](int, size_t) { works++; });
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "between");
        }
        // Only round 0 was worked, once by each part: 1 on one thread, 4 on four.
        EXPECT_EQ(works.load(), count);
    }
}

} // namespace

} // namespace floodlib
