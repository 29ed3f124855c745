/*
 * Turns the program arguments, and the lines a parameter file adds to them, into the fields of a
 * TParameter and checks the result before the constructor returns. An argument that is neither
 * blank nor a comment line is matched by its beginning against a static option table, whose entry
 * supplies the handler that reads the value. The Given flags are the shared state: they let a
 * repeat be refused, mark which values were really supplied and steer the final checks. Parameter
 * file lines wait in a queue until the whole command line is done, so for options that count once
 * the command line wins. Errors end the construction by throwing, warnings let it continue.
 */
#include "parameter/parameter.h"

#include "base/text.h"
#include "file/parfile.h"
#include "report/report.h"
#include "xy/units.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace floodlib {

namespace {

using TArguments = std::vector<std::string>;

// Declared ahead because THandler takes a TOption and TOption in turn stores a THandler.
struct TOption;
using THandler = void (*)(TParameter* p, const TOption& option, const std::string& argument,
                          TArguments* extra);

// One row of the option table. Rows are filled by position in braces, so a new field belongs at
// the end. Trailing fields left out become null, and a handler may use only the fields its rows
// supply: HandleText needs Given, Echo, Text, MissingWhat and Placeholder, while HandleSwitch
// needs just Given and Echo.
struct TOption {
    const char* Name; // upper-case spelling; the all-lower-case one matches as well
    THandler Handle;
    bool TParameter::*Given = nullptr; // the first occurrence wins; null: may repeat
    // HandleText and HandleLin use this as a format string with exactly one %s for the value;
    // HandleSwitch prints it as plain text.
    const char* Echo = nullptr;        // progress line showing the value
    std::string TParameter::*Text = nullptr;
    const char* MissingWhat = nullptr; // what error 1207 says is missing
    const char* Placeholder = nullptr; // the value in the format hint of error 1207
};

const char* const kRequiredOptions =
    "Wenigstens die Parameter\n-DGM=<DGM-Datei>, -PRO=<Profil-Datei>, -ACHSE=<Achsen-Datei> und "
    "-WSP=<Wasserstands-Datei>\nmüssen angegeben werden.\n";

// Compares only the beginning, so whatever follows the name is left for the handler to judge.
bool BeginsWithName(const std::string& argument, const char* name) {
    size_t length = std::strlen(name);
    if (argument.size() < length) {
        return false;
    }
    // Both spellings are tested in one pass, and one of them must hold for the whole name. "-dgm"
    // passes as lower case, but "-Dgm" fails both tests and ends as unknown (warning 1124). Digits
    // and the hyphen are the same in both spellings.
    bool upper = true;
    bool lower = true;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        upper = upper && argument[i] == name[i];
        // tolower needs the unsigned char value; a negative char would be undefined behaviour.
        lower = lower && argument[i] == static_cast<char>(std::tolower(c));
    }
    return upper || lower;
}

size_t NameLength(const TOption& option) {
    return std::strlen(option.Name);
}

bool HasEquals(const std::string& argument, const TOption& option) {
    // The size test comes first so that an argument consisting of the bare name is not indexed for
    // a sign it does not have.
    return argument.size() > NameLength(option) && argument[NameLength(option)] == '=';
}

// The text from position start on, or null where the argument is shorter:
// a value is never looked for beyond the end of its argument.
const char* TextFrom(const std::string& argument, size_t start) {
    // A start equal to the size is still valid and yields the empty string: "-DGM=" has size 5 and
    // its value starts at 5. For "-DGM" the start 5 exceeds the size 4 and the result is null. The
    // pointer refers into argument and must not outlive it.
    return start <= argument.size() ? argument.c_str() + start : nullptr;
}

// The text after "-NAME=", whether or not the "=" is really there.
const char* ValueText(const std::string& argument, const TOption& option) {
    // The 1 skips the character after the name. Handlers that only warn about a missing "="
    // therefore still read the number in "-DIST 0.5".
    return TextFrom(argument, NameLength(option) + 1);
}

bool ReadNumber(const char* text, double* value) {
    // Text after the number is ignored, which is what lets the list options read "1.5,3" as 1.5.
    // On failure value keeps its old content, so callers must check the result.
    return text != nullptr && std::sscanf(text, "%lf", value) == 1;
}

