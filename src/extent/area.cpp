/*
 * Works out the outline of the computation area, the margins for loading terrain around it, and
 * which points lie inside a polygon. The outline is the hull of the traces, or the hydraulic
 * boundary clipped against that hull at the first trace and then at the last. Both margins derive
 * from the area a polygon encloses. The point test sorts the polygon's sides into bands of y and
 * then handles ranges of points in parallel, each point looking only at the sides of its own band.
 */
#include "extent/area.h"

#include "base/parallel.h"
#include "plane/geometry.h"
#include "report/progress.h"
#include "tools/wsp.h"
#include "xy/clip.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace floodlib {

void BuildArea(const TProfilList* profiles, TXYZList* hydBoundary, TXYZList* area, int debug) {
    WriteProgress("->Bestimmung des Berechnungsgebiets gestartet\n");
    TXYZList hull;
    BuildBoundaryPolygon(profiles, &hull, debug);
    // Emptied only after the hull is built, so an error there leaves area as it was. hydBoundary
    // has to be a different list, as it is read after this.
    area->Clear();
    if (hydBoundary == nullptr || hydBoundary->size() < 3) {
        for (const TXYZ* point : hull) {
            area->AddPoint(point->X, point->Y, point->Z);
        }
    } else {
        std::unique_ptr<TXYZList> upstream(ClipBoundary(hydBoundary, &hull, *profiles->begin()));
        std::unique_ptr<TXYZList> reach(ClipBoundary(upstream.get(), &hull, *profiles->rbegin()));
        for (const TXYZ* point : *reach) {
            area->AddPoint(point->X, point->Y, point->Z);
        }
    }
    WriteProgress("%d Punkte im Gebietspolygon\n", static_cast<int>(area->size()));
    WriteProgress("<-Bestimmung des Berechnungsgebiets beendet\n");
}

namespace {

// Sums the cross products of neighbouring points. Starting from the last point includes the
// closing side, and fabs makes the direction irrelevant. (1, 1), (9, 1), (9, 9) give 0 - 8 + 72 =
// 64, so 32.
long double PolygonArea(const TXYZList& polygon) {
    long double twice = 0;
    const TXYZ* previous = polygon.empty() ? nullptr : polygon.back();
    for (const TXYZ* point : polygon) {
        twice += static_cast<long double>(previous->X) * point->Y -
                 static_cast<long double>(point->X) * previous->Y;
        previous = point;
    }
    return std::fabs(twice) / 2;
}

// The points a thread tests at least.
constexpr size_t kPointsPerRange = 16384;

// Whether the point (x, y) lies within 0.005 cm of the side from a to b. A
// whole-cm point outside the side's box lies at least 1 cm away: only the
// points in it are measured.
bool OnSide(int x, int y, const TXYZ* a, const TXYZ* b) {
    constexpr long double kOnSideCm = 0.005L;
    if (x < std::min(a->X, b->X) || x > std::max(a->X, b->X) || y < std::min(a->Y, b->Y) ||
        y > std::max(a->Y, b->Y)) {
        return false;
    }
    return SegmentDistance(x, y, a->X, a->Y, b->X, b->Y) <= kOnSideCm;
}

} // namespace

double FirstMarginCm(const TXYZList& area) {
    return std::max(1.0, static_cast<double>(std::sqrt(PolygonArea(area))) / 100);
}

double TerrainMarginCm(const TXYZList& loaded, size_t nodes) {
    if (nodes == 0) {
        return 0;
    }
    // For example, 100 nodes in 1000 by 1000 cm take 10000 cm² each, a square of side 100 cm, so
    // the margin is 300 cm.
    return kMarginSpacings * static_cast<double>(std::sqrt(PolygonArea(loaded) / nodes));
}

std::vector<uint8_t> InsidePolygon(const TXYZList& polygon, const std::vector<int>& x,
                                   const std::vector<int>& y) {
    // Bytes rather than vector<bool>, whose packed bits could not be written by several threads at
    // once.
    std::vector<uint8_t> inside(x.size(), 0);
    const size_t sides = polygon.size();
    if (sides < 3) {
        return inside;
    }
    long long minY = polygon[0]->Y, maxY = polygon[0]->Y;
    for (const TXYZ* point : polygon) {
        minY = std::min<long long>(minY, point->Y);
        maxY = std::max<long long>(maxY, point->Y);
    }
    // Bands of equal height, each with the sides that reach into it.
    const long long bands = static_cast<long long>(std::min<size_t>(sides, 4096));
    // The + 1 keeps maxY inside the last band and the height above 0: for y from 0 to 100 and 4
    // bands the height is 26, and 100 / 26 is band 3. With 25 it would be band 4, past the end.
    const long long height = (maxY - minY) / bands + 1;
    std::vector<std::vector<size_t>> band(static_cast<size_t>(bands));
    for (size_t i = 0; i < sides; ++i) {
        const TXYZ* a = polygon[i];
        const TXYZ* b = polygon[(i + 1) % sides];
        const long long low = (std::min(a->Y, b->Y) - minY) / height;
        const long long high = (std::max(a->Y, b->Y) - minY) / height;
        // A side goes into every band it touches, so a point's own band holds all sides that can
        // cross its y.
        for (long long k = low; k <= high; ++k) {
            band[static_cast<size_t>(k)].push_back(i);
        }
    }
    ForRanges(x.size(), kPointsPerRange, [&](int, size_t begin, size_t end) {
        for (size_t p = begin; p < end; ++p) {
            // Besides saving work, this keeps the band index below within range.
            if (y[p] < minY || y[p] > maxY) {
                continue;
            }
            const long double px = x[p], py = y[p];
            bool in = false;
            for (size_t i : band[static_cast<size_t>((y[p] - minY) / height)]) {
                const TXYZ* a = polygon[i];
                const TXYZ* b = polygon[(i + 1) % sides];
                // The outline counts as inside whatever the crossings so far say, so the loop ends
                // here.
                if (OnSide(x[p], y[p], a, b)) {
                    in = true;
                    break;
                }
                // Counts the sides crossed towards larger x; an odd number means inside. An end
                // exactly at py counts as not above, so a corner shared by two sides is not
                // counted twice where the outline passes through it, and horizontal sides never
                // reach the division.
                if ((a->Y > py) != (b->Y > py) &&
                    px < a->X + (py - a->Y) * (static_cast<long double>(b->X) - a->X) /
                                    (static_cast<long double>(b->Y) - a->Y)) {
                    in = !in;
                }
            }
            inside[p] = in;
        }
    });
    return inside;
}

} // namespace floodlib
