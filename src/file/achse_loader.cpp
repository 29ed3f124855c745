#include "file/achse_loader.h"

#include "file/prj.h"
#include "file/shape_vertices.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "shape/shape_files.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace floodlib {

namespace {

constexpr int kNullAxesLine = 2412;
constexpr int kNullBoundaryLine = 2678;

// The join's own counter rule: every test above level 8, every 10th at
// level 8, every 100th below.
long long JoinCounterStep(int debug) {
    return debug > 8 ? 1 : debug == 8 ? 10 : 100;
}

struct TPlace {
    int X;
    int Y;
};

bool operator==(const TPlace& a, const TPlace& b) {
    return a.X == b.X && a.Y == b.Y;
}

bool EndsMeet(const TPlace& a, const TPlace& b) {
    const double dx = static_cast<double>(static_cast<long long>(a.X) - b.X);
    const double dy = static_cast<double>(static_cast<long long>(a.Y) - b.Y);
    return dx * dx + dy * dy < kAxisJoinDistance2;
}

int VertexCount(const TGewaesserAchse* axis) {
    return axis->PointList == nullptr ? 0 : static_cast<int>(axis->PointList->size());
}

// The first and the last vertex of an axis with vertices.
struct TAxisEndPlaces {
    TPlace First;
    TPlace Last;
};

TAxisEndPlaces EndPlacesOf(const TGewaesserAchse* axis) {
    const TPoint* first = *axis->PointList->begin();
    const TPoint* last = *axis->PointList->rbegin();
    return {{first->X, first->Y}, {last->X, last->Y}};
}

// How a and b are joined into one sequence running from b's free end to
// a's free end: the first of the tests a1-b1, a1-b2, a2-b2, a2-b1 whose
// ends meet decides which of the two runs backwards. False when none meets.
bool JoinDirections(const TAxisEndPlaces& a, const TAxisEndPlaces& b, bool* aBackwards,
                    bool* bBackwards) {
    *aBackwards = false;
    *bBackwards = false;
    if (EndsMeet(a.First, b.First)) {
        *bBackwards = true;
    } else if (EndsMeet(a.First, b.Last)) {
    } else if (EndsMeet(a.Last, b.Last)) {
        *aBackwards = true;
    } else if (EndsMeet(a.Last, b.First)) {
        *bBackwards = true;
        *aBackwards = true;
    } else {
        return false;
    }
    return true;
}

// An axis with the pieces joined to it so far, each running forwards or
// backwards; its vertices are put together once, when it joins no more.
// Seen from the other end when Turned: the pieces then run from the back of
// the queue, each in the other direction.
struct TJoinedAxis {
    TGewaesserAchse* Axis;
    std::deque<std::pair<const TGewaesserAchse*, bool>> Pieces;
    bool Turned = false;
    TAxisEndPlaces Ends;
    // The vertices it will have: junction vertices that repeat their
    // predecessor exactly are left out.
    int Count;

    explicit TJoinedAxis(TGewaesserAchse* axis)
        : Axis(axis), Pieces{{axis, false}}, Ends(EndPlacesOf(axis)), Count(VertexCount(axis)) {}

    // Puts piece (which runs backwards if asked) in front of this axis,
    // turned first if asked, as joining them vertex by vertex does.
    void Join(const TGewaesserAchse* piece, bool backwards, bool turn, int debug) {
        if (turn) {
            Turned = !Turned;
            std::swap(Ends.First, Ends.Last);
        }
        TAxisEndPlaces pieceEnds = EndPlacesOf(piece);
        if (backwards)
            std::swap(pieceEnds.First, pieceEnds.Last);
        if (Turned)
            Pieces.emplace_back(piece, !backwards);
        else
            Pieces.emplace_front(piece, backwards);
        const int sequenceLength = Count + VertexCount(piece);
        Count = sequenceLength - (pieceEnds.Last == Ends.First ? 1 : 0);
        Ends.First = pieceEnds.First;
        if (debug > 8) {
            WriteProgress("Neue XYList (%d)\n", sequenceLength);
            WriteProgress("Neue Anzahl (%d)\n", Count);
        }
    }

    // Gives the axis the vertices of its pieces in joined order; its box is
    // kept and so covers every piece.
    void PutTogether() const {
        if (Pieces.size() == 1)
            return;
        std::vector<TPlace> sequence;
        for (size_t k = 0; k < Pieces.size(); ++k) {
            const auto& piece = Pieces[Turned ? Pieces.size() - 1 - k : k];
            AppendVertices(piece.first, piece.second != Turned, &sequence);
        }
        delete Axis->PointList;
        Axis->PointList = nullptr;
        for (const TPlace& vertex : sequence)
            Axis->AddPoint(vertex.X, vertex.Y, 0);
    }

