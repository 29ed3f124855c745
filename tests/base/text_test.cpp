/*
 * Checks the text helpers that take file names apart, convert letters, cut lines into tokens, swap
 * bytes and read numbers. Most cases compare with literal results, the file name functions through
 * one parameterized table. ReadDouble is instead measured against strtod, by one helper that
 * serves both a list of edge cases and a run of random decimals. The tokenizer cases work on
 * writable arrays, because CutToken changes the line it is given.
 */
#include "base/text.h"
#include "support/capture.h"
#include "support/random.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>

namespace floodlib {

namespace {

// The function is part of the case, so one table can drive every helper that takes and returns a
// string.
struct TNameCase {
    std::string (*Function)(std::string);
    const char* Input;
    const char* Expected;
};

// GoogleTest finds this overload by the argument's type and shows the input text, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const TNameCase& c, std::ostream* out) {
    *out << '"' << c.Input << '"';
}

class FileNameParts : public ::testing::TestWithParam<TNameCase> {};

TEST_P(FileNameParts, SplitAsExpected) {
    EXPECT_EQ(GetParam().Function(GetParam().Input), GetParam().Expected);
}

// The table fixes the edges. An extension starts at the last dot even when that dot is in a folder
// name, so "c:\ha.llo\test" gives ".llo\test". A path ends after the last separator, or after the
// drive colon if there is none. Trim takes off blanks but keeps tabs, and ToUpperCase leaves the
// umlaut as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, FileNameParts,
    ::testing::Values(TNameCase{GetFileExt, "c:\\hallo\\test.adf", ".adf"},
                      TNameCase{GetFileExt, "c:\\hallo\\test", ""},
                      TNameCase{GetFileExt, "c:\\hallo\\test.txt.SHP", ".SHP"},
                      TNameCase{GetFileExt, "c:\\ha.llo\\test", ".llo\\test"},
                      TNameCase{GetFilePath, "c:\\hallo\\test.adf", "c:\\hallo\\"},
                      TNameCase{GetFilePath, "c:/test/einwenigunix.txt", "c:/test/"},
                      TNameCase{GetFilePath, "c:test/nichtganzkorrekt.txt", "c:test/"},
                      TNameCase{GetFilePath, "c:nochwenigerkorrekt.txt", "c:"},
                      TNameCase{GetFilePath, "c:\\", "c:\\"},
                      TNameCase{GetFilePath, "test.txt", ""}, TNameCase{Trim, "", ""},
                      TNameCase{Trim, " ", ""}, TNameCase{Trim, "   ", ""},
                      TNameCase{Trim, "a b", "a b"}, TNameCase{Trim, " a b ", "a b"},
                      TNameCase{Trim, "  a b  ", "a b"}, TNameCase{Trim, "   a b", "a b"},
                      TNameCase{Trim, "a b  ", "a b"}, TNameCase{Trim, "\ta b\t", "\ta b\t"},
                      TNameCase{ToUpperCase,
                                "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZaabbccddeeff",
                                "AABBCCDDEEFFGGHHIIJJKKLLMMNNOOPPQQRRSSTTUUVVWWXXYYZZAABBCCDDEEFF"},
                      TNameCase{ToUpperCase, "höhe", "HöHE"}));

TEST(ExchangeFileExt, ReplacesOnlyAnExistingExtension) {
    EXPECT_EQ(ExchangeFileExt("c:\\hallo\\test.adf", ".dat"), "c:\\hallo\\test.dat");
    EXPECT_EQ(ExchangeFileExt("test_daten\\profile.shp", ".dbf"), "test_daten\\profile.dbf");
    // Without a dot there is nothing to exchange, so the name comes back unchanged and no
    // extension is appended.
    EXPECT_EQ(ExchangeFileExt("c:\\hallo\\test", ".dat"), "c:\\hallo\\test");
}

TEST(ToUTF8, ConvertsTheSevenGermanLetters) {
    EXPECT_STREQ(ToUTF8("äöüÄÖÜß"), "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F");
    // The literal is split after \xdf because a hex escape takes in every hex digit that follows,
    // and the next letter, e, is one. The byte \xe9 is none of the seven letters and passes
    // through unconverted.
    EXPECT_STREQ(ToUTF8("Stra\xdf"
                        "e \xe9"),
                 "Stra\xC3\x9F"
                 "e \xe9");
}

// A letter of two bytes is written whole or not at all: with one byte left the ü is dropped, so no
// half sequence ends the text. Single-byte text fills the capacity exactly, which the last check
// can show only while kUtf8Capacity is at most 3000.
TEST(ToUTF8, NeverOverrunsItsBuffer) {
    std::string longText(kUtf8Capacity - 1, 'a');
    longText += "ü"; // one byte left, the letter needs two
    EXPECT_EQ(std::string(ToUTF8(longText)), std::string(kUtf8Capacity - 1, 'a'));
    EXPECT_EQ(std::strlen(ToUTF8(std::string(3000, 'x'))), static_cast<size_t>(kUtf8Capacity));
}

