#include "extent/overlay.h"

#include "base/parallel.h"
#include "extent/surface.h"
#include "plane/geometry.h"
#include "report/memory.h"
#include "report/report.h"
#include "xy/ergebnis.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/profiles.h"
#include "xy/units.h"

#include <geos_c.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

namespace floodlib {

namespace {

// Every overlay snaps its result to whole centimetres.
constexpr double kGridCm = 1.0;
// Outline points within this distance of an end trace lie on it: the area's
// corners on a trace are rounded to whole cm.
constexpr long double kOnTraceCm = 1.5;
// A grown area keeps the corners of the area, cut off where they would
// reach further than twice the margin: the terrain loaders test every node
// against its outline, so it gains no points beyond those cuts.
constexpr double kMitreLimit = 2.0;
// The dam lines that split an element are cut to its box grown by this.
constexpr double kBoxMarginCm = 100;

struct TGeometryDeleter {
    GEOSContextHandle_t Handle;
    void operator()(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(Handle, geometry); }
};
using TGeometry = std::unique_ptr<GEOSGeometry, TGeometryDeleter>;

// A failed operation of a context that defers its errors, with GEOS's reason.
struct TOverlayFailure {
    std::string Reason;
};

// Error 3406 with GEOS's reason.
[[noreturn]] void OverlayFailed(const std::string& reason) {
    WriteError(3406,
               "Die Verschneidung der Überschwemmungsfläche ist fehlgeschlagen:\n%s\n"
               "Bitte das Gebiet und die Bauwerkslinien prüfen.\n",
               reason.c_str());
}

// What a failed operation of a GEOS context ends in.
enum class TGeosErrors {
    // Error 3406.
    Report,
    // TOverlayFailure, for a context of one of several threads.
    Defer,
};

// One GEOS context.
class TGeos {
public:
    explicit TGeos(TGeosErrors errors = TGeosErrors::Report)
        : Handle(GEOS_init_r()), Errors(errors) {
        GEOSContext_setErrorMessageHandler_r(Handle, &TGeos::Remember, &Message);
    }
    ~TGeos() { GEOS_finish_r(Handle); }
    TGeos(const TGeos&) = delete;
    TGeos& operator=(const TGeos&) = delete;

    TGeometry Own(GEOSGeometry* geometry) {
        if (geometry == nullptr) {
            if (Errors == TGeosErrors::Defer) {
                throw TOverlayFailure{Message};
            }
            OverlayFailed(Message);
        }
        return TGeometry(geometry, {Handle});
    }

    GEOSCoordSequence* Sequence(const TRing& points, bool closed) {
        const unsigned size = static_cast<unsigned>(points.size() + (closed ? 1 : 0));
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(Handle, size, 2);
        for (unsigned i = 0; i < size; ++i) {
            const TRingPoint& p = points[i % points.size()];
            GEOSCoordSeq_setXY_r(Handle, sequence, i, p.X, p.Y);
        }
        return sequence;
    }

    GEOSGeometry* LinearRing(const TRing& ring) {
        return GEOSGeom_createLinearRing_r(Handle, Sequence(ring, true));
    }

    TGeometry Line(const TRing& points) {
        return Own(GEOSGeom_createLineString_r(Handle, Sequence(points, false)));
    }

    TGeometry Polygon(const TRing& shell, const std::vector<const TRing*>& holes = {}) {
        std::vector<GEOSGeometry*> inner;
        for (const TRing* hole : holes) {
            inner.push_back(LinearRing(*hole));
        }
        return Own(GEOSGeom_createPolygon_r(Handle, LinearRing(shell), inner.data(),
                                            static_cast<unsigned>(inner.size())));
    }

    TGeometry Collection(int type, std::vector<TGeometry> parts) {
        std::vector<GEOSGeometry*> raw;
        for (TGeometry& part : parts) {
            raw.push_back(part.release());
        }
        return Own(GEOSGeom_createCollection_r(Handle, type, raw.data(),
                                               static_cast<unsigned>(raw.size())));
    }

    // The geometry itself when valid, else the areal parts of its repaired
    // form (the repair turns collapsed pieces into lines and points).
    TGeometry Valid(TGeometry geometry) {
        if (GEOSisValid_r(Handle, geometry.get()) == 1) {
            return geometry;
        }
        const TGeometry repaired = Own(GEOSMakeValid_r(Handle, geometry.get()));
        std::vector<TGeometry> polygons;
        CollectPolygons(repaired.get(), &polygons);
        return Collection(GEOS_MULTIPOLYGON, std::move(polygons));
    }

