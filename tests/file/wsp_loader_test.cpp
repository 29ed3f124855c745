/*
 * Writes small tables of water levels, loads them through LoadWsp and compares the resulting list
 * or the reported error. LoadWsp picks the text, WST or dBASE reader by the file name's extension;
 * two tests call the readers directly. Loaded values are integers: a station in km times 10000 and
 * a level in m times 100, so "0,05 3,5" becomes {500, 350}. The parameterised tests take their
 * cases from the tables below them, while the single tests cover existing list entries, progress
 * counters and null lists.
 */
#include "file/river_fixture.h"
#include "file/text_file.h"
#include "file/wsp_loader.h"
#include "report/source_files.h"
#include "support/reports.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace floodlib {

namespace {

using TLevels = std::vector<std::pair<int, int>>;

// Keeps the order in which the list is walked, so the comparisons also check that the profiles
// come sorted by station. A loaded level carries no points, hence the check on PointList.
TLevels StationsAndLevels(const TProfilList& list) {
    TLevels levels;
    for (const TProfil* level : list) {
        EXPECT_EQ(level->PointList, nullptr);
        levels.emplace_back(level->Station, level->Wsp);
    }
    return levels;
}

// A text table (its format chosen by the file name's extension), the column
// tag, and either the levels expected or the error expected (code and a
// piece of its message). Warning: a code expected besides the levels.
struct TTableCase {
    // Becomes part of the test's name, so it has to be unique within its suite and made of
    // letters, digits or underscores.
    const char* Name;
    const char* FileName;
    // Written to the file as it stands, line ends included.
    std::string Content;
    const char* Tag;
    TLevels Levels;
    // 0 means that loading must succeed. Otherwise Levels and Warning are not looked at, because
    // the test returns after checking the error.
    int Error = 0;
    const char* ErrorText = "";
    int Warning = 0;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const TTableCase& c, std::ostream* os) {
    *os << c.Name;
}

class LoadWspTable : public TRiverFixture, public ::testing::WithParamInterface<TTableCase> {};

TEST_P(LoadWspTable, ReadsLevelsOrReportsTheFault) {
    const TTableCase& c = GetParam();
    TCapturedReports reports;
    // Written even for the unknown extension, so that the error there comes from the name and not
    // from a file that does not exist.
    WriteFile(c.FileName, c.Content);
    TProfilList levels;
    if (c.Error != 0) {
        EXPECT_THROW(LoadWsp(PathOf(c.FileName), &levels, c.Tag, 0), std::runtime_error);
        EXPECT_TRUE(HasError(reports, c.Error)) << reports.ErrorText();
        EXPECT_NE(reports.ErrorText().find(c.ErrorText), std::string::npos) << reports.ErrorText();
        return;
    }
    EXPECT_TRUE(LoadWsp(PathOf(c.FileName), &levels, c.Tag, 0));
    EXPECT_EQ(StationsAndLevels(levels), c.Levels);
    // A warning does not stop the loading, but it has to leave its trace in ReturnCode: 1 with a
    // warning, 0 without.
    EXPECT_EQ(ReturnCode, c.Warning == 0 ? 0 : 1);
    if (c.Warning != 0) {
        EXPECT_TRUE(HasWarning(reports, c.Warning)) << reports.ErrorText();
    }
}

// The quoted names of a column-name line: blanks, \" and \\ inside quotes.
const std::string kQuotedNames = "3\n"
                                 "* Spaltennamen in Anführungszeichen\n"
                                 "*!column-bez-text \"Ein \\\"sehr\\\" langer Bezeichner\" "
                                 "\"Bez \\\\ Mez\" \" Einfach \"\n"
                                 "Station  a        b        c\n"
                                 "   1.000     1.00     2.00     3.00\n"
                                 "   2.000     1.10              3.10\n";

// Column names found by the fixed 9-character layout of the header line;
// the second data line ends before its second column.
const std::string kHeaderNames = "2\n"
                                 "* Kommentar\n"
                                 "Station  W(HQ10)  W(HQ100)\n"
                                 "   1.000     1.00     2.00\n"
                                 "   2.000     1.50\n";

// A data line of exactly kLinePieceLength characters without its line
// feed: the rest of the line arrives as a line of its own.
std::string OverLongDataLine() {
    // The text has 17 characters and is filled up with blanks, which do not change the values. The
    // reader takes the piece as one data line, and "   5.000     6.00" after it as the next,
    // giving station 50000 with level 600.
    std::string line = "   1.000     1.00";
    line.resize(kLinePieceLength, ' ');
    return "1\nStation  W\n" + line + "   5.000     6.00\n";
}

INSTANTIATE_TEST_SUITE_P(
    Text, LoadWspTable,
    ::testing::Values(
        TTableCase{"KmWspDecimalCommas", "w.txt", "KM WSP\n0,05 3,5\n", "", {{500, 350}}},
        // Stations and levels round half away from zero: -0.6 cm is -1,
        // -0.4 cm is 0.
        TTableCase{"SignRule",
                   "w.txt",
                   "Station Wsp\n-0,00006 -0,004\n0,00006 -0,006\n-0,00004 0,004\n",
                   "",
                   {{-1, 0}, {0, 0}, {1, -1}}},
        TTableCase{"TabsAnyColumnOrderExtraColumns",
                   "w.txt",
                   "Nr\tWASSERSTAND\tx\tkilometer\n1\t12.5\tfoo\t1.25\n",
                   "",
                   {{12500, 1250}}},
        TTableCase{"WindowsLineEnds",
                   "w.dat",
                   "KM WSP\r\n1.0 2.0\r\n2.0 1.0\r\n",
                   "",
                   {{10000, 200}, {20000, 100}}},
        TTableCase{"DuplicateStationKeepsFirst",
                   "w.ASC",
                   "KM WSP\n1.0 5.0\n1.0 6.0\n",
                   "",
                   {{10000, 500}},
                   0,
                   "",
                   3119},
        TTableCase{"HeaderWithOneName", "w.txt", "KM Hoehe\n1 2\n", "", {}, 2215, "ersten Zeile"},
        TTableCase{"TwoStationNamesBeforeTheLevel",
                   "w.txt",
                   "STATION Station WSP\n1 2 3\n",
                   "",
                   {},
                   2215,
                   "in der Zeile 2."},
        TTableCase{"NoNumber", "w.txt", "KM WSP\n1.0 abc\n", "", {}, 2216, "in Spalte 2 erkennen"},
        TTableCase{"EmptyLine", "w.txt", "KM WSP\n1.0 2.0\n\n", "", {}, 2215, "in der Zeile 3."},
        TTableCase{"UnclosedQuote", "w.txt", "KM WSP\n\"1.0 2.0\n", "", {}, 2214, "\"1.0 2.0"},
        TTableCase{"UnknownExtension", "w.WSP", "", "", {}, 1227, "'.WSP'"}),
    [](const ::testing::TestParamInfo<TTableCase>& testInfo) { return testInfo.param.Name; });

// The first line gives the number of columns, and the tag picks one of them. Fields go by
// position: 8 characters for the station, then 9 per column. In kHeaderNames the name W(HQ100)
// ends at character 26 and so does the 2.00 below it, which gives {10000, 200}. That is how an
// empty column in the middle of a line can be noticed without shifting the next one.
INSTANTIATE_TEST_SUITE_P(
    Wst, LoadWspTable,
    ::testing::Values(
        TTableCase{"QuotedNameWithEscapedQuotes",
                   "q.wst",
                   kQuotedNames,
                   "Ein \"sehr\" langer Bezeichner",
                   {{10000, 100}, {20000, 110}}},
        // The second data line leaves this column empty: left out silently.
        TTableCase{"QuotedNameWithBackslash", "q.wst", kQuotedNames, "Bez \\ Mez", {{10000, 200}}},
        TTableCase{
            "TagAndNameTrimmed", "q.WST", kQuotedNames, " Einfach  ", {{10000, 300}, {20000, 310}}},
        TTableCase{"HeaderLineLayout", "h.wst", kHeaderNames, "W(HQ100)", {{10000, 200}}},
        // Every digit of a value field counts, below zero as well.
        TTableCase{
            "ValuesToTheirLastDigit",
            "v.wst",
            "2\nStation  A        W\n   1.000     9.99     2.35\n  -0.125    -9.99    -1.27\n",
            "W",
            {{-1250, -127}, {10000, 235}}},
        TTableCase{"TagInNoName", "h.wst", kHeaderNames, "Normal  ", {}, 2220, "Kennung 'Normal'"},
        TTableCase{"NamesFillingTheirFields",
                   "d.wst",
                   "2\nStation Demo-1960Demo-1970\n   1,000     1,00     2,00\n",
                   "Demo-1970",
                   {{10000, 200}}},
        // The header line found by the search is the one the column-name
        // line announced: the data begin right after it.
        TTableCase{"ColumnNameLineLackingTheTag",
                   "n.wst",
                   "2\n*!column-bez-text A B\nStation  A        W(HQ100)\n"
                   "   1.000     1.00     2.00\n   2.000     1.00     2.50\n",
                   "W(HQ100)",
                   {{10000, 200}, {20000, 250}}},
        TTableCase{"ColumnNameLineEndsEarly",
                   "n.wst",
                   "3\n*!column-bez-text A B\nStation  A        B        C\n",
                   "C",
                   {},
                   2220,
                   "Zeile 2 nicht die Kennung 'C'"},
        TTableCase{"BadEscape",
                   "e.wst",
                   "1\n*!column-bez-text \"a\\nb\"\n",
                   "x",
                   {},
                   2221,
                   "Zeile 2 eine nicht gültige Steuersequenz ('\\n' ein)"},
        TTableCase{"UnclosedQuotedName",
                   "e.wst",
                   "1\n*!column-bez-text \"abc\n",
                   "abc",
                   {},
                   2214,
                   "'\"abc'"},
        TTableCase{"EmptyFile", "e.wst", "", "x", {}, 1, "die erste Zeile nicht lesen"},
        TTableCase{"NoColumnCount", "e.wst", "x\n", "x", {}, 1, "Anzahl der Spalten"},
        TTableCase{"DataLineWithoutStation",
                   "e.wst",
                   "1\nStation  W\n   abc       1.00\n",
                   "W",
                   {},
                   1,
                   "Zeile 3 nicht die Station lesen"},
        TTableCase{"DuplicateStation",
                   "w.wst",
                   "1\nStation  W\n   1.000     1.00\n   1.000     2.00\n",
                   "W",
                   {{10000, 100}},
                   0,
                   "",
                   3119},
        TTableCase{"OverLongLineInPieces",
                   "l.wst",
                   OverLongDataLine(),
                   "W",
                   {{10000, 100}, {50000, 600}}}),
    [](const ::testing::TestParamInfo<TTableCase>& testInfo) { return testInfo.param.Name; });

using LoadWspTest = TRiverFixture;

TEST_F(LoadWspTest, KeepsLevelsAlreadyInTheList) {
    TCapturedReports reports;
    WriteFile("w.txt", "KM WSP\n1.0 5.0\n2.0 6.0\n");
    TProfilList levels;
    // Has the same station as the file's first data line. The level already in the list wins over
    // the 500 from the file and the repeat is reported with the warning used for duplicates inside
    // a file.
    levels.insert(new TProfil(10000, 123));
    LoadWsp(PathOf("w.txt"), &levels, "", 0);
    EXPECT_EQ(StationsAndLevels(levels), (TLevels{{10000, 123}, {20000, 600}}));
    EXPECT_TRUE(HasWarning(reports, 3119));
}

// The counter follows the line number: every 100th from level 1, every
// 1000th at level 0, every line at level 9, and once more at the end.
TEST_F(LoadWspTest, CountsLinesByTheDebugLevel) {
    // One header and 250 data lines make 251 lines, numbered from the header.
    std::string content = "KM WSP\n";
    for (int i = 0; i < 250; ++i) {
        content += std::to_string(i) + " 1\n";
    }
    WriteFile("w.txt", content);
    for (auto [debug, expected] : {std::pair{0, 1}, {1, 3}, {9, 251}}) {
        TCapturedReports reports;
        TProfilList levels;
        LoadWsp(PathOf("w.txt"), &levels, "", debug);
        EXPECT_EQ(CountInProgress(reports, "Zeilen geladen, "), expected) << "debug " << debug;
        // At level 9 the last line's own counter and the closing one agree.
        EXPECT_EQ(CountInProgress(reports, "251 Zeilen geladen, 250 Wasserst\xe4nde"),
                  debug == 9 ? 2 : 1);
    }
}

// A WST data line whose column is empty is left out without any line, the
// counter included.
TEST_F(LoadWspTest, WstCounterSkipsLinesLeftOut) {
    WriteFile("w.wst", "1\nStation  W\n   1.000     1.00\n   2.000\n   3.000     3.00\n");
    TCapturedReports reports;
    TProfilList levels;
    LoadWsp(PathOf("w.wst"), &levels, "W", 9);
    EXPECT_EQ(levels.size(), 2u);
    // The text is matched as Latin-1, where the umlaut is the single byte E4. The escape ends
    // before the n, which is not a hexadecimal digit.
    EXPECT_EQ(CountInProgress(reports, "3 Zeilen geladen, 1 Wasserst\xe4nde"), 1);
    EXPECT_EQ(CountInProgress(reports, "4 Zeilen geladen, "), 0);
    EXPECT_EQ(CountInProgress(reports, "5 Zeilen geladen, 2 Wasserst\xe4nde"), 2);
}

TEST_F(LoadWspTest, MissingFileIsError2201) {
    // One name per reader, all three of which have to report the same error number.
    for (const char* name : {"fehlt.txt", "fehlt.wst", "fehlt.dbf"}) {
        TCapturedReports reports;
        TProfilList levels;
        EXPECT_THROW(LoadWsp(PathOf(name), &levels, "x", 0), std::runtime_error);
        EXPECT_TRUE(HasError(reports, 2201)) << name;
    }
}

TEST_F(LoadWspTest, NullListIsCriticalErrorOfEachReader) {
    // Only the text file is written. The other two readers are given names this test does not
    // create, so they have to check the list before they open the file, or error 2201 would appear
    // instead.
    WriteFile("w.txt", "KM WSP\n");
    const std::pair<std::function<void()>, int> readers[] = {
        {[&] { LoadWspTxt(PathOf("w.txt"), nullptr, 0); }, 1899},
        {[&] { LoadWspWst(PathOf("w.wst"), nullptr, "x", 0); }, 2019},
        {[&] { LoadWspDbf(PathOf("w.dbf"), nullptr, 0); }, 2225},
    };
    for (const auto& [read, line] : readers) {
        TCapturedReports reports;
        EXPECT_THROW(read(), std::runtime_error);
        // The whole error text is compared, so nothing else may be reported, and the source file
        // and line number in the block are pinned along with the message.
        EXPECT_EQ(reports.ErrorText(),
                  CriticalBlock(kFileFile, line, "ProfilListe ist undefiniert\n"));
    }
}

// ------------------------------------------------------------- dBASE tables

const std::vector<TFixtureField> kLevelFields = {{"STATION", FTDouble, 12, 5},
                                                 {"WSP", FTDouble, 10, 4}};

TEST_F(LoadWspTest, DbfReadsEveryRecordWithTheSignRule) {
    TCapturedReports reports;
    // Five decimals in the station column are needed to keep -0.00006. The values then round half
    // away from zero: 12.346 m is 1234.6 cm and becomes 1235, while -0.4 cm becomes 0.
    WriteTable("w", kLevelFields,
               {{"1.5", "12.346"}, {"-0.00006", "-0.006"}, {"0.5", "-0.004"}, {"1.5", "9"}});
    TProfilList levels;
    // The upper-case extension selects the dBASE reader as well.
    EXPECT_TRUE(LoadWsp(PathOf("w.DBF"), &levels, "", 0));
    EXPECT_EQ(StationsAndLevels(levels), (TLevels{{-1, -1}, {5000, 0}, {15000, 1235}}));
    // The repeated station is warned about and not counted.
    EXPECT_TRUE(HasWarning(reports, 2111));
    EXPECT_EQ(CountInProgress(reports, "3 von 4 Objekten gelesen, 3 Wasserst\xe4nde"), 1);
}

struct TDbfFaultCase {
    const char* Name;
    // Column definitions and rows go to WriteTable as they are, so a case can build a table that
    // is well formed but unsuitable for levels.
    std::vector<TFixtureField> Fields;
    std::vector<TFixtureRow> Rows;
    int Error;
    const char* ErrorText;
};

void PrintTo(const TDbfFaultCase& c, std::ostream* os) {
    *os << c.Name;
}

class LoadWspDbfFault : public TRiverFixture,
                        public ::testing::WithParamInterface<TDbfFaultCase> {};

TEST_P(LoadWspDbfFault, IsReportedWithItsNumber) {
    const TDbfFaultCase& c = GetParam();
    TCapturedReports reports;
    WriteTable("w", c.Fields, c.Rows);
    TProfilList levels;
    // Calls the reader directly, without the choice by extension.
    EXPECT_THROW(LoadWspDbf(PathOf("w.dbf"), &levels, 0), std::runtime_error);
    EXPECT_TRUE(HasError(reports, c.Error)) << reports.ErrorText();
    EXPECT_NE(reports.ErrorText().find(c.ErrorText), std::string::npos) << reports.ErrorText();
    // The faults concern the table as a whole and are found before a level has been added.
    EXPECT_TRUE(levels.empty());
}

// The cases also show which names are accepted. KM passes as the station, since the complaint is
// about WSP; so does Kilometer, since the complaint is about the text column; KILOMETRE does not.
// Names are compared and reported in upper case, as 'WASSERSTAND' for the column Wasserstand
// shows.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoadWspDbfFault,
    ::testing::Values(
        TDbfFaultCase{"NoRecord", kLevelFields, {}, 2204, "keine Objekte in der DBF-Datei"},
        TDbfFaultCase{"NoStationField",
                      {{"KILOMETRE", FTDouble, 10, 3}, {"WSP", FTDouble, 10, 3}},
                      {{"1", "2"}},
                      2208,
                      "'STATION' nicht definiert"},
        TDbfFaultCase{"NoLevelField",
                      {{"KM", FTDouble, 10, 3}, {"HOEHE", FTDouble, 10, 3}},
                      {{"1", "2"}},
                      2207,
                      "'WSP' nicht definiert"},
        // A numeric column without decimals is an integer column, not a
        // floating-point one, however wide it is.
        TDbfFaultCase{"IntegerStation",
                      {{"STATION", FTDouble, 12, 0}, {"WSP", FTDouble, 10, 3}},
                      {{"1", "2"}},
                      2210,
                      "Attributes 'STATION' nicht Fliesskommazahl"},
        TDbfFaultCase{"TextLevel",
                      {{"Kilometer", FTDouble, 10, 3}, {"Wasserstand", FTString, 10, 0}},
                      {{"1", "2"}},
                      2210,
                      "Attributes 'WASSERSTAND' nicht Fliesskommazahl"}),
    [](const ::testing::TestParamInfo<TDbfFaultCase>& testInfo) { return testInfo.param.Name; });

} // namespace

} // namespace floodlib
