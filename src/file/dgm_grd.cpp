/*
 * Reads six header lines in fixed order and then one stream of columns times rows values, each of
 * which may become a node at its cell's centre. Line breaks among the values carry no meaning: the
 * running index of a value alone gives its column and row. The header is fully checked before the
 * first value is read, so the loop can rely on positive counts and a positive, finite cell size.
 * Cells without data and cells outside the boundary use up an index but no node number.
 */
#include "file/dgm.h"

#include "base/text.h"
#include "file/dgm_read.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/nodes.h"
#include "xy/units.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace floodlib {

namespace {

// A value token holds at most this many characters; a longer one is no
// number this reader accepts.
constexpr int kTokenLength = 999;

struct TGridHeader {
    int Cols = 0;
    int Rows = 0;
    double West = 0.0;  // xll, m
    double South = 0.0; // yll, m
    // True when West and South name the centre of the south-west cell instead of its outer corner.
    bool Centred = false;
    double CellSize = 0.0;
    double NoData = 0.0;
};

// The next header line, upper-cased; error 2298 naming its number when the
// file ends before it.
std::string ReadHeaderLine(FILE* file, int number, const std::string& fileName) {
    TLinePiece line;
    if (!ReadLinePiece(file, line))
        WriteError(2298, "Konnte die %d. Kopfzeile in der Datei '%s' nicht lesen\n", number,
                   fileName.c_str());
    // Upper case lets the keywords match in any spelling; numbers such as "1e3" or "nan" remain
    // readable.
    return ToUpperCase(line);
}

// The text in keywords completes the German sentence, so it has to bring its own "nicht" or "weder
// ... noch".
[[noreturn]] void KeywordMissing(int number, const char* keywords, const std::string& fileName) {
    WriteError(2215,
               "Konnte in der %d. Kopfzeile der Datei '%s'\n%s gefolgt von einer Zahl lesen\n",
               number, fileName.c_str(), keywords);
}

[[noreturn]] void CountNotPositive(const char* what, int count, const std::string& fileName) {
    WriteError(3209,
               "In der Datei '%s' ist %s (%d) kleiner gleich Null.\n%s muss immer positiv sein.\n",
               fileName.c_str(), what, count, what);
}

// The count after keyword at the beginning of line, as "<keyword>%d" reads
// it; false when there is none. Error 3257 naming the digits when they lie
// outside the int range (which "%d" would not store as given).
bool ReadHeaderCount(const std::string& line, const char* keyword, const char* what, int* count,
                     const std::string& fileName) {
    const size_t length = std::strlen(keyword);
    // The line is already upper-cased, so keyword must be given in capitals. For "NCOLS 120" the
    // number is read from the text behind the fifth character.
    if (line.compare(0, length, keyword) != 0)
        return false;
    long long value = 0;
    const char* digits = nullptr;
    const char* end = ReadWideInteger(line.c_str() + length, &value, &digits);
    if (end == nullptr)
        return false;
    // A count of 3000000000 ends here with error 3257 instead of being cut to some other int.
    if (value < INT_MIN || value > INT_MAX)
        WriteError(3257,
                   "In der Datei '%s' ist %s (%.*s) keine ganze Zahl von -2147483648 bis "
                   "2147483647.\n",
                   fileName.c_str(), what, static_cast<int>(end - digits), digits);
    *count = static_cast<int>(value);
    return true;
}

TGridHeader ReadGridHeader(FILE* file, const std::string& fileName) {
    TGridHeader header;
    const char* name = fileName.c_str();
    if (!ReadHeaderCount(ReadHeaderLine(file, 1, fileName), "NCOLS", "NCols", &header.Cols,
                         fileName))
        KeywordMissing(1, "nicht das Schlüsselwort 'ncols'", fileName);
    if (header.Cols < 1)
        CountNotPositive("NCols", header.Cols, fileName);
    if (!ReadHeaderCount(ReadHeaderLine(file, 2, fileName), "NROWS", "NRows", &header.Rows,
                         fileName))
        KeywordMissing(2, "nicht das Schlüsselwort 'nrows'", fileName);
    if (header.Rows < 1)
        CountNotPositive("NRows", header.Rows, fileName);

    const std::string west = ReadHeaderLine(file, 3, fileName);
    // The corner form is tried first; only when it does not match is the centre form tried, and
    // its success sets Centred for both axes.
    if (std::sscanf(west.c_str(), "XLLCORNER%lf", &header.West) != 1) {
        if (std::sscanf(west.c_str(), "XLLCENTER%lf", &header.West) != 1)
            KeywordMissing(
                3, "weder das Schlüsselwort 'xllcorner'\nnoch das Schlüsselwort 'xllcenter'",
                fileName);
        header.Centred = true;
    }
    const std::string south = ReadHeaderLine(file, 4, fileName);
    // The fourth line must be of the same kind as the third, because one flag decides the shift of
    // x and y together: xllcenter followed by yllcorner is error 2215.
    if (header.Centred) {
        if (std::sscanf(south.c_str(), "YLLCENTER%lf", &header.South) != 1)
            KeywordMissing(4, "nicht das Schlüsselwort 'yllcenter'", fileName);
    } else if (std::sscanf(south.c_str(), "YLLCORNER%lf", &header.South) != 1) {
        KeywordMissing(4, "nicht das Schlüsselwort 'yllcorner'", fileName);
    }

    if (std::sscanf(ReadHeaderLine(file, 5, fileName).c_str(), "CELLSIZE%lf", &header.CellSize) !=
        1)
        KeywordMissing(5, "nicht das Schlüsselwort 'cellsize'", fileName);
    // Written as a negation so that NaN is refused too; a test for <= 0 would let it pass.
    if (!(header.CellSize > 0.0))
        WriteError(3211,
                   "In der Datei '%s' ist CellSize (%.2f) kleiner gleich Null.\nCellSize muss "
                   "immer positiv sein.\n",
                   name, header.CellSize);
    // Infinity passes the test above, but no finite cell centre could be computed from it.
    if (std::isinf(header.CellSize))
        WriteError(3254,
                   "In der Datei '%s' ist CellSize (%f) keine endliche Zahl.\nCellSize muss "
                   "immer eine endliche Zahl sein.\n",
                   name, header.CellSize);
    if (std::sscanf(ReadHeaderLine(file, 6, fileName).c_str(), "NODATA_VALUE%lf", &header.NoData) !=
        1)
        KeywordMissing(6, "nicht das Schlüsselwort 'nodata_value'", fileName);
    return header;
}

// The next white-space separated token into token (kTokenLength + 1 bytes);
// false at the end of the file and for a token longer than kTokenLength.
bool ReadToken(FILE* file, char* token) {
    // The width inside the format string cannot use the constant, so this stops the build when
    // only one of them is changed.
    static_assert(kTokenLength == 999, "the width in the format is the token length");
    if (std::fscanf(file, "%999s", token) != 1)
        return false;
    // A shorter token ended at white space or the end of the file. One of exactly 999 characters
    // may have been cut off, which only the next character can tell. Consuming that character
    // loses nothing when it is white space, as the next read would skip it.
    if (std::strlen(token) < static_cast<size_t>(kTokenLength))
        return true;
    const int next = std::fgetc(file);
    return next == EOF || std::isspace(next);
}

// A cell without data is no terrain node; a NODATA value "nan" marks the
// cells that hold NaN.
bool IsNoData(double height, double noData) {
    // NaN never equals itself, so the comparison alone would miss a NODATA value of NaN.
    return height == noData || (std::isnan(noData) && std::isnan(height));
}

void WriteGridCounter(unsigned read, unsigned total, const TNodeList* nodes, int kept) {
    WriteProgress("%d von %d Werten gelesen, %d von %d Knoten im Speicher\n",
                  static_cast<int>(read), static_cast<int>(total), static_cast<int>(nodes->size()),
                  kept);
}

} // namespace

