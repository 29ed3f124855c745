/*
 * Pins down how a command line becomes the fields of a TParameter, and which errors, warnings and
 * progress lines it leaves behind. A test captures the reports, constructs the set, usually
 * through Construct or ConstructWith, and compares fields, codes and passages of text. Arguments
 * are evaluated in the order given, so their place matters: ConstructWith puts the four required
 * options first, which makes a further -DGM a repeat. Errors end construction with
 * std::runtime_error, while warnings leave a usable set.
 */
#include "parameter/parameter_support.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <stdexcept>

namespace floodlib {

namespace {

TEST(TParameter, OnlyRequiredOptionsKeepDefaultsAndWarnAboutThem) {
    TCapturedReports reports;
    auto p = ConstructWith({});
    EXPECT_TRUE(p->DgmGiven && p->ProGiven && p->WspGiven && p->AchseGiven);
    EXPECT_EQ(p->DgmFileName, "d.xyz");
    EXPECT_EQ(p->ProFileName, "p.shp");
    EXPECT_EQ(p->WspFileName, "w.dbf");
    EXPECT_EQ(p->AchseFileName, "a.shp");
    EXPECT_EQ(p->AusgabeFileName, "KAVENTO.SHP");
    EXPECT_FALSE(p->AusgabeGiven);
    EXPECT_TRUE(p->Sperre);
    EXPECT_EQ(p->Dist, 999999.0);
    EXPECT_EQ(p->StreckeVon, -9999.9);
    EXPECT_EQ(p->StreckeBis, 9999.9);
    EXPECT_EQ(p->OutputLevel, 0);
    EXPECT_FALSE(p->OutputGiven || p->ParGiven || p->DeltaGiven || p->DistGiven || p->GelGiven ||
                 p->WspTagGiven || p->LinGiven || p->GebietGiven || p->StreckeGiven || p->SaveTri ||
                 p->Save2dm || p->SaveSol);
    // Besides 1117 for -AUSGABE, 1118 stands for a missing -GEL and 1119 to 1121 for the missing
    // parts of -DELTA: they vanish from the lists below when these options are given.
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), DefaultWarnings());
    EXPECT_TRUE(Contains(reports.ErrorText(),
                         "->Warnung (1117)\nDer Parameter -AUSGABE wurde nicht angegeben.\n"
                         "Es wird als Ausgabedateiname KAVENTO.SHP benutzt.\n<-Warnung (1117)\n"));
    EXPECT_EQ(ReturnCode, 1);
    const std::string progress = PlainProgress(reports.ProgressText());
    EXPECT_EQ(progress.find("->Auswertung der Kommandozeilen-Parameter gestartet\n"), 0u);
    EXPECT_TRUE(Contains(progress, "<-Auswertung der Kommandozeilen-Parameter beendet\n"));
    EXPECT_TRUE(Contains(progress, "DGM-Datei: 'd.xyz'\n"));
    EXPECT_FALSE(Contains(progress, "erkannt"));
}

TEST(TParameter, NoArgumentVectorIsError1201) {
    TCapturedReports reports;
    // Calls the constructor directly, because Construct always puts "floodlib" in front and so can
    // never pass a count of 0.
    EXPECT_THROW(TParameter(0, nullptr), std::runtime_error);
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), std::vector<int>{1201});
    EXPECT_EQ(ReturnCode, 2);
}

struct TRequiredCase {
    std::vector<std::string> Arguments;
    int Code;
    const char* Name;
};

// googletest finds PrintTo by the type of its argument, so it has to stay in the namespace of
// TRequiredCase; without it a failed case would be shown as raw bytes.
void PrintTo(const TRequiredCase& c, std::ostream* os) {
    *os << c.Name << " " << c.Code;
}

class MissingRequiredOption : public ::testing::TestWithParam<TRequiredCase> {};

TEST_P(MissingRequiredOption, IsTheErrorOfTheFirstOneMissing) {
    TCapturedReports reports;
    EXPECT_THROW(Construct(GetParam().Arguments), std::runtime_error);
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), std::vector<int>{GetParam().Code});
    EXPECT_TRUE(Contains(reports.ErrorText(), std::string("Der Parameter ") + GetParam().Name +
                                                  " wurde nicht angegeben.\nWenigstens die "
                                                  "Parameter\n-DGM=<DGM-Datei>, "
                                                  "-PRO=<Profil-Datei>, -ACHSE=<Achsen-Datei> "
                                                  "und -WSP=<Wasserstands-Datei>\nm\xfcssen "
                                                  "angegeben werden.\n"));
}

