#include "file/dgm.h"

#include "base/parallel.h"
#include "base/text.h"
#include "file/dgm_read.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/nodes.h"
#include "xy/units.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace floodlib {

namespace {

bool IsBlankLine(const char* line) {
    return line[std::strspn(line, " \t\r\n")] == '\0';
}

// The same values as sscanf("%lf%lf%lf") (white space skipped as %lf
// does), at a fraction of its cost on files of millions of lines.
bool ReadThreeNumbers(const char* line, double* x, double* y, double* z) {
    const char* lineEnd = line + std::strlen(line);
    double* values[3] = {x, y, z};
    for (double* value : values) {
        line = ReadDouble(line, lineEnd, value);
        if (line == nullptr)
            return false;
    }
    return true;
}

void WriteXyzCounter(int values, const TNodeList* nodes, int kept) {
    WriteProgress("%d Werte gelesen, %d von %d Knoten im Speicher\n", values,
                  static_cast<int>(nodes->size()), kept);
}

// The bytes of the file read at once; its pieces are parsed on the threads.
constexpr size_t kBlockBytes = size_t(8) << 20;
// The pieces a thread parses at least.
constexpr size_t kPiecesPerRange = 8192;

// A piece of a line, as ReadLinePiece would read it, inside a block.
struct TPieceSpan {
    size_t Begin;
    size_t Length;
};

// The pieces of a text file in blocks: each piece ends after a line feed or
// after kLinePieceLength bytes, the pieces ReadLinePiece gives one by one.
class TPieceBlocks {
public:
    explicit TPieceBlocks(FILE* file) : File(file) {}

    // The pieces of the next block, spans into Buffer; false at the end of
    // the file.
    bool Next(std::vector<TPieceSpan>* pieces) {
        pieces->clear();
        while (pieces->empty()) {
            if (AtEnd && Consumed == Buffer.size()) {
                return false;
            }
            ReadMore();
            Split(pieces);
        }
        return true;
    }

    std::vector<char> Buffer;

private:
    // Keeps the piece begun at the end of the last block and appends the
    // next block of the file.
    void ReadMore() {
        Buffer.erase(Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(Consumed));
        Consumed = 0;
        const size_t kept = Buffer.size();
        Buffer.resize(kept + kBlockBytes);
        const size_t read = std::fread(Buffer.data() + kept, 1, kBlockBytes, File);
        Buffer.resize(kept + read);
        AtEnd = read < kBlockBytes;
    }

    // The whole pieces from Consumed on; at the end of the file the rest is
    // the last piece.
    void Split(std::vector<TPieceSpan>* pieces) {
        const size_t size = Buffer.size();
        while (Consumed < size) {
            const size_t room = std::min<size_t>(size - Consumed, kLinePieceLength);
            const void* feed = std::memchr(Buffer.data() + Consumed, '\n', room);
            size_t length = room;
            if (feed != nullptr) {
                length = static_cast<size_t>(static_cast<const char*>(feed) -
                                             (Buffer.data() + Consumed)) +
                         1;
            } else if (room < static_cast<size_t>(kLinePieceLength) && !AtEnd) {
                return; // the piece goes on in the next block
            }
            pieces->push_back({Consumed, length});
            Consumed += length;
        }
    }

    FILE* File;
    size_t Consumed = 0;
    bool AtEnd = false;
};

// What a piece holds: nothing but white space, three numbers, or neither.
enum class TPieceKind : uint8_t { Blank, Values, Bad };

struct TParsedPiece {
    TPieceKind Kind;
    double X, Y, Z;
};

// A piece read as a line of the file: as a string, so up to its first zero
// byte, with decimal commas as points.
TParsedPiece ParsePiece(const char* begin, size_t length) {
    TLinePiece line;
    std::memcpy(line, begin, length);
    line[length] = '\0';
    CommasToPoints(line);
    TParsedPiece parsed{TPieceKind::Blank, 0, 0, 0};
    if (!IsBlankLine(line)) {
        parsed.Kind = ReadThreeNumbers(line, &parsed.X, &parsed.Y, &parsed.Z) ? TPieceKind::Values
                                                                              : TPieceKind::Bad;
    }
    return parsed;
}

// The pieces of a block parsed, shared out among the threads.
void ParsePieces(const std::vector<char>& buffer, const std::vector<TPieceSpan>& pieces,
                 std::vector<TParsedPiece>* parsed) {
    parsed->resize(pieces.size());
    ForRanges(pieces.size(), kPiecesPerRange, [&](int, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            (*parsed)[i] = ParsePiece(buffer.data() + pieces[i].Begin, pieces[i].Length);
        }
    });
}

} // namespace

bool LoadDgmXyz(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' als XYZ gestartet\n", fileName.c_str());
    TFileHandle file = OpenForReading(fileName);

    TLinePiece line;
    if (!ReadLinePiece(file.get(), line))
        WriteError(2298, "Konnte die Kopfzeile in der Datei '%s' nicht lesen\n", fileName.c_str());

    int lineNumber = 1, values = 0, kept = 0;
    TPieceBlocks blocks(file.get());
    std::vector<TPieceSpan> pieces;
    std::vector<TParsedPiece> parsed;
    while (blocks.Next(&pieces)) {
        ParsePieces(blocks.Buffer, pieces, &parsed);
        for (const TParsedPiece& piece : parsed) {
            lineNumber++;
            if (piece.Kind == TPieceKind::Blank)
                continue;
            if (piece.Kind == TPieceKind::Bad)
                WriteError(2297, "Konnte keine 3 Werte in der Datei '%s' in der Zeile %d lesen\n",
                           fileName.c_str(), lineNumber);
            values++;
            if (CounterDue(debug, values, 10000, 100000))
                WriteXyzCounter(values, nodes, kept);
            if (AddTerrainPoint(nodes, boundary, kept + 1, piece.X, piece.Y, piece.Z,
                                AtLine(fileName.c_str(), lineNumber)))
                kept++;
        }
    }
    WriteXyzCounter(values, nodes, kept);
    file.reset();
    WriteProgress("<-Laden des DGM in Datei '%s' als XYZ beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
