/*
 * Walks the traces in station order, measures how far apart each neighbouring pair lies along the
 * river axis and fills gaps that are too wide with blended traces. DensifyProfiles drives this:
 * AxisPosition places both traces on the axis, FillPair divides the gap and BlendProfiles makes
 * each new trace. The new traces gather in a list of their own, so that only original traces form
 * pairs, get their levels there and then move into the caller's list.
 */
#include "extent/densify.h"

#include "plane/geometry.h"
#include "report/progress.h"
#include "report/report.h"
#include "tools/wsp.h"
#include "xy/units.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace floodlib {

namespace {

struct TPosition {
    long double X;
    long double Y;
    long double Z;
};

// Takes the last vertex's Meter as the length, so the list must not be empty.
long double LengthOf(const TPointList* points) {
    return (*points->rbegin())->Meter;
}

// The point at distance meter (cm) along the vertices, by linear
// interpolation between the two vertices around it.
TPosition PointAt(const TPointList* points, long double meter) {
    const TPoint* previous = *points->begin();
    for (const TPoint* p : *points) {
        // The first vertex at or past meter ends the segment; the first vertex of all cannot, as
        // it has no predecessor. With vertices at 0, 400 and 1000, meter 550 gives t = 150 / 600 =
        // 0.25 between the last two.
        if (p->Meter >= meter && p != previous) {
            const long double t = (meter - previous->Meter) / (p->Meter - previous->Meter);
            return {previous->X + t * (p->X - previous->X), previous->Y + t * (p->Y - previous->Y),
                    previous->Z + t * (p->Z - previous->Z)};
        }
        previous = p;
    }
    // A meter beyond the last vertex leaves previous on that vertex, so the result stays at the
    // trace's end.
    return {static_cast<long double>(previous->X), static_cast<long double>(previous->Y),
            static_cast<long double>(previous->Z)};
}

void AddRelativePositions(const TPointList* points, std::vector<long double>* positions) {
    const long double length = LengthOf(points);
    for (const TPoint* p : *points) {
        // With length 0 every vertex gets position 0 instead of a division by zero.
        positions->push_back(length > 0 ? p->Meter / length : 0);
    }
}

bool HasSegments(const TProfil* profile) {
    return profile->PointList != nullptr && profile->PointList->size() >= 2;
}

// Distance (cm) of (x, y) from the segment and the position along it.
long double DistanceAlong(long double x, long double y, const TPoint* a, const TPoint* b,
                          long double* along) {
    // The fraction t along the segment is carried over to Meter: t = 0.25 between Meter 1000 and
    // 3000 gives 1500.
    const long double t = NearestOnSegment(x, y, a->X, a->Y, b->X, b->Y);
    *along = a->Meter + t * (b->Meter - a->Meter);
    return SegmentDistance(x, y, a->X, a->Y, b->X, b->Y);
}

// Inserts the intermediate traces of one pair into added.
void FillPair(const TProfil* a, const TProfil* b, long double distance, double maxDistance,
              const TProfilList* profiles, TProfilList* added) {
    // A distance of 2500 with maxDistance 1000 gives 3 pieces and so 2 new traces.
    const long double pieces = std::ceil(distance / maxDistance);
    // Tested in long double before the conversion to int below, which a huge count would overflow.
    if (pieces - 1 > kMostIntermediateTraces) {
        WriteError(1451,
                   "Zwischen den Profilen %.4f und %.4f entstünden mit -DIST %.0Lf "
                   "Zwischenprofile.\nEs sind höchstens %lld möglich.\n",
                   StationKm(a->Station), StationKm(b->Station), pieces - 1,
                   kMostIntermediateTraces);
    }
    const int n = static_cast<int>(pieces);
    for (int k = 1; k < n; ++k) {
        const long double t = static_cast<long double>(k) / n;
        // The cast keeps the difference of the stations out of int arithmetic, where it could
        // overflow.
        const long double s = a->Station + t * (static_cast<long double>(b->Station) - a->Station);
        const int station = RoundHalfAway(s);
        // Both lists are searched because the new traces are not in profiles yet. Between stations
        // 1000 and 1003 with n = 4, k = 2 and k = 3 both round to 1002, so the second is left out.
        if (profiles->FindByStation(station) != nullptr ||
            added->FindByStation(station) != nullptr) {
            continue;
        }
        added->insert(BlendProfiles(a, b, t, station));
    }
}

} // namespace

