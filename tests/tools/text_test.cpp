/*
 * Pins down the text helpers for file names, trimming, upper case, UTF-8 conversion, token cutting
 * and byte swapping. Functions from string to string share one table of inputs and results. The
 * others have their own tests because they work in a caller's buffer, return a character pointer
 * or take a second argument. CutToken changes the line it is given, and its error text is read
 * through TCapturedReports.
 */
#include "support/capture.h"
#include "tools/text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace {

struct TNameCase {
    // Only functions that take and return a std::string by value fit into the table.
    std::string (*Function)(std::string);
    const char* Input;
    const char* Expected;
};

void PrintTo(const TNameCase& c, std::ostream* out) {
    *out << '"' << c.Input << '"';
}

class FileNameParts : public ::testing::TestWithParam<TNameCase> {};

TEST_P(FileNameParts, SplitAsExpected) {
    EXPECT_EQ(GetParam().Function(GetParam().Input), GetParam().Expected);
}

// An extension starts at the last dot, even one in a directory name, and includes it. A path ends
// with the last backslash, slash or colon. Trim removes spaces but keeps tabs, and ToUpperCase
// leaves the umlaut as it is.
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
    EXPECT_EQ(ExchangeFileExt("c:\\hallo\\test", ".dat"), "c:\\hallo\\test");
}

TEST(ToUTF8, ConvertsTheSevenGermanLetters) {
    EXPECT_STREQ(ToUTF8("äöüÄÖÜß"), "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F");
    // The byte DF becomes C3 9F, while E9 is not among the seven letters and passes unchanged. The
    // literal is split because the e would otherwise be read as a further hex digit.
    EXPECT_STREQ(ToUTF8("Stra\xdf"
                        "e \xe9"),
                 "Stra\xC3\x9F"
                 "e \xe9");
}

TEST(ToUTF8, NeverOverrunsItsBuffer) {
    std::string longText(kUtf8Capacity - 1, 'a');
    longText += "ü"; // one byte left, the letter needs two
    // The letter is dropped whole instead of being cut after its first byte. The capacity does not
    // count the terminating zero, as the next check shows.
    EXPECT_EQ(std::string(ToUTF8(longText)), std::string(kUtf8Capacity - 1, 'a'));
    EXPECT_EQ(std::strlen(ToUTF8(std::string(3000, 'x'))), static_cast<size_t>(kUtf8Capacity));
}

TEST(CutToken, SplitsALineInPlace) {
    // A writable array is needed, since CutToken ends each token inside the line itself.
    char line[] = "  12.5\t\"Deich links\" rest";
    char* token = CutToken(SkipSpaces(line));
    EXPECT_STREQ(token, "12.5");
    // One past the token's end steps over the terminator that replaced the separator. After a
    // quoted token that was the closing quote; the opening one stays in the token.
    token = CutToken(SkipSpaces(token + std::strlen(token) + 1));
    EXPECT_STREQ(token, "\"Deich links");
    token = CutToken(SkipSpaces(token + std::strlen(token) + 1));
    EXPECT_STREQ(token, "rest");
}

TEST(CutToken, TokenAtLineEndAndLineFeed) {
    char line[] = "letztes";
    // No separator follows here, so stepping one past this token's end would already leave the
    // array.
    EXPECT_STREQ(CutToken(line), "letztes");
    char withEnd[] = "wert\r\n";
    EXPECT_STREQ(CutToken(withEnd), "wert");
}

TEST(CutToken, UnclosedQuoteReportsError2214) {
    TCapturedReports reports;
    char line[] = "\"offen bis zum Ende";
    EXPECT_THROW(CutToken(line), std::runtime_error);
    // Compares the complete text, so a second report or a missing end line would fail as well.
    EXPECT_EQ(
        reports.ErrorText(),
        "->Fehler (2214)\nZeichenkette '\"offen bis zum Ende' nicht korrekt geschlossen<-Fehler "
        "(2214)\n");
}

TEST(SwapBytes, ReversesFourAndEightBytes) {
    unsigned char four[] = {1, 2, 3, 4};
    SwapBytes4(four);
    // The length is given explicitly because the array has no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(four), 4), "\x04\x03\x02\x01");
    unsigned char eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapBytes8(eight);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(eight), 8), "\x08\x07\x06\x05\x04\x03\x02\x01");
}

} // namespace
