/*
 * Fills a TProfilList with water levels by river station from a free-format text, a WST table or a
 * dBASE table. LoadWsp picks the loader by file extension; the two text loaders take their lines
 * from a TLineReader and cut or change them in its buffer, while the dBASE loader reads records
 * through TShapeFiles. In all three, station and level are converted to integers and go through
 * StoreLevel, where the first level of a station wins. An error ends the load by an exception, and
 * levels stored up to then remain in the list.
 */
#include "file/wsp_loader.h"

#include "base/path.h"
#include "base/text.h"
#include "file/field_names.h"
#include "file/text_file.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "shape/shape_files.h"
#include "xy/units.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace floodlib {

namespace {

constexpr int kTxtNullListLine = 1899;
constexpr int kWstNullListLine = 2019;
constexpr int kDbfNullListLine = 2225;
constexpr const char* kNullListText = "ProfilListe ist undefiniert\n";

constexpr const char* kColumnNameMark = "*!column-bez-text";
// Counted from 0, the value of column c starts at character 9c and its header name one character
// earlier: column 1 has its name in characters 8 to 16 and its value in 9 to 16.
constexpr int kWstColumnWidth = 9;
constexpr int kWstValueWidth = 8;

bool DueWspCounter(int debug, int counter) {
    return CounterDue(debug, counter, 100, 1000);
}

// Stores one level; a station already present keeps its first level.
void StoreLevel(TProfilList* levels, int station, int wsp) {
    TProfil* level = new TProfil(station, wsp);
    // On success the list keeps the pointer; a duplicate is refused by insert and must be deleted
    // here. Stations are compared after conversion, so two km values that give the same integer
    // count as one station.
    if (!levels->insert(level).second) {
        delete level;
        WriteWarning(3119, "Für den Flusskilometer %.4f wurde der Wasserstand mehrmals angegeben\n",
                     StationKm(station));
    }
}

void WriteLinesLoaded(int lineNumber, const TProfilList* levels) {
    WriteProgress("%d Zeilen geladen, %d Wasserstände im Speicher\n", lineNumber,
                  static_cast<int>(levels->size()));
}

void WriteObjectsRead(int counted, int records, const TProfilList* levels) {
    WriteProgress("%d von %d Objekten gelesen, %d Wasserstände im Speicher\n", counted, records,
                  static_cast<int>(levels->size()));
}

// ------------------------------------------------------------ free-format text

// Calls visit(column, token) for the tokens of line, columns counted from 1,
// until visit returns false or the line ends. Splits the line in place.
template <class TVisit> void ForEachToken(char* line, TVisit visit) {
    // The end is fixed before the first cut, because strlen would afterwards stop at the zero byte
    // left behind the first token. For "1.5 7.2" the first token is cut at index 3 and the scan
    // goes on at 4; the second ends at 7, where next stays on the final zero byte and the loop
    // returns.
    char* const end = line + std::strlen(line);
    char* next = line;
    for (int column = 1;; ++column) {
        next = SkipSpaces(next);
        if (*next == '\0') {
            return;
        }
        char* token = CutToken(next);
        char* cut = token + std::strlen(token);
        if (!visit(column, token)) {
            return;
        }
        // A token that ran to the end of the line has no separator to step over.
        next = cut < end ? cut + 1 : end;
    }
}

struct TTextColumns {
    int Station = 0;
    int Level = 0;
};

// Finds both columns in either order: "NAME STATION WSP" gives Station 2 and Level 3. The scan
// stops at the second hit, so later names are not looked at.
TTextColumns FindTextColumns(char* header) {
    TTextColumns columns;
    int matches = 0;
    ForEachToken(header, [&](int column, const char* token) {
        if (IsOneOf(token, kStationFieldNames)) {
            columns.Station = column;
            ++matches;
        } else if (IsOneOf(token, kWspFieldNames)) {
            columns.Level = column;
            ++matches;
        }
        return matches < 2;
    });
    if (matches < 2) {
        WriteError(2215, "Nicht genug Informationen in der ersten Zeile\nEs müssen die "
                         "Feldnamen STATION und WSP vorkommen.\n");
    }
    return columns;
}

double ReadTextNumber(const char* token, int column) {
    double value = 0.0;
    // Only the start of the token has to be a number; "12.5m" gives 12.5.
    if (std::sscanf(token, "%lf", &value) != 1) {
        WriteError(2216, "Konnte keine Zahl in Spalte %d erkennen\n", column);
    }
    return value;
}

void ReadTextLevel(char* line, int lineNumber, const TTextColumns& columns,
                   const std::string& fileName, TProfilList* levels) {
    double km = 0.0;
    double level = 0.0;
    int values = 0;
    // Tokens of other columns are passed over unread and may hold text. A blank line delivers no
    // value and ends in error 2215 like a line that is too short.
    ForEachToken(line, [&](int column, const char* token) {
        if (column == columns.Station) {
            km = ReadTextNumber(token, column);
            ++values;
        } else if (column == columns.Level) {
            level = ReadTextNumber(token, column);
            ++values;
        }
        return values < 2;
    });
    if (values < 2) {
        WriteError(2215,
                   "Nicht genug Informationen in der Zeile %d.\nEs müssen die Feldnamen STATION "
                   "und WSP vorkommen.\n",
                   lineNumber);
    }
    const TValuePlace place = AtLine(fileName.c_str(), lineNumber);
    // Both conversions are finished before StoreLevel allocates anything, so an error in either
    // leaves the list as it was.
    const int station = KmToStation(km, place);
    StoreLevel(levels, station, MetresToWsp(level, place));
}

// ------------------------------------------------------------------ WST table

// Characters first to first + count - 1 of line; what lies beyond its end is
// empty.
std::string FixedField(const char* line, long long first, long long count) {
    // The positions are 64-bit, because nine times a large column number could overflow an int. A
    // field that starts inside the line but runs past its end comes back shortened.
    const long long length = static_cast<long long>(std::strlen(line));
    if (first >= length) {
        return std::string();
    }
    return std::string(line + first, static_cast<size_t>(std::min(count, length - first)));
}

[[noreturn]] void TagNotFound(const std::string& fileName, int lineNumber, const std::string& tag) {
    WriteError(2220, "Konnte in Datei '%s' in der Zeile %d nicht die Kennung '%s' finden\n",
               fileName.c_str(), lineNumber, tag.c_str());
}

// The name at *cursor of a column-name line, plain (up to the next blank) or
// in double quotes with \\ and \" as escapes; *cursor ends behind it.
std::string ReadColumnName(const char** cursor, const std::string& fileName, int lineNumber) {
    const char* c = *cursor;
    std::string name;
    if (*c != '"') {
        while (*c != '\0' && *c != ' ') {
            name += *c++;
        }
        *cursor = c;
        return name;
    }
    const char* const opening = c++;
    for (; *c != '"'; ++c) {
        // The line ends inside the quotes, or right behind a backslash.
        if (*c == '\0' || (*c == '\\' && c[1] == '\0')) {
            WriteError(2214, "Zeichenkette '%s' nicht korrekt geschlossen", opening);
        }
        if (*c == '\\') {
            // Steps onto the escaped character, which the test above has shown to exist. It is
            // then added like any other, so an escaped quote does not end the loop: "a\"b" gives
            // a"b.
            ++c;
            if (*c != '\\' && *c != '"') {
                WriteError(2221,
                           "Das Zeichen '\\' leitet in Datei '%s' in Zeile %d eine nicht gültige "
                           "Steuersequenz ('\\%c' ein)\n",
                           fileName.c_str(), lineNumber, *c);
            }
        }
        name += *c;
    }
    *cursor = c + 1;
    return name;
}

// The column of a "*!column-bez-text" line whose trimmed name is tag, or 0.
int FindNamedColumn(const char* line, int columnCount, const std::string& tag,
                    const std::string& fileName, int lineNumber) {
    // The line must begin with the mark, which LoadWspWst checks. For the names A and "B 1" the
    // tag B 1 gives 2. When columnCount names were read without a match, the result is 0 and the
    // caller goes on searching; a line that runs out of names earlier ends in error 2220.
    const char* cursor = line + std::strlen(kColumnNameMark);
    for (int column = 1; column <= columnCount; ++column) {
        if (*cursor == '\0') {
            TagNotFound(fileName, lineNumber, tag);
        }
        while (*cursor == ' ') {
            ++cursor;
        }
        if (Trim(ReadColumnName(&cursor, fileName, lineNumber)) == tag) {
            return column;
        }
    }
    return 0;
}

// The column of the header line whose trimmed 9-character name (characters
// 9i-1 to 9i+7) is tag, or 0.
int FindHeaderColumn(const char* line, int columnCount, const std::string& tag) {
    const long long length = static_cast<long long>(std::strlen(line));
    for (long long column = 1; column <= columnCount; ++column) {
        long long first = kWstColumnWidth * column - 1;
        // Every later name lies beyond the line and is empty.
        if (first >= length && !tag.empty()) {
            return 0;
        }
        // For column 2 the name is taken from characters 17 to 25, counted from 0, and a name cut
        // short by the line's end is compared as far as it goes.
        if (Trim(FixedField(line, first, kWstColumnWidth)) == tag) {
            return static_cast<int>(column);
        }
    }
    return 0;
}

// Stores the level of a data line; false, and nothing stored, when its field
// in column is empty.
bool ReadWstLevel(char* line, int lineNumber, int column, const std::string& fileName,
                  TProfilList* levels) {
    // Has to come before both reads, since sscanf would stop at a comma and take 12,5 as 12.
    CommasToPoints(line);
    double km = 0.0;
    if (std::sscanf(line, "%lf", &km) != 1) {
        WriteError(1, "Konnte in Datei '%s' in der Zeile %d nicht die Station lesen\n",
                   fileName.c_str(), lineNumber);
    }
    // The station is the number the line begins with, but the level is taken from its fixed place:
    // column 2 means characters 18 to 25, counted from 0.
    std::string field =
        FixedField(line, static_cast<long long>(kWstColumnWidth) * column, kWstValueWidth);
    double level = 0.0;
    // A blank field gives EOF and a field of text gives 0; both leave the station without a level
    // instead of ending the load.
    if (std::sscanf(field.c_str(), "%lf", &level) != 1) {
        return false;
    }
    const TValuePlace place = AtLine(fileName.c_str(), lineNumber);
    const int station = KmToStation(km, place);
    StoreLevel(levels, station, MetresToWsp(level, place));
    return true;
}

int ReadWstColumnCount(TLineReader* reader, const std::string& fileName) {
    if (!reader->Next()) {
        WriteError(1, "Konnte in der Datei '%s' die erste Zeile nicht lesen\n", fileName.c_str());
    }
    int columnCount = 0;
    if (std::sscanf(reader->Line, "%d", &columnCount) != 1) {
        WriteError(1,
                   "Konnte in der Datei '%s' in der ersten Zeile die Anzahl der Spalten nicht "
                   "lesen\n",
                   fileName.c_str());
    }
    return columnCount;
}

} // namespace