// -DGM is checked first: with nothing given, 1202 is the only report although all four are
// missing. The other rows each leave out one option, which fixes its code.
INSTANTIATE_TEST_SUITE_P(
    Order, MissingRequiredOption,
    ::testing::Values(TRequiredCase{{}, 1202, "-DGM"},
                      TRequiredCase{{"-ACHSE=a", "-WSP=w", "-PRO=p"}, 1202, "-DGM"},
                      TRequiredCase{{"-DGM=d", "-ACHSE=a", "-WSP=w"}, 1203, "-PRO"},
                      TRequiredCase{{"-DGM=d", "-PRO=p", "-ACHSE=a"}, 1204, "-WSP"},
                      TRequiredCase{{"-DGM=d", "-PRO=p", "-WSP=w"}, 1230, "-ACHSE"}));

// One -DELTA argument with its expected outcome. Von, Bis and Diff are whole centimetres; a part
// that is left out has its flag false and the value 0, so the flag alone tells it from a real 0.
struct TDeltaCase {
    const char* Argument;
    bool VonGiven;
    int Von;
    bool BisGiven;
    int Bis;
    bool DiffGiven;
    int Diff;
    const char* Echo;
};

void PrintTo(const TDeltaCase& c, std::ostream* os) {
    *os << c.Argument;
}

class DeltaValues : public ::testing::TestWithParam<TDeltaCase> {};

TEST_P(DeltaValues, AreRoundedToCentimetresAndEchoed) {
    TCapturedReports reports;
    const TDeltaCase& c = GetParam();
    auto p = ConstructWith({c.Argument});
    // Expected even for "a,b,c", where none of the three parts is a number.
    EXPECT_TRUE(p->DeltaGiven);
    EXPECT_EQ(p->DeltaVonGiven, c.VonGiven);
    EXPECT_EQ(p->DeltaBisGiven, c.BisGiven);
    EXPECT_EQ(p->DeltaDiffGiven, c.DiffGiven);
    EXPECT_EQ(p->DeltaVon, c.Von);
    EXPECT_EQ(p->DeltaBis, c.Bis);
    EXPECT_EQ(p->DeltaDiff, c.Diff);
    EXPECT_TRUE(Contains(PlainProgress(reports.ProgressText()), c.Echo));
}

// Values go to the nearest centimetre on both sides of zero: -0.254 becomes -25, -0.256 becomes
// -26, and 0.004 becomes 0 but still counts as given. In that third row both ends meet at -26, and
// with equal ends a step of 0 is accepted; between different ends it is error 1212. A part that is
// empty or not a number keeps its default.
INSTANTIATE_TEST_SUITE_P(
    Forms, DeltaValues,
    ::testing::Values(TDeltaCase{"-DELTA=0,1,0.23", true, 0, true, 100, true, 23,
                                 "Delta: Von = 0.00 Bis = 1.00 Diff = 0.23\n"},
                      TDeltaCase{"-delta=-0.254,1,0.23", true, -25, true, 100, true, 23,
                                 "Delta: Von = -0.25 Bis = 1.00 Diff = 0.23\n"},
                      TDeltaCase{"-DELTA=-0.256,-0.255,0.004", true, -26, true, -26, true, 0,
                                 "Delta: Von = -0.26 Bis = -0.26 Diff = 0.00\n"},
                      TDeltaCase{"-DELTA=0.5,2,", true, 50, true, 200, false, 0,
                                 "Delta: Von = 0.50 Bis = 2.00 Diff = <default>\n"},
                      TDeltaCase{"-DELTA=0.5,,0.1", true, 50, false, 0, true, 10,
                                 "Delta: Von = 0.50 Bis = <default> Diff = 0.10\n"},
                      TDeltaCase{"-DELTA=,2,0.1", false, 0, true, 200, true, 10,
                                 "Delta: Von = <default> Bis = 2.00 Diff = 0.10\n"},
                      TDeltaCase{"-DELTA=0.5,,", true, 50, false, 0, false, 0,
                                 "Delta: Von = 0.50 Bis = <default> Diff = <default>\n"},
                      TDeltaCase{"-DELTA=,2,", false, 0, true, 200, false, 0,
                                 "Delta: Von = <default> Bis = 2.00 Diff = <default>\n"},
                      TDeltaCase{"-DELTA=,,0.1", false, 0, false, 0, true, 10,
                                 "Delta: Von = <default> Bis = <default> Diff = 0.10\n"},
                      TDeltaCase{"-DELTA=a,b,c", false, 0, false, 0, false, 0,
                                 "Delta: Von = <default> Bis = <default> Diff = <default>\n"}));

