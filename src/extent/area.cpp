/*
 * Works out the computation area in temporary lists and copies the resulting points into the
 * caller's list, so area shares none with them.
 */
#include "extent/area.h"

#include "report/progress.h"
#include "tools/wsp.h"
#include "xy/clip.h"

#include <memory>

void BuildArea(const TProfilList* profiles, TXYZList* hydBoundary, TXYZList* area, int debug) {
    WriteProgress("->Bestimmung des Berechnungsgebiets gestartet\n");
    TXYZList hull;
    BuildBoundaryPolygon(profiles, &hull, debug);
    area->Clear();
    if (hydBoundary == nullptr || hydBoundary->size() < 3) {
        for (const TXYZ* point : hull) {
            area->AddPoint(point->X, point->Y, point->Z);
        }
    } else {
        // The second cut works on the result of the first, so upstream has to live until it
        // returns. Taking the first and last trace requires a non-empty profile list.
        std::unique_ptr<TXYZList> upstream(ClipBoundary(hydBoundary, &hull, *profiles->begin()));
        std::unique_ptr<TXYZList> reach(ClipBoundary(upstream.get(), &hull, *profiles->rbegin()));
        for (const TXYZ* point : *reach) {
            area->AddPoint(point->X, point->Y, point->Z);
        }
    }
    WriteProgress("%d Punkte im Gebietspolygon\n", static_cast<int>(area->size()));
    WriteProgress("<-Bestimmung des Berechnungsgebiets beendet\n");
}
