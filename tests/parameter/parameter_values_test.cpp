// Option values that do not fit the int units end in their error.
#include "parameter_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace floodlib {

namespace {

// An option and the error block it must end in.
struct TValueCase {
    // Points at a string literal in the case table, so it stays valid for the whole run.
    const char* Argument;
    int Code;
    // The text between the opening and closing lines of the block. It must end in a newline,
    // because the test appends "<-Fehler" directly behind it.
    std::string Message;
};

// Googletest finds this by argument-dependent lookup and shows the option in failure output;
// otherwise it would dump the bytes of the struct.
void PrintTo(const TValueCase& c, std::ostream* out) {
    *out << c.Argument;
}

class OptionValues : public ::testing::TestWithParam<TValueCase> {};

TEST_P(OptionValues, BeyondTheIntUnitsAreErrors) {
    // Must exist before ConstructWith runs, so that the error text lands in it.
    TCapturedReports reports;
    EXPECT_THROW(ConstructWith({GetParam().Argument}), std::runtime_error);
    const std::string code = std::to_string(GetParam().Code);
    // Compares the complete text, so a second error block or a missing newline fails as well.
    EXPECT_EQ(reports.ErrorText(),
              "->Fehler (" + code + ")\n" + GetParam().Message + "<-Fehler (" + code + ")\n");
}

std::string Level(const std::string& value) {
    return "Der Wasserstand " + value +
           " beim Parameter -DELTA lässt sich nicht in ganze Zentimeter umrechnen.\nEs sind nur "
           "Zahlen von -21474836.48 bis 21474836.47 m möglich.\n";
}

// Same limits in units of 1/10000 km: 2147483647 / 10000 = 214748.3647 km.
std::string Station(const std::string& value) {
    return "Die Station " + value +
           " beim Parameter -STRECKE lässt sich nicht in 1/10000 km umrechnen.\nEs sind nur "
           "Zahlen von -214748.3648 bis 214748.3647 km möglich.\n";
}

// The cases cover values just past a limit, far past it, and nan and infinity. -21474836.485 m is
// only half a centimetre below the lowest level and must still be refused. The -OUTPUT cases also
// show that a leading blank is skipped and that the trailing x does not appear in the reported
// number.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionValues,
    ::testing::Values(
        TValueCase{"-DELTA=1e10,1,1", 3251, Level("10000000000")},
        TValueCase{"-DELTA=0,nan,1", 3251, Level("nan")},
        TValueCase{"-DELTA=0,-21474836.485,1", 3251, Level("-21474836.485")},
        TValueCase{"-DELTA=0,1,inf", 3250,
                   "Der Wert inf beim Parameter -DELTA lässt sich nicht in ganze Zentimeter "
                   "umrechnen.\nEs sind nur Zahlen von -21474836.49 bis 21474836.47 m möglich.\n"},
        TValueCase{"-DIST=2147.483648", 3253,
                   "Der Abstand 2147.483648 beim Parameter -DIST lässt sich nicht in ganze "
                   "Zentimeter umrechnen.\nEs sind nur Zahlen von -2147.483648 bis 2147.483647 "
                   "km möglich.\n"},
        TValueCase{"-STRECKE=1e300,1", 3252, Station("1e+300")},
        TValueCase{"-STRECKE=0,-inf", 3252, Station("-inf")},
        TValueCase{"-OUTPUT= 2147483648", 3256,
                   "Der Wert 2147483648 beim Parameter -OUTPUT ist keine ganze Zahl von "
                   "-2147483648 bis 2147483647.\n"},
        TValueCase{"-OUTPUT=-2147483649", 3256,
                   "Der Wert -2147483649 beim Parameter -OUTPUT ist keine ganze Zahl von "
                   "-2147483648 bis 2147483647.\n"},
        TValueCase{"-OUTPUT=-99999999999999999999x", 3256,
                   "Der Wert -99999999999999999999 beim Parameter -OUTPUT ist keine ganze Zahl "
                   "von -2147483648 bis 2147483647.\n"}),
    [](const ::testing::TestParamInfo<TValueCase>& param) {
        // Test names must be unique and may hold only letters, digits and underscores. The index
        // keeps them apart even if two options turn into the same text: case 1, -DELTA=0,nan,1,
        // becomes 1_DELTA_0_nan_1.
        std::string name = std::to_string(param.index);
        // The cast below is needed because std::isalnum is undefined for negative char values.
        for (char c : std::string(param.param.Argument))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(TParameterValues, ValuesOnTheLimitsAreTaken) {
    TCapturedReports reports;
    auto p = ConstructWith({"-DELTA=-21474836.48,21474836.47,21474836.47", "-DIST=2147.483647",
                            "-STRECKE=-214748.3648,214748.3647"});
    // Written as a difference because 2147483648 does not fit an int, so its negation would not be
    // an int constant.
    EXPECT_EQ(p->DeltaVon, -2147483647 - 1);
    EXPECT_EQ(p->DeltaBis, 2147483647);
    EXPECT_EQ(p->DeltaDiff, 2147483647);
    EXPECT_EQ(p->Dist, 2147483647.0);
    // Stations stay in kilometres, and the exact comparison shows that a value on the limit is not
    // altered.
    EXPECT_EQ(p->StreckeVon, -214748.3648);
    EXPECT_EQ(p->StreckeBis, 214748.3647);
    EXPECT_EQ(ConstructWith({"-OUTPUT=2147483647"})->OutputLevel, 2147483647);
    // A blank and a plus sign are accepted, and the fraction is cut off, not rounded: 3.7 gives 3.
    EXPECT_EQ(ConstructWith({"-OUTPUT= +3.7"})->OutputLevel, 3);
}

} // namespace

namespace {

// -RASTER takes a cell size in metres above 0; -BILD is a switch.
TEST(TParameterValues, RasterCellSizeAboveZeroAndThePreviewSwitch) {
    {
        TCapturedReports reports;
        auto p = ConstructWith({"-RASTER=2.35", "-BILD"});
        EXPECT_TRUE(p->RasterGiven);
        EXPECT_DOUBLE_EQ(p->RasterCellSize, 2.35);
        EXPECT_TRUE(p->Bild);
        // The cell size is reported with three decimals, so 2.35 appears as 2.350.
        EXPECT_NE(reports.ProgressText().find("Raster mit Zellen von 2.350 m werden gespeichert\n"),
                  std::string::npos);
    }
    {
        TCapturedReports reports;
        auto p = ConstructWith({});
        EXPECT_FALSE(p->RasterGiven);
        EXPECT_FALSE(p->Bild);
    }
    struct TCase {
        const char* Argument;
        int Code;
    };
    // 1455 stands for a missing or unreadable number, 1456 for a number that is not above 0. The
    // lower-case spelling must reach the same check.
    const TCase cases[] = {{"-RASTER", 1455},
                           {"-RASTER=zwei", 1455},
                           {"-RASTER=0", 1456},
                           {"-RASTER=-0.01", 1456},
                           {"-raster=0.00", 1456}};
    for (const TCase& c : cases) {
        TCapturedReports reports;
        EXPECT_THROW(ConstructWith({c.Argument}), std::runtime_error) << c.Argument;
        // The parentheses keep the code from matching inside a longer number.
        EXPECT_NE(reports.ErrorText().find("(" + std::to_string(c.Code) + ")"), std::string::npos)
            << c.Argument << reports.ErrorText();
    }
}

// -THREADS takes a whole number from 1 to 1024; without it the computation
// takes the machine's cores.
TEST(TParameterValues, ThreadsAWholeNumberFromOneTo1024) {
    // The first element names std::pair so that the list's element type can be deduced; the other
    // braces convert to it. 1 and 1024 are the ends of the accepted range.
    for (const auto& [argument, threads] :
         {std::pair{"-THREADS=3", 3}, {"-threads=1", 1}, {"-THREADS=1024", 1024}}) {
        TCapturedReports reports;
        auto p = ConstructWith({argument});
        EXPECT_TRUE(p->ThreadsGiven) << argument;
        EXPECT_EQ(p->Threads, threads) << argument;
        EXPECT_NE(reports.ProgressText().find("Es wird mit " + std::to_string(threads) +
                                              " Threads gerechnet\n"),
                  std::string::npos)
            << argument;
    }
    {
        TCapturedReports reports;
        auto p = ConstructWith({});
        EXPECT_FALSE(p->ThreadsGiven);
        // 0 lies outside the accepted range, so it cannot be confused with a given count.
        EXPECT_EQ(p->Threads, 0);
    }
    struct TCase {
        const char* Argument;
        int Code;
    };
    // 1460 means the value is not a whole number, 1461 that it is one outside the range.
    // 99999999999 exceeds a 32-bit int and must still end in 1461. Unlike -OUTPUT, a fraction such
    // as 2.5 is an error here.
    const TCase cases[] = {{"-THREADS", 1460},      {"-THREADS=vier", 1460},
                           {"-THREADS=2x", 1460},   {"-THREADS=2.5", 1460},
                           {"-THREADS=0", 1461},    {"-THREADS=-3", 1461},
                           {"-threads=1025", 1461}, {"-THREADS=99999999999", 1461}};
    for (const TCase& c : cases) {
        TCapturedReports reports;
        EXPECT_THROW(ConstructWith({c.Argument}), std::runtime_error) << c.Argument;
        EXPECT_NE(reports.ErrorText().find("(" + std::to_string(c.Code) + ")"), std::string::npos)
            << c.Argument << reports.ErrorText();
    }
}

} // namespace

} // namespace floodlib