struct TCodeCase {
    std::vector<std::string> Arguments;
    std::vector<int> Codes; // every block written, in order
    // If true, Codes ends with the code of the error that stopped construction.
    bool Throws;
};

void PrintTo(const TCodeCase& c, std::ostream* os) {
    // The brackets keep empty and blank arguments visible in the test output.
    for (const std::string& argument : c.Arguments) {
        *os << "[" << argument << "]";
    }
}

class ReportedProblems : public ::testing::TestWithParam<TCodeCase> {};

// The arguments stand before the required options, so that a faulty form of
// one of these is met first.
TEST_P(ReportedProblems, AreTheExpectedBlocksInOrder) {
    TCapturedReports reports;
    const TCodeCase& c = GetParam();
    std::vector<std::string> arguments = c.Arguments;
    for (const std::string& option : RequiredOptions()) {
        arguments.push_back(option);
    }
    if (c.Throws) {
        EXPECT_THROW(Construct(arguments), std::runtime_error);
        EXPECT_EQ(ReturnCode, 2);
    } else {
        EXPECT_NO_THROW(Construct(arguments));
        // ReturnCode is 0 after a silent run, 1 after warnings and 2 after an error. The 0 holds
        // only if nothing is left over from an earlier test.
        EXPECT_EQ(ReturnCode, c.Codes.empty() ? 0 : 1);
    }
    // Compares the whole sequence. For cases that throw this also shows that the warnings about
    // defaults are not written until the arguments have been read.
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), c.Codes);
}

// Giving these two options removes 1117 and 1118, so that a case lists little besides the reports
// of the option under test. The three -DELTA warnings, 1119 to 1121, remain unless the case sets
// -DELTA itself.
const std::vector<std::string> kQuiet = {"-AUSGABE=o.shp", "-GEL=SPERRE"};

std::vector<std::string> Quiet(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kQuiet.begin(), kQuiet.end());
    return arguments;
}

// The commas decide how a bad -DELTA ends: none means warning 1108 and defaults, one means error
// 1209. With two, the values are checked: 2,1 has its ends reversed, -0.1 is a negative step, and
// a step of 1.5 over a range of 1 only warns. Ends of -20000000 and 20000000 are 2000000000
// centimetres either side of zero and fit an int, but their difference of 4000000000 does not.
// -DIST without a value warns and then still fails. In the row with zweite.xyz the required -DGM,
// appended last, is the repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportedProblems,
    ::testing::Values(
        TCodeCase{{"-DELTA=1,2"}, {1209}, true}, TCodeCase{{"-DELTA=2,1,0.1"}, {1210}, true},
        TCodeCase{{"-DELTA=,,-0.1"}, {1211}, true}, TCodeCase{{"-DELTA=1,2,0"}, {1212}, true},
        TCodeCase{Quiet({"-DELTA=1,1,0"}), {}, false},
        TCodeCase{Quiet({"-DELTA=1,2,1.5"}), {1113}, false},
        // Beyond the int range of a difference: the steps still compare right.
        TCodeCase{Quiet({"-DELTA=-20000000,20000000,1"}), {}, false},
        TCodeCase{Quiet({"-DELTA"}), {1108, 1119, 1120, 1121}, false},
        TCodeCase{Quiet({"-DELTA=1"}), {1108, 1119, 1120, 1121}, false},
        TCodeCase{{"-GEL=NEIN"}, {1214}, true}, TCodeCase{{"-DIST=km"}, {1229}, true},
        TCodeCase{{"-DIST"}, {1226, 1229}, true}, TCodeCase{{"-DGM"}, {1207}, true},
        TCodeCase{{"-LIN"}, {1207}, true}, TCodeCase{{"-PAR"}, {1207}, true},
        TCodeCase{Quiet({"-DGM=zweite.xyz", "-SAVETRI", "-savetri"}),
                  {1106, 1106, 1119, 1120, 1121},
                  false},
        TCodeCase{Quiet({"-Dgm=x", "-DELTA=0,1,0.1"}), {1124}, false},
        TCodeCase{
            Quiet({"#-Dgm=x", "/x", ";x", "$x", "'x", "  ", "", "-DELTA=0,1,0.1"}), {}, false}));

