#pragma once
// Water levels per station from a dBASE table, a WST table or a free-format
// text table. Each level becomes a TProfil without vertices carrying only
// Station (km × 10000) and Wsp (m × 100), both rounded half away from zero.
// Where a station occurs twice, the first level read wins (warning 3119 in
// the text readers, 2111 in the dBASE reader). levels may already hold
// entries; their stations count as taken. A null levels is a critical error
// of the file module. Every failure throws (report/report.h); levels then
// holds what was stored before. The text readers read their lines in pieces
// of at most kLinePieceLength characters (file/text_file.h); the rest of a
// longer line arrives as the next line.

#include "xy/profiles.h"

#include <string>

namespace floodlib {

// Chooses the reader by the extension of fileName (any case): ".DBF",
// ".WST", or ".TXT"/".DAT"/".ASC"; any other is error 1227. columnTag names
// the WST column to read and is ignored by the other readers. Returns true.
bool LoadWsp(const std::string& fileName, TProfilList* levels, const std::string& columnTag,
             int debug);

// Free-format text: a header line naming the station column (STATION,
// KILOMETER, KM in three spellings) and the level column (WSP, WASSERSTAND),
// then one line per level; tokens are separated by blanks and tabs, decimal
// commas are accepted. Errors: 2201 (cannot open), 2214 (unclosed quote),
// 2215 (header or data line with fewer than two values), 2216 (no number in
// a known column). Returns true.
bool LoadWspTxt(const std::string& fileName, TProfilList* levels, int debug);

// WST table: the column count in line 1, comment lines beginning with "*",
// an optional "*!column-bez-text" line naming the columns (quoted names may
// hold blanks, \" and \\), a header line with 9-character column names, and
// data lines with the station first and column i in characters 9i to 9i+7.
// columnTag (trimmed) selects the column; a data line without a number in
// it is left out. Errors: 2201, 1 (no first line, no column count, no
// station in a data line), 2220 (tag not found), 2221 (bad backslash
// sequence), 2214 (unclosed quoted name). Returns true.
bool LoadWspWst(const std::string& fileName, TProfilList* levels, const std::string& columnTag,
                int debug);

// dBASE table (fileName with its extension exchanged for ".dbf") with a
// floating-point station field and a floating-point level field. Errors:
// 2201, 2204 (no record), 2206 (no field), 2208 (no station field), 2207 (no
// level field), 2210 (field not floating point). Returns true.
bool LoadWspDbf(const std::string& fileName, TProfilList* levels, int debug);

} // namespace floodlib
