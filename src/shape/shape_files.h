#pragma once
// TShapeFiles: the open-check-close pattern of the shapefile readers. A
// reader opens the shapefile and/or the table of one base name, runs its
// checks in its own order, and every failed check closes both files before
// the error is reported. The destructor closes whatever is still open, so
// both files are closed on every path, also when a later step throws.
//
//   TShapeFiles files(fileName);
//   files.OpenShp();                              // 2201; 2231
//   files.OpenDbf();                              // 2201, shapefile closed; 2230
//   files.RequireShapes();                        // 2204
//   files.RequireShapeType({SHPT_ARC, SHPT_ARCZ, SHPT_ARCM}, 2213, kMessage);
//   files.RequireRecords();                       // 2204
//   files.RequireEqualCounts();                   // 2205
//   files.RequireFields(k2206Message);            // 2206
//   const char* found = nullptr;
//   int column = files.FindField({"STATION", "Station"}, &found);
//   files.Require(column >= 0, 2208, k2208Message, files.DbfName.c_str());
//   files.RequireFieldType(column, TFieldType::FTDouble, 2210, k2210Message, found);
//   for (int i = 0; i < files.ShapeCount; i++) {
//       TShapeObject shape = files.ReadObject(i);
//       ...
//   }
//   files.Close();
//
// All errors are WriteError (report/report.h) and throw.

#include "shape/shape.h"

#include <initializer_list>
#include <string>

namespace floodlib {

class TShapeFiles {
public:
    // The names as the messages show them: fileName with its extension
    // replaced by ".shp" and ".dbf" (ExchangeFileExt).
    explicit TShapeFiles(const std::string& fileName);
    ~TShapeFiles();
    TShapeFiles(const TShapeFiles&) = delete;
    TShapeFiles& operator=(const TShapeFiles&) = delete;

    std::string ShpName;
    std::string DbfName;
    SHPHandle Shp = nullptr;
    DBFHandle Dbf = nullptr;
    // Filled by OpenShp (SHPGetInfo) and OpenDbf.
    int ShapeCount = 0;
    int ShapeType = SHPT_NULL;
    int RecordCount = 0;
    int FieldCount = 0;

    // Opens ShpName for reading; error 2201 "Konnte '%s' nicht zum Lesen
    // öffnen\n" with ShpName (the table is closed first). Error 2231 naming
    // both counts when the index claims more records than it holds.
    void OpenShp();
    // Opens DbfName for reading; error 2201 with DbfName (the shapefile is
    // closed first). Error 2230 naming both counts when the table claims more
    // records than its file holds (both files closed).
    void OpenDbf();
    // Closes what is open; safe to call more than once.
    void Close();

    // Closes both files and reports error code with the printf-style message.
    [[noreturn]] void Fail(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Fail unless condition holds.
    void Require(bool condition, int code, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // ShapeCount > 0, else 2204 with format (one %s: ShpName).
    void RequireShapes(const char* format = "Es sind keine Objekte in der Shape-Datei '%s'\n");
    // ShapeType is one of allowed, else code with format (two %s: the
    // SHPTypeName of the type, ShpName).
    void RequireShapeType(std::initializer_list<int> allowed, int code, const char* format);
    // RecordCount > 0, else 2204 "Es sind keine Objekte in der DBF-Datei '%s'\n".
    void RequireRecords();
    // ShapeCount == RecordCount, else 2205 "Shape-Datei '%s' und DBF-Datei '%s'
    // enthalten verschieden viele Objekte\n".
    void RequireEqualCounts();
    // FieldCount > 0, else 2206 with format (one %s: DbfName).
    void RequireFields(const char* format);

    // Index of the column that the first of names finds (FindColumn); that
    // name goes to *found (if found is given). -1 and *found null if none.
    int FindField(std::initializer_list<const char*> names, const char** found = nullptr) const;
    // The column's GetColumnType is type, else code with format (two %s:
    // DbfName, fieldName).
    void RequireFieldType(int column, TFieldType type, int code, const char* format,
                          const char* fieldName);

    // Record index of the open shapefile (SHPReadObject).
    TShapeObject ReadObject(int index) const;
};

} // namespace floodlib
