/*
 * Checks how the projection text beside a data file is read, remembered for the process and
 * written out again. LoadPrj and TakeProjection set CurrentProjection; the first text to arrive is
 * also kept in FirstProjection, and a later one that differs from it brings warning 3115. SavePrj
 * writes FirstProjection, not the latest text. Both buffers and the first noted write failure
 * outlive a single test, so they are cleared before a test relies on them.
 */
#include "base/write_failure.h"
#include "file/prj.h"
#include "support/capture.h"
#include "support/reports.h"
#include "support/test_files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace floodlib {

namespace {

// The line feed is part of the remembered text, so comparisons and the saved file include it.
const std::string kProjection = "PROJCS[\"DHDN_3_Degree_Gauss_Zone_3\"]\n";

// The projection buffers live for the whole process; each test starts as a
// fresh run would.
class ProjectionTest : public TTextFixture {
protected:
    void SetUp() override {
        TTextFixture::SetUp();
        // An empty string means that no projection has been read yet, so the next load counts as
        // the first one.
        CurrentProjection[0] = '\0';
        FirstProjection[0] = '\0';
    }

    // Loads data file base.shp, whose projection file holds content.
    void LoadWithProjection(const std::string& base, const std::string& content) {
        // Just the projection file is written: LoadPrj derives its name from that of the .shp,
        // which need not exist.
        WriteFile(base + ".prj", content);
        LoadPrj(PathOf(base + ".shp"), 0);
    }
};

TEST_F(ProjectionTest, FirstProjectionIsKeptAndSameOnesDoNotWarn) {
    TCapturedReports reports;
    // The second line is not kept, so the file 'b' without it still counts as the same projection.
    LoadWithProjection("a", kProjection + "second line\n");
    LoadWithProjection("b", kProjection);
    EXPECT_EQ(FirstProjection, kProjection);
    EXPECT_EQ(CurrentProjection, kProjection);
    EXPECT_EQ(ReturnCode, 0);
    EXPECT_EQ(reports.ErrorText(), "");
}

// First is loaded before Later; Warns tells whether this pair must bring the warning.
struct TDifferenceCase {
    const char* Name;
    std::string First;
    std::string Later;
    bool Warns;
};

void PrintTo(const TDifferenceCase& c, std::ostream* os) {
    *os << c.Name;
}

class ProjectionDifference : public ProjectionTest,
                             public ::testing::WithParamInterface<TDifferenceCase> {};

TEST_P(ProjectionDifference, WarnsOnlyWhenTheRememberedLengthDiffers) {
    TCapturedReports reports;
    LoadWithProjection("a", GetParam().First);
    LoadWithProjection("b", GetParam().Later);
    // A warning sets ReturnCode to 1 and throws nothing, so the run goes on.
    EXPECT_EQ(ReturnCode, GetParam().Warns ? 1 : 0);
    EXPECT_EQ(reports.ErrorText(), GetParam().Warns
                                       ? "->Warnung (3115)\nNicht alle Projektionen sind "
                                         "gleich\nDies kann zu merkw\xfcrdigen Ergebnissen "
                                         "f\xfchren\n<-Warnung (3115)\n"
                                       : "");
    // The later text does not replace the first one, whether it warned or not.
    EXPECT_EQ(FirstProjection, GetParam().First.substr(0, kProjectionLength));
}

// Exactly as long as the remembered part, so whatever is appended to it gets cut off.
const std::string kLong(kProjectionLength, 'p');

// A missing line feed alone is enough to warn. For the limit, take N for kProjectionLength: in
// kLong + "A" the A is character N + 1, beyond what is kept, so A and B look the same. Dropping
// one p with substr(1) moves it to character N, the last one compared, and the pair warns.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ProjectionDifference,
    ::testing::Values(TDifferenceCase{"Different", kProjection, "GEOGCS[]\n", true},
                      TDifferenceCase{"LineEndMissing", kProjection,
                                      kProjection.substr(0, kProjection.size() - 1), true},
                      TDifferenceCase{"DifferentOnlyAfterLimit", kLong + "A\n", kLong + "B\n",
                                      false},
                      TDifferenceCase{"DifferentAtLimit", kLong.substr(1) + "A\n",
                                      kLong.substr(1) + "B\n", true}),
    [](const ::testing::TestParamInfo<TDifferenceCase>& testInfo) { return testInfo.param.Name; });

struct TExtensionCase {
    const char* Ext;
    bool Found;
};

void PrintTo(const TExtensionCase& c, std::ostream* os) {
    *os << c.Ext;
}

class ProjectionExtension : public ProjectionTest,
                            public ::testing::WithParamInterface<TExtensionCase> {};

