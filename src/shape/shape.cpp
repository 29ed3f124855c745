/*
 * Puts a layer over shapelib for reading and writing shapefiles and their attribute tables. File
 * access runs through hooks: files opened for reading alone get a wrapper that skips needless
 * seeks, the others one that notes failures under the file's name. Points and polygons are
 * appended without shapelib's own writer: EnterRecord claims a place in the handle's index, the
 * Put functions compose the bytes, WriteRecordBytes stores them, and then the bounds are widened.
 * AppendShape leaves that work to SHPWriteObject. Failed opens and creates return null, while a
 * failed record write throws through WriteCriticalError.
 */
#include "shape/shape.h"

#include "base/path.h"
#include "base/text.h"
#include "base/write_failure.h"
#include "report/memory.h"
#include "report/report.h"
#include "report/source_files.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace floodlib {

namespace {

// WriteCriticalError prints these numbers after "Zeile:". They are constants and not __LINE__, so
// moving code in this file leaves the messages unchanged.
constexpr int kAppendPointLine = 795;
constexpr int kAppendPolygonLine = 1097;
constexpr int kUnknownTypeLine = 1374;
constexpr int kWriteObjectLine = 1417;
constexpr const char* kWriteFailedText = "Error in fseek() or fwrite().\n";

constexpr int kFieldNameLength = 10;
constexpr int kRecordHeaderBytes = 8;
// 8 bytes of record header, 4 of shape type and two doubles: 8 + 4 + 16 = 28.
constexpr int kPointRecordBytes = 28;
// The part of a polygon record that does not depend on its size: 8 header, 4 type, 32 for the box
// of four doubles, and 4 each for the part and vertex counts, together 52.
constexpr int kPolygonFixedBytes = 52;
// The shapefile file code, big-endian at the start of .shp and .shx.
constexpr unsigned char kFileCode[4] = {0x00, 0x00, 0x27, 0x0a};

// Opening and creating report nothing themselves, and a failed append is
// reported by the layer's own critical error; shapelib's messages about these
// are dropped, those about records it cannot read stay.
bool LibraryQuiet = false;

void ReportLibraryError(const char* message) {
    if (!LibraryQuiet) {
        std::fprintf(stderr, "%s\n", message);
    }
}

// The static is filled once, on first use. The wrappers below call these hooks for the real file
// access, so they must never be replaced by the wrappers themselves.
const SAHooks& DefaultHooks() {
    static const SAHooks hooks = [] {
        SAHooks defaults;
        SASetupDefaultHooks(&defaults);
        return defaults;
    }();
    return hooks;
}

// A file created or opened for update, with its name, so that every failed
// create, write, seek or close is noted with the file it concerns (NoteWriteFailure):
// shapelib ignores those of the headers and of the last buffered bytes.
struct TWritingFile {
    SAFile File;
    std::string Name;
};

// shapelib only stores an SAFile and passes it back to the hooks, so the pointer can stand for a
// wrapper. It must reach no hook but those of the same set: the default hooks would take the
// wrapper for a stream.
TWritingFile* AsWritingFile(SAFile file) {
    return reinterpret_cast<TWritingFile*>(file);
}

SAFile OpenWritingFile(const char* fileName, const char* access) {
    SAFile file = DefaultHooks().FOpen(fileName, access);
    if (file == nullptr) {
        NoteWriteFailure(fileName, errno);
        return nullptr;
    }
    // The wrapper belongs to the open file and is deleted by CloseWritingFile.
    return reinterpret_cast<SAFile>(new TWritingFile{file, fileName});
}

SAOffset ReadFromWritingFile(void* buffer, SAOffset size, SAOffset count, SAFile handle) {
    return DefaultHooks().FRead(buffer, size, count, AsWritingFile(handle)->File);
}

SAOffset WriteToWritingFile(void* buffer, SAOffset size, SAOffset count, SAFile handle) {
    TWritingFile* file = AsWritingFile(handle);
    const SAOffset done = DefaultHooks().FWrite(buffer, size, count, file->File);
    // Both numbers count elements, not bytes, so one element written in part shows up as 0 of 1.
    if (done != count) {
        NoteWriteFailure(file->Name, errno);
    }
    return done;
}

// A seek writes out what the stream holds, so it fails as a write does.
SAOffset SeekInWritingFile(SAFile handle, SAOffset offset, int whence) {
    TWritingFile* file = AsWritingFile(handle);
    const SAOffset result = DefaultHooks().FSeek(file->File, offset, whence);
    if (result != 0) {
        NoteWriteFailure(file->Name, errno);
    }
    return result;
}

SAOffset TellWritingFile(SAFile handle) {
    return DefaultHooks().FTell(AsWritingFile(handle)->File);
}

// A failed flush keeps the bytes in the stream, so the close fails with them
// and notes the failure.
int FlushWritingFile(SAFile handle) {
    return DefaultHooks().FFlush(AsWritingFile(handle)->File);
}

int CloseWritingFile(SAFile handle) {
    TWritingFile* file = AsWritingFile(handle);
    const int result = DefaultHooks().FClose(file->File);
    if (result != 0) {
        NoteWriteFailure(file->Name, errno);
    }
    // The wrapper goes even when the close failed, because the handle cannot be used again; its
    // Name is needed for the note, so this comes last.
    delete file;
    return result;
}

SAHooks* LayerHooks() {
    static SAHooks hooks = [] {
        // Starting from a copy keeps the defaults for the hooks that are not replaced below.
        SAHooks writing = DefaultHooks();
        writing.FOpen = OpenWritingFile;
        writing.FRead = ReadFromWritingFile;
        writing.FWrite = WriteToWritingFile;
        writing.FSeek = SeekInWritingFile;
        writing.FTell = TellWritingFile;
        writing.FFlush = FlushWritingFile;
        writing.FClose = CloseWritingFile;
        writing.Error = ReportLibraryError;
        return writing;
    }();
    return &hooks;
}

// A file opened only for reading, with the position its stream stands at
// while that is known: shapelib seeks before every record, and a seek to
// where the stream already stands is skipped (the standard library's costs a
// system call each time).
struct TReadingFile {
    SAFile File;
    // Counted in bytes from the start of the file; set to 0 and without meaning while
    // PositionKnown is false.
    SAOffset Position;
    bool PositionKnown;
};

TReadingFile* AsReadingFile(SAFile file) {
    return reinterpret_cast<TReadingFile*>(file);
}

SAFile OpenReadingFile(const char* fileName, const char* access) {
    SAFile file = DefaultHooks().FOpen(fileName, access);
    if (file == nullptr)
        return nullptr;
    // A newly opened stream stands at 0, so even a first seek to the start can be skipped.
    return reinterpret_cast<SAFile>(new TReadingFile{file, 0, true});
}

// The position moves on by whole transfers; after a short one it is unknown.
void AdvanceBy(TReadingFile* file, SAOffset size, SAOffset wanted, SAOffset done) {
    // A short transfer may still have moved the stream: asking for one element of 100 bytes with
    // 40 left returns 0 but consumes the 40. Only a complete transfer gives a sure new position,
    // size times done further on.
    if (done == wanted)
        file->Position += size * done;
    else
        file->PositionKnown = false;
}

SAOffset ReadFromReadingFile(void* buffer, SAOffset size, SAOffset count, SAFile handle) {
    TReadingFile* file = AsReadingFile(handle);
    const SAOffset done = DefaultHooks().FRead(buffer, size, count, file->File);
    AdvanceBy(file, size, count, done);
    return done;
}

SAOffset WriteToReadingFile(void* buffer, SAOffset size, SAOffset count, SAFile handle) {
    TReadingFile* file = AsReadingFile(handle);
    const SAOffset done = DefaultHooks().FWrite(buffer, size, count, file->File);
    AdvanceBy(file, size, count, done);
    return done;
}

SAOffset SeekInReadingFile(SAFile handle, SAOffset offset, int whence) {
    TReadingFile* file = AsReadingFile(handle);
    // After a short read the position is unknown, so the next seek is a real one, which also
    // clears the stream's end-of-file state.
    if (whence == SEEK_SET && file->PositionKnown && offset == file->Position)
        return 0;
    const SAOffset result = DefaultHooks().FSeek(file->File, offset, whence);
    // Seeks relative to the end or to the current place leave the position unknown, since the
    // resulting offset is not computed here. TellReadingFile then asks the stream, and the next
    // successful SEEK_SET makes the position known again.
    file->PositionKnown = result == 0 && whence == SEEK_SET;
    file->Position = file->PositionKnown ? offset : 0;
    return result;
}

SAOffset TellReadingFile(SAFile handle) {
    TReadingFile* file = AsReadingFile(handle);
    return file->PositionKnown ? file->Position : DefaultHooks().FTell(file->File);
}

int FlushReadingFile(SAFile handle) {
    return DefaultHooks().FFlush(AsReadingFile(handle)->File);
}

int CloseReadingFile(SAFile handle) {
    TReadingFile* file = AsReadingFile(handle);
    const int result = DefaultHooks().FClose(file->File);
    delete file;
    return result;
}

// The layer's hooks with files that are opened only for reading.
SAHooks* ReadingHooks() {
    static SAHooks hooks = [] {
        // Copying the layer's hooks, not the defaults, keeps ReportLibraryError as the error
        // handler for files that are only read.
        SAHooks reading = *LayerHooks();
        reading.FOpen = OpenReadingFile;
        reading.FRead = ReadFromReadingFile;
        reading.FWrite = WriteToReadingFile;
        reading.FSeek = SeekInReadingFile;
        reading.FTell = TellReadingFile;
        reading.FFlush = FlushReadingFile;
        reading.FClose = CloseReadingFile;
        return reading;
    }();
    return &hooks;
}

// Reading and writing on one stream need a real seek between them, so only
// files opened to be read alone skip seeks.
SAHooks* HooksFor(const char* access) {
    // "rb" counts as reading alone; "rb+", "r+b" and "wb" do not and get the hooks that note
    // failures.
    const bool readOnly =
        std::strchr(access, 'r') != nullptr && std::strchr(access, '+') == nullptr;
    return readOnly ? ReadingHooks() : LayerHooks();
}

// Silences shapelib's messages for the length of a scope, also when an exception leaves it. The
// destructor sets the flag to false instead of restoring it, so instances must not be nested: the
// inner one would end the silence of the outer.
class TQuietLibrary {
public:
    TQuietLibrary() { LibraryQuiet = true; }
    ~TQuietLibrary() { LibraryQuiet = false; }
};

// shapelib 1.5 checks the file code of the index only.
bool BeginsWithFileCode(SHPHandle file) {
    unsigned char code[4] = {};
    // The handle's own hooks have to be used because fpSHP is a wrapper, not a plain stream. The
    // code is read as one element of four bytes, so a shorter file gives 0 and is refused.
    return file->sHooks.FSeek(file->fpSHP, 0, SEEK_SET) == 0 &&
           file->sHooks.FRead(code, sizeof(code), 1, file->fpSHP) == 1 &&
           std::memcmp(code, kFileCode, sizeof(code)) == 0;
}

// Ends the process in every build, whether or not NDEBUG is set. Nothing is thrown, so no catch
// block runs and no destructors of open scopes either.
[[noreturn]] void StopOnFailedAssertion(const char* condition) {
    std::fprintf(stderr, "Assertion failed: %s\n", condition);
    std::fflush(stderr);
    std::abort();
}

// Record bytes are composed byte by byte, so the host's byte order does not
// matter.
unsigned char* PutBigEndian32(unsigned char* at, std::int32_t value) {
    // The shift works on the unsigned bits, highest byte first: 0x270a becomes 00 00 27 0a. Like
    // the other Put functions this returns the place after the bytes written, so that calls can be
    // chained.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; i++) {
        at[i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
    }
    return at + 4;
}

unsigned char* PutLittleEndian32(unsigned char* at, std::int32_t value) {
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; i++) {
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    return at + 4;
}

unsigned char* PutLittleEndianDouble(unsigned char* at, double value) {
    std::uint64_t bits = 0;
    // Copies the bit pattern instead of converting the number. 1.0 has the bits 0x3ff0000000000000
    // and is stored as six zero bytes, then f0 and 3f.
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 8; i++) {
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    return at + 8;
}

void ResizeRecordIndex(SHPHandle file, int capacity) {
    // The index arrays belong to shapelib, which releases them with free().
    size_t bytes = sizeof(unsigned int) * static_cast<size_t>(capacity);
    void* offsets = std::realloc(file->panRecOffset, bytes);
    // realloc may have moved the first array and released the old one, so its new address is
    // stored before the second is tried. If the second fails, panRecSize still holds its old block
    // and nMaxRecords its old value, so the handle stays consistent when WriteError throws.
    if (offsets != nullptr) {
        file->panRecOffset = static_cast<unsigned int*>(offsets);
    }
    void* sizes = offsets != nullptr ? std::realloc(file->panRecSize, bytes) : nullptr;
    if (sizes == nullptr) {
        WriteError(9201, "Es steht nicht genug Arbeitsspeicher zur Verfügung\n");
    }
    file->panRecSize = static_cast<unsigned int*>(sizes);
    file->nMaxRecords = capacity;
}

// Counts a new record of recordBytes at the end of the .shp and returns its
// index; a record that would carry the file beyond the 32-bit offsets of the
// index is a failed write.
int EnterRecord(SHPHandle file, long long recordBytes, int failureLine) {
    // The sum is formed in 64 bits, so it cannot wrap before the comparison. A 28-byte record
    // still fits at a file size of 4294967267 and is refused one byte later. The second test keeps
    // nRecords + 1 below from overflowing.
    if (file->nFileSize + static_cast<unsigned long long>(recordBytes) > UINT_MAX ||
        file->nRecords == INT_MAX) {
        WriteCriticalError(kShapeFile, failureLine, kWriteFailedText);
    }
    if (file->nRecords + 1 > file->nMaxRecords) {
        ResizeRecordIndex(file, GrownRecordCapacity(file->nMaxRecords));
    }
    int index = file->nRecords++;
    // The old end of the file is where the record starts. A first point behind the 100-byte file
    // header gets offset 100 and size 28 - 8 = 20, and the end moves to 128. WriteRecordBytes
    // takes the offset from here, so the entry has to precede the write.
    file->panRecOffset[index] = file->nFileSize;
    file->panRecSize[index] = static_cast<unsigned int>(recordBytes - kRecordHeaderBytes);
    file->nFileSize += static_cast<unsigned int>(recordBytes);
    return index;
}

unsigned char* PutRecordHeader(unsigned char* at, int index, long long recordBytes) {
    // Record numbers in the file start at 1, while indexes start at 0. The length counts 16-bit
    // words without the header: a point stores (28 - 8) / 2 = 10.
    at = PutBigEndian32(at, index + 1);
    return PutBigEndian32(at, static_cast<std::int32_t>((recordBytes - kRecordHeaderBytes) / 2));
}

bool WriteRecordBytes(SHPHandle file, int index, const unsigned char* record, long long bytes) {
    // The record goes out as one element, so the hook returns 1 only for a complete write. The
    // const_cast is needed because the hook takes a plain void pointer; the bytes are only read.
    return file->sHooks.FSeek(file->fpSHP, file->panRecOffset[index], SEEK_SET) == 0 &&
           file->sHooks.FWrite(const_cast<unsigned char*>(record), static_cast<SAOffset>(bytes), 1,
                               file->fpSHP) == 1;
}

// The first record starts the bounds at its first vertex. (Taking bounds that
// are all 0.0 for "no record yet" would drop a first point at the origin.)
void StartBoundsAtFirstRecord(SHPHandle file, int index, double x, double y) {
    // Index 0 means that no earlier record has shaped the bounds, so whatever the handle held is
    // replaced. Axes 2 and 3, Z and M, start at 0.0 because the records written here carry
    // neither.
    if (index == 0) {
        file->adBoundsMin[0] = file->adBoundsMax[0] = x;
        file->adBoundsMin[1] = file->adBoundsMax[1] = y;
        file->adBoundsMin[2] = file->adBoundsMax[2] = 0.0;
        file->adBoundsMin[3] = file->adBoundsMax[3] = 0.0;
    }
}

// Bounds only ever grow here. A NaN fails both comparisons and leaves them as they are.
void WidenBound(SHPHandle file, int axis, double value) {
    if (value < file->adBoundsMin[axis]) {
        file->adBoundsMin[axis] = value;
    }
    if (value > file->adBoundsMax[axis]) {
        file->adBoundsMax[axis] = value;
    }
}

bool IsKnownShapeType(int type) {
    static const int kTypes[] = {SHPT_NULL,        SHPT_POINT,     SHPT_ARC,  SHPT_POLYGON,
                                 SHPT_MULTIPOINT,  SHPT_POINTZ,    SHPT_ARCZ, SHPT_POLYGONZ,
                                 SHPT_MULTIPOINTZ, SHPT_POINTM,    SHPT_ARCM, SHPT_POLYGONM,
                                 SHPT_MULTIPOINTM, SHPT_MULTIPATCH};
    for (int known : kTypes) {
        if (type == known) {
            return true;
        }
    }
    return false;
}

char UpperLetter(char c) {
    // Changes only the letters a to z and ignores the locale, so umlauts in field names must match
    // byte for byte.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameFieldName(const char* stored, const char* wanted) {
    // At most ten characters count, so a wanted "GELAENDEHOEHE" finds the stored "GELAENDEHO". A
    // name that ends earlier differs from the other at its terminator, which stops the loop before
    // it reads past either end.
    for (int i = 0; i < kFieldNameLength; i++) {
        if (UpperLetter(stored[i]) != UpperLetter(wanted[i])) {
            return false;
        }
        if (stored[i] == '\0') {
            return true;
        }
    }
    return true;
}

// shapelib 1.5 only strips blanks from a name of the full 11 characters.
void TrimTrailingBlanks(char* name) {
    size_t length = std::strlen(name);
    while (length > 0 && name[length - 1] == ' ') {
        name[--length] = '\0';
    }
}

// The scoped names belong to the layer's TFieldType, the plain ones returned to shapelib's
// enumeration. A type without a counterpart becomes FTInvalid.
DBFFieldType ShapelibFieldType(TFieldType type) {
    switch (type) {
    case TFieldType::FTString:
        return FTString;
    case TFieldType::FTInteger:
        return FTInteger;
    case TFieldType::FTDouble:
        return FTDouble;
    case TFieldType::FTLogical:
        return FTLogical;
    default:
        return FTInvalid;
    }
}

} // namespace