    static void AppendVertices(const TGewaesserAchse* piece, bool backwards,
                               std::vector<TPlace>* sequence) {
        if (backwards) {
            for (auto v = piece->PointList->rbegin(); v != piece->PointList->rend(); ++v)
                sequence->push_back({(*v)->X, (*v)->Y});
        } else {
            for (const TPoint* v : *piece->PointList)
                sequence->push_back({v->X, v->Y});
        }
    }
};

// Tests a pair counts: for an axis at position i of count axes, one per
// later axis and one more when j runs past the last position; tests before
// position i of one search through the list.
long long TestsBefore(long long i, long long count) {
    return i * count - i * (i - 1) / 2;
}

// The position i whose tests hold the offset-th test (from 0) of a search
// through count axes.
long long PositionOfTest(long long offset, long long count) {
    long long low = 0, high = count - 1;
    while (low < high) {
        const long long mid = (low + high + 1) / 2;
        if (TestsBefore(mid, count) <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// The search through count axes that the joining repeats after every join:
// the pairs (i, j > i) tested in order until the first pair whose ends meet,
// (last, met), or through every pair when none meets (last = count). Writes
// the counter lines of the tests that are due, without testing the pairs
// again, and adds the tests to *tests. Lines that go nowhere are not worked
// out: one search may hold up to count² / 200 of them.
template <typename TCount>
void CountSearch(long long count, long long last, long long met, long long* tests, int debug,
                 TCount vertexCount) {
    const long long first = *tests + 1;
    *tests += last < count ? TestsBefore(last, count) + (met - last) : TestsBefore(count, count);
    if (ProgressStream == nullptr)
        return;
    const long long every = JoinCounterStep(debug);
    for (long long t = (first + every - 1) / every * every; t <= *tests; t += every) {
        const long long offset = t - first;
        const long long i = PositionOfTest(offset, count);
        const long long j = i + 1 + offset - TestsBefore(i, count);
        if (j >= count)
            continue; // the test that runs past the last position writes no line
        WriteProgress("Teste Segment %d (%d) von %d Segmenten mit %d (%d)\n", static_cast<int>(i),
                      vertexCount(i), static_cast<int>(count), static_cast<int>(j), vertexCount(j));
    }
}

// The axes not yet joined into another, by rank (their position before any
// join), counted in a Fenwick tree: their positions in the list with the
// joined ones taken out, and the other way round, in log(count) steps.
class TRemainingAxes {
public:
    explicit TRemainingAxes(size_t count) : Remaining(count, true), Tree(count + 1, 0) {
        for (size_t node = 1; node <= count; ++node) {
            ++Tree[node];
            const size_t parent = node + (node & -node);
            if (parent <= count)
                Tree[parent] += Tree[node];
        }
    }
    bool Has(size_t rank) const { return Remaining[rank]; }
    void Remove(size_t rank) {
        Remaining[rank] = false;
        for (size_t node = rank + 1; node < Tree.size(); node += node & -node)
            --Tree[node];
    }
    // The remaining axes of lower rank.
    long long PositionOf(size_t rank) const {
        long long before = 0;
        for (size_t node = rank; node > 0; node -= node & -node)
            before += Tree[node];
        return before;
    }
    // The rank of the remaining axis at position.
    size_t RankAt(long long position) const {
        size_t node = 0;
        size_t step = 1;
        while (step * 2 < Tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (node + step < Tree.size() && Tree[node + step] <= position) {
                node += step;
                position -= Tree[node];
            }
        }
        return node;
    }

private:
    std::vector<bool> Remaining;
    // Tree[node]: the remaining axes among ranks node - (node & -node) to node - 1.
    std::vector<long long> Tree;
};

// The end vertices of the axes by place, for finding the axes whose ends
// meet an end of a given axis without testing every other axis. The ranks
// at a place are kept sorted, so many ends at one place cost no more than
// a few.
class TAxisEnds {
public:
    explicit TAxisEnds(size_t axes) { ByPlace.reserve(2 * axes); }
    void Add(const TAxisEndPlaces& ends, long long rank) {
        for (const TPlace& end : {ends.First, ends.Last})
            ByPlace[Key(end.X, end.Y)].insert(rank);
    }
    void Remove(const TAxisEndPlaces& ends, long long rank) {
        for (const TPlace& end : {ends.First, ends.Last})
            ByPlace[Key(end.X, end.Y)].erase(rank);
    }
    // The smallest rank above rank of an axis with an end within 2 cm of
    // one of ends, or -1.
    long long FirstMeetingAfter(const TAxisEndPlaces& ends, long long rank) const {
        long long best = -1;
        for (const TPlace& end : {ends.First, ends.Last}) {
            for (long long x = end.X - 1LL; x <= end.X + 1LL; ++x) {
                for (long long y = end.Y - 1LL; y <= end.Y + 1LL; ++y) {
                    // No end lies beyond the int range, and the key of such
                    // a place would be that of one at the other side.
                    if (!FitsInt(x) || !FitsInt(y))
                        continue;
                    const auto found = ByPlace.find(Key(static_cast<int>(x), static_cast<int>(y)));
                    if (found == ByPlace.end())
                        continue;
                    const auto later = found->second.upper_bound(rank);
                    if (later != found->second.end() && (best < 0 || *later < best))
                        best = *later;
                }
            }
        }
        return best;
    }

private:
    static bool FitsInt(long long value) {
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    }
    static uint64_t Key(int x, int y) {
        return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
    }
    std::unordered_map<uint64_t, std::set<long long>> ByPlace;
};

// Takes the pieces joined into other axes out of the list, keeping the
// order of the rest, and deletes them.
void DeleteJoinedPieces(const TRemainingAxes& remaining, TGewaesserAchseList* axes) {
    size_t kept = 0;
    for (size_t rank = 0; rank < axes->size(); ++rank) {
        if (remaining.Has(rank))
            (*axes)[kept++] = (*axes)[rank];
        else
            delete (*axes)[rank];
    }
    axes->resize(kept);
}

void WriteAxesRead(int counted, int shapes, const TGewaesserAchseList* axes) {
    WriteProgress("%d von %d Objekten gelesen, %d Gewässerachsen im Speicher\n", counted, shapes,
                  static_cast<int>(axes->size()));
}

} // namespace

void JoinAxisPieces(TGewaesserAchseList* axes, int debug) {
    WriteProgress("->Zusammenführen von Achsensegmenten gestart\n");
    // Each search through the list ends at the first pair (i, j) whose ends
    // meet. Where several axes qualify, that is: i is the first axis that
    // any later axis meets, j the first later axis in the list with an end
    // near either end of i, and the first of the tests a1-b1, a1-b2, a2-b2,
    // a2-b1 that holds decides the directions (JoinDirections). The joined
    // axis meets no axis before it (neither of its pieces did), so the next
    // search ends at the same i or later: the axes are taken in order, each
    // joined with its first meeting later axis until none is left. The axes
    // after the current one are still the pieces as they were given; joined
    // pieces stay in the list, looked past by rank, until the end.
    const size_t pieceCount = axes->size();
    TAxisEnds ends(pieceCount);
    for (size_t rank = 0; rank < pieceCount; ++rank) {
        if (VertexCount((*axes)[rank]) > 0)
            ends.Add(EndPlacesOf((*axes)[rank]), static_cast<long long>(rank));
    }
    TRemainingAxes remaining(pieceCount);
    long long count = static_cast<long long>(pieceCount);
    long long tests = 0;
    for (size_t rank = 0; rank < pieceCount; ++rank) {
        if (!remaining.Has(rank) || VertexCount((*axes)[rank]) == 0)
            continue;
        TJoinedAxis a((*axes)[rank]);
        const long long i = remaining.PositionOf(rank);
        const auto vertexCount = [&](long long position) {
            return position == i ? a.Count : VertexCount((*axes)[remaining.RankAt(position)]);
        };
        const long long self = static_cast<long long>(rank);
        for (long long partner = ends.FirstMeetingAfter(a.Ends, self); partner >= 0;
             partner = ends.FirstMeetingAfter(a.Ends, self)) {
            const size_t partnerRank = static_cast<size_t>(partner);
            const long long j = remaining.PositionOf(partnerRank);
            TGewaesserAchse* b = (*axes)[partnerRank];
            CountSearch(count, i, j, &tests, debug, vertexCount);
            if (debug > 8) {
                WriteProgress("Segment %d und %d werden verbunden\n", static_cast<int>(i),
                              static_cast<int>(j));
            }
            const TAxisEndPlaces bEnds = EndPlacesOf(b);
            bool aBackwards = false, bBackwards = false;
            JoinDirections(a.Ends, bEnds, &aBackwards, &bBackwards);
            ends.Remove(a.Ends, self);
            ends.Remove(bEnds, partner);
            a.Join(b, bBackwards, aBackwards, debug);
            ends.Add(a.Ends, self);
            remaining.Remove(partnerRank);
            --count;
        }
        a.PutTogether();
    }
    DeleteJoinedPieces(remaining, axes);
    CountSearch(count, count, 0, &tests, debug, [&](long long position) {
        return VertexCount((*axes)[static_cast<size_t>(position)]);
    });
    WriteProgress("<-Zusammenführen von Achsensegmenten beendet\n");
}

bool LoadAchse(const std::string& fileName, TGewaesserAchseList* axes, int debug) {
    WriteProgress("->Laden der Gewässerachsen gestartet\n");
    LoadPrj(fileName, debug);
    if (axes == nullptr) {
        WriteCriticalError(kFileFile, kNullAxesLine, "GewässerAchse ist undefiniert\n");
    }
    TShapeFiles files(fileName);
    files.OpenShp();
    files.OpenDbf();
    files.RequireShapes();
    files.RequireShapeType(
        {SHPT_ARC, SHPT_ARCZ, SHPT_ARCM}, 2217,
        "Der Typ ('%s') der Shape-Datei '%s' ist nicht ARC, ARCZ oder ARCM.\nNur "
        "die genannten Typen sind für die Gewässerachse zulässig.\n");
    files.RequireRecords();
    files.RequireEqualCounts();

    int counted = 0;
    for (int i = 0; i < files.ShapeCount; ++i) {
        TShapeObject shape = files.ReadObject(i);
        if (shape == nullptr || shape->nVertices < 2) {
            WriteWarning(2118,
                         "In der SHP-Datei '%s' hat eine Gewässerachse keine weniger als 2 "
                         "Stützstellen.\nSie wird ignoriert.\n",
                         files.ShpName.c_str());
            continue;
        }
        const std::vector<TCmVertex> vertices =
            ShapeVerticesCm(shape.get(), shape->nVertices, AtRecord(files.ShpName.c_str(), i + 1));
        // Built whole before it joins the list: a line too long ends in an error.
        auto axis = std::make_unique<TGewaesserAchse>();
        AddVertices(vertices, axis.get());
        axes->push_back(axis.release());
        ++counted;
        if (CounterDue(debug, counted, 10, 100)) {
            WriteAxesRead(counted, files.ShapeCount, axes);
        }
    }
    WriteAxesRead(counted, files.ShapeCount, axes);
    files.Close();
    WriteProgress("<-Laden der Gewässerachsen beendet\n");

    JoinAxisPieces(axes, debug);
    return true;
}

bool LoadHydGrenze(const std::string& fileName, TXYZList* boundary, int debug) {
    WriteProgress("->Laden der hydraulischen Grenze gestartet\n");
    LoadPrj(fileName, debug);
    if (boundary == nullptr) {
        WriteCriticalError(kFileFile, kNullBoundaryLine, "XyList ist undefiniert\n");
    }
    TShapeFiles files(fileName);
    files.OpenShp();
    files.RequireShapes();
    files.Require(files.ShapeCount <= 1, 2222,
                  "Es ist mehr als ein Objekt in der Shape-Datei '%s'\n", files.ShpName.c_str());
    files.RequireShapeType({SHPT_POLYGON, SHPT_POLYGONZ, SHPT_POLYGONM}, 2221,
                           "Der Typ ('%s') der Shape-Datei '%s' ist nicht POLYGON, POLYGONZ oder "
                           "POYGONM.\nNur die genannten Typen sind für die hydraulische Grenze "
                           "zulässig.\n");

    TShapeObject shape = files.ReadObject(0);
    const bool hasParts = shape != nullptr && shape->nParts > 0;
    files.Require(!hasParts || shape->panPartType[0] == SHPP_RING, 2225,
                  "Der erste Teil des Begrenzungpolygon '%s' ist keine äußerer Ring.\n",
                  files.ShpName.c_str());
    int counted = hasParts ? shape->nVertices : 0;
    if (hasParts && shape->nParts > 1) {
        WriteWarning(2124,
                     "Das Begrenzungpolygon '%s' besteht aus mehreren Teilen.\nEs wird nur der "
                     "erste Teil verwendet.\n",
                     files.ShpName.c_str());
        counted = std::min(shape->panPartStart[1], shape->nVertices);
    }
    files.Require(counted >= 3, 2223,
                  "In der SHP-Datei '%s' hat die hydraulische Grenze weniger als 3 "
                  "Stützstellen.\n",
                  files.ShpName.c_str());
    // The last vertex closes the ring by repeating the first.
    AddVertices(ShapeVerticesCm(shape.get(), counted - 1, AtRecord(files.ShpName.c_str(), 1)),
                boundary);
    shape.reset();
    files.Close();
    WriteProgress("<-Laden der hydraulischen Grenze beendet\n");
    return true;
}

} // namespace floodlib