// The two other spellings do exist in the folder but are not tried. This needs a file system that
// tells upper from lower case.
TEST_P(ProjectionExtension, FindsOnlyTheThreeSpellings) {
    TCapturedReports reports;
    WriteFile(std::string("d") + GetParam().Ext, kProjection);
    LoadPrj(PathOf("d.shp"), 0);
    EXPECT_EQ(FirstProjection, GetParam().Found ? kProjection : "");
    // The progress text must name the very spelling that opened, not just report that some
    // projection file was read.
    const std::string progress = reports.ProgressText();
    EXPECT_EQ(Contains(progress, "Projektionsdatei '" + PathOf(std::string("d") + GetParam().Ext) +
                                     "' gelesen\n"),
              GetParam().Found);
    // When nothing opens, the message names the last spelling tried.
    EXPECT_EQ(Contains(progress, "Projektionsdatei '" + PathOf("d.Prj") +
                                     "' konnte nicht ge\xf6"
                                     "ffnet werden\n"),
              !GetParam().Found);
}

INSTANTIATE_TEST_SUITE_P(Spellings, ProjectionExtension,
                         ::testing::Values(TExtensionCase{".prj", true},
                                           TExtensionCase{".PRJ", true},
                                           TExtensionCase{".Prj", true},
                                           TExtensionCase{".pRj", false},
                                           TExtensionCase{".prJ", false}),
                         [](const ::testing::TestParamInfo<TExtensionCase>& testInfo) {
                             // Skips the dot, since a test name may hold just letters, digits and
                             // underscores.
                             return std::string(testInfo.param.Ext + 1);
                         });

TEST_F(ProjectionTest, EmptyFileEmptiesOnlyTheCurrentProjection) {
    TCapturedReports reports;
    LoadWithProjection("a", kProjection);
    LoadWithProjection("b", "");
    // An empty file opens but gives no line. The current text is emptied, while the first one
    // stays as the reference for later files and for saving.
    EXPECT_STREQ(CurrentProjection, "");
    EXPECT_EQ(FirstProjection, kProjection);
    EXPECT_TRUE(Contains(reports.ProgressText(), "Projektionsdatei '" + PathOf("b.prj") +
                                                     "' konnte nicht gelesen werden\n"));
    // A file without a line is mentioned in the progress text and does not count as a warning.
    EXPECT_EQ(ReturnCode, 0);
}

// A raster's own coordinate system counts as the line of a projection file:
// the first one taken is kept as far as a line holds, a later different one warns.
TEST_F(ProjectionTest, TakenProjectionCountsAsReadFromAFile) {
    TCapturedReports reports;
    // 'rest' lies beyond the limit, so the buffers hold kLong alone.
    TakeProjection(kLong + "rest", "a.tif", 0);
    EXPECT_EQ(CurrentProjection, kLong);
    EXPECT_EQ(FirstProjection, kLong);
    EXPECT_TRUE(Contains(reports.ProgressText(), "Projektion der Datei 'a.tif' \xfc"
                                                 "bernommen\n"));
    // The same characters from a file, without a line feed, are no difference.
    LoadWithProjection("b", kLong);
    EXPECT_EQ(ReturnCode, 0);
    TakeProjection(kProjection, "c.tif", 0);
    // The current text follows the latest source although it warned; the first one stays.
    EXPECT_EQ(CurrentProjection, kProjection);
    EXPECT_EQ(FirstProjection, kLong);
    // A single code for the whole test: neither the first taking nor the equal file has warned.
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), std::vector<int>{3115});
}

TEST_F(ProjectionTest, MissingFileChangesNeitherBuffer) {
    TCapturedReports reports;
    LoadWithProjection("a", kProjection);
    // Unlike an empty file, a missing one leaves the current text of 'a' in place.
    LoadPrj(PathOf("fehlt.shp"), 0);
    EXPECT_EQ(CurrentProjection, kProjection);
    EXPECT_EQ(FirstProjection, kProjection);
    EXPECT_EQ(ReturnCode, 0);
}

TEST_F(ProjectionTest, ShowsTheTextAboveDebugFive) {
    // 5 and 6 lie on both sides of the threshold. The second pass loads the same text again, which
    // brings no warning.
    for (int debug : {5, 6}) {
        TCapturedReports reports;
        WriteFile("a.prj", kProjection);
        LoadPrj(PathOf("a.shp"), debug);
        EXPECT_EQ(Contains(reports.ProgressText(), "Projektion: '" + kProjection + "'\n"),
                  debug > 5);
    }
}

TEST_F(ProjectionTest, SaveWithoutProjectionWritesNoFile) {
    // SetUp has emptied the buffers. Having nothing to save still returns true, and level 3 is the
    // first of the two to mention it.
    for (int debug : {2, 3}) {
        TCapturedReports reports;
        EXPECT_TRUE(SavePrj(PathOf("out.shp"), debug));
        EXPECT_FALSE(Exists("out.prj"));
        EXPECT_EQ(Contains(reports.ProgressText(), "Keine Projektionsinformationen vorhanden\n"),
                  debug > 2);
    }
}

