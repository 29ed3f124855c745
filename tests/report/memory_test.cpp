/*
 * Exercises the registry of heap blocks that ReallocMemory and FreeMemory keep in MemMap, which
 * maps a block's address to its size in bytes. The map is shared by the whole program, so a test
 * releases what it allocates and a leftover block would disturb the one that counts live blocks.
 * TCapturedReports is created first in each test, before a call can write progress or error text.
 */
#include "report/memory.h"
#include "support/capture.h"

#include <gtest/gtest.h>
#include <regex>
#include <vector>

namespace floodlib {

namespace {

TEST(ReallocMemory, NewBlockIsZeroFilledAndRegistered) {
    TCapturedReports reports;
    // The size is compared with a starting value, so blocks that were already registered do not
    // matter here.
    size_t before = MemMap.size();
    int* block = ReallocMemory(static_cast<int*>(nullptr), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(block[i], 0);
    }
    EXPECT_EQ(MemMap.size(), before + 1);
    // The map records bytes, not elements: with a four-byte int, five elements give 20.
    EXPECT_EQ(MemMap[block], 5 * static_cast<int>(sizeof(int)));
    FreeMemory(block);
    EXPECT_EQ(MemMap.size(), before);
}

TEST(ReallocMemory, EnlargingKeepsValuesAndZeroesTheRest) {
    TCapturedReports reports;
    double* small = ReallocMemory(static_cast<double*>(nullptr), 3);
    small[0] = 1.5;
    small[1] = 2.5;
    small[2] = 3.5;
    double* large = ReallocMemory(small, 6);
    // The old address must leave the map. The check relies on the enlarged block lying at a new
    // address, because an equal key would still be counted.
    EXPECT_EQ(MemMap.count(small), 0u);
    EXPECT_DOUBLE_EQ(large[0], 1.5);
    EXPECT_DOUBLE_EQ(large[2], 3.5);
    EXPECT_DOUBLE_EQ(large[3], 0.0);
    EXPECT_DOUBLE_EQ(large[5], 0.0);
    FreeMemory(large);
}

TEST(ReallocMemory, ShrinkingKeepsTheFirstBytes) {
    TCapturedReports reports;
    char* block = ReallocMemory(static_cast<char*>(nullptr), 10);
    for (int i = 0; i < 10; ++i) {
        block[i] = static_cast<char>('a' + i);
    }
    char* shrunk = ReallocMemory(block, 4);
    // The block holds no terminating zero, so the length is given explicitly.
    EXPECT_EQ(std::string(shrunk, 4), "abcd");
    EXPECT_EQ(MemMap[shrunk], 4);
    FreeMemory(shrunk);
}

// Number of "n Speicherblöcke ..." lines in the progress text.
int AnnouncedCount(const std::string& progress, const std::string& tail) {
    // The byte f6 is the Latin-1 ö. The literal is split after it because the following c would
    // otherwise be read as another hex digit.
    std::regex line(": ([0-9]+) Speicherbl\xf6"
                    "cke " +
                    tail + "\n");
    return static_cast<int>(std::distance(
        std::sregex_iterator(progress.begin(), progress.end(), line), std::sregex_iterator()));
}

TEST(ReallocMemory, AnnouncesEveryTenthLiveBlock) {
    TCapturedReports reports;
    // Announcements depend on the absolute number of live blocks, so one leftover block would make
    // the ninth allocation below the tenth.
    ASSERT_EQ(MemMap.size(), 0u);
    std::vector<int*> blocks;
    for (int i = 0; i < 9; ++i) {
        blocks.push_back(ReallocMemory(static_cast<int*>(nullptr), 1));
    }
    EXPECT_EQ(AnnouncedCount(reports.ProgressText(), "wurden angefordert"), 0);
    blocks.push_back(ReallocMemory(static_cast<int*>(nullptr), 1));
    EXPECT_EQ(AnnouncedCount(reports.ProgressText(), "wurden angefordert"), 1);
    EXPECT_NE(reports.ProgressText().find("10 Speicherbl\xf6"
                                          "cke wurden angefordert\n"),
              std::string::npos);
    // A reallocation keeps the count at ten and announces again.
    blocks.back() = ReallocMemory(blocks.back(), 2);
    EXPECT_EQ(AnnouncedCount(reports.ProgressText(), "wurden angefordert"), 2);
    // The eleventh block is not a multiple of ten and stays silent.
    blocks.push_back(ReallocMemory(static_cast<int*>(nullptr), 1));
    EXPECT_EQ(AnnouncedCount(reports.ProgressText(), "wurden angefordert"), 2);
    // Releasing through ten announces nothing; the dBASE record has its own text.
    FreeMemory(blocks.back());
    blocks.pop_back();
    FreeMemory(blocks.back());
    blocks.pop_back();
    EXPECT_EQ(AnnouncedCount(reports.ProgressText(), "wurden angefordert"), 2);
    // Two of the eleven blocks are gone, so the table is the tenth live block and an announcement
    // is due again.
    DBFInfo* table = ReallocMemory(static_cast<DBFInfo*>(nullptr), 1);
    EXPECT_EQ(AnnouncedCount(reports.ProgressText(), "werden verwaltet"), 1);
    FreeMemory(table);
    for (int* block : blocks) {
        FreeMemory(block);
    }
    EXPECT_EQ(MemMap.size(), 0u);
}

TEST(FreeMemory, UnregisteredBlockIsReleasedSilently) {
    TCapturedReports reports;
    // The block comes straight from malloc and therefore has no entry in MemMap.
    FreeMemory(static_cast<int*>(std::malloc(sizeof(int))));
    FreeMemory(static_cast<char*>(nullptr));
    EXPECT_EQ(ReturnCode, 0);
    EXPECT_EQ(reports.ErrorText(), "");
}

TEST(ReallocMemory, ImpossibleSizeReportsError9201AndKeepsOldBlock) {
    TCapturedReports reports;
    double* block = ReallocMemory(static_cast<double*>(nullptr), 2);
    block[0] = 7.0;
    // 2147483647 doubles of 8 bytes come to almost 16 GiB.
    EXPECT_THROW(ReallocMemory(block, 0x7fffffff), std::runtime_error);
    EXPECT_EQ(reports.ErrorText(), "->Fehler (9201)\nEs steht nicht genug Arbeitsspeicher zur "
                                   "Verf\xfcgung\n<-Fehler (9201)\n");
    // After the failure the caller still owns the old block, with its entry and contents intact,
    // and has to free it.
    EXPECT_EQ(MemMap.count(block), 1u);
    EXPECT_DOUBLE_EQ(block[0], 7.0);
    FreeMemory(block);
}

} // namespace

} // namespace floodlib