bool AxisPosition(const TProfil* trace, const TGewaesserAchseList* axes, int* axis,
                  long double* meter) {
    double x = 0;
    double y = 0;
    if (!trace->IntersectAxis(axes, &x, &y)) {
        return false;
    }
    long double best = std::numeric_limits<long double>::max();
    for (int i = 0; i < static_cast<int>(axes->size()); ++i) {
        const TPointList* points = (*axes)[i]->PointList;
        if (points == nullptr || points->size() < 2) {
            continue;
        }
        for (auto p2 = std::next(points->begin()); p2 != points->end(); ++p2) {
            long double along = 0;
            const long double d = DistanceAlong(x, y, *std::prev(p2), *p2, &along);
            // The strict comparison keeps the earlier segment when two are equally near, as at a
            // shared vertex.
            if (d < best) {
                best = d;
                *axis = i;
                *meter = along;
            }
        }
    }
    // best still holds its start value when no axis piece had two vertices; axis and meter are
    // then unset.
    return best < std::numeric_limits<long double>::max();
}

TProfil* BlendProfiles(const TProfil* a, const TProfil* b, long double t, int station) {
    TProfil* blended = new TProfil(station, kNoWsp);
    if (!HasSegments(a) || !HasSegments(b)) {
        return blended;
    }
    std::vector<long double> positions;
    AddRelativePositions(a->PointList, &positions);
    AddRelativePositions(b->PointList, &positions);
    // Sorting puts equal positions side by side for unique and makes the points follow in order
    // along the trace. Positions 0, 0.5, 1 and 0, 0.25, 1 merge to 0, 0.25, 0.5, 1.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (long double r : positions) {
        // The same relative position is taken on both traces, each scaled by its own length, so
        // start meets start and end meets end.
        const TPosition pa = PointAt(a->PointList, r * LengthOf(a->PointList));
        const TPosition pb = PointAt(b->PointList, r * LengthOf(b->PointList));
        blended->AddPoint(RoundHalfAway((1 - t) * pa.X + t * pb.X),
                          RoundHalfAway((1 - t) * pa.Y + t * pb.Y),
                          RoundHalfAway((1 - t) * pa.Z + t * pb.Z));
    }
    return blended;
}

int DensifyProfiles(TProfilList* profiles, const TProfilList* levels,
                    const TGewaesserAchseList* axes, double maxDistance, int debug) {
    WriteProgress("->Verdichten der Profilspuren gestartet\n");
    // Written as a negation so that NaN is refused too.
    if (!(maxDistance > 0)) {
        WriteError(1450, "Der Abstand für -DIST muss größer als Null sein.\n");
    }
    const std::vector<TProfil*> traces(profiles->begin(), profiles->end());
    TProfilList added;
    for (size_t i = 1; i < traces.size(); ++i) {
        const TProfil* a = traces[i - 1];
        const TProfil* b = traces[i];
        int axisA = -1, axisB = -1;
        long double meterA = 0, meterB = 0;
        if (!HasSegments(a) || !HasSegments(b) || !AxisPosition(a, axes, &axisA, &meterA) ||
            !AxisPosition(b, axes, &axisB, &meterB)) {
            continue;
        }
        // Meter starts anew on each axis piece, so positions on different pieces cannot be
        // subtracted.
        if (axisA != axisB) {
            WriteWarning(3403,
                         "Die Profile %.4f und %.4f schneiden verschiedene Stücke der "
                         "Gewässerachse.\nZwischen ihnen wird nicht verdichtet.\n",
                         StationKm(a->Station), StationKm(b->Station));
            continue;
        }
        // The absolute value lets the axis run with or against the stations.
        const long double distance = std::fabs(meterB - meterA);
        if (debug >= 2) {
            WriteProgress("Abstand der Profile %.4f und %.4f: %.2Lf m\n", StationKm(a->Station),
                          StationKm(b->Station), distance / 100);
        }
        if (distance > maxDistance) {
            FillPair(a, b, distance, maxDistance, profiles, &added);
        }
    }
    // Runs before the merge, so that it is given the new traces alone.
    InterpolateWsp(&added, levels, debug);
    const int count = static_cast<int>(added.size());
    for (TProfil* profile : added) {
        profiles->insert(profile);
    }
    // The profiles belong to the list now; forget them without deleting.
    added.std::set<TProfil*, TProfilCompStation>::clear();
    WriteProgress("%d Profilspuren eingefügt\n", count);
    WriteProgress("<-Verdichten der Profilspuren beendet\n");
    return count;
}

} // namespace floodlib
