/*
 * Exercises the report functions, which write progress lines, warnings and errors, together with
 * the clock conversion and the rule for showing a counter. Progress lines share the global Indent,
 * which opening and closing steps change, while warnings and errors set the global ReturnCode.
 * Errors also leave by an exception, so their text is read back from the capture after the catch.
 * The clock is tested twice, first as pure arithmetic on fixed seconds and then against the system
 * time in several zones.
 */
#include "report/progress.h"
#include "report/report.h"
#include "support/capture.h"
#include "support/reports.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/time.h>

namespace floodlib {

namespace {

// The indentation grows after a "->" line is written and shrinks before a "<-" line, so both
// arrows stand in the same column and the text between them is two spaces further in.
TEST(WriteProgress, IndentsLinesBetweenOpeningAndClosingStep) {
    TCapturedReports reports;
    WriteProgress("->Schritt gestartet\n");
    WriteProgress("Zwischenzeile\n");
    WriteProgress("<-Schritt beendet\n");
    EXPECT_EQ(WithoutTimeStamps(reports.ProgressText(), "T "),
              "T ->Schritt gestartet\nT   Zwischenzeile\nT <-Schritt beendet\n");
}

TEST(WriteProgress, ClosingWithoutOpenStepKeepsLeftMargin) {
    TCapturedReports reports;
    WriteProgress("<-beendet\n");
    WriteProgress("weiter\n");
    EXPECT_EQ(WithoutTimeStamps(reports.ProgressText(), "T "), "T <-beendet\nT weiter\n");
}

TEST(WriteProgress, TimeStampHasTwoDigitsPerField) {
    TCapturedReports reports;
    WriteProgress("x\n");
    // regex_match has to cover the whole text, so this also proves that exactly one line was
    // written.
    EXPECT_TRUE(std::regex_match(reports.ProgressText(),
                                 std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]: x\n")));
}

TEST(WriteProgress, IndentationNeverOverrunsItsBuffer) {
    TCapturedReports reports;
    // At two spaces a step, 600 open steps ask for 1200 characters, and the string must stop at
    // its capacity.
    for (int i = 0; i < 600; ++i) {
        WriteProgress("->tief\n");
    }
    // The length without the terminator equals the capacity, so the buffer needs one byte more
    // than kIndentCapacity.
    EXPECT_EQ(std::strlen(Indent), static_cast<size_t>(kIndentCapacity));
    WriteProgress("<-zurück\n");
    // Closing takes two characters off the capped string. Steps beyond the cap are not remembered,
    // so the margin is reached before all 600 are closed.
    EXPECT_EQ(std::strlen(Indent), static_cast<size_t>(kIndentCapacity - 2));
}

TEST(WriteWarning, WritesBlockAndSetsReturnCodeOne) {
    TCapturedReports reports;
    WriteWarning(1106, "Option %s doppelt\n", "-DGM");
    EXPECT_EQ(reports.ErrorText(), "->Warnung (1106)\nOption -DGM doppelt\n<-Warnung (1106)\n");
    EXPECT_EQ(ReturnCode, 1);
}

TEST(WriteError, ThrowsFehlerAndResetsIndentation) {
    TCapturedReports reports;
    WriteProgress("->a\n");
    WriteProgress("->b\n");
    WriteProgress("->c\n");
    try {
        WriteError(2201, "Datei '%s' nicht lesbar\n", "x.shp");
        FAIL() << "WriteError returned";
    } catch (const std::runtime_error& e) {
        // The exception carries just this fixed word; number and message go to the error text.
        EXPECT_STREQ(e.what(), "Fehler");
    }
    EXPECT_EQ(ReturnCode, 2);
    EXPECT_EQ(reports.ErrorText(),
              "->Fehler (2201)\nDatei 'x.shp' nicht lesbar\n<-Fehler (2201)\n");
    WriteProgress("danach\n");
    // Without the reset, three open steps would put six spaces before the word. The leading line
    // break in the search pins the match to the start of a line.
    EXPECT_NE(WithoutTimeStamps(reports.ProgressText(), "T ").find("\nT danach\n"),
              std::string::npos);
}

TEST(WriteError, WarningAfterCaughtErrorSetsReturnCodeOne) {
    TCapturedReports reports;
    EXPECT_THROW(WriteError(1, "x\n"), std::runtime_error);
    WriteWarning(2, "y\n");
    // The code reflects the latest report, not the most severe one: the 2 left by the error is
    // replaced by 1.
    EXPECT_EQ(ReturnCode, 1);
}

struct TCriticalCase {
    const char* Path;
    const char* Shown;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in its
// messages.
void PrintTo(const TCriticalCase& c, std::ostream* out) {
    *out << '"' << c.Path << '"';
}

class WriteCriticalErrorPath : public ::testing::TestWithParam<TCriticalCase> {};

// Both slash and backslash end a folder name, and a path without either is shown whole. The text
// "Problem" lets a catcher tell a critical error from an ordinary one, which throws "Fehler",
// although both set the return code to 2.
TEST_P(WriteCriticalErrorPath, NamesLastComponentAndThrowsProblem) {
    TCapturedReports reports;
    try {
        WriteCriticalError(GetParam().Path, 795, "Liste nicht definiert\n");
        FAIL() << "WriteCriticalError returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Problem");
    }
    EXPECT_EQ(reports.ErrorText(),
              std::string("->Kritischer Fehler\nDatei: ") + GetParam().Shown +
                  "\nZeile: 795\nListe nicht definiert\n<-Kritischer Fehler\n");
    EXPECT_EQ(ReturnCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, WriteCriticalErrorPath,
                         ::testing::Values(TCriticalCase{"c:\\src\\lib\\shape.cpp", "shape.cpp"},
                                           TCriticalCase{"/src/lib/xy.cpp", "xy.cpp"},
                                           TCriticalCase{"tri.cpp", "tri.cpp"},
                                           TCriticalCase{"", ""}));

struct TClockCase {
    long long Epoch;
    // Positive values lie west of Greenwich and are subtracted from UTC; a nonzero Dst adds one
    // hour.
    int MinutesWest;
    int Dst;
    long Hours, Minutes, Seconds;
};

void PrintTo(const TClockCase& c, std::ostream* out) {
    *out << c.Epoch << " s, " << c.MinutesWest << " min west, dst " << c.Dst;
}

class SplitTimeOfDayRule : public ::testing::TestWithParam<TClockCase> {};

// The offset is cut to whole hours: 330 minutes west count as 5, so 22:13:20 becomes 17:13:20 and
// the half hour is dropped. The result wraps at both ends of the day: 22 + 1 + 1 gives 0, and
// midnight minus 5 gives 19.
TEST_P(SplitTimeOfDayRule, ShiftsOnlyTheHours) {
    const TClockCase& c = GetParam();
    // No valid time contains -1, so an output that was not written fails the comparison.
    long h = -1, m = -1, s = -1;
    SplitTimeOfDay(c.Epoch, c.MinutesWest, c.Dst, &h, &m, &s);
    EXPECT_EQ(h, c.Hours);
    EXPECT_EQ(m, c.Minutes);
    EXPECT_EQ(s, c.Seconds);
}

// 1700000000 s is 22:13:20 UTC.
INSTANTIATE_TEST_SUITE_P(Zones, SplitTimeOfDayRule,
                         ::testing::Values(TClockCase{1700000000, 0, 0, 22, 13, 20},
                                           TClockCase{1700000000, -60, 0, 23, 13, 20},
                                           TClockCase{1700000000, -60, 1, 0, 13, 20},
                                           TClockCase{1700000000, 330, 0, 17, 13, 20},
                                           TClockCase{1699920000, 300, 0, 19, 0, 0},
                                           TClockCase{1699920000 - 3600, 0, 0, 23, 0, 0},
                                           TClockCase{1699920000 + 3600, 120, 0, 23, 0, 0}));

long long NowSeconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return now.tv_sec;
}

// On the clock: the zone's standard offset counts in whole hours, daylight
// saving adds one, minutes and seconds stay those of UTC.
TEST(GetTimeOfDay, ShiftsUtcByTheWholeHoursOfTheLocalZone) {
    struct TZoneCase {
        const char* Zone;
        // Hours added to UTC. The sign is opposite to the one in the TZ string, where positive
        // offsets lie west: "XXX-2" is two hours ahead.
        long HourShift;
    } cases[] = {
        {"UTC0", 0},
        {"XXX-2", 2},
        {"IST-5:30", 5},
        {"NST3:30", -3},
        {"STD-1DST,0/0,365/25", 2}, // daylight-saving time all year
    };
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards the
    // pointer serves only to tell whether TZ was set.
    const std::string savedZone = saved != nullptr ? saved : "";
    for (const TZoneCase& c : cases) {
        setenv("TZ", c.Zone, 1);
        // The C library takes over the changed variable here.
        tzset();
        long h = -1, m = -1, s = -1;
        long long before = 0;
        long long after = 0;
        // The reading is repeated if a second passed during it. When both outer values agree,
        // GetTimeOfDay saw that same second and exact comparison is possible.
        do {
            before = NowSeconds();
            GetTimeOfDay(&h, &m, &s);
            after = NowSeconds();
        } while (before != after);
        // Whole hours since the epoch are shifted first and then reduced to the hour of the day:
        // 472222 + 5 leaves 3, just as 22 + 5 does.
        EXPECT_EQ(h, ((before / 3600 + c.HourShift) % 24 + 24) % 24) << c.Zone;
        EXPECT_EQ(m, before / 60 % 60) << c.Zone;
        EXPECT_EQ(s, before % 60) << c.Zone;
    }
    // A variable that was unset must be removed again, since an empty TZ is not the same as none.
    if (saved != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(Literals, UmlautsArePrintedAsLatin1) {
    TCapturedReports reports;
    WriteWarning(9103, "Verfügung\n");
    const std::string text = reports.ErrorText();
    // In UTF-8 the umlaut would be the two bytes c3 bc and this search would fail.
    EXPECT_NE(text.find("Verf\xfcgung\n"), std::string::npos);
}

} // namespace

namespace {

// The cases sit on both sides of the limits: with a second argument of 7, 9 is due and 8 is not;
// with 10000, 1 is due and 0 is not; with 100000, even 0 is due.
TEST(CounterDue, FollowsTheThreeThresholds) {
    EXPECT_TRUE(CounterDue(9, 7, 5000, 50000));
    EXPECT_FALSE(CounterDue(8, 7, 5000, 50000));
    EXPECT_TRUE(CounterDue(1, 10000, 5000, 50000));
    EXPECT_FALSE(CounterDue(0, 10000, 5000, 50000));
    EXPECT_TRUE(CounterDue(0, 100000, 5000, 50000));
    EXPECT_TRUE(CounterDue(3, 0, 5000, 50000));
    EXPECT_FALSE(CounterDue(0, 0, 5000, 50000));
}

} // namespace

} // namespace floodlib
