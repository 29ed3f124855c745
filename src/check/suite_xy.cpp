/*
 * Checks point storage, list copying, point search, ring area and the clipping of a boundary along
 * cross-section traces against known figures. Four of the cases form a chain: one builds a list of
 * two rings, the next copies it, the third takes the copy's first ring, and the search case sorts
 * that ring and deletes both lists. These four have to run in their written order, and nothing
 * after them may use the lists. The other cases create and delete their own objects.
 */
#include "check/check.h"
#include "check/suites.h"
#include "file/achse_loader.h"
#include "file/profil_loader.h"
#include "tools/wsp.h"
#include "xy/clip.h"
#include "xy/ergebnis.h"
#include "xy/points.h"
#include "xy/profiles.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace floodlib {

namespace {

using TCoordinates = std::initializer_list<std::pair<int, int>>;

// The first group of the twelve points of the list cases.
const TCoordinates kFirstGroup = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {4, 9}, {7, 9}, {7, 7}};
// The second group.
const TCoordinates kSecondGroup = {{3, 4}, {7, 4}, {7, 6}, {3, 6}, {4, 5}};

// Appends new points with the vector's own push_back (bounds untouched).
void Append(TXYZList* list, TCoordinates coordinates) {
    for (const auto& xy : coordinates) {
        list->push_back(new TXYZ(xy.first, xy.second, 0));
    }
}

// Fills the list through AddPoint, where Append uses push_back. The caller owns the result and has
// to delete it.
TXYZList* MakeList(TCoordinates coordinates) {
    TXYZList* list = new TXYZList;
    for (const auto& xy : coordinates) {
        list->AddPoint(xy.first, xy.second, 0);
    }
    return list;
}

TProfil* MakeProfil(int station, TCoordinates coordinates) {
    TProfil* profil = new TProfil(station, 0);
    for (const auto& xy : coordinates) {
        profil->AddPoint(xy.first, xy.second, 0);
    }
    return profil;
}

// Adds to the sums without resetting them, so the caller starts both at 0 and can total several
// lists.
void AddSums(const TXYZList* list, long* sumX, long* sumY) {
    for (const TXYZ* point : *list) {
        *sumX += point->X;
        *sumY += point->Y;
    }
}

size_t TotalPoints(const TErgebnisPolygonList* list) {
    size_t total = 0;
    for (const TErgebnisPolygon* ring : *list) {
        total += ring->size();
    }
    return total;
}

bool Found(const TXYZ* point, int x, int y) {
    return point != nullptr && point->X == x && point->Y == y;
}

bool StartsAt(const TXYZList* list, int x, int y) {
    return !list->empty() && list->front()->X == x && list->front()->Y == y;
}

} // namespace