TEST(TParameter, ErrorTextsAreComplete) {
    TCapturedReports reports;
    EXPECT_THROW(ConstructWith({"-WSPTAG"}), std::runtime_error);
    EXPECT_THROW(ConstructWith({"-AUSGABE"}), std::runtime_error);
    EXPECT_THROW(ConstructWith({"-DELTA=1,2"}), std::runtime_error);
    // All three failures are compared as one text, so nothing else may be written. Umlauts are
    // single ISO-8859-1 bytes, and a literal is split after \xfc when a hex digit such as b
    // follows, since the escape would swallow it.
    EXPECT_EQ(reports.ErrorText(),
              "->Fehler (1207)\nEs wurden keine Zeichenkette f\xfcr -WSPTAG \xfc"
              "bergeben.\nDas Format lautet korrekt -WSPTAG=<Bezeichnung>.\n<-Fehler (1207)\n"
              "->Fehler (1207)\nEs wurden kein Dateiname f\xfcr -AUSGABE \xfc"
              "bergeben.\nDas Format lautet korrekt -AUSGABE=<Dateiname>.\n<-Fehler (1207)\n"
              "->Fehler (1209)\nEs wurden nicht genau 2 Kommata beim Parameter -DELTA "
              "verwendet.\nDas Format lautet korrekt -DELTA=<Von>,<Bis>,<Diff>.\n"
              "<-Fehler (1209)\n");
}

TEST(TParameter, FirstOccurrenceWins) {
    TCapturedReports reports;
    // ConstructWith has already supplied -DGM=d.xyz, so the lower-case form is the repeat: it is
    // reported under the upper-case name and its value is dropped.
    auto p = ConstructWith({"-dgm=zweite.xyz"});
    EXPECT_EQ(p->DgmFileName, "d.xyz");
    EXPECT_TRUE(Contains(reports.ErrorText(),
                         "->Warnung (1106)\nDer Parameter -DGM wurde mehrfach angegeben.\n"));
}

TEST(TParameter, OptionsMatchInUpperOrLowerCaseOnly) {
    TCapturedReports reports;
    auto p = Construct({"-dgm=klein.xyz", "-Pro=gemischt.shp", "-PRO=p", "-wsp=w", "-ACHSE=a"});
    EXPECT_EQ(p->DgmFileName, "klein.xyz");
    EXPECT_EQ(p->ProFileName, "p");
    EXPECT_TRUE(Contains(reports.ErrorText(),
                         "->Warnung (1124)\nEine unbekannte Zeichenkette '-Pro=gemischt.shp' "
                         "wurde als Parameter \xfc"
                         "bergeben.\nDie Zeichenkette wird ignoriert.\n<-Warnung (1124)\n"));
}

TEST(TParameter, WspTagIsNotTakenForWsp) {
    TCapturedReports reports;
    auto p = ConstructWith({"-WSPTAG=W(HQ100)", "-wsptag=zweiter"});
    EXPECT_EQ(p->WspFileName, "w.dbf");
    EXPECT_TRUE(p->WspTagGiven);
    EXPECT_EQ(p->WspTag, "W(HQ100)");
    EXPECT_TRUE(Contains(PlainProgress(reports.ProgressText()), "WSP-Bezeichner: 'W(HQ100)'\n"));
}

TEST(TParameter, QuotesAroundValuesAreRemoved) {
    struct TCase {
        const char* Argument;
        const char* Expected;
    };
    // At most one quote is taken from each end, paired or not. In the last row the outer blanks go
    // first, then three quotes lose one on either side and one is left. An empty name still counts
    // as given, whereas -DGM without '=' is error 1207.
    const TCase cases[] = {{"-DGM=\"mit Blank.xyz\"", "mit Blank.xyz"},
                           {"-DGM=\"vorn.xyz", "vorn.xyz"},
                           {"-DGM=hinten.xyz\"", "hinten.xyz"},
                           {"-DGM=\"", ""},
                           {"-DGM=", ""},
                           {"  -DGM=\"\"\"  ", "\""}};
    for (const TCase& c : cases) {
        TCapturedReports reports;
        auto p = Construct({c.Argument, "-PRO=p", "-WSP=w", "-ACHSE=a"});
        EXPECT_TRUE(p->DgmGiven) << c.Argument;
        EXPECT_EQ(p->DgmFileName, c.Expected) << c.Argument;
    }
}

