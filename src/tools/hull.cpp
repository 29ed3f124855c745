#include "tools/hull.h"

#include "report/report.h"

#include <cmath>

namespace {

constexpr int kPointsTooClose = 3221;
constexpr int kTooFewPoints = 3222;

// Below this distance (cm) a point counts as lying on a line.
constexpr double kOnLine = 0.0001;

constexpr double kPi = 3.14159265358979323846;

} // namespace

double SignedDistance(const TXYZ* a, const TXYZ* b, const TXYZ* c) {
    const double dx = static_cast<double>(b->X) - a->X;
    const double dy = static_cast<double>(b->Y) - a->Y;
    const double cx = static_cast<double>(c->X) - a->X;
    const double cy = static_cast<double>(c->Y) - a->Y;
    if (std::fabs(dx) < kOnLine && std::fabs(dy) < kOnLine) {
        WriteError(kPointsTooClose, "Die Punkte liegen zu dicht zusammen");
    }
    if (std::fabs(dx) < kOnLine) {
        return b->Y > a->Y ? -cx : cx;
    }
    if (std::fabs(dy) < kOnLine) {
        return b->X < a->X ? -cy : cy;
    }
    // Rotating the direction a -> b onto the positive x axis leaves the
    // distance in the y coordinate of c - a.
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
    return std::sin(-theta) * cx + std::cos(-theta) * cy;
}

TXYZ* FindFarthestPoint(const TXYZList* points, const TXYZ* a, const TXYZ* b) {
    double best = kOnLine;
    TXYZ* farthest = nullptr;
    for (TXYZ* point : *points) {
        const double distance = SignedDistance(a, b, point);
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
