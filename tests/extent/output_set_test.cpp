// The output set of a run on files the tests write themselves: the commit,
// the way back, the report of a failed write, the clearing of what killed
// runs left, and the names a run plans against those it writes.

#include "base/write_failure.h"
#include "extent/output_claim.h"
#include "extent/output_set.h"
#include "extent_fixture.h"
#include "file/prj.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace floodlib {

namespace {

// Runs the output set against a real folder that already holds an older result. The constructor of
// TOutputSet makes a hidden temporary folder beside the base, the tests drop new files into it,
// and Commit moves them into place or throws. Old files hold "alt" plus their name and new ones
// "neu" plus their name, so reading a file back tells which version survived. The remaining tests
// cover settling the folders of killed runs and comparing the planned output and input names with
// the options of a run.
class OutputSetTest : public TFolderFixture {
protected:
    OutputSetTest() : TFolderFixture("output_set_") {}

    void SetUp() override {
        TFolderFixture::SetUp();
        Base = Folder + "/res";
        // Must match the name the set picks for itself: a dot, the last part of the base, ".tmp"
        // and the process id. WriteNew and the expected messages rely on it.
        Temp = Folder + "/.res.tmp" + std::to_string(getpid());
        // res_sol.shp shares the prefix of the base but belongs to the suffix "_sol", so it shows
        // whether a commit reaches beyond the names it was asked for.
        for (const char* name : {"res.shp", "res.shx", "res.dbf", "res.prj", "res_sol.shp"}) {
            WriteFile(name, std::string("alt ") + name);
        }
    }

    // Writes what a writer would into the temporary folder.
    void WriteNew(const std::vector<std::string>& names) const {
        // Needs a living TOutputSet, since its constructor makes the folder.
        for (const std::string& name : names) {
            WriteWholeFile(Temp + "/" + name, "neu " + name);
        }
    }