TEST(TParameter, StreckeTakesEitherEnd) {
    struct TCase {
        const char* Argument;
        bool VonGiven;
        double Von;
        bool BisGiven;
        double Bis;
        const char* Echo;
        bool Warns;
    };
    // One number without a comma sets only the start, and an empty part before the comma leaves it
    // at -9999.9. The last row has ':' in place of '=': it gets the warning about missing
    // arguments, yet 5 and 6 are still read.
    const TCase cases[] = {
        {"-STRECKE=123.34,123.78", true, 123.34, true, 123.78,
         "Strecke: Von = 123.340 km, Bis = 123.780 km\n", false},
        {"-strecke=,123.78", false, -9999.9, true, 123.78,
         "Strecke: Von = <default>, Bis = 123.780 km\n", false},
        {"-STRECKE=-1.5", true, -1.5, false, 9999.9, "Strecke: Von = -1.500 km, Bis = <default>\n",
         false},
        {"-STRECKE", false, -9999.9, false, 9999.9, "Strecke: Von = <default>, Bis = <default>\n",
         true},
        {"-STRECKE:5,6", true, 5, true, 6, "Strecke: Von = 5.000 km, Bis = 6.000 km\n", true}};
    for (const TCase& c : cases) {
        TCapturedReports reports;
        auto p = ConstructWith({c.Argument});
        EXPECT_TRUE(p->StreckeGiven) << c.Argument;
        EXPECT_EQ(p->StreckeVonGiven, c.VonGiven) << c.Argument;
        EXPECT_EQ(p->StreckeVon, c.Von) << c.Argument;
        EXPECT_EQ(p->StreckeBisGiven, c.BisGiven) << c.Argument;
        EXPECT_EQ(p->StreckeBis, c.Bis) << c.Argument;
        EXPECT_TRUE(Contains(PlainProgress(reports.ProgressText()), c.Echo)) << c.Argument;
        EXPECT_EQ(Contains(reports.ErrorText(), "->Warnung (1226)\nEs wurden keine Argumente "
                                                "f\xfcr -STRECKE \xfc"
                                                "bergeben.\n"),
                  c.Warns)
            << c.Argument;
    }
}

TEST(TParameter, DistIsGivenInKilometres) {
    TCapturedReports reports;
    auto p = ConstructWith({"-DIST=0.5"});
    EXPECT_TRUE(p->DistGiven);
    // Dist holds the kilometres times 1000000: 0.5 becomes 500000. The ends of -STRECKE, by
    // contrast, keep their kilometres as typed.
    EXPECT_EQ(p->Dist, 500000.0);
    EXPECT_TRUE(Contains(PlainProgress(reports.ProgressText()),
                         "Gew\xfcnschter Abstand der Profile: 0.500 km\n"));
}

TEST(TParameter, HighestOutputLevelWins) {
    TCapturedReports reports;
    // The highest value counts, not the first or the last. Repeats are reported even if they
    // change nothing: 1 and -4 give the two 1106.
    auto p = ConstructWith({"-OUTPUT=3", "-output=1", "-OUTPUT=-4"});
    EXPECT_EQ(p->OutputLevel, 3);
    const std::vector<int> expected = {1106, 1106, 1117, 1118, 1119, 1120, 1121};
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), expected);
    EXPECT_TRUE(Contains(reports.ErrorText(), "Der Parameter -OUTPUT wurde mehrfach angegeben.\n"
                                              "Es wird der h\xf6"
                                              "chste Outputlevel verwendet\n"));
}