    // Copies of the polygons of a geometry, collections and multipolygons
    // taken apart.
    void CollectPolygons(const GEOSGeometry* geometry, std::vector<TGeometry>* polygons) {
        const int type = GEOSGeomTypeId_r(Handle, geometry);
        if (type == GEOS_POLYGON) {
            polygons->push_back(Own(GEOSGeom_clone_r(Handle, geometry)));
        } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
            for (const GEOSGeometry* part : Parts(geometry)) {
                CollectPolygons(part, polygons);
            }
        }
    }

    TGeometry Intersection(const GEOSGeometry* a, const GEOSGeometry* b) {
        return Own(GEOSIntersectionPrec_r(Handle, a, b, kGridCm));
    }
    TGeometry Difference(const GEOSGeometry* a, const GEOSGeometry* b) {
        return Own(GEOSDifferencePrec_r(Handle, a, b, kGridCm));
    }
    TGeometry Union(const GEOSGeometry* a) { return Own(GEOSUnaryUnionPrec_r(Handle, a, kGridCm)); }

    // The points of a ring, its closing point left out.
    TRing RingPoints(const GEOSGeometry* ring) {
        const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(Handle, ring);
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(Handle, sequence, &size);
        if (size > 0) {
            size--;
        }
        TRing points(size);
        for (unsigned i = 0; i < size; ++i) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(Handle, sequence, i, &x, &y);
            points[i] = {RoundHalfAway(x), RoundHalfAway(y)};
        }
        return points;
    }

    // Every part of a collection, or the geometry itself.
    std::vector<const GEOSGeometry*> Parts(const GEOSGeometry* geometry) {
        std::vector<const GEOSGeometry*> parts;
        const int count = GEOSGetNumGeometries_r(Handle, geometry);
        for (int i = 0; i < count; ++i) {
            parts.push_back(GEOSGetGeometryN_r(Handle, geometry, i));
        }
        return parts;
    }

    GEOSContextHandle_t Handle;

private:
    static void Remember(const char* message, void* userdata) {
        *static_cast<std::string*>(userdata) = message;
    }

    TGeosErrors Errors;
    std::string Message;
};

TRing RingOf(const TXYZList& polygon) {
    TRing ring;
    for (const TXYZ* point : polygon) {
        ring.push_back({point->X, point->Y});
    }
    return ring;
}

TGeometry AreaPolygon(TGeos* geos, const TXYZList& area) {
    return geos->Valid(geos->Polygon(RingOf(area)));
}

// A ring with the orientation asked for.
TRing Oriented(TRing ring, bool anticlockwise) {
    if ((SignedArea(ring) > 0) != anticlockwise) {
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

// The shell and the holes of every polygon of a polygonal result, shells
// anticlockwise and holes clockwise, without collinear points; rings of
// fewer than three points are left out.
std::vector<TRing> RingsOf(TGeos* geos, const GEOSGeometry* result) {
    std::vector<TRing> rings;
    const auto add = [&](const GEOSGeometry* curve, bool shell) {
        TRing ring = geos->RingPoints(curve);
        DropCollinear(&ring);
        if (ring.size() >= 3) {
            rings.push_back(Oriented(std::move(ring), shell));
        }
    };
    for (const GEOSGeometry* part : geos->Parts(result)) {
        if (GEOSGeomTypeId_r(geos->Handle, part) != GEOS_POLYGON) {
            continue;
        }
        add(GEOSGetExteriorRing_r(geos->Handle, part), true);
        const int holes = GEOSGetNumInteriorRings_r(geos->Handle, part);
        for (int h = 0; h < holes; ++h) {
            add(GEOSGetInteriorRingN_r(geos->Handle, part, h), false);
        }
    }
    return rings;
}

bool RingContains(const TRing& ring, long double x, long double y) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const long double xi = ring[i].X, yi = ring[i].Y, xj = ring[j].X, yj = ring[j].Y;
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) {
            inside = !inside;
        }
    }
    return inside;
}

struct TBox {
    int MinX, MinY, MaxX, MaxY;
    explicit TBox(const TRing& ring)
        : MinX(ring[0].X), MinY(ring[0].Y), MaxX(ring[0].X), MaxY(ring[0].Y) {
        for (const TRingPoint& p : ring) {
            MinX = std::min(MinX, p.X);
            MinY = std::min(MinY, p.Y);
            MaxX = std::max(MaxX, p.X);
            MaxY = std::max(MaxY, p.Y);
        }
    }
    bool Holds(long double x, long double y) const {
        return x >= MinX && x <= MaxX && y >= MinY && y <= MaxY;
    }
};