bool LoadDgmGrd(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' als GRD gestartet\n", fileName.c_str());
    TFileHandle file = OpenForReading(fileName);
    const TGridHeader grid = ReadGridHeader(file.get(), fileName);

    // Widened before multiplying: 50000 by 50000 cells are 2500000000, more than an int holds. The
    // limit is INT_MAX because value numbers are passed on as int.
    const long long cells = static_cast<long long>(grid.Cols) * grid.Rows;
    if (cells > INT_MAX)
        WriteError(3209,
                   "In der Datei '%s' sind NCols (%d) mal NRows (%d) zu viele Werte.\nEs sind "
                   "höchstens %d Werte möglich.\n",
                   fileName.c_str(), grid.Cols, grid.Rows, INT_MAX);
    const unsigned total = static_cast<unsigned>(cells);
    const unsigned cols = static_cast<unsigned>(grid.Cols);
    // With a cell size of 10 m, corner coordinates are moved by 5 m to reach the centre; centre
    // coordinates stay as they are.
    const double centreShift = grid.Centred ? 0.0 : grid.CellSize * 0.5;

    char token[kTokenLength + 1];
    int kept = 0;
    for (unsigned i = 0; i < total;) {
        if (!ReadToken(file.get(), token))
            WriteError(2298, "Konnte den %d. Wert in der Datei '%s' nicht lesen\n",
                       static_cast<int>(i + 1), fileName.c_str());
        // A decimal comma is turned into a point before parsing, so "12,5" is read as 12.5.
        for (char* c = std::strchr(token, ','); c != nullptr; c = std::strchr(c + 1, ','))
            *c = '.';
        // With 4 columns, i = 9 is column 1 of row 2, both counted from 0.
        const unsigned column = i % cols, row = i / cols;
        const double x = column * grid.CellSize + grid.West + centreShift;
        // Row 0 is the northernmost. With 3 rows, a cell size of 10, South 100 and corner
        // coordinates, row 0 lies at y = 125 and row 2 at 105.
        const double y =
            (grid.Rows - 1) * grid.CellSize + grid.South - row * grid.CellSize + centreShift;
        double height;
        if (std::sscanf(token, "%lf", &height) != 1)
            WriteError(2298, "Konnte den %d. Wert in der Datei '%s' nicht lesen\n",
                       static_cast<int>(i + 1), fileName.c_str());
        // Raised before the continue below, which would otherwise repeat the index; from here on i
        // counts values from 1, as the messages do.
        i++;
        if (CounterDue(debug, i, 10000, 100000))
            WriteGridCounter(i, total, nodes, kept);
        if (IsNoData(height, grid.NoData))
            continue;
        // The number kept + 1 is used up only when the node is really added, so a cell outside the
        // boundary leaves it to the next one.
        if (AddTerrainPoint(nodes, boundary, kept + 1, x, y, height,
                            AtValue(fileName.c_str(), static_cast<int>(i))))
            kept++;
    }
    WriteGridCounter(total, total, nodes, kept);
    file.reset();
    WriteProgress("<-Laden des DGM in Datei '%s' als GRD beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