// value in format, or "<default>" when it was not given.
std::string Shown(bool given, double value, const char* format) {
    if (!given) {
        return "<default>";
    }
    // The first call only measures: 1.5 with "%.3f km" needs 8 characters. The second call may
    // write one more, because the string keeps room for the terminating zero.
    int length = std::snprintf(nullptr, 0, format, value);
    std::string text(static_cast<size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

// The recognition line once -OUTPUT was seen, and the repetition check.
bool Recognise(TParameter* p, const TOption& option) {
    // OutputGiven is set while arguments are being evaluated, so options standing before -OUTPUT
    // get no recognition line.
    if (p->OutputGiven) {
        WriteProgress("Parameter %s erkannt.\n", option.Name);
    }
    // The flag is only read here. Each handler sets it itself, and so decides whether a failed
    // attempt counts as the first occurrence.
    if (option.Given != nullptr && p->*option.Given) {
        WriteWarning(1106, "Der Parameter %s wurde mehrfach angegeben.\n", option.Name);
        return false;
    }
    return true;
}

// Returns the value without its surrounding quotes. An empty value, as in "-DGM=", is accepted and
// returned as an empty string; only a missing "=" is an error.
std::string TakeText(const std::string& argument, const TOption& option) {
    if (!HasEquals(argument, option)) {
        // Relies on WriteError throwing: for a bare "-DGM" ValueText would return null, from which
        // no std::string may be built.
        WriteError(1207, "Es wurden %s für %s übergeben.\nDas Format lautet korrekt %s=%s.\n",
                   option.MissingWhat, option.Name, option.Name, option.Placeholder);
    }
    std::string value = ValueText(argument, option);
    // The two quotes are removed independently, at most one at each end. Emptiness is tested again
    // before the second, because a value of a single quote is already empty by then.
    if (!value.empty() && value.front() == '"') {
        value.erase(0, 1);
    }
    if (!value.empty() && value.back() == '"') {
        value.pop_back();
    }
    return value;
}

void WriteLevelDescription(int level) {
    static const char* const kLevelLines[] = {
        "Es werden keine zusätzlichen Informationen ausgegeben\n",
        "Es werden kurze Zwischeninformationen und mehr Fortschrittanzeigen ausgegeben\n",
        "Es werden zusätzlich mehr Zwischeninformationen ausgegeben\n",
        "Es werden zusätzlich deutlich mehr Zwischeninformationen ausgegeben\n",
        "Es werden zusätzlich mehr Fortschrittanzeigen und die wichtigsten Testausgabedateien "
        "ausgegeben\n",
        "Es werden zusätzlich alle wichtigen Testausgabedateien ausgegeben\n",
        "Es werden zusätzlich wichtigen Testausgabedateien ausgegeben\n",
        "Es werden zusätzlich alle Informationen ausgegeben\n",
        "Es werden zusätzlich alle Tests durchgeführt\n",
        "Es werden alle Informationen und Testausgabedateien erzeugt\n",
    };
    if (level == 0) {
        WriteProgress("%s", kLevelLines[0]);
    }
    for (int i = 1; i <= 8 && i <= level; ++i) {
        WriteProgress("%s", kLevelLines[i]);
    }
    if (level == 9) {
        WriteProgress("%s", kLevelLines[9]);
    }
}

// The integer at the start of text, read as "%d" reads it; false when there
// is none. Error 3256 naming the digits when they lie outside the int range.
bool ReadOutputLevel(const char* text, int* level) {
    long long value = 0;
    const char* start = nullptr;
    const char* end = ReadWideInteger(text, &value, &start);
    if (end == nullptr)
        return false;
    // The number is read in a wider type so that the range can be tested before the cast to int
    // below. Text after the digits is not examined, so "3abc" yields 3.
    if (value < INT_MIN || value > INT_MAX)
        WriteError(3256,
                   "Der Wert %.*s beim Parameter -OUTPUT ist keine ganze Zahl von -2147483648 "
                   "bis 2147483647.\n",
                   static_cast<int>(end - start), start);
    *level = static_cast<int>(value);
    return true;
}

// Does without Recognise, since repeats are allowed: its table row has no Given pointer, and the
// handler keeps OutputGiven itself.
void HandleOutput(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    WriteProgress("Parameter -OUTPUT erkannt.\n");
    if (p->OutputGiven) {
        WriteWarning(1106, "Der Parameter -OUTPUT wurde mehrfach angegeben.\n"
                           "Es wird der höchste Outputlevel verwendet\n");
    }
    p->OutputGiven = true;
    if (!HasEquals(argument, option)) {
        WriteWarning(1105, "Es wurden keine Argumente für -OUTPUT übergeben.\n"
                           "Outputlevel wird 0 (Kaum Informationen).\n");
        p->OutputLevel = 0;
        return;
    }
    int level = 0;
    // A level is stored only if it is higher than the present one: 2 followed by 5 gives 5, and 5
    // followed by 2 stays 5. Unreadable text leaves the level as it was.
    if (ReadOutputLevel(ValueText(argument, option), &level) && level > p->OutputLevel) {
        p->OutputLevel = level;
    }
    WriteProgress("OutputLevel: '%d'\n", p->OutputLevel);
    WriteLevelDescription(p->OutputLevel);
}

// Serves every option whose value is a single text. The table row says through its member pointers
// which string and which flag to fill, so a new option of this kind needs only a row.
void HandleText(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    if (!Recognise(p, option)) {
        return;
    }
    p->*option.Text = TakeText(argument, option);
    p->*option.Given = true;
    WriteProgress(option.Echo, (p->*option.Text).c_str());
}

void HandlePar(TParameter* p, const TOption& option, const std::string& argument,
               TArguments* extra) {
    // Must be taken before HandleText, which sets ParGiven. On a repeat HandleText warns and keeps
    // the first name, and no file is loaded. A parameter file that names itself with -PAR is thus
    // not read over and over.
    bool first = !p->ParGiven;
    HandleText(p, option, argument, extra);
    if (first) {
        LoadParameterFile(p->ParFileName, extra);
    }
}

void HandleLin(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    // The row for -LIN has no Given pointer, so no repeat is refused and the result can be
    // ignored. Each occurrence appends one more file name.
    Recognise(p, option);
    p->LinFileNames.push_back(TakeText(argument, option));
    // Validate uses this flag to rule out -GEL=NOSPERRE together with -LIN.
    p->LinGiven = true;
    WriteProgress(option.Echo, p->LinFileNames.back().c_str());
}

// Looks at nothing after the name: "-BILD=0" switches the option on just as "-BILD" does.
void HandleSwitch(TParameter* p, const TOption& option, const std::string&, TArguments*) {
    if (!Recognise(p, option)) {
        return;
    }
    p->*option.Given = true;
    WriteProgress("%s", option.Echo);
}

void HandleStrecke(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    if (!Recognise(p, option)) {
        return;
    }
    if (!HasEquals(argument, option)) {
        WriteWarning(1226, "Es wurden keine Argumente für -STRECKE übergeben.\n"
                           "Das Format lautet korrekt -STRECKE=<Von>,<Bis>.\n");
    }
    // The loader turns the range into stations: each bound must give one.
    const TValuePlace place = AtOption("beim Parameter -STRECKE");
    double value = 0;
    // Either bound may be missing. In "-STRECKE=,3" the text starts with a comma, no number is
    // read and only the upper bound is set. The result of KmToStationBound is dropped on purpose;
    // the field keeps kilometres.
    if (ReadNumber(ValueText(argument, option), &value)) {
        KmToStationBound(value, place);
        p->StreckeVon = value;
        p->StreckeVonGiven = true;
    }
    // No option name holds a comma, so the first one found in the whole argument separates the
    // bounds. In "-STRECKE=1,2" it is at position 10 and the second number starts at 11.
    size_t comma = argument.find(',');
    if (comma != std::string::npos && ReadNumber(TextFrom(argument, comma + 1), &value)) {
        KmToStationBound(value, place);
        p->StreckeBis = value;
        p->StreckeBisGiven = true;
    }
    // Set even when neither bound could be read, so a later -STRECKE is refused as a repeat.
    p->StreckeGiven = true;
    WriteProgress("Strecke: Von = %s, Bis = %s\n",
                  Shown(p->StreckeVonGiven, p->StreckeVon, "%.3f km").c_str(),
                  Shown(p->StreckeBisGiven, p->StreckeBis, "%.3f km").c_str());
}

void HandleDist(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    if (!Recognise(p, option)) {
        return;
    }
    if (!HasEquals(argument, option)) {
        WriteWarning(1226, "Es wurden keine Argumente für -DIST übergeben.\n"
                           "Das Format lautet korrekt -DIST=<Abstand>.\n");
    }
    double kilometres = 0;
    // A bare "-DIST" arrives here with a null text and fails with 1229 after the warning, because
    // this option has no default to fall back on.
    if (!ReadNumber(ValueText(argument, option), &kilometres)) {
        WriteError(1229, "Das Argumente für -DIST konnte nicht verarbeitet werden.\n"
                         "Das Format lautet korrekt -DIST=<Abstand>.\n");
    }
    p->DistGiven = true;
    p->Dist = KmToCmDistance(kilometres, AtOption("beim Parameter -DIST"));
    WriteProgress("Gewünschter Abstand der Profile: %.3f km\n", kilometres);
}

void HandleRaster(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    if (!Recognise(p, option)) {
        return;
    }
    double metres = 0;
    if (!HasEquals(argument, option) || !ReadNumber(ValueText(argument, option), &metres)) {
        WriteError(1455, "Das Argument für -RASTER konnte nicht verarbeitet werden.\n"
                         "Das Format lautet korrekt -RASTER=<Zellgröße in m>.\n");
    }
    // Written as a negation so that NaN, which sscanf can read from "nan", is refused along with
    // zero and negative sizes.
    if (!(metres > 0)) {
        WriteError(1456,
                   "Die Zellgröße %g m bei -RASTER ist nicht größer als Null.\n"
                   "Bitte eine Zellgröße über 0 m angeben, z. B. -RASTER=1.\n",
                   metres);
    }
    p->RasterGiven = true;
    p->RasterCellSize = metres;
    WriteProgress("Raster mit Zellen von %.3f m werden gespeichert\n", metres);
}

// More threads than this would only cost their memory.
constexpr long long kMostThreads = 1024;

void HandleThreads(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    if (!Recognise(p, option)) {
        return;
    }
    long long threads = 0;
    const char* start = nullptr;
    const char* end = HasEquals(argument, option)
                          ? ReadWideInteger(ValueText(argument, option), &threads, &start)
                          : nullptr;
    // Unlike -OUTPUT, the number must fill the whole value: "-THREADS=4x" and "-THREADS=4,5" are
    // errors. Blanks at the end do not matter, as the argument was trimmed.
    if (end == nullptr || *end != '\0') {
        WriteError(1460, "Das Argument für -THREADS konnte nicht verarbeitet werden.\n"
                         "Das Format lautet korrekt -THREADS=<Anzahl>.\n");
    }
    // Tested on the wide value, so the cast to int below cannot lose anything.
    if (threads < 1 || threads > kMostThreads) {
        WriteError(1461,
                   "Die Anzahl %lld bei -THREADS liegt nicht zwischen 1 und %lld.\n"
                   "Bitte eine Anzahl in diesem Bereich angeben, z. B. -THREADS=4.\n",
                   threads, kMostThreads);
    }
    p->ThreadsGiven = true;
    p->Threads = static_cast<int>(threads);
    WriteProgress("Es wird mit %d Threads gerechnet\n", p->Threads);
}

// Shared by the three conversions in HandleDelta, so that their messages name the same place.
constexpr const char* kDeltaPlace = "beim Parameter -DELTA";

void HandleDelta(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    if (!Recognise(p, option)) {
        return;
    }
    if (!HasEquals(argument, option)) {
        WriteWarning(1108, "Es wurden keine Argumente für -DELTA übergeben.\n"
                           "Das Format lautet korrekt -DELTA=<Von>,<Bis>,<Diff>.\n");
        // Returns before DeltaGiven is set, here and for the missing first comma. After "-DELTA=5"
        // a later, complete -DELTA is therefore still accepted.
        return;
    }
    size_t firstComma = argument.find(',');
    if (firstComma == std::string::npos) {
        WriteWarning(1108, "Es wurden nicht genug Argumente für den Parameter -DELTA übergeben.\n"
                           "Das Format lautet korrekt -DELTA=<Von>,<Bis>,<Diff>.\n");
        return;
    }
    size_t secondComma = argument.find(',', firstComma + 1);
    if (secondComma == std::string::npos) {
        WriteError(1209, "Es wurden nicht genau 2 Kommata beim Parameter -DELTA verwendet.\n"
                         "Das Format lautet korrekt -DELTA=<Von>,<Bis>,<Diff>.\n");
    }
    double metres = 0;
    // Each of the three values may be left empty and then stays not given. "-DELTA=1,,0.5" has its
    // commas at positions 8 and 9: the text from 9 on is ",0.5", which is no number, so <Bis>
    // stays open, while the text from 10 on gives <Diff> 0.5.
    if (ReadNumber(ValueText(argument, option), &metres)) {
        p->DeltaVonGiven = true;
        p->DeltaVon = MetresToWsp(metres, AtOption(kDeltaPlace));
    }
    if (ReadNumber(TextFrom(argument, firstComma + 1), &metres)) {
        p->DeltaBisGiven = true;
        p->DeltaBis = MetresToWsp(metres, AtOption(kDeltaPlace));
    }
    if (ReadNumber(TextFrom(argument, secondComma + 1), &metres)) {
        p->DeltaDiffGiven = true;
        p->DeltaDiff = MetresToCm(metres, AtOption(kDeltaPlace));
    }
    p->DeltaGiven = true;
    // Shows the stored values converted back to metres, not the text entered, so the user sees
    // what the program will work with.
    WriteProgress("Delta: Von = %s Bis = %s Diff = %s\n",
                  Shown(p->DeltaVonGiven, CmToMetres(p->DeltaVon), "%.2f").c_str(),
                  Shown(p->DeltaBisGiven, CmToMetres(p->DeltaBis), "%.2f").c_str(),
                  Shown(p->DeltaDiffGiven, CmToMetres(p->DeltaDiff), "%.2f").c_str());
}

void HandleGel(TParameter* p, const TOption& option, const std::string& argument, TArguments*) {
    if (!Recognise(p, option)) {
        return;
    }
    // Set before the value is looked at, so a bare -GEL counts as given and does not cause warning
    // 1118 as well.
    p->GelGiven = true;
    if (!HasEquals(argument, option)) {
        WriteWarning(1105, "Es wurden keine Argumente für -GEL übergeben.\n"
                           "Das Format lautet korrekt -GEL=<SPERRE|NOSPERRE>.\n"
                           "Gelände wirkt als Sperre.\n");
        p->Sperre = true;
        return;
    }
    const char* value = ValueText(argument, option);
    // Only the beginning is compared, in all upper or all lower case; "Sperre" ends in error 1214.
    // The order of the two tests is free, since NOSPERRE does not begin with SPERRE.
    if (std::strncmp(value, "SPERRE", 6) == 0 || std::strncmp(value, "sperre", 6) == 0) {
        p->Sperre = true;
    } else if (std::strncmp(value, "NOSPERRE", 8) == 0 || std::strncmp(value, "nosperre", 8) == 0) {
        p->Sperre = false;
    } else {
        WriteError(1214, "Es wurden weder SPERRE noch NOSPERRE mit -GEL verwendet.\n"
                         "Das Format lautet korrekt -GEL=<SPERRE|NOSPERRE>.\n");
    }
    WriteProgress(p->Sperre ? "Gelände wirkt als Sperre\n" : "Gelände wirkt nicht als Sperre\n");
}

// Supplies the wording of error 1207 shared by the file options. given and text may be null only
// with a handler that does not use them, as HandleLin.
TOption FileOption(const char* name, THandler handle, bool TParameter::*given,
                   std::string TParameter::*text, const char* echo) {
    return {name, handle, given, echo, text, "kein Dateiname", "<Dateiname>"};
}

TOption SwitchOption(const char* name, bool TParameter::*flag, const char* echo) {
    return {name, HandleSwitch, flag, echo};
}

// Matched in this order: -WSPTAG must come before -WSP.
const std::vector<TOption>& OptionTable() {
    using P = TParameter;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. If -WSP came first, it would catch "-WSPTAG=x", find "T" where "=" is expected and
    // stop with error 1207.
    static const std::vector<TOption> table = {
        {"-OUTPUT", HandleOutput},
        FileOption("-PAR", HandlePar, &P::ParGiven, &P::ParFileName, "Parameterdatei: '%s'\n"),
        {"-STRECKE", HandleStrecke, &P::StreckeGiven},
        {"-DIST", HandleDist, &P::DistGiven},
        SwitchOption("-SAVETRI", &P::SaveTri, "Triangulation wird gespeichert\n"),
        SwitchOption("-SAVE2DM", &P::Save2dm, "2DM-Netz wird gespeichert\n"),
        SwitchOption("-SAVESOL", &P::SaveSol, "Wasserstände werden als SOL-Datei gespeichert\n"),
        {"-RASTER", HandleRaster, &P::RasterGiven},
        SwitchOption("-BILD", &P::Bild, "Vorschaubild wird gespeichert\n"),
        {"-THREADS", HandleThreads, &P::ThreadsGiven},
        {"-DELTA", HandleDelta, &P::DeltaGiven},
        {"-GEL", HandleGel, &P::GelGiven},
        FileOption("-DGM", HandleText, &P::DgmGiven, &P::DgmFileName, "DGM-Datei: '%s'\n"),
        FileOption("-PRO", HandleText, &P::ProGiven, &P::ProFileName, "Profillagen-Datei: '%s'\n"),
        {"-WSPTAG", HandleText, &P::WspTagGiven, "WSP-Bezeichner: '%s'\n", &P::WspTag,
         "keine Zeichenkette", "<Bezeichnung>"},
        FileOption("-WSP", HandleText, &P::WspGiven, &P::WspFileName, "WSP-Datei: '%s'\n"),
        FileOption("-LIN", HandleLin, nullptr, nullptr, "Bruch- und Sperr-Datei: '%s'\n"),
        FileOption("-ACHSE", HandleText, &P::AchseGiven, &P::AchseFileName,
                   "Gewässerachse: '%s'\n"),
        FileOption("-GEBIET", HandleText, &P::GebietGiven, &P::GebietFileName,
                   "Hydraulische Grenze: '%s'\n"),
        FileOption("-AUSGABE", HandleText, &P::AusgabeGiven, &P::AusgabeFileName,
                   "Ausgabe-Datei: '%s'\n"),
    };
    return table;
}

// Handles one argument or one parameter file line alike. extra is only handed on, for HandlePar to
// fill.
void EvaluateArgument(TParameter* p, const std::string& given, TArguments* extra) {
    const std::string argument = Trim(given);
    if (argument.empty()) {
        return;
    }
    // A leading apostrophe marks a remark that is shown to the user; the characters tested next
    // mark remarks that are dropped silently.
    if (argument[0] == '\'') {
        WriteProgress("%s\n", argument.c_str() + 1);
        return;
    }
    if (argument[0] == '#' || argument[0] == '/' || argument[0] == ';') {
        return;
    }
    for (const TOption& option : OptionTable()) {
        if (BeginsWithName(argument, option.Name)) {
            option.Handle(p, option, argument, extra);
            // The first matching row ends the search, which is why the order of the table matters.
            return;
        }
    }
    // Skipped without the warning for unknown text that follows.
    if (argument[0] == '$') {
        return;
    }
    WriteWarning(1124,
                 "Eine unbekannte Zeichenkette '%s' wurde als Parameter übergeben.\n"
                 "Die Zeichenkette wird ignoriert.\n",
                 argument.c_str());
}

// The first missing option throws, so only one is named per run; the appended list therefore shows
// all four that are needed.
void RequireOption(bool given, const char* name, int code) {
    if (!given) {
        WriteError(code, "Der Parameter %s wurde nicht angegeben.\n%s", name, kRequiredOptions);
    }
}

// Compares the values only where they were given, since the others say nothing about the user's
// input. With all three present, 100, 300 and 50 pass, and 100, 300 and 0 are error 1212.
void CheckDelta(const TParameter& p) {
    if (p.DeltaVonGiven && p.DeltaBisGiven && p.DeltaVon > p.DeltaBis) {
        WriteError(1210, "Das Argument <Von> ist größer als das Argument <Bis>.\n"
                         "Die Reihenfolge der Argumente wurde wahrscheinlich nicht beachtet.\n"
                         "Zuerst kommt <Von>, dann <Bis>, und dann <Diff>\n");
    }
    if (p.DeltaDiffGiven && p.DeltaDiff < 0) {
        WriteError(1211, "Das Argument <Diff> ist kleiner als Null.\n");
    }
    if (!p.DeltaVonGiven || !p.DeltaBisGiven || !p.DeltaDiffGiven) {
        return;
    }
    // Both ends may lie anywhere in the int range.
    long long range = static_cast<long long>(p.DeltaBis) - p.DeltaVon;
    // A range of zero with a <Diff> of zero is allowed and describes a single level; it also
    // passes the next test, as 0 is not less than 0.
    if (range > 0 && p.DeltaDiff <= 0) {
        WriteError(1212, "Das Argument <Diff> darf nur dann Null sein, wenn <Von> und <Bis> "
                         "gleich sind.\n");
    }
    if (range < p.DeltaDiff) {
        WriteWarning(1113, "Das Argument <Diff> ist größer als die Differenz zwischen <Von> und "
                           "<Bis>.\nDies ist nicht sinnvoll.\n"
                           "Es wird nur eine Abstufung mit dem Wert <Von> generiert.\n");
    }
}

// Only announces the defaults: p is const, and no field is filled in here.
void WarnAboutDefaults(const TParameter& p) {
    if (!p.AusgabeGiven) {
        WriteWarning(1117, "Der Parameter -AUSGABE wurde nicht angegeben.\n"
                           "Es wird als Ausgabedateiname KAVENTO.SHP benutzt.\n");
    }
    if (!p.GelGiven) {
        WriteWarning(1118, "Der Parameter -GEL wurde nicht angegeben.\n"
                           "Es wird -GEL=SPERRE angenommen.\n");
    }
    if (!p.DeltaVonGiven) {
        WriteWarning(1119, "Der Parameter -DELTA oder sein Argument <Von> wurden nicht "
                           "angegeben.\nEs wird <Von> als Null angenommen.\n");
    }
    if (!p.DeltaBisGiven) {
        WriteWarning(1120, "Der Parameter -DELTA oder sein Argument <Bis> wurden nicht "
                           "angegeben.\nEs wird <Bis> als der maximale Wasserstand angenommen.\n");
    }
    if (!p.DeltaDiffGiven) {
        WriteWarning(1121, "Der Parameter -DELTA oder sein Argument <Diff> wurden nicht "
                           "angegeben.\nEs wird <Diff> als (<Bis> minus <Von>) geteilt durch 10 "
                           "angenommen.\n");
    }
}

// Runs after all arguments, because the checks combine options that may come in any order.
void Validate(TParameter* p) {
    RequireOption(p->DgmGiven, "-DGM", 1202);
    RequireOption(p->ProGiven, "-PRO", 1203);
    RequireOption(p->WspGiven, "-WSP", 1204);
    RequireOption(p->AchseGiven, "-ACHSE", 1230);
    // Corrects Sperre rather than stopping. Doing this in the handlers would miss the case where
    // -GEL=NOSPERRE follows -LIN.
    if (p->LinGiven && !p->Sperre) {
        WriteWarning(1115, "-GEL=NOSPERRE wurde zusammen mit -LIN=<Dateiname> verwendet.\n"
                           "Dies liefert keine sinnvollen Ergebnisse.\n"
                           "Es wird daher -GEL=SPERRE angenommen.\n");
        p->Sperre = true;
    }
    CheckDelta(*p);
    WarnAboutDefaults(*p);
}

} // namespace

// Returns the upper-case spellings in table order, as copies the caller may keep.
std::vector<std::string> ParameterOptionNames() {
    std::vector<std::string> names;
    for (const TOption& option : OptionTable()) {
        names.emplace_back(option.Name);
    }
    return names;
}

TParameter::TParameter(int argc, const char* const* argv) {
    WriteProgress("->Auswertung der Kommandozeilen-Parameter gestartet\n");
    if (argc <= 0 || argv == nullptr) {
        WriteError(1201, "Es wurden keine Parameter übergeben.\n"
                         "Wenigstens die Parameter -DGM=<DGM-Datei>, -PRO=<Profil-Datei>, "
                         "-ACHSE=<Achse-Datei> und -WSP=<Wasserstands-Datei>\n"
                         "müssen angegeben werden.\n");
    }
    TArguments extra;
    // Starts at 1 because argv[0] is by convention the program name. A call without options passes
    // the test above and fails in Validate with error 1202.
    for (int i = 1; i < argc; ++i) {
        EvaluateArgument(this, argv[i], &extra);
    }
    // A copy of each line: evaluating it may append to the list.
    for (size_t i = 0; i < extra.size(); ++i) {
        const std::string line = extra[i];
        EvaluateArgument(this, line, &extra);
    }
    // Must follow both loops; a required option may come from the parameter file alone.
    Validate(this);
    WriteProgress("<-Auswertung der Kommandozeilen-Parameter beendet\n");
}

} // namespace floodlib