// The rings of one class as polygons: every hole goes to the smallest outer
// ring around the middle of its first side.
TGeometry ClassPolygons(TGeos* geos, const std::vector<TRing>& rings) {
    struct TOuter {
        const TRing* Ring;
        long double Area;
        TBox Box;
        std::vector<const TRing*> Holes;
    };
    std::vector<TOuter> outers;
    std::vector<const TRing*> holes;
    for (const TRing& ring : rings) {
        const long double area = SignedArea(ring);
        if (area > 0) {
            outers.push_back({&ring, area, TBox(ring), {}});
        } else {
            holes.push_back(&ring);
        }
    }
    std::sort(outers.begin(), outers.end(),
              [](const TOuter& a, const TOuter& b) { return a.Area < b.Area; });
    for (const TRing* hole : holes) {
        const long double x = ((*hole)[0].X + static_cast<long double>((*hole)[1].X)) / 2;
        const long double y = ((*hole)[0].Y + static_cast<long double>((*hole)[1].Y)) / 2;
        for (TOuter& outer : outers) {
            if (outer.Box.Holds(x, y) && RingContains(*outer.Ring, x, y)) {
                outer.Holes.push_back(hole);
                break;
            }
        }
    }
    std::vector<TGeometry> polygons;
    for (const TOuter& outer : outers) {
        polygons.push_back(geos->Polygon(*outer.Ring, outer.Holes));
    }
    return geos->Valid(geos->Collection(GEOS_MULTIPOLYGON, std::move(polygons)));
}

bool OnTrace(const TProfil* trace, long double x, long double y) {
    return trace != nullptr && trace->PointList != nullptr && !trace->PointList->empty() &&
           DistanceToLine(trace, x, y) <= kOnTraceCm;
}

// Whether the side from a to b runs along the trace (both ends and its
// middle on it).
bool AlongTrace(const TProfil* trace, const TRingPoint& a, const TRingPoint& b) {
    return OnTrace(trace, a.X, a.Y) && OnTrace(trace, b.X, b.Y) &&
           OnTrace(trace, (a.X + static_cast<long double>(b.X)) / 2,
                   (a.Y + static_cast<long double>(b.Y)) / 2);
}

// The stretches of the area's outline that lie on neither end trace, as
// lines.
TGeometry OutlineSides(TGeos* geos, const TRing& outline, const TProfil* first,
                       const TProfil* last) {
    const size_t n = outline.size();
    std::vector<uint8_t> isSide(n);
    for (size_t i = 0; i < n; ++i) {
        const TRingPoint& a = outline[i];
        const TRingPoint& b = outline[(i + 1) % n];
        isSide[i] = !AlongTrace(first, a, b) && !AlongTrace(last, a, b);
    }
    // Runs of side segments become lines, starting after a segment on a
    // trace where there is one.
    const auto side = [&](size_t i) { return isSide[i] != 0; };
    size_t start = 0;
    while (start < n && side(start)) {
        start++;
    }
    std::vector<TGeometry> lines;
    TRing run;
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = (start + k) % n;
        if (side(i)) {
            if (run.empty()) {
                run.push_back(outline[i]);
            }
            run.push_back(outline[(i + 1) % n]);
        } else if (!run.empty()) {
            lines.push_back(geos->Line(run));
            run.clear();
        }
    }
    if (!run.empty()) {
        lines.push_back(geos->Line(run));
    }
    return geos->Collection(GEOS_MULTILINESTRING, std::move(lines));
}

void AppendReaches(TGeos* geos, std::vector<TGeometry> pieces,
                   std::vector<TOutlineReach>* reaches) {
    if (pieces.empty()) {
        return;
    }
    const TGeometry all =
        geos->Union(geos->Collection(GEOS_GEOMETRYCOLLECTION, std::move(pieces)).get());
    const TGeometry merged = geos->Own(GEOSLineMerge_r(geos->Handle, all.get()));
    for (const GEOSGeometry* part : geos->Parts(merged.get())) {
        if (GEOSGeomTypeId_r(geos->Handle, part) != GEOS_LINESTRING) {
            continue;
        }
        double length = 0;
        GEOSLength_r(geos->Handle, part, &length);
        const TGeometry middle = geos->Own(GEOSInterpolate_r(geos->Handle, part, length / 2));
        double x = 0, y = 0;
        GEOSGeomGetX_r(geos->Handle, middle.get(), &x);
        GEOSGeomGetY_r(geos->Handle, middle.get(), &y);
        reaches->push_back({CmToMetres(length), RoundHalfAway(x), RoundHalfAway(y)});
    }
}

} // namespace