bool LoadWsp(const std::string& fileName, TProfilList* levels, const std::string& columnTag,
             int debug) {
    WriteProgress("->Laden der Wasserstände gestartet\n");
    // Upper case makes the choice independent of how the extension is written, so ".wst" and
    // ".WST" take the same branch. columnTag matters to that branch alone.
    const std::string ext = ToUpperCase(GetFileExt(fileName));
    bool loaded = false;
    if (ext == ".DBF") {
        loaded = LoadWspDbf(fileName, levels, debug);
    } else if (ext == ".WST") {
        loaded = LoadWspWst(fileName, levels, columnTag, debug);
    } else if (ext == ".TXT" || ext == ".DAT" || ext == ".ASC") {
        loaded = LoadWspTxt(fileName, levels, debug);
    } else {
        WriteError(1227,
                   "Ungültige Dateinamenserweiterung '%s' beim Dateinamen '%s' für den Parameter "
                   "-WSP\nErlaubt sind nur WSP, DBF, TXT, DAT oder ASC\n",
                   ext.c_str(), fileName.c_str());
    }
    WriteProgress("<-Laden der Wasserstände beendet\n");
    return loaded;
}

bool LoadWspTxt(const std::string& fileName, TProfilList* levels, int debug) {
    WriteProgress("->Laden der Wasserstände im ASCII-Format gestartet\n");
    if (levels == nullptr) {
        WriteCriticalError(kFileFile, kTxtNullListLine, kNullListText);
    }
    TFileHandle file = OpenForReading(fileName);
    TLineReader reader(file.get());
    TTextColumns columns;
    // An empty file passes without error: the loop does not run and the list stays as it was.
    while (reader.Next()) {
        CommasToPoints(reader.Line);
        // The header has to fit into the first piece, because a remainder would arrive as number 2
        // and be read as data.
        if (reader.Number == 1) {
            columns = FindTextColumns(reader.Line);
            continue;
        }
        ReadTextLevel(reader.Line, reader.Number, columns, fileName, levels);
        if (DueWspCounter(debug, reader.Number)) {
            WriteLinesLoaded(reader.Number, levels);
        }
    }
    WriteLinesLoaded(reader.Number, levels);
    file.reset();
    WriteProgress("<-Laden der Wasserstände im ASCII-Format beendet\n");
    return true;
}