SHPHandle OpenShapeFile(const std::string& fileName, const char* access) {
    TQuietLibrary quiet;
    SHPHandle file = SHPOpenLL(NativeFileName(fileName).c_str(), access, HooksFor(access));
    if (file != nullptr && !BeginsWithFileCode(file)) {
        // The caller gets no handle for a refused file, so it has to be closed here.
        SHPClose(file);
        return nullptr;
    }
    return file;
}

long long RecordsClaimedByIndex(const std::string& fileName) {
    FILE* index = nullptr;
    for (const char* extension : {".shx", ".SHX"}) {
        index = OpenFile(ExchangeFileExt(fileName, extension), "rb");
        if (index != nullptr)
            break;
    }
    // A missing or unreadable index claims no records; the caller gets 0 and no message.
    if (index == nullptr)
        return 0;
    unsigned char length[4] = {};
    // The file length stands at byte 24 of the header.
    const bool read = std::fseek(index, 24, SEEK_SET) == 0 && std::fread(length, 4, 1, index) == 1;
    std::fclose(index);
    if (!read)
        return 0;
    // The file length in 16-bit words, big-endian; the header takes 100 bytes
    // and every record 8.
    const long long words = (static_cast<long long>(length[0] & 0x7f) << 24) | (length[1] << 16) |
                            (length[2] << 8) | length[3];
    // With three records the header gives 62 words, that is 124 bytes, and (124 - 100) / 8 = 3. A
    // length that covers no more than the header gives 0. The number is what the header says, not
    // what the file really holds.
    return words * 2 > 100 ? (words * 2 - 100) / 8 : 0;
}

