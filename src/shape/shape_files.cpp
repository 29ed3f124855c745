/*
 * Guards the readers of a shapefile and its table: each file is opened with a check that it holds
 * the records it claims, and the Require methods test the counts, types and columns found. Every
 * failed check runs through Fail, which closes both handles and then raises the error. OpenShp
 * must come before the checks on shapes and ReadObject, OpenDbf before those on records and
 * fields, because the counts start at 0 and the handles at null.
 */
#include "shape/shape_files.h"

#include "base/text.h"
#include "report/report.h"

#include <cstdarg>
#include <cstdio>

namespace floodlib {

namespace {

constexpr const char* kOpenFailedText = "Konnte '%s' nicht zum Lesen öffnen\n";

// Formats in two passes, the first only measuring the length. vsnprintf uses up the argument list
// it is given, so the measuring pass gets the copy. A negative length (encoding failure) gives an
// empty text.
std::string FormatText(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

} // namespace

TShapeFiles::TShapeFiles(const std::string& fileName)
    : ShpName(ExchangeFileExt(fileName, ".shp")), DbfName(ExchangeFileExt(fileName, ".dbf")) {}

TShapeFiles::~TShapeFiles() {
    Close();
}

void TShapeFiles::OpenShp() {
    Shp = OpenShapeFile(ShpName, "rb");
    if (Shp == nullptr) {
        Fail(2201, kOpenFailedText, ShpName.c_str());
    }
    double minBounds[4];
    double maxBounds[4];
    SHPGetInfo(Shp, &ShapeCount, &ShapeType, minBounds, maxBounds);
    // An index that claims 2000000 records but holds 1500000 is opened with ShapeCount 1500000 and
    // ends here in 2231; an unreadable claim counts as 0 and passes.
    const long long claimed = RecordsClaimedByIndex(ShpName);
    Require(claimed <= ShapeCount, 2231,
            "Die Shape-Datei '%s' soll %lld Objekte enthalten, ihr Index enthält aber nur %d.\n",
            ShpName.c_str(), claimed, ShapeCount);
}

void TShapeFiles::OpenDbf() {
    Dbf = OpenTable(DbfName, "rb");
    if (Dbf == nullptr) {
        Fail(2201, kOpenFailedText, DbfName.c_str());
    }
    RecordCount = DBFGetRecordCount(Dbf);
    FieldCount = DBFGetFieldCount(Dbf);
    // No loader reads records that the file does not hold.
    const int held = RecordsInTable(Dbf);
    Require(RecordCount <= held, 2230,
            "Die DBF-Datei '%s' soll %d Objekte enthalten, sie enthält aber nur %d.\n",
            DbfName.c_str(), RecordCount, held);
}

void TShapeFiles::Close() {
    if (Shp != nullptr) {
        SHPClose(Shp);
        Shp = nullptr;
    }
    if (Dbf != nullptr) {
        DBFClose(Dbf);
        Dbf = nullptr;
    }
}

void TShapeFiles::Fail(int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Formatted before Close, since an argument may point into memory that a handle owns. The
    // finished text goes on through "%s", so a percent sign in a file name is not taken for a
    // format.
    std::string text = FormatText(format, arguments);
    va_end(arguments);
    Close();
    WriteError(code, "%s", text.c_str());
}

void TShapeFiles::Require(bool condition, int code, const char* format, ...) {
    if (condition) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatText(format, arguments);
    va_end(arguments);
    Fail(code, "%s", text.c_str());
}

void TShapeFiles::RequireShapes(const char* format) {
    Require(ShapeCount > 0, 2204, format, ShpName.c_str());
}

void TShapeFiles::RequireShapeType(std::initializer_list<int> allowed, int code,
                                   const char* format) {
    for (int type : allowed) {
        if (type == ShapeType) {
            return;
        }
    }
    Fail(code, format, SHPTypeName(ShapeType), ShpName.c_str());
}

void TShapeFiles::RequireRecords() {
    Require(RecordCount > 0, 2204, "Es sind keine Objekte in der DBF-Datei '%s'\n",
            DbfName.c_str());
}

void TShapeFiles::RequireEqualCounts() {
    Require(ShapeCount == RecordCount, 2205,
            "Shape-Datei '%s' und DBF-Datei '%s' enthalten verschieden viele Objekte\n",
            ShpName.c_str(), DbfName.c_str());
}

void TShapeFiles::RequireFields(const char* format) {
    Require(FieldCount > 0, 2206, format, DbfName.c_str());
}

// The order of names decides, not that of the columns. *found is the caller's own spelling, not
// the one in the table.
int TShapeFiles::FindField(std::initializer_list<const char*> names, const char** found) const {
    for (const char* name : names) {
        int column = FindColumn(Dbf, name);
        if (column >= 0) {
            if (found != nullptr) {
                *found = name;
            }
            return column;
        }
    }
    if (found != nullptr) {
        *found = nullptr;
    }
    return -1;
}

void TShapeFiles::RequireFieldType(int column, TFieldType type, int code, const char* format,
                                   const char* fieldName) {
    // A missing column (-1) counts as FTInvalid and so fails for any real type.
    bool matches = GetColumnType(Dbf, column, nullptr, nullptr, nullptr) == type;
    Require(matches, code, format, DbfName.c_str(), fieldName);
}

TShapeObject TShapeFiles::ReadObject(int index) const {
    return TShapeObject(SHPReadObject(Shp, index));
}

} // namespace floodlib
