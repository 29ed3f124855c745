/*
 * Finds the convex hull by splitting at farthest points. The leftmost and rightmost points divide
 * the outline into an upper and a lower chain; each chain takes the point farthest to the left of
 * its directed line and recurses on both halves. The hull comes out clockwise from the leftmost
 * point, which is not repeated at the end.
 */
#include "tools/hull.h"

#include "report/report.h"

#include <cmath>

namespace floodlib {

namespace {

constexpr int kPointsTooClose = 3221;
constexpr int kTooFewPoints = 3222;

// Below this distance (cm) a point counts as lying on a line.
constexpr double kOnLine = 0.0001;

constexpr double kPi = 3.14159265358979323846;

// The line through a and b, prepared once for many distance queries: the
// rotation that turns the direction a -> b onto the positive x axis.
struct TDirectedLine {
    const TXYZ* A;
    bool Vertical;
    bool Horizontal;
    bool Upwards;
    bool Westwards;
    double Sin;
    double Cos;
};

TDirectedLine MakeLine(const TXYZ* a, const TXYZ* b) {
    const double dx = static_cast<double>(b->X) - a->X;
    const double dy = static_cast<double>(b->Y) - a->Y;
    if (std::fabs(dx) < kOnLine && std::fabs(dy) < kOnLine) {
        WriteError(kPointsTooClose, "Die Punkte liegen zu dicht zusammen");
    }
    TDirectedLine line{a, std::fabs(dx) < kOnLine, false, b->Y > a->Y, b->X < a->X, 0, 1};
    line.Horizontal = !line.Vertical && std::fabs(dy) < kOnLine;
    if (line.Vertical || line.Horizontal) {
        return line;
    }
    // dx cannot be 0 here, as vertical lines have returned. atan knows only the slope, so a line
    // to the west gets half a turn more: for dx -300 and dy 300, -45 degrees become 135.
    double theta = std::atan(dy / dx);
    if (dx < 0) {
        theta += kPi;
    }
    if (theta < 0) {
        theta += 2 * kPi;
    }
    if (theta >= 2 * kPi) {
        theta -= 2 * kPi;
    }
    line.Sin = std::sin(-theta);
    line.Cos = std::cos(-theta);
    return line;
}

// The y coordinate of c - a after the rotation; the axis-parallel lines
// need no trigonometry.
double DistanceFrom(const TDirectedLine& line, const TXYZ* c) {
    const double cx = static_cast<double>(c->X) - line.A->X;
    const double cy = static_cast<double>(c->Y) - line.A->Y;
    // Positive means left of the direction a to b: on an upward line a point with cx -50 gets 50.
    if (line.Vertical) {
        return line.Upwards ? -cx : cx;
    }
    if (line.Horizontal) {
        return line.Westwards ? -cy : cy;
    }
    return line.Sin * cx + line.Cos * cy;
}

} // namespace

double SignedDistance(const TXYZ* a, const TXYZ* b, const TXYZ* c) {
    return DistanceFrom(MakeLine(a, b), c);
}

TXYZ* FindFarthestPoint(const TXYZList* points, const TXYZ* a, const TXYZ* b) {
    if (points->empty()) {
        return nullptr;
    }
    const TDirectedLine line = MakeLine(a, b);
    // Starting at the tolerance rejects points on the line or to its right. The ends a and b lie
    // on it, so they are not chosen again and the recursion ends. Of equally distant points the
    // first in the list wins.
    double best = kOnLine;
    TXYZ* farthest = nullptr;
    for (TXYZ* point : *points) {
        const double distance = DistanceFrom(line, point);
        if (distance > best) {
            best = distance;
            farthest = point;
        }
    }
    return farthest;
}

void AddHullChain(const TXYZList* points, TXYZList* hull, const TXYZ* a, const TXYZ* b) {
    TXYZ* farthest = FindFarthestPoint(points, a, b);
    if (farthest == nullptr) {
        return;
    }
    // Chain, point, chain keeps the hull in order; a and b are left to the caller. Between (0,0)
    // and (400,0), (100,300) is picked first, then (300,200) in the right half.
    AddHullChain(points, hull, a, farthest);
    hull->AddPoint(farthest);
    AddHullChain(points, hull, farthest, b);
}

void ConvexHull(TXYZList* points, TXYZList* hull, int debug) {
    WriteProgress("->Erzeugen des Begrenzungspolygons gestartet\n");
    if (points->size() < 3) {
        WriteError(kTooFewPoints,
                   "Es sind in der Punktliste nur %d Stützstellen vorhanden.\nEs werden aber "
                   "mindestens 3 Knoten benötigt\n",
                   static_cast<int>(points->size()));
    }
    // If all points have the same X, left and right stay the same point and MakeLine stops with
    // 3221.
    TXYZ* left = points->front();
    TXYZ* right = points->front();
    for (TXYZ* point : *points) {
        if (point->X < left->X) {
            left = point;
        }
        if (point->X > right->X) {
            right = point;
        }
    }
    hull->AddPoint(left);
    if (debug > 0) {
        WriteProgress("Oberen Teil der Umhüllung bilden.\n");
    }
    AddHullChain(points, hull, left, right);
    hull->AddPoint(right);
    if (debug > 0) {
        WriteProgress("Unteren Teil der Umhüllung bilden.\n");
    }
    AddHullChain(points, hull, right, left);
    WriteProgress("<-Erzeugen des Begrenzungspolygons beendet\n");
}

} // namespace floodlib