SHPHandle CreateShapeFile(const std::string& fileName, int shapeType) {
    TQuietLibrary quiet;
    return SHPCreateLL(NativeFileName(fileName).c_str(), shapeType, LayerHooks());
}

DBFHandle OpenTable(const std::string& fileName, const char* access) {
    TQuietLibrary quiet;
    return DBFOpenLL(NativeFileName(fileName).c_str(), access, HooksFor(access));
}

// Counts the whole records that the file's size has room for, independent of the count in its
// header. With a header of 97 bytes, records of 20 and a size of 200, 103 / 20 gives 5.
int RecordsInTable(DBFHandle table) {
    SAHooks& hooks = table->sHooks;
    const SAOffset position = hooks.FTell(table->fp);
    if (hooks.FSeek(table->fp, 0, SEEK_END) != 0)
        return 0;
    const SAOffset size = hooks.FTell(table->fp);
    // Puts the stream back to where it stood before the jump to the end, so that the handle can be
    // used further as if nothing had happened.
    hooks.FSeek(table->fp, position, SEEK_SET);
    // SAOffset is unsigned, so a size below the header length must be sorted out before the
    // subtraction, which would otherwise wrap to a huge number. The first test prevents a division
    // by zero.
    if (table->nRecordLength < 1 || size <= static_cast<SAOffset>(table->nHeaderLength))
        return 0;
    const SAOffset held = (size - table->nHeaderLength) / table->nRecordLength;
    return held > INT_MAX ? INT_MAX : static_cast<int>(held);
}