// CutToken ends a token by writing a zero over the character behind it, so the rest of the line
// starts at strlen + 1. After "12.5" that skips the former tab. A quoted token keeps its opening
// quote and loses the closing one, and the blank inside it does not split it.
TEST(CutToken, SplitsALineInPlace) {
    char line[] = "  12.5\t\"Deich links\" rest";
    char* token = CutToken(SkipSpaces(line));
    EXPECT_STREQ(token, "12.5");
    token = CutToken(SkipSpaces(token + std::strlen(token) + 1));
    EXPECT_STREQ(token, "\"Deich links");
    token = CutToken(SkipSpaces(token + std::strlen(token) + 1));
    EXPECT_STREQ(token, "rest");
}

// A token may end at the terminator of the line itself; stepping on by strlen + 1 would then leave
// the array, so no further token is cut here. A carriage return ends a token as well.
TEST(CutToken, TokenAtLineEndAndLineFeed) {
    char line[] = "letztes";
    EXPECT_STREQ(CutToken(line), "letztes");
    char withEnd[] = "wert\r\n";
    EXPECT_STREQ(CutToken(withEnd), "wert");
}

TEST(CutToken, UnclosedQuoteReportsError2214) {
    // Must exist before the call, so that the report written ahead of the exception is caught.
    TCapturedReports reports;
    char line[] = "\"offen bis zum Ende";
    EXPECT_THROW(CutToken(line), std::runtime_error);
    EXPECT_EQ(
        reports.ErrorText(),
        "->Fehler (2214)\nZeichenkette '\"offen bis zum Ende' nicht korrekt geschlossen<-Fehler "
        "(2214)\n");
}

// All bytes differ, so one left in the wrong place shows. The explicit lengths make the comparison
// cover the whole array, which has no terminator.
TEST(SwapBytes, ReversesFourAndEightBytes) {
    unsigned char four[] = {1, 2, 3, 4};
    SwapBytes4(four);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(four), 4), "\x04\x03\x02\x01");
    unsigned char eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapBytes8(eight);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(eight), 8), "\x08\x07\x06\x05\x04\x03\x02\x01");
}

} // namespace

namespace {

// ReadDouble must end where strtod ends and give the same bits.
void ExpectReadAsStrtod(const std::string& text) {
    SCOPED_TRACE(text);
    char* strtodEnd = nullptr;
    const double expected = std::strtod(text.c_str(), &strtodEnd);
    // A start value that strtod does not return for unreadable text: for "abc" strtod gives 0, so
    // ReadDouble has to store 0 as well, even though it finds no number.
    double value = -1.0;
    const char* end = ReadDouble(text.c_str(), text.c_str() + text.size(), &value);
    // strtod signals that nothing was read by handing back the start of the text, ReadDouble by a
    // null pointer.
    const char* expectedEnd = strtodEnd == text.c_str() ? nullptr : strtodEnd;
    EXPECT_EQ(end, expectedEnd);
    // Comparing bytes tells -0 from 0 and lets a NaN match itself, neither of which == would do.
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " != " << expected;
}

} // namespace

// Among the cases are incomplete forms, where reading stops early ("1e" ends after the 1, "0x"
// after the 0), overflow and underflow of both signs, and ties: 9007199254740993 is 2^53 + 1,
// halfway between two doubles, and rounds to the even 9007199254740992.
TEST(ReadDouble, EndsAndRoundsAsStrtod) {
    const char* cases[] = {"2.35",
                           " \t\v\f\r\n-3500000.05 x",
                           "+2.35",
                           "-.5",
                           ".5e2",
                           "5.",
                           "1e5",
                           "1e",
                           "1e+",
                           "-1E-3z",
                           "0x1A",
                           "-0X1p3",
                           "0x",
                           "1x2",
                           "007",
                           "-0",
                           "-0.0e0",
                           "inf",
                           "-Infinity",
                           "nan",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "-1e-400",
                           "4.9e-324",
                           "2.2250738585072011e-308",
                           "9007199254740993",
                           "0.1000000000000000055511151231257827",
                           "2.5.3",
                           ".",
                           "-",
                           "-x",
                           "",
                           "   ",
                           "abc",
                           "1,5",
                           "21474836.47",
                           "-21474836.48"};
    for (const char* text : cases)
        ExpectReadAsStrtod(text);
}

TEST(ReadDouble, RandomDecimalsAsStrtod) {
    TSampleRandom random(2026);
    for (int i = 0; i < 20000; ++i) {
        char text[64];
        const int digits = random.Between(0, 9);
        // The width digits + 1 pads the fraction with leading zeros but never shortens it: 5 at
        // width 4 becomes "0005". The ending is either an exponent that belongs to the number or a
        // blank and a digit that must not be read.
        std::snprintf(text, sizeof text, "%s%d.%0*d%s", random.Between(0, 1) ? "-" : "",
                      random.Between(0, 99999999), digits + 1, random.Between(0, 999999999),
                      random.Between(0, 3) == 0 ? "e-7" : " 1");
        ExpectReadAsStrtod(text);
    }
}

} // namespace floodlib
