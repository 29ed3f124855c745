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
    // strspn gives the index of the first character that is not white space; if that is the
    // terminator, the line is blank or empty.
    return line[std::strspn(line, " \t\r\n")] == '\0';
}

// The same values as sscanf("%lf%lf%lf") (white space skipped as %lf
// does), at a fraction of its cost on files of millions of lines.
bool ReadThreeNumbers(const char* line, double* x, double* y, double* z) {
    const char* lineEnd = line + std::strlen(line);
    double* values[3] = {x, y, z};
    for (double* value : values) {
        // Each call starts where the last one stopped; null means that no number was found there.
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

// What a piece holds: nothing but white space, three numbers that fit as
// cm, three numbers of which one does not, or neither.
enum class TPieceKind : uint8_t { Blank, Values, Unfit, Bad };

// A piece's numbers, and for Values the point in cm and whether it lies in
// the boundary.
struct TParsedPiece {
    TPieceKind Kind;
    bool Inside;
    int XCm, YCm, ZCm;
    double X, Y, Z;
};

// The point of a piece with three numbers in cm and its place towards the
// boundary, as AddTerrainPoint takes it; Unfit where a value does not fit.
void ConvertToCm(const TXYZList* boundary, TParsedPiece* piece) {
    if (!FitsAsCm(piece->X, &piece->XCm) || !FitsAsCm(piece->Y, &piece->YCm) ||
        !FitsAsCm(piece->Z, &piece->ZCm)) {
        piece->Kind = TPieceKind::Unfit;
        return;
    }
    piece->Inside = InsideBoundary(boundary, piece->XCm, piece->YCm);
}

// A piece read as a line of the file: as a string, so up to its first zero
// byte, with decimal commas as points.
TParsedPiece ParsePiece(const char* begin, size_t length, const TXYZList* boundary) {
    TLinePiece line;
    std::memcpy(line, begin, length);
    line[length] = '\0';
    CommasToPoints(line);
    TParsedPiece parsed{TPieceKind::Blank, false, 0, 0, 0, 0, 0, 0};
    if (IsBlankLine(line)) {
        return parsed;
    }
    parsed.Kind = TPieceKind::Bad;
    if (ReadThreeNumbers(line, &parsed.X, &parsed.Y, &parsed.Z)) {
        parsed.Kind = TPieceKind::Values;
        ConvertToCm(boundary, &parsed);
    }
    return parsed;
}

void ParseRange(const std::vector<char>& buffer, const std::vector<TPieceSpan>& pieces,
                const TXYZList* boundary, size_t begin, size_t end,
                std::vector<TParsedPiece>* parsed) {
    for (size_t i = begin; i < end; ++i) {
        (*parsed)[i] = ParsePiece(buffer.data() + pieces[i].Begin, pieces[i].Length, boundary);
    }
}

// The lines of the file taken in order: their counters and errors, a place
// in the node list for each point kept, and the kept points' nodes, built on
// the threads.
struct TXyzReading {
    const std::string& FileName;
    TNodeList* Nodes;
    const TXYZList* Boundary;
    int Debug;
    int LineNumber = 1;
    int Values = 0;
    int Kept = 0;
    // The pieces of the block whose nodes take the places, in order.
    std::vector<size_t> Placed;

    // The places and lines of a block; the nodes come with BuildNodes, also
    // when an error ends the block.
    void Take(const std::vector<TParsedPiece>& parsed) {
        Placed.clear();
        try {
            for (size_t i = 0; i < parsed.size(); ++i) {
                TakePiece(parsed[i], i);
            }
        } catch (...) {
            BuildNodes(parsed);
            throw;
        }
    }

    void TakePiece(const TParsedPiece& piece, size_t index) {
        LineNumber++;
        if (piece.Kind == TPieceKind::Blank)
            return;
        if (piece.Kind == TPieceKind::Bad)
            WriteError(2297, "Konnte keine 3 Werte in der Datei '%s' in der Zeile %d lesen\n",
                       FileName.c_str(), LineNumber);
        Values++;
        if (CounterDue(Debug, Values, 10000, 100000))
            WriteXyzCounter(Values, Nodes, Kept);
        if (piece.Kind == TPieceKind::Unfit) {
            // Raises the error of the value that does not fit.
            AddTerrainPoint(Nodes, Boundary, Kept + 1, piece.X, piece.Y, piece.Z,
                            AtLine(FileName.c_str(), LineNumber));
        }
        if (piece.Inside) {
            Kept++;
            Nodes->AddPlace();
            Placed.push_back(index);
        }
    }

    void BuildNodes(const std::vector<TParsedPiece>& parsed) {
        const size_t count = Placed.size();
        const int firstNr = Kept - static_cast<int>(count) + 1;
        Nodes->FillPlaces(Nodes->size() - count, count, [&](size_t k, void* storage) {
            const TParsedPiece& piece = parsed[Placed[k]];
            return ::new (storage)
                TNode(firstNr + static_cast<int>(k), piece.XCm, piece.YCm, piece.ZCm, kNoWsp);
        });
        Placed.clear();
    }
};

} // namespace

bool LoadDgmXyz(const std::string& fileName, TNodeList* nodes, TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' als XYZ gestartet\n", fileName.c_str());
    TFileHandle file = OpenForReading(fileName);

    TLinePiece line;
    if (!ReadLinePiece(file.get(), line))
        WriteError(2298, "Konnte die Kopfzeile in der Datei '%s' nicht lesen\n", fileName.c_str());

    TXyzReading reading{fileName, nodes, boundary, debug, 1, 0, 0, {}};
    TPieceBlocks blocks(file.get());
    std::vector<TPieceSpan> pieces;
    std::vector<TParsedPiece> parsed;
    std::vector<TParsedPiece> nextParsed;
    bool more = blocks.Next(&pieces);
    if (more) {
        parsed.resize(pieces.size());
        ForRanges(pieces.size(), kPiecesPerRange, [&](int, size_t begin, size_t end) {
            ParseRange(blocks.Buffer, pieces, boundary, begin, end, &parsed);
        });
    }
    // Each block's lines are taken while the other threads parse the next.
    while (more) {
        more = blocks.Next(&pieces);
        nextParsed.resize(more ? pieces.size() : 0);
        BesideRanges([&] { reading.Take(parsed); }, nextParsed.size(), kPiecesPerRange,
                     [&](int, size_t begin, size_t end) {
                         ParseRange(blocks.Buffer, pieces, boundary, begin, end, &nextParsed);
                     });
        reading.BuildNodes(parsed);
        parsed.swap(nextParsed);
    }
    WriteXyzCounter(reading.Values, nodes, reading.Kept);
    file.reset();
    WriteProgress("<-Laden des DGM in Datei '%s' als XYZ beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
