// The checked unit conversions on and beyond the limits of the int range,
// and the running Meter of lines at the end of that range.
#include "support/capture.h"
#include "xy/achse.h"
#include "xy/profiles.h"
#include "xy/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace floodlib {

namespace {

// Runs boundary values through five conversions from one table, where each case expects either an
// exact result or an exception with a numbered report. A separate test compares the whole report
// wording for four kinds of place. Template checks then add points to two line types until the
// accumulated Meter leaves the int range, and the last test passes a distance on through a second
// conversion. Wherever report text is asserted, a TCapturedReports is created before the calls,
// because the assertions read the text back from it.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using TConversion = std::function<double(double, const TValuePlace&)>;

// The wrappers give the conversions one common signature returning double, so a single table can
// hold them; a double represents every 32-bit int exactly.
const TConversion kCm = [](double v, const TValuePlace& p) { return MetresToCm(v, p); };
const TConversion kWsp = [](double v, const TValuePlace& p) { return MetresToWsp(v, p); };
const TConversion kStation = [](double v, const TValuePlace& p) { return KmToStation(v, p); };
// Differs from kStation below zero: -1.23455 km is -12345.5 units, which becomes -12345 here but
// -12346 there. Both report error 3252.
const TConversion kBound = [](double v, const TValuePlace& p) { return KmToStationBound(v, p); };
// Scales by 1e6 and does not round: 2147.4836475 gives 2147483647.5, which is already out of
// range.
const TConversion kDistance = [](double v, const TValuePlace& p) { return KmToCmDistance(v, p); };

// A value, its conversion and either the result or the error code.
struct TLimitCase {
    const char* Name;
    TConversion Convert;
    double Value;
    // Not read when Error is set; those rows just hold 0.
    double Result;
    // 0 means the conversion must succeed without a report, so rows for valid values leave it out.
    int Error = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of raw bytes, so it has to stay in the namespace of TLimitCase.
void PrintTo(const TLimitCase& c, std::ostream* out) {
    *out << c.Name;
}

class TUnitLimits : public ::testing::TestWithParam<TLimitCase> {};

TEST_P(TUnitLimits, FitOrEndInTheirError) {
    const TLimitCase& c = GetParam();
    TCapturedReports reports;
    const TValuePlace place = AtLine("a.txt", 7);
    if (c.Error == 0) {
        // Exact comparison is intended, as the expected results are whole numbers.
        EXPECT_EQ(c.Convert(c.Value, place), c.Result);
        EXPECT_EQ(reports.ErrorText(), "");
        return;
    }
    EXPECT_THROW(c.Convert(c.Value, place), std::runtime_error);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the wording after the error number open.
    EXPECT_EQ(reports.ErrorText().rfind("->Fehler (" + std::to_string(c.Error) + ")\n", 0), 0u)
        << reports.ErrorText();
}

// The limits follow from the rounding. Cm adds 0.5 and truncates: -21474836.494 gives
// -2147483648.9 and still fits, while -21474836.495 gives -2147483649 and fails. Wsp rounds halves
// away from zero, so it already fails at -21474836.485. The names become part of the test names
// and must be unique, with letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Conversions, TUnitLimits,
    ::testing::Values(TLimitCase{"CmRoundsHalfUp", kCm, 12.375, 1238},
                      TLimitCase{"CmTruncatesNegativesTowardZero", kCm, -1.25, -124},
                      TLimitCase{"CmTopLimit", kCm, 21474836.47, 2147483647},
                      TLimitCase{"CmOneMoreThanTheTop", kCm, 21474836.475, 0, 3250},
                      TLimitCase{"CmBottomLimit", kCm, -21474836.494, -2147483648.0},
                      TLimitCase{"CmOneLessThanTheBottom", kCm, -21474836.495, 0, 3250},
                      TLimitCase{"CmNan", kCm, kNan, 0, 3250},
                      TLimitCase{"CmInfinity", kCm, kInf, 0, 3250},
                      TLimitCase{"WspRoundsAwayFromZero", kWsp, -0.006, -1},
                      TLimitCase{"WspNearZero", kWsp, -0.004, 0},
                      TLimitCase{"WspTopLimit", kWsp, 21474836.47, 2147483647},
                      TLimitCase{"WspOneMoreThanTheTop", kWsp, 21474836.475, 0, 3251},
                      TLimitCase{"WspBottomLimit", kWsp, -21474836.484, -2147483648.0},
                      TLimitCase{"WspOneLessThanTheBottom", kWsp, -21474836.485, 0, 3251},
                      TLimitCase{"WspMinusInfinity", kWsp, -kInf, 0, 3251},
                      TLimitCase{"StationRoundsAwayFromZero", kStation, -1.23455, -12346},
                      TLimitCase{"StationTopLimit", kStation, 214748.3647, 2147483647},
                      TLimitCase{"StationOneMoreThanTheTop", kStation, 214748.36475, 0, 3252},
                      TLimitCase{"StationBottomLimit", kStation, -214748.3648, -2147483648.0},
                      TLimitCase{"StationOneLessThanTheBottom", kStation, -214748.36485, 0, 3252},
                      TLimitCase{"StationNan", kStation, kNan, 0, 3252},
                      TLimitCase{"BoundTruncatesNegativesTowardZero", kBound, -1.23455, -12345},
                      TLimitCase{"BoundTopLimit", kBound, 214748.3647, 2147483647},
                      TLimitCase{"BoundOneMoreThanTheTop", kBound, 214748.36475, 0, 3252},
                      TLimitCase{"BoundBottomLimit", kBound, -214748.36494, -2147483648.0},
                      TLimitCase{"BoundOneLessThanTheBottom", kBound, -214748.36495, 0, 3252},
                      TLimitCase{"DistanceInCentimetres", kDistance, 0.5, 500000},
                      TLimitCase{"DistanceTopLimit", kDistance, 2147.483647, 2147483647},
                      TLimitCase{"DistanceOneMoreThanTheTop", kDistance, 2147.483648, 0, 3253},
                      TLimitCase{"DistanceHalfACentimetreOverTheTop", kDistance, 2147.4836475, 0,
                                 3253},
                      TLimitCase{"DistanceBottomLimit", kDistance, -2147.483648, -2147483648.0},
                      TLimitCase{"DistanceOneLessThanTheBottom", kDistance, -2147.483649, 0, 3253},
                      TLimitCase{"DistanceNan", kDistance, kNan, 0, 3253}),
    [](const ::testing::TestParamInfo<TLimitCase>& param) { return param.param.Name; });

TEST(TUnits, ErrorsNameTheFileThePlaceAndTheValue) {
    // One capture spans all four calls, so the expected text is their reports joined in call
    // order; moving a call means moving its block. The lower limits for 3250 and 3251 differ by a
    // centimetre because of their different rounding.
    TCapturedReports reports;
    EXPECT_THROW(MetresToCm(2.5e7, AtRecord("b.shp", 3)), std::runtime_error);
    EXPECT_THROW(KmToStation(-kInf, AtNode("tnz.adf", 12)), std::runtime_error);
    EXPECT_THROW(MetresToWsp(21474836.485, AtValue("c.asc", 4)), std::runtime_error);
    EXPECT_THROW(KmToCmDistance(1e300, AtOption("beim Parameter -DIST")), std::runtime_error);
    EXPECT_EQ(reports.ErrorText(),
              "->Fehler (3250)\nDer Wert 25000000 in der Datei 'b.shp' im Objekt 3 lässt sich "
              "nicht in ganze Zentimeter umrechnen.\nEs sind nur Zahlen von -21474836.49 bis "
              "21474836.47 m möglich.\n<-Fehler (3250)\n"
              "->Fehler (3252)\nDie Station -inf in der Datei 'tnz.adf' beim Knoten 12 lässt "
              "sich nicht in 1/10000 km umrechnen.\nEs sind nur Zahlen von -214748.3648 bis "
              "214748.3647 km möglich.\n<-Fehler (3252)\n"
              "->Fehler (3251)\nDer Wasserstand 21474836.485 in der Datei 'c.asc' beim 4. Wert "
              "lässt sich nicht in ganze Zentimeter umrechnen.\nEs sind nur Zahlen von "
              "-21474836.48 bis 21474836.47 m möglich.\n<-Fehler (3251)\n"
              "->Fehler (3253)\nDer Abstand 1e+300 beim Parameter -DIST lässt sich nicht in "
              "ganze Zentimeter umrechnen.\nEs sind nur Zahlen von -2147.483648 bis 2147.483647 "
              "km möglich.\n<-Fehler (3253)\n");
}

// A line whose Meter reaches 2147483647 cm keeps its vertex; one centimetre
// more is error 3255 naming the vertex.
template <class TLine> void CheckMeterLimit() {
    TCapturedReports reports;
    TLine line(0, 0);
    // Starting at -2147483647 makes the next segment exactly 2147483647 long while every
    // coordinate still fits an int.
    line.AddPoint(-2147483647, 5, 0);
    line.AddPoint(0, 5, 0);
    EXPECT_EQ((*line.PointList->rbegin())->Meter, 2147483647);
    // One unit in y takes the sum to 2147483648. The rejected point must not stay in the list,
    // hence the size check after it.
    EXPECT_THROW(line.AddPoint(0, 4, 0), std::runtime_error);
    EXPECT_EQ(line.PointList->size(), 2u);
    EXPECT_EQ(reports.ErrorText(), "->Fehler (3255)\nDie Linie wird beim Punkt (0.00, 0.04) "
                                   "länger als 21474836.47 m.\nSo lange Linien sind nicht "
                                   "möglich.\n<-Fehler (3255)\n");
}

// The second segment's length, sqrt(2^60 + 2^30), is 2^30 + 0.5 in double:
// Meter 1073741823 + 1073741824.5 + 0.5 reaches 2^31 exactly.
template <class TLine> void CheckMeterReachingTwoToThe31() {
    TCapturedReports reports;
    TLine line(0, 0);
    line.AddPoint(0, 0, 0);
    line.AddPoint(1073741823, 0, 0);
    // The steps are 2^30 in x and 2^15 in y. A limit check that refused only sums above 2^31 would
    // let this point through.
    EXPECT_THROW(line.AddPoint(2147483647, 32768, 0), std::runtime_error);
    EXPECT_EQ(line.PointList->size(), 2u);
}

TEST(TUnits, TraceMeterEndsAtTheIntRange) {
    CheckMeterLimit<TProfil>();
    CheckMeterReachingTwoToThe31<TProfil>();
}

// The axis has no station and water level: a line of its own type.
struct TAxisLine : TGewaesserAchse {
    // Takes and ignores two numbers so that the templates can build either line type with line(0,
    // 0).
    TAxisLine(int, int) {}
};

TEST(TUnits, AxisMeterEndsAtTheIntRange) {
    CheckMeterLimit<TAxisLine>();
    CheckMeterReachingTwoToThe31<TAxisLine>();
}

// -DIST=0.0123457 km as the parameter set holds it, then in cm: 1234.57.
TEST(TUnits, DistanceOfTheDistOptionInCentimetres) {
    const double dist = KmToCmDistance(0.0123457, AtOption("beim Parameter -DIST"));
    // The first step gives about 12345.7 and the second divides by ten. The comparison allows a
    // few units in the last place, since 0.0123457 has no exact binary form.
    EXPECT_DOUBLE_EQ(DistOptionToCm(dist), 1234.57);
    // A negative value is scaled the same way and keeps its sign.
    EXPECT_DOUBLE_EQ(DistOptionToCm(-250.0), -25.0);
}

} // namespace

} // namespace floodlib