void TestXY() {
    BeginSuite("Test Punktverwaltung\n");

    RunCase("Test XY-Punkte Speicherung:", [] {
        // The value fits a 32-bit int, but a float would round it to 1000000000; the exact
        // comparison shows that no digit is lost.
        const TXYZ point(999999999, 999999999, 0);
        return point.X == 999999999 && point.Y == 999999999;
    });

    RunCase("Test XY-Punkte:", [] {
        TXYZList* a = new TXYZList;
        TXYZList* b = new TXYZList;
        Append(a, kFirstGroup);
        Append(b, kSecondGroup);
        // A new object, so that pushing it onto c does not put one of b's points into two lists.
        TXYZ* copy = new TXYZ(*(*b)[0]); // (3, 4)
        TXYZList* c = b->Copy();
        c->push_back(copy);
        long sumX = 0;
        long sumY = 0;
        for (const TXYZList* list : {a, b, c}) {
            AddSums(list, &sumX, &sumY);
        }
        // X: 38 from a, 24 from b and 24 + 3 from c make 89. Y: 45 from a, 25 from b and 25 + 4
        // from c make 99.
        const bool pass =
            a->size() == 7 && b->size() == 5 && c->size() == 6 && sumX == 89 && sumY == 99;
        delete a;
        delete b;
        delete c;
        return pass;
    });

    // Declared outside the lambdas because this case fills it, the copy case reads it and the
    // search case deletes it.
    TErgebnisPolygonList* l = nullptr;
    RunCase("Test XY-Punkt-Liste:", [&] {
        TErgebnisPolygon* first = new TErgebnisPolygon(0);
        TErgebnisPolygon* second = new TErgebnisPolygon(0);
        Append(first, kFirstGroup);
        Append(second, kSecondGroup);
        l = new TErgebnisPolygonList;
        l->push_back(first);
        l->push_back(second);
        return l->size() == 2 && TotalPoints(l) == 12;
    });

    TErgebnisPolygonList* k = nullptr;
    RunCase("Test XY-Punkt-Liste kopieren:", [&] {
        k = l->Copy();
        return k->size() == 2 && TotalPoints(k) == 12;
    });

    // Usable only as long as k exists: the search case deletes k, and f gets no delete of its own.
    TErgebnisPolygon* f = nullptr;
    RunCase("Test XY-Punkt-Liste First:", [&] {
        f = k->First();
        return f != nullptr && f->size() == 7 && (*f)[0]->X == 1 && (*f)[0]->Y == 1;
    });

    RunCase("Test XY-Punkt-Suchen:", [&] {
        // F's bounds are all 0: the index spans the rectangle 0..0 x 0..0
        // and still finds every point.
        f->Sort();
        // Sort may reorder the ring, so these two points are looked up by whatever coordinates
        // they hold now.
        const TXYZ* third = (*f)[2];
        const TXYZ* firstPoint = (*f)[0];
        TXYZ* probe = new TXYZ(9, 9, 0);
        // The ring holds (4, 9) and (7, 7) but not (4, 7), so a search that compared only one
        // coordinate would show up here.
        TXYZ* missing = new TXYZ(4, 7, 0);
        const bool pass =
            Found(f->FindPoint(third->X, third->Y), third->X, third->Y) &&
            Found(f->FindPoint(firstPoint->X, firstPoint->Y), firstPoint->X, firstPoint->Y) &&
            Found(f->FindPoint(probe->X, probe->Y), 9, 9) &&
            f->FindPoint(missing->X, missing->Y) == nullptr;
        delete probe;
        delete missing;
        // Only now, after pass is computed: the search reads f, third and firstPoint, which come
        // from k.
        delete l;
        delete k;
        return pass;
    });

    RunCase("Test Fläche:", [] {
        TErgebnisPolygon* ring = new TErgebnisPolygon(0);
        Append(ring, {{1, 1}, {9, 1}, {9, 9}});
        const long double a1 = ring->Area();
        // The triangle has 8 * 8 / 2 = 32; the fourth corner completes the 8 by 8 square of 64.
        // Measuring the same ring before and after it grows would also expose an area kept from
        // the first call.
        Append(ring, {{1, 9}});
        const long double a2 = ring->Area();
        delete ring;
        return std::fabs(a1 - 32) <= 0.001 && std::fabs(a2 - 64) <= 0.001;
    });

    RunCase("Test Cut1:", [] {
        TXYZList* d = MakeList({{2816, 5499},
                                {4518, 6061},
                                {6729, 6536},
                                {6595, 5192},
                                {6600, 3306},
                                {6639, 1925},
                                {4605, 1508},
                                {2687, 2269},
                                {2682, 4155}});
        // Both traces run along corners of d: t0 down its right side, t1 down its left side.
        TProfil* t0 = MakeProfil(0, {{6729, 6536}, {6595, 5192}, {6600, 3306}, {6639, 1925}});
        TProfil* t1 = MakeProfil(1, {{2816, 5499}, {2682, 4155}, {2687, 2269}});
        TXYZList* g =
            MakeList({{2144, 6240}, {4147, 5503}, {5044, 5540}, {5720, 5552}, {7108, 6154},
                      {7711, 5945}, {8288, 5761}, {8939, 5736}, {9480, 5638}, {9849, 5110},
                      {9849, 2580}, {9308, 2052}, {8534, 2174}, {7883, 2125}, {6543, 2383},
                      {5327, 2371}, {3705, 2518}, {2537, 3157}, {1616, 3734}, {1911, 5122}});
        // The second clip takes the result of the first as its boundary, so r1 has to live until
        // r2 is built.
        TXYZList* r1 = ClipBoundary(g, d, t0);
        TXYZList* r2 = ClipBoundary(r1, d, t1);
        // The first cut keeps g's start (2144, 6240). The second starts at a new point on g's
        // first side: the line of t1 from (2682, 4155) through (2816, 5499), run on beyond the
        // trace, meets that side at about (2863, 5975).
        const bool pass = r1->size() == 13 && StartsAt(r1, 2144, 6240) && r2->size() == 10 &&
                          StartsAt(r2, 2863, 5975);
        delete r1;
        delete r2;
        delete t0;
        delete t1;
        delete d;
        delete g;
        return pass;
    });

    RunCase("Test Cut2:", [] {
        TProfilList* p = new TProfilList;
        TXYZList* h = new TXYZList;
        LoadHydGrenze("test_daten\\test1.shp", h, 8);
        LoadProfiles("test_daten\\test1p.shp", p, nullptr, -9999.9, 9999.9, 8);
        // An empty container has no element to read at begin, hence the null. Otherwise s is a
        // profile held by p, so p is deleted only after the clip.
        const TProfil* s = p->empty() ? nullptr : *p->begin();
        TXYZList* b = new TXYZList;
        BuildBoundaryPolygon(p, b, 8);
        TXYZList* r = ClipBoundary(h, b, s);
        const bool pass = r->size() == 20 && StartsAt(r, 32485, 61982);
        delete r;
        delete b;
        delete p;
        delete h;
        return pass;
    });

    EndSuite();
}

} // namespace floodlib
