/*
 * Builds profile traces as ordered points that carry their running distance in cm from the start,
 * turns such a distance back into coordinates, and tests traces for crossings with axes and edges.
 * AddPoint derives each distance from the last point, and GetXY depends on these values ascending.
 * The crossing tests walk neighbouring point pairs and leave the geometry to Calc2Schnitt,
 * stopping at the first hit. Profiles own their points, and the profile list deletes its profiles
 * when cleared or destroyed.
 */
#include "xy/profiles.h"

#include "plane/geometry.h"
#include "report/report.h"
#include "report/source_files.h"
#include "xy/achse.h"
#include "xy/elements.h"
#include "xy/list_rules.h"
#include "xy/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace floodlib {

namespace {

// Passed to WriteCriticalError together with kXyFile; each check in GetXY has its own number, so
// the report tells which one failed.
constexpr int kTooFewPointsLine = 2480;
constexpr int kBeforeStartLine = 2514;
constexpr int kInsideLine = 2533;
constexpr int kBehindEndLine = 2552;
constexpr int kNoPairLine = 2562;

constexpr int kTraceVerticesCoincide = 3207;
constexpr int kAxisVerticesCoincide = 3208;
constexpr int kEdgeNodesCoincide = 3220;
constexpr int kLineTooLong = 3255;

constexpr int kClearReportEvery = 10000;

// Height is ignored: two points above one another count as the same place.
bool SamePlace(const TXYZ* a, const TXYZ* b) {
    return a->X == b->X && a->Y == b->Y;
}

bool HasSegments(const TPointList* vertices) {
    return vertices != nullptr && vertices->size() >= 2;
}

// The coordinate differences are formed in 64 bits: two ints far apart
// overflow 32.
double Distance(const TXYZ* a, int x, int y) {
    const double dx = static_cast<double>(static_cast<int64_t>(x) - a->X);
    const double dy = static_cast<double>(static_cast<int64_t>(y) - a->Y);
    return std::sqrt(dx * dx + dy * dy);
}

// prev + (cur - prev) * factor, rounded as value + 0.5 truncated toward zero.
int Interpolate(int prev, int cur, double factor) {
    const double delta = static_cast<double>(static_cast<int64_t>(cur) - prev);
    // A factor below 0 or above 1 extrapolates beyond prev or cur. From 100 to 201 with factor
    // 0.25 the sum is 125.25 + 0.5 = 125.75, stored as 125.
    return static_cast<int>(prev + delta * factor + 0.5);
}

void CheckTraceSegment(const TPoint* p1, const TPoint* p2) {
    if (SamePlace(p1, p2)) {
        WriteError(kTraceVerticesCoincide,
                   "Profil-Punktabstand (%.3f %.3f) - (%.3f %.3f) ist zu\tklein\n",
                   CmToMetres(p1->X), CmToMetres(p1->Y), CmToMetres(p2->X), CmToMetres(p2->Y));
    }
}

// The comparisons are inclusive, so boxes that merely touch, such as MaxX 100 against MinX 100,
// still go on to the segment tests.
bool BoxesOverlap(const TProfil& profile, const TGewaesserAchse& axis) {
    return profile.MaxX >= axis.MinX && profile.MinX <= axis.MaxX && profile.MaxY >= axis.MinY &&
           profile.MinY <= axis.MaxY;
}

// Both ends on the same outer side of the axis box: the segment cannot
// reach the axis.
bool SegmentMissesBox(const TPoint* p1, const TPoint* p2, const TGewaesserAchse& axis) {
    // Strict comparisons keep a segment that only touches the box. One that cuts past a corner,
    // with one end left of the box and the other below it, is not filtered here and is left to the
    // exact test.
    return (p1->X < axis.MinX && p2->X < axis.MinX) || (p1->X > axis.MaxX && p2->X > axis.MaxX) ||
           (p1->Y < axis.MinY && p2->Y < axis.MinY) || (p1->Y > axis.MaxY && p2->Y > axis.MaxY);
}

// Needs an axis with at least two vertices, which IntersectAxis checks beforehand. The crossing
// reported is the first in the axis's vertex order, not the one nearest to p1.
bool SegmentCrossesAxis(const TPoint* p1, const TPoint* p2, const TGewaesserAchse& axis, double* x,
                        double* y) {
    const TPointList& vertices = *axis.PointList;
    for (auto a2 = std::next(vertices.begin()); a2 != vertices.end(); ++a2) {
        const TPoint* a1 = *std::prev(a2);
        if (SamePlace(a1, *a2)) {
            WriteError(kAxisVerticesCoincide,
                       "Gewässerachsen-Stützpunkteabstand (%.3f %.3f) - (%.3f %.3f) ist zu klein\n",
                       CmToMetres(a1->X), CmToMetres(a1->Y), CmToMetres((*a2)->X),
                       CmToMetres((*a2)->Y));
        }
        if (Calc2Schnitt(p1->X, p1->Y, p2->X, p2->Y, a1->X, a1->Y, (*a2)->X, (*a2)->Y, x, y)) {
            return true;
        }
    }
    return false;
}

} // namespace