DBFHandle CreateTable(const std::string& fileName) {
    TQuietLibrary quiet;
    // The code page that shapelib's DBFCreate writes.
    return DBFCreateLL(NativeFileName(fileName).c_str(), "LDID/87", LayerHooks());
}

// Returns the first column that matches, or -1. Names come through GetColumnType, so trailing
// blanks in the table do not hinder a match.
int FindColumn(DBFHandle table, const char* name) {
    int count = DBFGetFieldCount(table);
    for (int column = 0; column < count; column++) {
        char stored[XBASE_FLDNAME_LEN_READ + 1] = "";
        GetColumnType(table, column, stored, nullptr, nullptr);
        if (SameFieldName(stored, name)) {
            return column;
        }
    }
    return -1;
}

TFieldType GetColumnType(DBFHandle table, int column, char* name, int* width, int* decimals) {
    char stored[XBASE_FLDNAME_LEN_READ + 1] = "";
    int storedWidth = 0;
    int storedDecimals = 0;
    // For an invalid column the function leaves before touching the caller's variables. Otherwise
    // each of the three may be null when it is not wanted; name needs room for
    // XBASE_FLDNAME_LEN_READ + 1 characters.
    if (DBFGetFieldInfo(table, column, stored, &storedWidth, &storedDecimals) == FTInvalid) {
        return TFieldType::FTInvalid;
    }
    TrimTrailingBlanks(stored);
    if (name != nullptr) {
        std::strcpy(name, stored);
    }
    if (width != nullptr) {
        *width = storedWidth;
    }
    if (decimals != nullptr) {
        *decimals = storedDecimals;
    }
    // The type follows from the native letter and the decimals, never from the width: N with width
    // 15 and no decimals is an integer, N with 3 decimals a double. Dates count as numbers here,
    // and unlisted letters as strings.
    switch (DBFGetNativeFieldType(table, column)) {
    case 'N':
    case 'F':
    case 'D':
        return storedDecimals > 0 ? TFieldType::FTDouble : TFieldType::FTInteger;
    case 'L':
        return TFieldType::FTLogical;
    default:
        return TFieldType::FTString;
    }
}

