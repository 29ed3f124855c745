#include "xy/clip.h"

#include "plane/geometry.h"
#include "report/report.h"
#include "report/source_files.h"
#include "xy/units.h"

#include <memory>

namespace floodlib {

namespace {

constexpr int kSingleCrossingLine = 619;

// Distance (cm) by which the trace is extended beyond its first and last
// vertex.
constexpr int kTraceExtension = 999999;

// A crossing of a polygon edge with the extended trace. Position is the
// index of the vertex at which the crossed edge ends; -1 marks an empty
// record. The distances are squared (cm^2) to the trace's first vertex S and
// its last vertex E.
struct TCrossing {
    int Position = -1;
    long double X = 0;
    long double Y = 0;
    long double StartDist = 0;
    long double EndDist = 0;

    bool Held() const { return Position >= 0; }
    bool SamePlace(const TCrossing& other) const { return X == other.X && Y == other.Y; }
};

long double SquaredDistance(long double x, long double y, const TXYZ* point) {
    const long double dx = x - point->X;
    const long double dy = y - point->Y;
    return dx * dx + dy * dy;
}

TCrossing MakeCrossing(int position, double x, double y, const TXYZ* start, const TXYZ* end) {
    TCrossing crossing;
    crossing.Position = position;
    crossing.X = x;
    crossing.Y = y;
    crossing.StartDist = SquaredDistance(x, y, start);
    crossing.EndDist = SquaredDistance(x, y, end);
    return crossing;
}

// How well a pair fits the trace: the first cut end near S, the second near E.
long double Score(const TCrossing& first, const TCrossing& second) {
    return first.StartDist + second.EndDist;
}

// With both records held: of the pairings (F, G), (C, F), (C, G), (F, C),
// (G, C) a new one replaces the records only when it scores strictly below
// each of the four others.
void KeepBestPairing(TCrossing* first, TCrossing* second, const TCrossing& candidate) {
    const TCrossing f = *first;
    const TCrossing g = *second;
    const TCrossing pairings[5][2] = {
        {f, g}, {candidate, f}, {candidate, g}, {f, candidate}, {g, candidate}};
    long double scores[5];
    for (int k = 0; k < 5; ++k) {
        scores[k] = Score(pairings[k][0], pairings[k][1]);
    }
    for (int k = 1; k < 5; ++k) {
        bool best = true;
        for (int other = 0; other < 5; ++other) {
            if (other != k && !(scores[k] < scores[other])) {
                best = false;
            }
        }
        if (best) {
            *first = pairings[k][0];
            *second = pairings[k][1];
            return;
        }
    }
}

// Applies the crossing rules to candidate. Answers false when the candidate
// repeats a held crossing exactly and is passed over, true when it settled
// the polygon edge (also when the records stay as they were).
bool TakeCrossing(TCrossing* first, TCrossing* second, const TCrossing& candidate) {
    if (!first->Held() && !second->Held()) {
        if (candidate.StartDist < candidate.EndDist) {
            *first = candidate;
        } else {
            *second = candidate;
        }
        return true;
    }
    if (!second->Held()) {
        const TCrossing f = *first;
        if (candidate.SamePlace(f)) {
            return false;
        }
        if (Score(f, candidate) <= Score(candidate, f)) {
            *second = candidate;
        } else {
            *first = candidate;
            *second = f;
        }
        return true;
    }
    if (!first->Held()) {
        const TCrossing g = *second;
        if (candidate.SamePlace(g)) {
            return false;
        }
        if (Score(g, candidate) <= Score(candidate, g)) {
            *first = g;
            *second = candidate;
        } else {
            *first = candidate;
        }
        return true;
    }
    if (candidate.SamePlace(*first) || candidate.SamePlace(*second)) {
        return false;
    }
    KeepBestPairing(first, second, candidate);
    return true;
}

bool SamePlace(const TXYZ* a, const TXYZ* b) {
    return a->X == b->X && a->Y == b->Y;
}

void ClosePolygon(TXYZList* polygon) {
    if (!polygon->empty() && !SamePlace(polygon->front(), polygon->back())) {
        polygon->AddPoint(polygon->front()->X, polygon->front()->Y, 0);
    }
}

void AddExtrapolated(const TProfil* profile, int meter, TXYZList* trace) {
    int x = 0;
    int y = 0;
    profile->GetXY(meter, &x, &y);
    trace->AddPoint(x, y, 0);
}

// The far point before the start, the vertices, the far point behind the end.
void BuildExtendedTrace(const TProfil* profile, TXYZList* trace) {
    AddExtrapolated(profile, -kTraceExtension, trace);
    for (const TPoint* vertex : *profile->PointList) {
        trace->AddPoint(vertex->X, vertex->Y, 0);
    }
    AddExtrapolated(profile, kTraceExtension, trace);
}

// Each polygon edge contributes at most one crossing to the two records.
void FindCrossings(const TXYZList* polygon, const TXYZList* trace, const TXYZ* start,
                   const TXYZ* end, TCrossing* first, TCrossing* second) {
    for (size_t i = 1; i < polygon->size(); ++i) {
        const TXYZ* from = (*polygon)[i - 1];
        const TXYZ* to = (*polygon)[i];
        if (SamePlace(from, to)) {
            continue;
        }
        for (size_t j = 1; j < trace->size(); ++j) {
            const TXYZ* a = (*trace)[j - 1];
            const TXYZ* b = (*trace)[j];
            double sx = 0;
            double sy = 0;
            if (!Calc2Schnitt(from->X, from->Y, to->X, to->Y, a->X, a->Y, b->X, b->Y, &sx, &sy)) {
                continue;
            }
            const TCrossing candidate = MakeCrossing(static_cast<int>(i), sx, sy, start, end);
            if (TakeCrossing(first, second, candidate)) {
                break;
            }
        }
    }
}

void AddRange(const TXYZList* polygon, size_t from, size_t to, TXYZList* piece) {
    for (size_t i = from; i < to; ++i) {
        piece->AddPoint((*polygon)[i]->X, (*polygon)[i]->Y, 0);
    }
}

// Points of piece that reference holds (inside or on its outline), plus
// points of reference that piece holds.
int CountShared(const TXYZList* piece, const TXYZList* reference) {
    int count = 0;
    for (const TXYZ* point : *piece) {
        count += reference->LocatePoint(point->X, point->Y) != 0 ? 1 : 0;
    }
    for (const TXYZ* point : *reference) {
        count += piece->LocatePoint(point->X, point->Y) != 0 ? 1 : 0;
    }
    return count;
}

int RoundToCentimetre(long double value) {
    return static_cast<int>(value + 0.5L);
}

void EndClipping() {
    WriteProgress("<-Beschneiden des Begrenzungspolygon beendet\n");
}

} // namespace

TXYZList* ClipBoundary(TXYZList* polygon, const TXYZList* reference, const TProfil* profile) {
    WriteProgress("->Beschneiden des Begrenzungspolygon gestartet\n");
    WriteProgress("Beschneidung mit Profil %.4f\n", StationKm(profile->Station));
    ClosePolygon(polygon);

    TXYZList trace;
    BuildExtendedTrace(profile, &trace);
    const TXYZ* start = *profile->PointList->begin();
    const TXYZ* end = *profile->PointList->rbegin();

    TCrossing first;
    TCrossing second;
    FindCrossings(polygon, &trace, start, end, &first, &second);

    if (!first.Held() && !second.Held()) {
        auto copy = std::make_unique<TXYZList>();
        AddRange(polygon, 0, polygon->size(), copy.get());
        EndClipping();
        return copy.release();
    }
    if (!first.Held() || !second.Held()) {
        WriteCriticalError(kXyFile, kSingleCrossingLine,
                           "Es wurden nur ein Schnittpunkt gefunden.\n");
    }
    const TCrossing& c1 = first.Position < second.Position ? first : second;
    const TCrossing& c2 = first.Position < second.Position ? second : first;
    const size_t i1 = static_cast<size_t>(c1.Position);
    const size_t i2 = static_cast<size_t>(c2.Position);
    const int r1x = RoundToCentimetre(c1.X);
    const int r1y = RoundToCentimetre(c1.Y);
    const int r2x = RoundToCentimetre(c2.X);
    const int r2y = RoundToCentimetre(c2.Y);

    // Piece A runs from the polygon's first point around to the cut and on
    // to the end; piece B lies between the two cut points.
    auto pieceA = std::make_unique<TXYZList>();
    AddRange(polygon, 0, i1, pieceA.get());
    pieceA->AddPoint(r1x, r1y, 0);
    pieceA->AddPoint(r2x, r2y, 0);
    AddRange(polygon, i2, polygon->size(), pieceA.get());

    auto pieceB = std::make_unique<TXYZList>();
    pieceB->AddPoint(r1x, r1y, 0);
    AddRange(polygon, i1, i2, pieceB.get());
    pieceB->AddPoint(r2x, r2y, 0);

    const int sharedA = CountShared(pieceA.get(), reference);
    const int sharedB = CountShared(pieceB.get(), reference);
    EndClipping();
    return sharedA > sharedB ? pieceA.release() : pieceB.release();
}

} // namespace floodlib