int NextMeter(const TPoint* last, double distance, int x, int y) {
    const double meter = last->Meter + distance + 0.5;
    // The limit is 2^31, the first value the cast to int below cannot represent. Written as a
    // negated "less than", the test also catches NaN. Adding 0.5 before the cast rounds to the
    // nearest cm: 100 + 141.42 + 0.5 = 241.92 becomes 241.
    if (!(meter < 2147483648.0))
        WriteError(kLineTooLong,
                   "Die Linie wird beim Punkt (%.2f, %.2f) länger als 21474836.47 m.\nSo lange "
                   "Linien sind nicht möglich.\n",
                   CmToMetres(x), CmToMetres(y));
    return static_cast<int>(meter);
}

TPointList::~TPointList() {
    for (TPoint* point : *this) {
        delete point;
    }
}

TProfil::TProfil(int station, int wsp) : Station(station), Wsp(wsp) {}

TProfil::TProfil(const TProfil& other)
    : MinX(other.MinX), MaxX(other.MaxX), MinY(other.MinY), MaxY(other.MaxY),
      Station(other.Station), PointList(new TPointList), Wsp(other.Wsp) {
    // The copy has an empty point list even where the source has none.
    if (other.PointList == nullptr) {
        return;
    }
    for (const TPoint* point : *other.PointList) {
        // The source is walked in order, so the end is the right hint and spares a search per
        // insertion.
        PointList->insert(PointList->end(), new TPoint(*point));
    }
}

TProfil::~TProfil() {
    delete PointList;
}

// The distance runs along the trace, not straight from its start: (0, 0), (300, 400), (300, 1000)
// get Meter 0, 500 and 1100. Points must therefore be added in trace order.
void TProfil::AddPoint(int x, int y, int z) {
    if (PointList == nullptr) {
        PointList = new TPointList;
    }
    int meter = 0;
    if (!PointList->empty()) {
        const TPoint* last = *PointList->rbegin();
        meter = NextMeter(last, Distance(last, x, y), x, y);
    }
    TPoint* point = new TPoint(x, y, z, meter);
    // The set refuses a point that compares equal to one it holds; that point is deleted here and
    // the box stays unchanged.
    if (!PointList->insert(point).second) {
        delete point;
        return;
    }
    if (PointList->size() == 1) {
        MinX = MaxX = x;
        MinY = MaxY = y;
        return;
    }
    MinX = std::min(MinX, x);
    MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y);
    MaxY = std::max(MaxY, y);
}

