/*
 * Chains loose boundary sides into closed rings and turns them into result polygons, with a signed
 * area per class. BuildRings takes one chain after another from TRingChainer, splits a closed one
 * at its repeated points, drops collinear points and adds what still has three points to the
 * caller's list. ContourClasses feeds it the sides from ClassBoundaries and reports progress. The
 * chainer keeps the sides sorted by class and start point, so sides leaving the same point lie
 * next to each other, and a used mark keeps a side from entering two rings.
 */
#include "extent/rings.h"

#include "plane/geometry.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/ergebnis.h"
#include "xy/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace floodlib {

namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

// Leads with the class, so a ring cannot change class on its way. The end point is left out: sides
// with the same start compare equal, and their angle decides between them.
auto StartKey(const TBoundarySide& s) {
    return std::make_tuple(s.Class, s.X1, s.Y1);
}

// Angle turned clockwise from the way back (v -> u) to the way on (v -> w),
// in (0, 2 pi].
long double ClockwiseTurn(const TBoundarySide& in, const TBoundarySide& out) {
    // With in running east from (0, 0) to (10, 0), the way back points west, at pi. A side leaving
    // north lies at pi/2 and gives a turn of pi/2; one leaving south lies at -pi/2 and gives 3
    // pi/2. Widening the first operand keeps the difference of two int coordinates from
    // overflowing.
    const long double back = std::atan2(static_cast<long double>(in.Y1) - in.Y2,
                                        static_cast<long double>(in.X1) - in.X2);
    const long double on = std::atan2(static_cast<long double>(out.Y2) - out.Y1,
                                      static_cast<long double>(out.X2) - out.X1);
    long double turn = back - on;
    // Zero becomes a full turn: a side running straight back gets 2 pi and is taken after the
    // other ways on.
    while (turn <= 0) {
        turn += kTwoPi;
    }
    while (turn > kTwoPi) {
        turn -= kTwoPi;
    }
    return turn;
}

uint64_t PointKey(const TRingPoint& p) {
    // The cast to unsigned 32 bits comes first; otherwise a negative Y would fill the half that
    // holds X with ones. (1, -1) gives 0x00000001FFFFFFFF.
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.X)) << 32) | static_cast<uint32_t>(p.Y);
}

// Splits a ring that passes a point more than once into loops that pass
// every point once (an outer ring and a hole touching it at a point become
// two rings); a loop of two points (a spike out and back) disappears.
std::vector<std::vector<TRingPoint>> SplitAtRepeatedPoints(const std::vector<TRingPoint>& ring) {
    std::vector<std::vector<TRingPoint>> loops;
    std::vector<TRingPoint> path;
    std::unordered_map<uint64_t, size_t> position;
    for (const TRingPoint& point : ring) {
        const auto found = position.find(PointKey(point));
        if (found == position.end()) {
            position.emplace(PointKey(point), path.size());
            path.push_back(point);
            continue;
        }
        // For the ring A B C D B E the second B finds index 1: B C D becomes a loop, C and D leave
        // the map, path shrinks to A B and goes on with E, so the last loop is A B E. B stays on
        // the path and can close further loops.
        std::vector<TRingPoint> loop(path.begin() + static_cast<long>(found->second), path.end());
        for (size_t i = found->second + 1; i < path.size(); ++i) {
            position.erase(PointKey(path[i]));
        }
        path.resize(found->second + 1);
        loops.push_back(std::move(loop));
    }
    // May hold fewer than three points; BuildRings sorts such loops out after DropCollinear.
    loops.push_back(std::move(path));
    return loops;
}

// Used runs parallel to Sides, so the sides are sorted once in the constructor and not moved
// afterwards. Next only moves forward, as a used side is not freed again.
class TRingChainer {
public:
    explicit TRingChainer(std::vector<TBoundarySide> sides) : Sides(std::move(sides)) {
        std::sort(Sides.begin(), Sides.end(), [](const TBoundarySide& a, const TBoundarySide& b) {
            return StartKey(a) < StartKey(b);
        });
        Used.assign(Sides.size(), 0);
    }

    // The next ring of points from the first unused side on, or false when
    // every side is used. *closed tells whether the chain came back.
    bool NextRing(std::vector<TRingPoint>* ring, int* cls, bool* closed) {
        while (Next < Sides.size() && Used[Next]) {
            Next++;
        }
        if (Next == Sides.size()) {
            return false;
        }
        ring->clear();
        const size_t start = Next;
        *cls = Sides[start].Class;
        size_t current = start;
        Used[current] = 1;
        // Ends at the latest when the sides run out: Follower offers unused sides and the start,
        // and each further step uses up one more side.
        for (;;) {
            ring->push_back({Sides[current].X1, Sides[current].Y1});
            const long follow = Follower(current, start);
            // The sides of an open chain stay marked, so the next call does not try them again.
            if (follow < 0) {
                *closed = false;
                return true;
            }
            // The ring closes when the start side is the best way on, not as soon as its start
            // point is reached. Passing that point by another side leaves a repeated point for
            // SplitAtRepeatedPoints.
            if (static_cast<size_t>(follow) == start) {
                *closed = true;
                return true;
            }
            current = static_cast<size_t>(follow);
            Used[current] = 1;
        }
    }

private:
    // The side that continues current: among the unused sides leaving its
    // end (and the ring's first side, when it leaves there), the one turning
    // first clockwise from the way back; -1 when there is none.
    long Follower(size_t current, size_t start) const {
        const TBoundarySide& in = Sides[current];
        const TBoundarySide probe{in.X2, in.Y2, 0, 0, in.Class};
        auto first = std::lower_bound(Sides.begin(), Sides.end(), probe,
                                      [](const TBoundarySide& a, const TBoundarySide& b) {
                                          return StartKey(a) < StartKey(b);
                                      });
        long best = -1;
        long double bestTurn = 0;
        for (auto it = first; it != Sides.end() && StartKey(*it) == StartKey(probe); ++it) {
            const size_t k = static_cast<size_t>(it - Sides.begin());
            // The start side is marked from the outset but must remain a candidate, or no chain
            // would close.
            if (Used[k] && k != start) {
                continue;
            }
            const long double turn = ClockwiseTurn(in, *it);
            if (best < 0 || turn < bestTurn) {
                best = static_cast<long>(k);
                bestTurn = turn;
            }
        }
        return best;
    }