TEST(TParameter, OutputWithoutValueResetsTheLevel) {
    TCapturedReports reports;
    // A bare -OUTPUT is not compared with the level so far: it sets 0 even after 5.
    auto p = ConstructWith({"-OUTPUT=5", "-OUTPUT"});
    EXPECT_EQ(p->OutputLevel, 0);
    EXPECT_TRUE(p->OutputGiven);
    EXPECT_TRUE(Contains(reports.ErrorText(),
                         "->Warnung (1105)\nEs wurden keine Argumente f\xfcr -OUTPUT \xfc"
                         "bergeben.\nOutputlevel wird 0 (Kaum Informationen).\n"));
}

TEST(TParameter, OutputLevelIsDescribedLineByLine) {
    struct TCase {
        int Level;
        size_t Lines;
        bool Last;
    };
    // Level 12 has eight lines like level 8, not nine: the line about all information and test
    // files is tied to 9 and does not appear above it. Levels 0 and 1 both have one line, but only
    // 0 has the one about no additional information.
    for (const TCase& c : {TCase{0, 1, false}, TCase{1, 1, false}, TCase{8, 8, false},
                           TCase{9, 9, true}, TCase{12, 8, false}}) {
        TCapturedReports reports;
        ConstructWith({"-OUTPUT=" + std::to_string(c.Level)});
        const std::string progress = PlainProgress(reports.ProgressText());
        EXPECT_TRUE(Contains(progress, "OutputLevel: '" + std::to_string(c.Level) + "'\n"));
        // Only line starts are counted, as the expression begins with the line break; the sentence
        // for level 0 matches it too.
        std::regex description("\nEs werden ");
        size_t lines = static_cast<size_t>(
            std::distance(std::sregex_iterator(progress.begin(), progress.end(), description),
                          std::sregex_iterator()));
        EXPECT_EQ(lines, c.Lines) << c.Level;
        EXPECT_EQ(Contains(progress, "Es werden alle Informationen und Testausgabedateien "
                                     "erzeugt\n"),
                  c.Last)
            << c.Level;
        EXPECT_EQ(Contains(progress, "Es werden keine zus\xe4tzlichen Informationen ausgegeben\n"),
                  c.Level == 0)
            << c.Level;
    }
}

TEST(TParameter, OptionsAreRecognisedAloudOnlyAfterOutput) {
    TCapturedReports reports;
    // The arguments are handled in order: -DGM comes before -OUTPUT=1 and is taken in silence,
    // while -OUTPUT itself and what follows are announced. -pro is announced as -PRO.
    Construct({"-DGM=d", "-OUTPUT=1", "-pro=p", "-WSP=w", "-SAVESOL", "-ACHSE=a"});
    const std::string progress = PlainProgress(reports.ProgressText());
    EXPECT_FALSE(Contains(progress, "Parameter -DGM erkannt.\n"));
    EXPECT_TRUE(Contains(progress, "Parameter -OUTPUT erkannt.\n"));
    for (const char* name : {"-PRO", "-WSP", "-SAVESOL", "-ACHSE"}) {
        EXPECT_TRUE(Contains(progress, std::string("Parameter ") + name + " erkannt.\n")) << name;
    }
}