bool LoadWspWst(const std::string& fileName, TProfilList* levels, const std::string& columnTag,
                int debug) {
    WriteProgress("->Laden der Wasserstände im WST-Format gestartet\n");
    if (levels == nullptr) {
        WriteCriticalError(kFileFile, kWstNullListLine, kNullListText);
    }
    // Column names are trimmed before the comparison, so the tag has to be as well.
    const std::string tag = Trim(columnTag);
    TFileHandle file = OpenForReading(fileName);
    TLineReader reader(file.get());
    const int columnCount = ReadWstColumnCount(&reader, fileName);

    // 0 until the wanted column is known. If a column-name line gives column 2, the next line that
    // is no comment is skipped as the header and the one after it is data. Without such a line,
    // the first line that is no comment is searched as the header.
    int column = 0;
    // Set by a column-name line: the next line that is no comment is the
    // header line, not data.
    bool headerPending = false;
    while (reader.Next()) {
        if (std::strncmp(reader.Line, kColumnNameMark, std::strlen(kColumnNameMark)) == 0) {
            headerPending = true;
            int named = FindNamedColumn(reader.Line, columnCount, tag, fileName, reader.Number);
            // A later column-name line may move the column; one without the tag keeps the column
            // found before.
            if (named != 0) {
                column = named;
            }
        }
        // Column-name lines start with '*' too and end here. Comments between such a line and its
        // header leave headerPending set.
        if (reader.Line[0] == '*') {
            continue;
        }
        if (column == 0) {
            column = FindHeaderColumn(reader.Line, columnCount, tag);
            if (column == 0) {
                TagNotFound(fileName, reader.Number, tag);
            }
            // The header line searched here is the one a column-name line
            // announced; the data begin with the next line.
            headerPending = false;
            continue;
        }
        if (headerPending) {
            headerPending = false;
            continue;
        }
        // A line left out writes nothing, not even the counter.
        if (ReadWstLevel(reader.Line, reader.Number, column, fileName, levels) &&
            DueWspCounter(debug, reader.Number)) {
            WriteLinesLoaded(reader.Number, levels);
        }
    }
    WriteLinesLoaded(reader.Number, levels);
    file.reset();
    WriteProgress("<-Laden der Wasserstände im WST-Format beendet\n");
    return true;
}