    TCapturedReports Reports;
    std::string Base;
    std::string Temp;
};

// res.prj is dropped because Shapefile("") claims the whole shapefile and no new .prj was written;
// res_sol.shp stays because "_sol" was never asked for.
TEST_F(OutputSetTest, CommitPutsTheSetInPlaceAndDropsWhatItDidNotWrite) {
    {
        TOutputSet outputs(Base);
        EXPECT_EQ(outputs.Shapefile(""), Temp + "/res.shp");
        EXPECT_EQ(outputs.File(".2dm"), Temp + "/res.2dm");
        WriteNew({"res.shp", "res.shx", "res.dbf", "res.2dm"});
        outputs.Commit();
    }
    // Listed after the block, when the set is destroyed. FolderEntries includes dot names, so
    // equality also proves that the temporary folder is gone.
    EXPECT_EQ(FolderEntries(Folder),
              (std::set<std::string>{"res.shp", "res.shx", "res.dbf", "res.2dm", "res_sol.shp"}));
    EXPECT_EQ(ReadFile("res.dbf"), "neu res.dbf");
    EXPECT_EQ(ReadFile("res.2dm"), "neu res.2dm");
    EXPECT_EQ(ReadFile("res_sol.shp"), "alt res_sol.shp");
    EXPECT_EQ(Reports.ErrorText(), "");
}

// The destructor alone has to clear the temporary folder with the new files in it.
TEST_F(OutputSetTest, WithoutCommitTheFolderStaysAsItWas) {
    const std::set<std::string> before = FolderEntries(Folder);
    {
        TOutputSet outputs(Base);
        outputs.Shapefile("_sol");
        WriteNew({"res_sol.shp", "res_sol.dbf"});
        EXPECT_TRUE(std::filesystem::is_directory(Temp));
    }
    EXPECT_EQ(FolderEntries(Folder), before);
    EXPECT_EQ(ReadFile("res_sol.shp"), "alt res_sol.shp");
}

// A failure noted for a file of the set names the final file; one of
// another file is named as noted. Nothing is replaced either way.
TEST_F(OutputSetTest, ANotedFailureIsError4412) {
    struct TCase {
        std::string Noted;
        std::string Shown;
    };
    // The first path lies in the temporary folder, so its folder part is swapped for that of the
    // base. The second lies outside and keeps its name, yet still stops the commit.
    const TCase cases[] = {{Temp + "/res_sol.dbf", Base + "_sol.dbf"},
                           {Folder + "/temp1.shp", Folder + "/temp1.shp"}};
    for (const TCase& c : cases) {
        // A capture of its own for each case keeps the message of the first out of the second.
        TCapturedReports reports;
        TOutputSet outputs(Base);
        outputs.Shapefile("_sol");
        WriteNew({"res_sol.shp", "res_sol.dbf"});
        NoteWriteFailure(c.Noted, ENOSPC);
        EXPECT_THROW(outputs.Commit(), std::runtime_error);
        EXPECT_NE(reports.ErrorText().find(
                      "->Fehler (4412)\nDie Datei '" + c.Shown +
                      "' konnte nicht geschrieben werden: auf dem Datenträger ist kein Platz "
                      "mehr frei (ENOSPC).\nKeine Ausgabedatei wurde ersetzt, die Ergebnisse "
                      "unter '" +
                      Base + "' sind unverändert.\n"),
                  std::string::npos)
            << reports.ErrorText();
        EXPECT_EQ(ReadFile("res_sol.shp"), "alt res_sol.shp");
    }
}

// The constructor fails already, and the message names the temporary folder it tried to make, not
// the base.
TEST_F(OutputSetTest, AFolderThatCannotBeMadeIsError4411) {
    EXPECT_THROW(TOutputSet outputs(Folder + "/fehlt/res"), std::runtime_error);
    EXPECT_NE(Reports.ErrorText().find("->Fehler (4411)\nDie Datei '" + Folder + "/fehlt/.res.tmp" +
                                       std::to_string(getpid()) +
                                       "' kann nicht angelegt werden: der Ordner oder die "
                                       "Datei besteht nicht (ENOENT).\n"),
              std::string::npos)
        << Reports.ErrorText();
}

// A folder "alt" that cannot be made stops the commit before anything moves.
TEST_F(OutputSetTest, ACommitThatCannotBeginIsError4413) {
    TOutputSet outputs(Base);
    outputs.Shapefile("");
    // The plain file "alt" occupies the name of the folder that the commit needs, so making that
    // folder fails.
    WriteNew({"res.shp", "res.shx", "res.dbf", "alt"});
    EXPECT_THROW(outputs.Commit(), std::runtime_error);
    EXPECT_NE(Reports.ErrorText().find("->Fehler (4413)"), std::string::npos);
    EXPECT_EQ(ReadFile("res.shp"), "alt res.shp");
    // A successful commit would have removed res.prj, as no new one was written; its survival
    // shows that nothing was deleted either.
    EXPECT_EQ(ReadFile("res.prj"), "alt res.prj");
}

TEST_F(OutputSetTest, StaleFoldersOfTheBaseAloneAreSettled) {
    // Near misses that must stay: another base (twice), a letter after the digits, and no digits
    // at all.
    const std::vector<std::string> others = {".res_sol.tmp7", ".res.tmp8x", ".res.tmp",
                                             ".resx.tmp9"};
    for (const std::string& other : others) {
        std::filesystem::create_directory(PathOf(other));
    }
    // The name fits the pattern, but it is a file and not a folder, so it stays.
    WriteFile(".res.tmp10", "eine Datei");
    // Without a list "ersetzen" the run died before its commit, so the half-written res.shp is
    // thrown away with the folder.
    std::filesystem::create_directory(PathOf(".res.tmp123"));
    WriteFile(".res.tmp123/res.shp", "halb");
    // With "ersetzen" present the commit had begun and is finished: res.dbf moves into place and
    // the listed res.prj, which has no new version, is deleted.
    std::filesystem::create_directories(PathOf(".res.tmp456/alt"));
    WriteFile(".res.tmp456/ersetzen", "res.prj\n");
    WriteFile(".res.tmp456/res.dbf", "neu res.dbf");
    WriteFile(".res.tmp456/alt/res.shp", "alt res.shp");

    RemoveStaleOutputs(Base);
    std::set<std::string> expected = {"res.shp", "res.shx", "res.dbf", "res_sol.shp", ".res.tmp10"};
    expected.insert(others.begin(), others.end());
    EXPECT_EQ(FolderEntries(Folder), expected);
    EXPECT_EQ(ReadFile("res.dbf"), "neu res.dbf");
    EXPECT_EQ(ReadFile("res.shp"), "alt res.shp");
    const std::string progress = Reports.ProgressText();
    EXPECT_NE(
        progress.find("Reste eines abgebrochenen Laufs entfernt ('" + Folder + "/.res.tmp123')"),
        std::string::npos)
        << progress;
    EXPECT_NE(progress.find("Unterbrochenes Ersetzen der Ausgabe '" + Base + "' abgeschlossen"),
              std::string::npos)
        << progress;
}

// Planned names carry the folder and FolderEntries gives bare ones, so only the last path
// component is compared.
std::set<std::string> Names(const std::vector<std::string>& fileNames) {
    std::set<std::string> names;
    for (const std::string& fileName : fileNames) {
        names.insert(std::filesystem::path(fileName).filename().string());
    }
    return names;
}

// The names that the checks before the run see are those WriteResults
// writes, with every option.
TEST(OutputFileNames, AreTheFilesThatWriteResultsWrites) {
    const std::string folder = FreshTestFolder("output_set_");
    TMemoryCase c({"-DELTA=0,2,0.5", "-GEL=SPERRE", "-AUSGABE=" + folder + "v.shp", "-SAVESOL",
                   "-SAVETRI", "-SAVE2DM"});
    AddValleyRiver(&c.Run, kVValleyFloorDepth, 1);
    AddGridNodes(&c.Run.Nodes, {-6000, 0, 41, 36, 300}, VValleyHeight);
    c.Compute();
    // The plan includes .prj names, so the run gets a projection to write. The variable is global
    // and is emptied again below, lest later tests in the process see it.
    std::strcpy(FirstProjection, "PROJCS[\"x\"]\n");
    WriteResults(&c.Run);
    FirstProjection[0] = '\0';
    const std::vector<std::string> planned = OutputFileNames(*c.Parameter);
    // Counted before Names makes a set, which would hide a duplicate. Six names belong to the base
    // itself (four of the shapefile, .2dm and _flaechen.csv), which leaves eight for -SAVESOL and
    // -SAVETRI.
    EXPECT_EQ(planned.size(), 14u);
    EXPECT_EQ(Names(planned), FolderEntries(folder));
}

// The ending is cut whatever its case, so "ERG.SHP" gives "ERG.shp"; in "a.b/erg" the dot belongs
// to the folder and nothing is cut.
TEST(OutputFileNames, TakeTheBaseOfTheResultName) {
    TCapturedReports reports;
    EXPECT_EQ(OutputFileNames(*MakeParameter({"-AUSGABE=out/ERG.SHP"})),
              (std::vector<std::string>{"out/ERG.shp", "out/ERG.shx", "out/ERG.dbf", "out/ERG.prj",
                                        "out/ERG_flaechen.csv"}));
    EXPECT_EQ(OutputFileNames(*MakeParameter({"-AUSGABE=a.b/erg", "-SAVE2DM"})),
              (std::vector<std::string>{"a.b/erg.shp", "a.b/erg.shx", "a.b/erg.dbf", "a.b/erg.prj",
                                        "a.b/erg.2dm", "a.b/erg_flaechen.csv"}));
}

// Shapefiles and dBASE tables bring the names the loaders may try; other
// inputs only themselves.
TEST(InputFileNames, NameEveryFileALoaderMayOpen) {
    TCapturedReports reports;
    // -DGM, -PRO and -ACHSE are not given here; MakeParameter supplies them.
    const std::vector<TInputFile> inputs = InputFileNames(*MakeParameter(
        {"-LIN=l1.shp", "-LIN=l2", "-GEBIET=g.shp", "-WSP=w.DBF", "-AUSGABE=e.shp"}));
    // Compares exactly, so "p.SHX" and "p.shx" count as different names.
    auto has = [&](const std::string& option, const std::string& fileName) {
        return std::any_of(inputs.begin(), inputs.end(), [&](const TInputFile& input) {
            return input.Option == option && input.FileName == fileName;
        });
    };
    EXPECT_TRUE(has("-DGM", "m.xyz"));
    EXPECT_FALSE(has("-DGM", "m.shp"));
    EXPECT_TRUE(has("-PRO", "p.shp"));
    EXPECT_TRUE(has("-PRO", "p.SHX"));
    EXPECT_TRUE(has("-PRO", "p.Prj"));
    EXPECT_TRUE(has("-WSP", "w.dbf"));
    EXPECT_TRUE(has("-ACHSE", "a.DBF"));
    EXPECT_TRUE(has("-LIN", "l1.shx"));
    EXPECT_TRUE(has("-LIN", "l2.dbf"));
    EXPECT_TRUE(has("-GEBIET", "g.prj"));
    // An option that was not given must not add an empty name.
    EXPECT_FALSE(has("-PAR", ""));
    // The output e.shp must not turn up among the inputs; rfind from position 0 tests for the
    // prefix "e.".
    EXPECT_TRUE(std::none_of(inputs.begin(), inputs.end(), [](const TInputFile& input) {
        return input.FileName.rfind("e.", 0) == 0;
    }));
}

} // namespace

} // namespace floodlib