// Walks the pairs until one encloses meter. True means the position lies on the trace; false means
// it was extrapolated along the first or last segment. With points at Meter 0 and 500, 250 gives
// factor 0.5 and true, while 600 gives 1.2 and -100 gives -0.2, both with false.
bool TProfil::GetXY(int meter, int* x, int* y) const {
    if (PointList == nullptr || PointList->size() < 2) {
        WriteCriticalError(kXyFile, kTooFewPointsLine,
                           "Weniger\tals 2 Punkte im\tProfil vorhanden\n");
    }
    const TPoint* prev = nullptr;
    for (auto it = PointList->begin(); it != PointList->end(); ++it) {
        const TPoint* cur = *it;
        // An exact match takes the stored coordinates without rounding. It also removes the end
        // points from the cases below, which is why the inner check can demand a factor strictly
        // between 0 and 1.
        if (cur->Meter == meter) {
            *x = cur->X;
            *y = cur->Y;
            return true;
        }
        if (prev != nullptr) {
            const double factor =
                (static_cast<double>(meter) - prev->Meter) / (cur->Meter - prev->Meter);
            const bool isLast = std::next(it) == PointList->end();
            // Can only hold for the first pair, because a later pair is reached only when meter
            // lies beyond its prev.
            if (meter < prev->Meter) {
                if (factor >= 0) {
                    WriteCriticalError(kXyFile, kBeforeStartLine,
                                       "Faktor\tist nicht negativ, aber\tder gesuchte Punkt liegt "
                                       "vor dem Profil\n");
                }
                *x = Interpolate(prev->X, cur->X, factor);
                *y = Interpolate(prev->Y, cur->Y, factor);
                return false;
            }
            if (meter <= cur->Meter) {
                if (factor <= 0 || factor >= 1) {
                    WriteCriticalError(kXyFile, kInsideLine,
                                       "Faktor\tist nicht zwischen 0 und 1, aber der gesuchte "
                                       "Punkt liegt im Profil\n");
                }
                *x = Interpolate(prev->X, cur->X, factor);
                *y = Interpolate(prev->Y, cur->Y, factor);
                return true;
            }
            if (isLast) {
                if (factor <= 1) {
                    WriteCriticalError(kXyFile, kBehindEndLine,
                                       "Faktor\tist nicht größer als 1,\taber der gesuchte "
                                       "Punkt\tliegt hinter dem Profil\n");
                }
                *x = Interpolate(prev->X, cur->X, factor);
                *y = Interpolate(prev->Y, cur->Y, factor);
                return false;
            }
        }
        prev = cur;
    }
    WriteCriticalError(kXyFile, kNoPairLine, "So kann der Punkt nicht ermittelt werden\n");
}

// Tests from cheap to exact: whole boxes, then each segment against the axis box, then the
// crossing itself. With several crossings the order of the axes decides first, then that of the
// trace segments. x and y are meaningful only after true.
bool TProfil::IntersectAxis(const TGewaesserAchseList* axes, double* x, double* y) const {
    if (!HasSegments(PointList)) {
        return false;
    }
    for (const TGewaesserAchse* axis : *axes) {
        if (!BoxesOverlap(*this, *axis) || !HasSegments(axis->PointList)) {
            continue;
        }
        for (auto p2 = std::next(PointList->begin()); p2 != PointList->end(); ++p2) {
            const TPoint* p1 = *std::prev(p2);
            if (SegmentMissesBox(p1, *p2, *axis)) {
                continue;
            }
            CheckTraceSegment(p1, *p2);
            if (SegmentCrossesAxis(p1, *p2, *axis, x, y)) {
                return true;
            }
        }
    }
    return false;
}

bool TProfil::IntersectEdge(const TEdge* edge) const {
    return IntersectSegment(edge->Node1, edge->Node2);
}

bool TProfil::IntersectSegment(const TNode* n1, const TNode* n2) const {
    if (!HasSegments(PointList)) {
        return false;
    }
    for (auto p2 = std::next(PointList->begin()); p2 != PointList->end(); ++p2) {
        const TPoint* p1 = *std::prev(p2);
        CheckTraceSegment(p1, *p2);
        // Stands inside the loop, so coinciding nodes are reported only when the trace has a
        // segment to test against them.
        if (SamePlace(n1, n2)) {
            WriteError(kEdgeNodesCoincide,
                       "Kanten-Knotenabstand (%.3f %.3f) - (%.3f %.3f) ist zu klein\n",
                       CmToMetres(n1->X), CmToMetres(n1->Y), CmToMetres(n2->X), CmToMetres(n2->Y));
        }
        // Calc2Schnitt needs somewhere to put the crossing point; only the yes or no is used here.
        double sx = 0;
        double sy = 0;
        if (Calc2Schnitt(p1->X, p1->Y, (*p2)->X, (*p2)->Y, n1->X, n1->Y, n2->X, n2->Y, &sx, &sy)) {
            return true;
        }
    }
    return false;
}

TProfilList::~TProfilList() {
    Clear();
}

TProfil* TProfilList::FindByStation(int station) const {
    // The lookup compares whole profiles, so a temporary one carrying the station serves as the
    // key. The profile returned still belongs to the list.
    TProfil probe(station, kNoWsp);
    const auto found = find(&probe);
    return found == end() ? nullptr : *found;
}

void TProfilList::Clear() {
    DeleteAllReported(this, kClearReportEvery);
}

} // namespace floodlib