bool LoadWspDbf(const std::string& fileName, TProfilList* levels, int debug) {
    WriteProgress("->Laden der Wasserstände im DBF-Format gestartet\n");
    if (levels == nullptr) {
        WriteCriticalError(kFileFile, kDbfNullListLine, kNullListText);
    }
    TShapeFiles files(fileName);
    files.OpenDbf();
    files.RequireRecords();
    files.RequireFields("In der DBF-Datei %s' sind keine Attribute definiert\nEs müssen aber "
                        "mindestens die Attibute GEW und STATION definiert sein.\n");
    const char* stationName = nullptr;
    const int stationColumn = files.FindField(kStationFieldNames, &stationName);
    files.Require(stationColumn >= 0, 2208,
                  "In der DBF-Datei '%s' ist das Attribut 'STATION' nicht definiert\nEs muss aber "
                  "vorhanden sein.\n",
                  files.DbfName.c_str());
    const char* wspName = nullptr;
    const int wspColumn = files.FindField(kWspFieldNames, &wspName);
    files.Require(wspColumn >= 0, 2207,
                  "In der DBF-Datei %s' ist das Attribut 'WSP' nicht definiert\nEs muss aber "
                  "vorhanden sein.\n",
                  files.DbfName.c_str());
    // Shared by both type checks, with the name from FindField filling the second place.
    constexpr const char* kNotFloatingText =
        "In der DBF-Datei '%s' ist der Attribut-Typ des Attributes '%s' nicht Fliesskommazahl.\n";
    files.RequireFieldType(stationColumn, TFieldType::FTDouble, 2210, kNotFloatingText,
                           stationName);
    files.RequireFieldType(wspColumn, TFieldType::FTDouble, 2210, kNotFloatingText, wspName);

    int counted = 0;
    for (int i = 0; i < files.RecordCount; ++i) {
        const TValuePlace place = AtRecord(files.DbfName.c_str(), i + 1);
        const int station = KmToStation(DBFReadDoubleAttribute(files.Dbf, i, stationColumn), place);
        const int wsp = MetresToWsp(DBFReadDoubleAttribute(files.Dbf, i, wspColumn), place);
        // Looked up here and not left to StoreLevel, so that a repeated station brings warning
        // 2111 with the file name instead of 3119. Stations that were in the list before the call
        // count as well.
        if (levels->FindByStation(station) != nullptr) {
            WriteWarning(2111,
                         "In der DBF-Datei '%s' kommt der Wasserstand (%.4f) mehrfach vor.\nEs "
                         "wird nur die erste Definition berücksichtigt.\n",
                         files.DbfName.c_str(), StationKm(station));
            continue;
        }
        StoreLevel(levels, station, wsp);
        // Skipped records are not counted: 10 records with 2 repeated stations end as 8 of 10.
        ++counted;
        if (DueWspCounter(debug, counted)) {
            WriteObjectsRead(counted, files.RecordCount, levels);
        }
    }
    WriteObjectsRead(counted, files.RecordCount, levels);
    files.Close();
    WriteProgress("<-Laden der Wasserstände im DBF-Format beendet\n");
    return true;
}

} // namespace floodlib
