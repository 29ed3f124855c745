#include "report/progress.h"
#include "report/report.h"
#include "support/capture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <stdexcept>

namespace {

// The progress text with every "hh:mm:ss: " time stamp replaced by "T ".
std::string WithoutTimeStamps(const std::string& text) {
    return std::regex_replace(text, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]: "), "T ");
}

TEST(WriteProgress, IndentsLinesBetweenOpeningAndClosingStep) {
    TCapturedReports reports;
    WriteProgress("->Schritt gestartet\n");
    WriteProgress("Zwischenzeile\n");
    WriteProgress("<-Schritt beendet\n");
    EXPECT_EQ(WithoutTimeStamps(reports.ProgressText()),
              "T ->Schritt gestartet\nT   Zwischenzeile\nT <-Schritt beendet\n");
}

TEST(WriteProgress, ClosingWithoutOpenStepKeepsLeftMargin) {
    TCapturedReports reports;
    WriteProgress("<-beendet\n");
    WriteProgress("weiter\n");
    EXPECT_EQ(WithoutTimeStamps(reports.ProgressText()), "T <-beendet\nT weiter\n");
}

TEST(WriteProgress, TimeStampHasTwoDigitsPerField) {
    TCapturedReports reports;
    WriteProgress("x\n");
    EXPECT_TRUE(std::regex_match(reports.ProgressText(),
                                 std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]: x\n")));
}

TEST(WriteProgress, IndentationNeverOverrunsItsBuffer) {
    TCapturedReports reports;
    for (int i = 0; i < 600; ++i) {
        WriteProgress("->tief\n");
    }
    EXPECT_EQ(std::strlen(Indent), static_cast<size_t>(kIndentCapacity));
    WriteProgress("<-zurück\n");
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
        EXPECT_STREQ(e.what(), "Fehler");
    }
    EXPECT_EQ(ReturnCode, 2);
    EXPECT_EQ(reports.ErrorText(), "->Fehler (2201)\nDatei 'x.shp' nicht lesbar\n<-Fehler (2201)\n");
    WriteProgress("danach\n");
    EXPECT_NE(WithoutTimeStamps(reports.ProgressText()).find("\nT danach\n"), std::string::npos);
}

TEST(WriteError, WarningAfterCaughtErrorSetsReturnCodeOne) {
    TCapturedReports reports;
    EXPECT_THROW(WriteError(1, "x\n"), std::runtime_error);
    WriteWarning(2, "y\n");
    EXPECT_EQ(ReturnCode, 1);
}

struct TCriticalCase {
    const char* Path;
    const char* Shown;
};

class WriteCriticalErrorPath : public ::testing::TestWithParam<TCriticalCase> {};

TEST_P(WriteCriticalErrorPath, NamesLastComponentAndThrowsProblem) {
    TCapturedReports reports;
    try {
        WriteCriticalError(GetParam().Path, 795, "Liste nicht definiert\n");
        FAIL() << "WriteCriticalError returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Problem");
    }
    EXPECT_EQ(reports.ErrorText(), std::string("->Kritischer Fehler\nDatei: ") + GetParam().Shown +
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
    int MinutesWest;
    int Dst;
    long Hours, Minutes, Seconds;
};

class SplitTimeOfDayRule : public ::testing::TestWithParam<TClockCase> {};

TEST_P(SplitTimeOfDayRule, ShiftsOnlyTheHours) {
    const TClockCase& c = GetParam();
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

TEST(Literals, UmlautsArePrintedAsLatin1) {
    TCapturedReports reports;
    WriteWarning(9103, "Verfügung\n");
    const std::string text = reports.ErrorText();
    EXPECT_NE(text.find("Verf\xfcgung\n"), std::string::npos);
}

} // namespace

namespace {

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
