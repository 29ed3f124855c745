// The floods of one run: their level columns, their file names, and the
// table of their class areas.

#include "extent/area_table.h"
#include "extent/event.h"
#include "support/capture.h"
#include "support/reports.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace floodlib {

namespace {

// Checks how the column option is split into one tag per flood, how a tag becomes a file name
// part, and how the floods' areas are written as a table. The cases that must fail expect both an
// exception and a numbered report, so TCapturedReports has to exist before the failing call.
TEST(EventTags, AreTheCommaSeparatedColumnsOfAWstTable) {
    TCapturedReports reports;
    struct TCase {
        const char* Tag;
        const char* File;
        std::vector<std::string> Tags;
    };
    // Blanks around a tag go but those inside stay, so " HQ10 , HQ 100" gives "HQ10" and "HQ 100";
    // an empty option still gives one empty tag.
    const TCase cases[] = {
        {"", "w.dbf", {""}},
        {"HQ100", "w.txt", {"HQ100"}},
        {" HQ10 , HQ 100,HQextrem ", "w.WST", {"HQ10", "HQ 100", "HQextrem"}},
        {"A,B", "pfad.x/w.wst", {"A", "B"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(EventTags(c.Tag, c.File), c.Tags) << c.Tag;
    }
    // Duplicates are compared after trimming: " HQ10" equals the first "HQ10".
    EXPECT_THROW(EventTags("HQ10,HQ100, HQ10", "w.wst"), std::runtime_error);
    EXPECT_NE(reports.ErrorText().find("(1453)\nDie Wasserstandsspalte 'HQ10' ist bei -WSPTAG "
                                       "mehrfach angegeben.\n"),
              std::string::npos);
    // Several tags need a .wst file, in either case; with a .dbf even distinct ones are refused.
    EXPECT_THROW(EventTags("HQ10,HQ100", "w.dbf"), std::runtime_error);
    EXPECT_NE(reports.ErrorText().find("(1454)"), std::string::npos);
}

TEST(EventSuffix, IsNothingForOneAndTheTagForSeveral) {
    EXPECT_EQ(EventSuffix("HQ100", false), "");
    EXPECT_EQ(EventSuffix("HQ100", true), "_HQ100");
    // Each forbidden character becomes its own underscore, so the eight after the 2 give eight.
    EXPECT_EQ(EventSuffix("Q/2:*?\"<>|\\x", true), "_Q_2________x");
    EXPECT_EQ(EventSuffix("HQ 1\t00", true), "_HQ 1_00");
}

TEST(AreaTable, HoldsEveryClassAndTotalOfEveryEvent) {
    TCapturedReports reports;
    std::vector<std::unique_ptr<TFloodEvent>> events;
    events.push_back(std::make_unique<TFloodEvent>("HQ10"));
    events.back()->Classes.Lower = {-50, 0, 35};
    events.back()->ClassArea = {12.346L, 100.0L, 2.356L};
    events.back()->WetArea = 102.356L;
    events.push_back(std::make_unique<TFloodEvent>("HQ100"));
    events.back()->Classes.Lower = {0};
    events.back()->ClassArea = {-0.0L};
    const std::string folder = FreshTestFolder("event_");
    WriteAreaTable(folder + "t.csv", events);
    // The class from -50 to 0 is dry: it follows the sum as depths 0.00 to 0.50, and its 12.346 is
    // not in the total 100 + 2.356. The deepest class has no upper bound, so Bis_m stays empty.
    EXPECT_EQ(ReadWholeFile(folder + "t.csv"), "Ereignis;Art;Von_m;Bis_m;Flaeche_m2\n"
                                               "HQ10;Wassertiefe;0.00;0.35;100.00\n"
                                               "HQ10;Wassertiefe;0.35;;2.36\n"
                                               "HQ10;Summe;;;102.36\n"
                                               "HQ10;Trocken;0.00;0.50;12.35\n"
                                               "HQ100;Wassertiefe;0.00;;-0.00\n"
                                               "HQ100;Summe;;;0.00\n");
    EXPECT_THROW(WriteAreaTable(folder + "fehlt/t.csv", events), std::runtime_error);
    EXPECT_NE(reports.ErrorText().find("(4601)\nDie Flächentabelle '" + folder + "fehlt/t.csv'"),
              std::string::npos);
}

} // namespace

} // namespace floodlib
