/*
 * Tests how options from a parameter file mix with those on the command line. A test prepares or
 * merely names a file through the fixture, constructs the option set while the reports are
 * captured, and checks the stored fields, the codes and the progress text. What matters is the
 * order: command line first, file lines afterwards.
 */
#include "parameter/parameter_support.h"
#include "support/test_files.h"

#include <stdexcept>

namespace floodlib {

namespace {

using ParameterFile = TTextFixture;

TEST_F(ParameterFile, LinesFollowTheCommandLineAndANestedParIsIgnored) {
    WriteFile("innen.par", "-AUSGABE=innen.shp\n");
    WriteFile("p.par", "-OUTPUT=2\r\n"
                       "-DGM=aus_datei.xyz\r\n"
                       "-par=" +
                           PathOf("innen.par") +
                           "\r\n"
                           "'Kommentar mit Apostroph\r\n"
                           "\r\n"
                           "-LIN=datei.shp");
    TCapturedReports reports;
    auto p = Construct({"-LIN=zeile.shp", "-PAR=" + PathOf("p.par"), "-DGM=zeile.xyz", "-PRO=p",
                        "-WSP=w", "-ACHSE=a"});
    EXPECT_TRUE(p->ParGiven);
    EXPECT_EQ(p->ParFileName, PathOf("p.par"));
    EXPECT_EQ(p->DgmFileName, "zeile.xyz");
    EXPECT_EQ(p->LinFileNames, (std::vector<std::string>{"zeile.shp", "datei.shp"}));
    EXPECT_EQ(p->OutputLevel, 2);
    EXPECT_FALSE(p->AusgabeGiven);
    // The two 1106 belong to the file's -DGM and its nested -par, both repeats of options on the
    // command line; -LIN may repeat.
    const std::vector<int> expected = {1106, 1106, 1117, 1118, 1119, 1120, 1121};
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), expected);
    const std::string progress = PlainProgress(reports.ProgressText());
    // Only the file's -OUTPUT=2 turns these messages on, so they come from the -DGM and -par lines
    // that follow it there.
    EXPECT_NE(progress.find("Parameter -DGM erkannt.\n"), std::string::npos);
    EXPECT_NE(progress.find("Parameter -PAR erkannt.\n"), std::string::npos);
    EXPECT_NE(progress.find("\nKommentar mit Apostroph\n"), std::string::npos);
    // The file is read where -PAR stands, its lines are evaluated at the end.
    EXPECT_LT(progress.find("Parameterdatei: '" + PathOf("p.par") + "'\n"),
              progress.find("<-Laden der Parameterdatei"));
    EXPECT_LT(progress.find("DGM-Datei: 'zeile.xyz'\n"), progress.find("OutputLevel: '2'\n"));
}

TEST_F(ParameterFile, MissingFileIsError2201) {
    TCapturedReports reports;
    EXPECT_THROW(ConstructWith({"-PAR=\"" + PathOf("fehlt.par") + "\""}), std::runtime_error);
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), std::vector<int>{2201});
}

} // namespace

} // namespace floodlib