void GrowArea(const TXYZList& area, double marginCm, TXYZList* grown) {
    TGeos geos;
    const TGeometry polygon = AreaPolygon(&geos, area);
    const TGeometry buffer =
        geos.Own(GEOSBufferWithStyle_r(geos.Handle, polygon.get(), marginCm, 1, GEOSBUF_CAP_FLAT,
                                       GEOSBUF_JOIN_MITRE, kMitreLimit));
    grown->Clear();
    for (const GEOSGeometry* part : geos.Parts(buffer.get())) {
        if (GEOSGeomTypeId_r(geos.Handle, part) == GEOS_POLYGON) {
            for (const TRingPoint& p : geos.RingPoints(GEOSGetExteriorRing_r(geos.Handle, part))) {
                grown->AddPoint(p.X, p.Y, 0);
            }
            return;
        }
    }
}

std::vector<TRing> DryPiecesBehindDams(const TMeshGraph& graph, const std::vector<uint8_t>& wet,
                                       const std::vector<TLineCrossing>& damCrossings,
                                       const std::vector<const TProfil*>& dams) {
    std::vector<TRing> dry;
    if (damCrossings.empty()) {
        return dry;
    }
    // The dams whose crossings touch a node.
    std::unordered_map<int, std::vector<int>> damsAt;
    for (const TLineCrossing& c : damCrossings) {
        for (int v : {graph.From[c.Edge], graph.To[c.Edge]}) {
            std::vector<int>& lines = damsAt[v];
            if (std::find(lines.begin(), lines.end(), c.Line) == lines.end()) {
                lines.push_back(c.Line);
            }
        }
    }
    TGeos geos;
    std::vector<TGeometry> damLines;
    for (const TProfil* dam : dams) {
        TRing points;
        for (const TPoint* p : *dam->PointList) {
            points.push_back({p->X, p->Y});
        }
        damLines.push_back(geos.Line(points));
    }
    graph.ForEachElement([&](const TGraphElement& element) {
        if (element.Type != 1 && element.Type != 2) {
            return;
        }
        const int* const corners = element.Corner;
        const int* const cornersEnd = corners + element.Count;
        if (std::none_of(corners, cornersEnd, [&](int v) { return wet[v] != 0; })) {
            return;
        }
        std::vector<int> lines;
        for (const int* corner = corners; corner != cornersEnd; ++corner) {
            const auto at = damsAt.find(*corner);
            if (at != damsAt.end()) {
                for (int line : at->second) {
                    if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
                        lines.push_back(line);
                    }
                }
            }
        }
        if (lines.empty()) {
            return;
        }
        TRing outline;
        for (const int* corner = corners; corner != cornersEnd; ++corner) {
            outline.push_back({graph.X[*corner], graph.Y[*corner]});
        }
        // The element's outline and the dam lines around it, noded, give its
        // pieces. The lines are cut to a box around the element, not to the
        // element itself: the ends of a line cut to the element would lie on
        // its outline only up to rounding, and a line that stops short of the
        // outline splits nothing.
        const TGeometry polygon = geos.Polygon(outline);
        const TBox box(outline);
        std::vector<TGeometry> linework;
        linework.push_back(geos.Own(GEOSBoundary_r(geos.Handle, polygon.get())));
        for (int line : lines) {
            linework.push_back(geos.Own(GEOSClipByRect_r(
                geos.Handle, damLines[line].get(), box.MinX - kBoxMarginCm, box.MinY - kBoxMarginCm,
                box.MaxX + kBoxMarginCm, box.MaxY + kBoxMarginCm)));
        }
        const TGeometry noded = geos.Own(GEOSUnaryUnion_r(
            geos.Handle, geos.Collection(GEOS_GEOMETRYCOLLECTION, std::move(linework)).get()));
        const GEOSGeometry* input = noded.get();
        const TGeometry pieces = geos.Own(GEOSPolygonize_r(geos.Handle, &input, 1));
        for (const GEOSGeometry* piece : geos.Parts(pieces.get())) {
            // A dam that closes on itself inside the box makes faces beside
            // the element too.
            const TGeometry inside = geos.Own(GEOSPointOnSurface_r(geos.Handle, piece));
            double px = 0, py = 0;
            GEOSGeomGetX_r(geos.Handle, inside.get(), &px);
            GEOSGeomGetY_r(geos.Handle, inside.get(), &py);
            if (!RingContains(outline, px, py)) {
                continue;
            }
            TRing ring = geos.RingPoints(GEOSGetExteriorRing_r(geos.Handle, piece));
            const bool hasWetCorner = std::any_of(corners, cornersEnd, [&](int v) {
                return wet[v] && std::any_of(ring.begin(), ring.end(), [&](const TRingPoint& p) {
                           return p.X == graph.X[v] && p.Y == graph.Y[v];
                       });
            });
            DropCollinear(&ring);
            if (!hasWetCorner && ring.size() >= 3) {
                dry.push_back(std::move(ring));
            }
        }
    });
    return dry;
}