    std::vector<TBoundarySide> Sides;
    std::vector<uint8_t> Used;
    size_t Next = 0;
};

} // namespace

// A pass that dropped something is followed by another, since the remaining points have new
// neighbours. A ring lying on one line shrinks below three points, which ends the loop; the caller
// has to check the size.
void DropCollinear(TRing* ring) {
    bool changed = true;
    while (changed && ring->size() >= 3) {
        changed = false;
        std::vector<TRingPoint> kept;
        const size_t n = ring->size();
        for (size_t i = 0; i < n; ++i) {
            // Measured from the last point kept. In (0, 0), (10, 0), (10, 10), (10, 0), (0, 20)
            // the tip (10, 10) goes because its neighbours coincide, then the second (10, 0)
            // because it equals the point kept before it.
            const TRingPoint& prev = kept.empty() ? (*ring)[(i + n - 1) % n] : kept.back();
            const TRingPoint& cur = (*ring)[i];
            const TRingPoint& next = (*ring)[(i + 1) % n];
            if (CrossProduct(prev.X, prev.Y, cur.X, cur.Y, next.X, next.Y) == 0) {
                changed = true;
                continue;
            }
            kept.push_back(cur);
        }
        ring->swap(kept);
    }
}

// The square (0, 0), (100, 0), (100, 100), (0, 100) sums to 0 + 10000 + 10000 + 0, twice its 10000
// cm². The factors are widened first, as products of cm coordinates can outgrow an int. An empty
// ring gives 0.
long double SignedArea(const TRing& ring) {
    long double twice = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const TRingPoint& a = ring[i];
        const TRingPoint& b = ring[(i + 1) % ring.size()];
        twice += static_cast<long double>(a.X) * b.Y - static_cast<long double>(b.X) * a.Y;
    }
    return twice / 2;
}

std::vector<long double> BuildRings(std::vector<TBoundarySide> sides, const TDepthClasses& classes,
                                    TErgebnisPolygonList* rings) {
    std::vector<long double> areas(classes.Lower.size(), 0);
    TRingChainer chainer(std::move(sides));
    std::vector<TRingPoint> ring;
    int cls = 0;
    bool closed = false;
    while (chainer.NextRing(&ring, &cls, &closed)) {
        if (!closed) {
            WriteWarning(3404,
                         "Ein Ring der Tiefenklasse %.2f mit %d Punkten ist nicht geschlossen.\n"
                         "Der Ring wird nicht ausgegeben.\n",
                         CmToMetres(classes.Lower[cls]), static_cast<int>(ring.size()));
            continue;
        }
        for (std::vector<TRingPoint>& loop : SplitAtRepeatedPoints(ring)) {
            DropCollinear(&loop);
            if (loop.size() < 3) {
                continue;
            }
            // Summed after the split, so a hole that touched its outer ring counts as a loop with
            // its own sign.
            areas[cls] += SignedArea(loop) / kCm2PerM2;
            TErgebnisPolygon* polygon = new TErgebnisPolygon(classes.Lower[cls]);
            rings->push_back(polygon);
            for (const TRingPoint& point : loop) {
                polygon->AddPoint(point.X, point.Y, 0);
            }
        }
    }
    return areas;
}

std::vector<long double> ContourClasses(const TMeshGraph& graph, const std::vector<int>& depth,
                                        const TNodeLevels& wsp, const std::vector<uint8_t>& wet,
                                        const TDepthClasses& classes, TErgebnisPolygonList* rings,
                                        int debug) {
    WriteProgress("->Berechnung der Tiefenklassen-Polygone gestartet\n");
    std::vector<TBoundarySide> sides = ClassBoundaries(graph, depth, wsp, wet, classes);
    WriteProgress("%d Randstücke erzeugt\n", static_cast<int>(sides.size()));
    // The list may already hold polygons; the ring count and the debug lines cover what is
    // appended from here on.
    const size_t before = rings->size();
    std::vector<long double> areas = BuildRings(std::move(sides), classes, rings);
    WriteProgress("%d Ringe erzeugt\n", static_cast<int>(rings->size() - before));
    if (debug >= 9) {
        for (size_t k = before; k < rings->size(); ++k) {
            WriteProgress("Ring %d: Tiefe %.2f, %d Punkte\n", static_cast<int>(k - before + 1),
                          CmToMetres((*rings)[k]->Diff), static_cast<int>((*rings)[k]->size()));
        }
    }
    WriteProgress("<-Berechnung der Tiefenklassen-Polygone beendet\n");
    return areas;
}

} // namespace floodlib