int AddColumn(DBFHandle table, const char* name, TFieldType type, int width, int decimals) {
    // shapelib 1.5 would add columns to a table with records and accept
    // decimals for any type.
    if (DBFGetRecordCount(table) > 0 || width < 1 || type == TFieldType::FTInvalid ||
        (decimals != 0 && type != TFieldType::FTDouble)) {
        return -1;
    }
    return DBFAddField(table, name, ShapelibFieldType(type), width, decimals);
}

int AppendShape(SHPHandle file, SHPObject* object) {
    // The type is checked first, so an unknown one is reported with its number and nothing is
    // written.
    if (!IsKnownShapeType(object->nSHPType)) {
        WriteCriticalError(kShapeFile, kUnknownTypeLine, "Unbekannter Shape-Typ %d\n",
                           object->nSHPType);
    }
    TQuietLibrary quiet;
    // Index -1 tells shapelib to append a new record.
    int index = SHPWriteObject(file, -1, object);
    if (index < 0) {
        WriteCriticalError(kShapeFile, kWriteObjectLine, kWriteFailedText);
    }
    return index;
}

int SHPAppendPoint(SHPHandle file, double x, double y) {
    // Makes shapelib write the headers and the index anew when the file is closed; without it the
    // records appended here would be missing from them.
    file->bUpdated = 1;
    if (file->nShapeType != SHPT_POINT) {
        StopOnFailedAssertion("SHPT_POINT == psSHP->nShapeType");
    }
    int index = EnterRecord(file, kPointRecordBytes, kAppendPointLine);
    unsigned char record[kPointRecordBytes];
    unsigned char* at = PutRecordHeader(record, index, kPointRecordBytes);
    at = PutLittleEndian32(at, SHPT_POINT);
    at = PutLittleEndianDouble(at, x);
    PutLittleEndianDouble(at, y);
    if (!WriteRecordBytes(file, index, record, kPointRecordBytes)) {
        WriteCriticalError(kShapeFile, kAppendPointLine, kWriteFailedText);
    }
    // The bounds change only after the record has been written. Starting them has to come before
    // widening, or old values in the handle would remain part of the box.
    StartBoundsAtFirstRecord(file, index, x, y);
    WidenBound(file, 0, x);
    WidenBound(file, 1, y);
    WidenBound(file, 2, 0.0);
    WidenBound(file, 3, 0.0);
    return index;
}