std::vector<long double> CutClassRings(TErgebnisPolygonList* rings, const TDepthClasses& classes,
                                       const TXYZList& area, const std::vector<TRing>& dryPieces,
                                       const TProfil* firstTrace, const TProfil* lastTrace,
                                       std::vector<TOutlineReach>* reaches) {
    const size_t count = classes.Lower.size();
    std::vector<std::vector<TRing>> byClass(count);
    for (const TErgebnisPolygon* ring : *rings) {
        const auto k = std::lower_bound(classes.Lower.begin(), classes.Lower.end(), ring->Diff);
        if (k != classes.Lower.end() && *k == ring->Diff) {
            byClass[k - classes.Lower.begin()].push_back(RingOf(*ring));
        }
    }
    rings->Clear();
    // What the contouring freed would stay resident beside what the overlay's
    // threads take.
    ReturnFreedMemory();
    TGeos geos;
    // Without an area (fewer than three points) nothing is cut but the dams.
    const bool hasArea = area.size() >= 3;
    const TGeometry areaPolygon = hasArea ? AreaPolygon(&geos, area) : nullptr;
    std::vector<TGeometry> dryParts;
    for (const TRing& piece : dryPieces) {
        dryParts.push_back(geos.Valid(geos.Polygon(piece)));
    }
    const TGeometry dry = geos.Union(geos.Collection(GEOS_MULTIPOLYGON, std::move(dryParts)).get());
    const TGeometry sides = reaches != nullptr && hasArea
                                ? OutlineSides(&geos, RingOf(area), firstTrace, lastTrace)
                                : nullptr;
    // The classes are cut at once, each in a GEOS context of its own with
    // copies of what it is cut with (GEOS objects are not shared between
    // threads); the first class that fails reports.
    struct TClassCut {
        TGeometry Area, Dry, Sides;
        long double Cm2 = 0;
        std::vector<TRing> Rings;
        TGeometry Reached;
    };
    const auto copy = [&](const TGeometry& geometry) {
        return geometry ? geos.Own(GEOSGeom_clone_r(geos.Handle, geometry.get())) : nullptr;
    };
    std::vector<TClassCut> cuts(count);
    for (size_t k = 0; k < count; ++k) {
        if (!byClass[k].empty()) {
            cuts[k].Area = copy(areaPolygon);
            cuts[k].Dry = copy(dry);
            cuts[k].Sides = copy(sides);
        }
    }
    try {
        ForItems(count, [&](size_t k) {
            if (byClass[k].empty()) {
                return;
            }
            TClassCut& c = cuts[k];
            TGeos own(TGeosErrors::Defer);
            TGeometry region = ClassPolygons(&own, byClass[k]);
            if (classes.Lower[k] >= 0) {
                if (!dryPieces.empty()) {
                    region = own.Difference(region.get(), c.Dry.get());
                }
                if (c.Sides) {
                    c.Reached = TGeometry(own.Intersection(region.get(), c.Sides.get()).release(),
                                          {geos.Handle});
                }
            }
            const TGeometry cut =
                hasArea ? own.Intersection(region.get(), c.Area.get()) : std::move(region);
            double cm2 = 0;
            GEOSArea_r(own.Handle, cut.get(), &cm2);
            c.Cm2 = cm2;
            c.Rings = RingsOf(&own, cut.get());
        });
    } catch (const TOverlayFailure& failure) {
        OverlayFailed(failure.Reason);
    }
    std::vector<TGeometry> reached;
    std::vector<long double> areas(count, 0);
    for (size_t k = 0; k < count; ++k) {
        if (byClass[k].empty()) {
            continue;
        }
        if (cuts[k].Reached) {
            reached.push_back(std::move(cuts[k].Reached));
        }
        areas[k] = cuts[k].Cm2 / kCm2PerM2;
        for (const TRing& ring : cuts[k].Rings) {
            TErgebnisPolygon* polygon = new TErgebnisPolygon(classes.Lower[k]);
            rings->push_back(polygon);
            for (const TRingPoint& p : ring) {
                polygon->AddPoint(p.X, p.Y, 0);
            }
        }
    }
    if (reaches != nullptr) {
        AppendReaches(&geos, std::move(reached), reaches);
    }
    return areas;
}

} // namespace floodlib