// Every listed name, in upper and in lower case, is an option of its own:
// it is recognised aloud under that name after -OUTPUT and never taken for
// an unknown text (its value may still be wrong for it).
TEST(TParameter, EveryListedOptionNameIsRecognised) {
    const std::vector<std::string> names = ParameterOptionNames();
    // An absent name gets the position names.size(), so the two checks below together prove that
    // both names are listed: -WSP lies below the size, and -WSPTAG below -WSP.
    const auto position = [&](const char* name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // -WSP would take every -WSPTAG argument if it were matched first.
    EXPECT_LT(position("-WSPTAG"), position("-WSP"));
    EXPECT_LT(position("-WSP"), static_cast<long>(names.size()));
    for (const std::string& name : names) {
        std::string lower = name;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        for (const std::string& spelling : {name, lower}) {
            TCapturedReports reports;
            try {
                // For one of the required four this is a repeat, which has to be announced all the
                // same: its first occurrence stood before -OUTPUT and was silent.
                ConstructWith({"-OUTPUT=1", spelling + "=1"});
            } catch (const std::runtime_error&) {
            }
            EXPECT_TRUE(Contains(PlainProgress(reports.ProgressText()),
                                 "Parameter " + name + " erkannt.\n"))
                << spelling;
            EXPECT_FALSE(Contains(reports.ErrorText(), "->Warnung (1124)")) << spelling;
        }
    }
}

TEST(TParameter, SwitchesLookOnlyAtTheirName) {
    TCapturedReports reports;
    // Switches are recognised by how the argument begins, and the rest is not looked at: =nein
    // still turns saving on, and -SAVESOLX counts as -SAVESOL.
    auto p = ConstructWith({"-SAVETRI=nein", "-save2dm", "-SAVESOLX"});
    EXPECT_TRUE(p->SaveTri && p->Save2dm && p->SaveSol);
    const std::string progress = PlainProgress(reports.ProgressText());
    EXPECT_TRUE(Contains(progress, "Triangulation wird gespeichert\n"));
    EXPECT_TRUE(Contains(progress, "2DM-Netz wird gespeichert\n"));
    EXPECT_TRUE(Contains(progress, "Wasserst\xe4nde werden als SOL-Datei gespeichert\n"));
}

TEST(TParameter, GelComparesOnlyTheWordAfterEquals) {
    struct TCase {
        const char* Argument;
        bool Sperre;
        bool Warns;
    };
    // The value too is matched by its beginning, so sperrewerk passes for SPERRE. NEIN, in the
    // cases above, is error 1214. A bare -GEL keeps the default, true, with warning 1105.
    for (const TCase& c : {TCase{"-GEL=SPERRE", true, false}, TCase{"-gel=sperrewerk", true, false},
                           TCase{"-GEL=NOSPERRE", false, false},
                           TCase{"-GEL=nosperre", false, false}, TCase{"-GEL", true, true}}) {
        TCapturedReports reports;
        auto p = ConstructWith({c.Argument});
        EXPECT_TRUE(p->GelGiven) << c.Argument;
        EXPECT_EQ(p->Sperre, c.Sperre) << c.Argument;
        // The form without value only warns; it echoes nothing.
        EXPECT_EQ(Contains(PlainProgress(reports.ProgressText()),
                           c.Sperre ? "Gel\xe4nde wirkt als Sperre\n"
                                    : "Gel\xe4nde wirkt nicht als Sperre\n"),
                  !c.Warns)
            << c.Argument;
        EXPECT_EQ(Contains(reports.ErrorText(), "->Warnung (1105)\nEs wurden keine Argumente "
                                                "f\xfcr -GEL \xfc"
                                                "bergeben.\n"),
                  c.Warns)
            << c.Argument;
    }
}

TEST(TParameter, LinMayRepeatAndForcesTheBarrier) {
    TCapturedReports reports;
    // A -LIN file makes Sperre true even against -GEL=NOSPERRE, and 1115 is the warning for it.
    // Repeats of -LIN are collected in order and give no 1106; 1118 is absent because -GEL was
    // given.
    auto p = ConstructWith({"-LIN=damm.shp", "-GEL=NOSPERRE", "-lin=graben.shp"});
    EXPECT_EQ(p->LinFileNames, (std::vector<std::string>{"damm.shp", "graben.shp"}));
    EXPECT_TRUE(p->LinGiven);
    EXPECT_TRUE(p->Sperre);
    const std::vector<int> expected = {1115, 1117, 1119, 1120, 1121};
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), expected);
    EXPECT_TRUE(
        Contains(PlainProgress(reports.ProgressText()), "Bruch- und Sperr-Datei: 'graben.shp'\n"));
}

TEST(TParameter, CommentsAndPrefixesAreIgnoredAndApostrophesEchoed) {
    TCapturedReports reports;
    // The leading character decides: #, /, ; and $ drop the argument, an apostrophe copies the
    // rest to the progress text. Blanks at both ends are trimmed, while the two inside stay. None
    // of the five is reported as unknown (1124).
    auto p = ConstructWith(
        {"#-AUSGABE=a", "/-AUSGABE=b", ";-AUSGABE=c", "$-AUSGABE=d", "  'Hinweis:  -AUSGABE=e  "});
    EXPECT_FALSE(p->AusgabeGiven);
    EXPECT_EQ(p->AusgabeFileName, "KAVENTO.SHP");
    EXPECT_EQ(ReportedCodes(reports.ErrorText()), DefaultWarnings());
    EXPECT_TRUE(Contains(PlainProgress(reports.ProgressText()), "\nHinweis:  -AUSGABE=e\n"));
}

} // namespace

} // namespace floodlib