int SHPAppendPolygon(SHPHandle file, const SHPObject* object) {
    file->bUpdated = 1;
    if (object->nSHPType != file->nShapeType && object->nSHPType != SHPT_NULL) {
        StopOnFailedAssertion(
            "psObject->nSHPType == psSHP->nShapeType || psObject->nSHPType == SHPT_NULL");
    }
    // One part with five vertices takes 52 + 4 + 80 = 136 bytes. The LL factors keep the products
    // in 64 bits, and the limit is INT_MAX because ReallocMemory takes an int.
    long long bytes = kPolygonFixedBytes + 4LL * object->nParts + 16LL * object->nVertices;
    if (bytes > INT_MAX) {
        WriteCriticalError(kShapeFile, kAppendPolygonLine, kWriteFailedText);
    }
    int index = EnterRecord(file, bytes, kAppendPolygonLine);
    char* record = ReallocMemory(static_cast<char*>(nullptr), static_cast<int>(bytes));
    unsigned char* at = PutRecordHeader(reinterpret_cast<unsigned char*>(record), index, bytes);
    at = PutLittleEndian32(at, object->nSHPType);
    at = PutLittleEndianDouble(at, object->dfXMin);
    at = PutLittleEndianDouble(at, object->dfYMin);
    at = PutLittleEndianDouble(at, object->dfXMax);
    at = PutLittleEndianDouble(at, object->dfYMax);
    at = PutLittleEndian32(at, object->nParts);
    at = PutLittleEndian32(at, object->nVertices);
    for (int part = 0; part < object->nParts; part++) {
        at = PutLittleEndian32(at, object->panPartStart[part]);
    }
    for (int vertex = 0; vertex < object->nVertices; vertex++) {
        // The object keeps x and y in two arrays, while the record stores them in pairs.
        at = PutLittleEndianDouble(at, object->padfX[vertex]);
        at = PutLittleEndianDouble(at, object->padfY[vertex]);
    }
    bool written = WriteRecordBytes(file, index, reinterpret_cast<unsigned char*>(record), bytes);
    // The buffer is released before the result is looked at, since WriteCriticalError throws and
    // would leave it registered in MemMap.
    FreeMemory(record);
    if (!written) {
        WriteCriticalError(kShapeFile, kAppendPolygonLine, kWriteFailedText);
    }
    // An object without vertices has no first point to start from, so the bounds stay untouched.
    if (object->nVertices > 0) {
        StartBoundsAtFirstRecord(file, index, object->padfX[0], object->padfY[0]);
    }
    for (int vertex = 0; vertex < object->nVertices; vertex++) {
        WidenBound(file, 0, object->padfX[vertex]);
        WidenBound(file, 1, object->padfY[vertex]);
    }
    return index;
}

// count is the total number of records, not the number to be added. Reserving once spares the
// repeated growth in EnterRecord; a smaller count never shrinks the arrays.
void SHPReserveRecords(SHPHandle file, int count) {
    if (file->nMaxRecords < count) {
        ResizeRecordIndex(file, count);
    }
}

int GrownRecordCapacity(int capacity) {
    // The added 100 lets an empty index grow too: 0 becomes 100, 100 becomes 230, 1000 becomes
    // 1400. The sum is a double, so a result beyond INT_MAX can be compared and capped instead of
    // overflowing.
    double grown = capacity * 1.3 + 100;
    return grown < INT_MAX ? static_cast<int>(grown) : INT_MAX;
}

} // namespace floodlib
