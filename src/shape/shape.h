#pragma once
// The shapefile and dBASE layer over shapelib. Every shapefile (".shp" with
// its index ".shx") and every dBASE table (".dbf") the library reads or writes
// is opened or created here, with the name turned into a native one
// (NativeFileName) and shown as given in every message of the callers.
//
// Operations whose shapelib behaviour is what the library needs are called
// under their shapelib names: SHPGetInfo, SHPReadObject, SHPDestroyObject,
// SHPTypeName, SHPCreateSimpleObject, SHPRewindObject, SHPClose,
// DBFGetRecordCount, DBFGetFieldCount, DBFReadDoubleAttribute,
// DBFReadStringAttribute (blanks around the text removed, valid until the
// next read), DBFWriteIntegerAttribute, DBFWriteDoubleAttribute,
// DBFWriteNULLAttribute (a numeric field filled with '*', which readers take
// for NULL), DBFClose.
// Where the library needs another behaviour, the layer's function below has a
// name of its own and callers use it instead of shapelib's:
//
//   instead of        use              why
//   SHPOpen           OpenShapeFile    native name; the .shp file code is checked
//   SHPCreate         CreateShapeFile  native name
//   DBFOpen           OpenTable        native name
//   DBFCreate         CreateTable      native name
//   DBFGetFieldIndex  FindColumn       first 10 characters, A-Z without case
//   DBFGetFieldInfo   GetColumnType    every numeric column without decimals is
//                                      an integer column; TFieldType values
//   DBFAddField       AddColumn        refuses what a table cannot hold;
//                                      TFieldType values
//   SHPWriteObject    AppendShape      unknown types and failed writes are
//                                      critical errors
//
// SHPAppendPoint, SHPAppendPolygon and SHPReserveRecords are the layer's own
// writers for the point and polygon records of the library's output;
// RecordsInTable counts the records a table's file really holds and
// RecordsClaimedByIndex those a shapefile's index claims.
//
// Opening and creating report nothing: a failure returns null and the caller
// reports it. Every failed create, write, flush or close of a file created or
// opened for update is also noted with its errno (NoteWriteFailure,
// base/write_failure.h), those that shapelib passes over included. Numbers in tables are converted
// by the C library in the current locale; the program keeps the "C" numeric locale. shapelib
// allocates its handles, objects and record indexes itself; those blocks are not part of the
// tracked memory (report/memory.h).

#include <memory>
#include <shapefil.h>
#include <string>

namespace floodlib {

// The attribute column types as the library sees them.
enum class TFieldType : unsigned char {
    FTString = 0,
    FTInteger = 1,
    FTDouble = 2,
    FTLogical = 3,
    FTInvalid = 4
};

// Closes a shapefile with SHPClose, which writes the headers of the ".shp"
// and ".shx" and the record index.
struct TShapeFileClose {
    void operator()(SHPHandle file) const { SHPClose(file); }
};
// Closes a table with DBFClose, which writes its header and pending record.
struct TTableClose {
    void operator()(DBFHandle table) const { DBFClose(table); }
};
// Own an open shapefile or table and close it when they go out of scope, so
// that the files get valid headers also when an error ends the writing.
using TShapeFileHandle = std::unique_ptr<SHPInfo, TShapeFileClose>;
using TTableHandle = std::unique_ptr<DBFInfo, TTableClose>;

// Releases a shape object from SHPReadObject or SHPCreateSimpleObject.
struct TShapeObjectRelease {
    void operator()(SHPObject* object) const { SHPDestroyObject(object); }
};
// Owns one shape object; null when the record could not be read.
using TShapeObject = std::unique_ptr<SHPObject, TShapeObjectRelease>;

// Opens the shapefile of fileName's base name for access ("rb" to read): the
// extension is replaced, ".shp" is tried before ".SHP" and ".shx" before
// ".SHX"; the base name's letters are kept. Null when either file cannot be
// opened or either does not begin with the shapefile file code 9994.
SHPHandle OpenShapeFile(const std::string& fileName, const char* access);

// The number of records the header of the index (".shx", then ".SHX") of
// fileName's base name claims; 0 when it cannot be read. shapelib opens an
// index that claims from a million to 256 million records with the number
// its file holds (SHPGetInfo), and refuses one that claims fewer or more but
// holds less.
long long RecordsClaimedByIndex(const std::string& fileName);

// Creates (or truncates) the ".shp" and ".shx" of fileName's base name for
// shapes of shapeType (SHPT_*); the handle is open for update until SHPClose,
// which writes both headers and the index. Null when a file cannot be created.
SHPHandle CreateShapeFile(const std::string& fileName, int shapeType);

// Opens the ".dbf" (then ".DBF") of fileName's base name; null on failure.
DBFHandle OpenTable(const std::string& fileName, const char* access);

// The number of whole records the table's file holds behind its header (its
// size measured now); what its header claims may be more.
int RecordsInTable(DBFHandle table);

// Creates the ".dbf" of fileName's base name; null on failure.
DBFHandle CreateTable(const std::string& fileName);

// Index of the first column whose name equals name in its first 10
// characters, the letters A to Z compared without regard to case; -1 if none.
int FindColumn(DBFHandle table, const char* name);

// Type of a column: 'N', 'F' and 'D' columns are FTDouble with decimals and
// FTInteger without, 'L' is FTLogical, everything else FTString; FTInvalid
// for a column out of range. name (at least 12 characters) receives the name
// without trailing blanks; name, width and decimals may each be null.
TFieldType GetColumnType(DBFHandle table, int column, char* name, int* width, int* decimals);

// Adds a column and returns its index; the name is cut to 10 characters.
// -1 when the table holds records already, when decimals are given for a type
// other than FTDouble, when width is below 1 or the type is FTInvalid.
int AddColumn(DBFHandle table, const char* name, TFieldType type, int width, int decimals);

// Appends object through shapelib and returns the new record's index. An
// object type that is none of the fourteen shape types is critical error 1374;
// a failed write is critical error 1417 (the handle is left as it is).
int AppendShape(SHPHandle file, SHPObject* object);

// Appends a 2-D point record at (x, y) (file units, metres here) and returns
// its index. The file must be an SHPT_POINT file; otherwise the program stops
// with an assertion. A failed seek or write is critical error 795.
int SHPAppendPoint(SHPHandle file, double x, double y);

// Appends object as a 2-D polygon or polyline record, reading only nSHPType,
// nParts, panPartStart, nVertices, padfX, padfY and the X/Y extents (never Z,
// M or part types), and returns its index. The object's type must equal the
// file's or be SHPT_NULL; otherwise the program stops with an assertion. A
// failed seek or write is critical error 1097.
int SHPAppendPolygon(SHPHandle file, const SHPObject* object);

// Makes room in the record index for at least count records.
void SHPReserveRecords(SHPHandle file, int count);

// Capacity of the record index after growing from capacity: ×1.3 + 100.
int GrownRecordCapacity(int capacity);

} // namespace floodlib