TEST_F(ProjectionTest, SaveWritesTheFirstProjectionExactly) {
    TCapturedReports reports;
    LoadWithProjection("a", kProjection + "more\n");
    // A later, different projection lands in CurrentProjection and must not be the one saved.
    LoadWithProjection("b", "GEOGCS[]");
    // The older file is longer than the new text, so leftovers would show if saving did not cut it
    // to the new length.
    WriteFile("out.prj", "an older and much longer projection line\n");
    EXPECT_TRUE(SavePrj(Folder + "\\out.shp", 0));
    EXPECT_EQ(ReadFile("out.prj"), kProjection);
    const std::string progress = reports.ProgressText();
    EXPECT_TRUE(Contains(progress, "->Speichern einer Projektionsdatei gestartet\n"));
    EXPECT_TRUE(Contains(progress, "<-Speichern einer Projektionsdatei beendet\n"));
}

TEST_F(ProjectionTest, SaveIntoMissingFolderOnlyReports) {
    TCapturedReports reports;
    // The first failure is kept, so earlier ones are dropped to let the one expected below be
    // noted.
    ForgetWriteFailures();
    LoadWithProjection("a", kProjection);
    const std::string name = PathOf("fehlt/out.prj");
    // A projection that cannot be saved does not stop the run: SavePrj returns true and ReturnCode
    // stays 0. The failure shows in the progress text and in the noted write failure.
    EXPECT_TRUE(SavePrj(PathOf("fehlt/out.shp"), 0));
    EXPECT_TRUE(Contains(reports.ProgressText(), "Projektionsdatei '" + name +
                                                     "' konnte nicht zum Schreiben ge\xf6"
                                                     "ffnet werden\n"));
    EXPECT_EQ(ReturnCode, 0);
    EXPECT_EQ(FirstWriteFailure().FileName, name);
    EXPECT_EQ(FirstWriteFailure().Error, ENOENT);
}

// Saves the projection beside shpName with files limited to 2 KiB and exits
// with 0 when the failure was logged and noted for prjName.
[[noreturn]] void SaveBeyondAFileSizeLimit(const std::string& shpName, const std::string& prjName) {
    const rlimit limit{2048, 2048};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Otherwise the signal would end the process at the limit before the failure could be logged.
    std::signal(SIGXFSZ, SIG_IGN);
    TCapturedReports reports;
    ForgetWriteFailures();
    // The result is not looked at, since the log and the noted failure are what this checks.
    SavePrj(shpName, 0);
    const bool logged = Contains(reports.ProgressText(), "Projektionsdatei '" + prjName +
                                                             "' konnte nicht geschrieben werden\n");
    const TWriteFailure& noted = FirstWriteFailure();
    // EFBIG tells the size limit apart from other write errors, such as a missing folder.
    std::exit(logged && noted.FileName == prjName && noted.Error == EFBIG ? 0 : 1);
}

// Beyond a file-size limit the buffered text fails only when the file is
// closed: the failure is logged and noted all the same.
TEST_F(ProjectionTest, SaveBeyondAFileSizeLimitIsNoted) {
    // Loading comes before the limit is set, because a.prj itself is larger than 2 KiB. The save
    // can hit the limit only while more than 2048 characters are remembered, so kProjectionLength
    // has to stay above that.
    LoadWithProjection("a", "PROJCS[\"" + std::string(3000, 'x') + "\"]\n");
    // A child process takes the lowered limit with it when it exits, so later tests can write
    // files of normal size.
    EXPECT_EXIT(SaveBeyondAFileSizeLimit(PathOf("out.shp"), PathOf("out.prj")),
                testing::ExitedWithCode(0), "");
}

// A data file without extension is neither read nor overwritten as its own
// projection file; its projection file carries the appended extension.
TEST_F(ProjectionTest, DataFileWithoutExtensionIsNeverItsOwnProjection) {
    TCapturedReports reports;
    WriteFile("daten", "kein Projektionstext\n");
    // 'daten' exists but 'daten.prj' does not yet, so this load must find nothing rather than take
    // the data as a projection.
    LoadPrj(PathOf("daten"), 0);
    EXPECT_STREQ(FirstProjection, "");
    LoadWithProjection("a", kProjection);
    // The text of 'a' goes to daten.prj, and the data file beside it keeps its contents.
    SavePrj(PathOf("daten"), 0);
    EXPECT_EQ(ReadFile("daten"), "kein Projektionstext\n");
    EXPECT_EQ(ReadFile("daten.prj"), kProjection);
    // Cleared so that the match below can come from reading daten.prj alone.
    CurrentProjection[0] = '\0';
    LoadPrj(PathOf("daten"), 0);
    EXPECT_EQ(CurrentProjection, kProjection);
}

TEST(ProjectionFileName, ExchangesOrAppendsTheExtension) {
    // The underscore and the backslash of the folder part stay as they are; the extension alone is
    // exchanged.
    EXPECT_EQ(ProjectionFileName("test_daten\\profile.shp", ".prj"), "test_daten\\profile.prj");
    EXPECT_EQ(ProjectionFileName("daten", ".PRJ"), "daten.PRJ");
    // Exchanging the extension would give the data file's own name here, so the new one is
    // appended instead.
    EXPECT_EQ(ProjectionFileName("x.prj", ".prj"), "x.prj.prj");
}

} // namespace

} // namespace floodlib
