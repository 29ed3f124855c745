/*
 * Exercises profiles and the profile list: building and copying profiles, finding the position at
 * a distance along one, and inserting into and clearing a list. The cases build on each other
 * through the pointers a, b and c in TestProfil. The first case creates the profiles, the second
 * measures along a, and the third hands all three to a list, so their order must stay.
 */
#include "check/check.h"
#include "check/suites.h"
#include "xy/profiles.h"

#include <initializer_list>

namespace floodlib {

namespace {

struct TVertex {
    int X;
    int Y;
    int Z;
};

TProfil* MakeProfil(int station, std::initializer_list<TVertex> vertices) {
    TProfil* profil = new TProfil(station, 0);
    for (const TVertex& v : vertices) {
        profil->AddPoint(v.X, v.Y, v.Z);
    }
    return profil;
}

// A profile without a point list counts as having no vertices.
size_t VertexCount(const TProfil* profil) {
    return profil->PointList == nullptr ? 0 : profil->PointList->size();
}

bool GetXYGives(const TProfil* profil, int meter, int expectedX, int expectedY) {
    int x = 0;
    int y = 0;
    profil->GetXY(meter, &x, &y);
    return x == expectedX && y == expectedY;
}

} // namespace

void TestProfil() {
    BeginSuite("Test Profilverwaltung\n");

    TProfil* a = nullptr;
    TProfil* b = nullptr;
    TProfil* c = nullptr;
    RunCase("Test Profile erzeugen:", [&] {
        a = MakeProfil(2502000, {{1, 2, 0}, {3, 2, 1}, {6, 6, 2}});
        b = MakeProfil(2507000, {{8, 9, 0}, {10, 13, 3}, {12, 19, 0}, {14, 20, 0}});
        c = new TProfil(*a);
        c->Station = 1234000;
        return VertexCount(a) == 3 && VertexCount(b) == 4 && VertexCount(c) == 3;
    });

    RunCase("Test Koordinaten ermitteln:", [&] {
        // The legs of a are 2 and 5 long. Distance 3 lies 1 into the second leg, at (3.6, 2.8),
        // rounded to (4, 3). Distance 45 runs past the end at 7: 43 along the second leg's
        // direction gives (28.8, 36.4), rounded to (29, 36).
        return GetXYGives(a, 0, 1, 2) && GetXYGives(a, 1, 2, 2) && GetXYGives(a, 3, 4, 3) &&
               GetXYGives(a, 45, 29, 36);
    });

    RunCase("Test Profilliste:", [&] {
        TProfil* d = MakeProfil(1050000, {{4, 2, 0}, {5, 3, 0}, {6, 4, 5}, {7, 5, 0}, {8, 6, 0}});
        TProfil* e = new TProfil(1015000, 0);
        for (int k = 0; k <= 4; ++k) {
            e->AddPoint(14 + k, 22 + k, 0);
        }
        TProfil* f = MakeProfil(994000, {{4, 2, 0}, {1, 2, 0}, {6, 4, 0}, {1, 2, 0}, {8, 6, 0}});
        TProfilList* list = new TProfilList;
        // All six stations differ, c having received its own after the copy.
        for (TProfil* profil : {a, b, c, d, e, f}) {
            list->insert(profil);
        }
        const size_t firstSize = list->size();
        list->Clear();

        for (int i = 0; i <= 112; ++i) {
            // 113 is prime, so i * 79 % 113 takes each station from 0 to 112 exactly once, in
            // scrambled order: 0, 79, 45, 11 and so on.
            TProfil* g = new TProfil(i * 79 % 113, 0);
            g->AddPoint(i, i, 11000);
            for (int k = 0; k <= 3; ++k) {
                g->AddPoint(i, i + 1 + k, 22000 + 11000 * k);
            }
            list->insert(g);
        }
        const size_t secondSize = list->size();

        list->insert(MakeProfil(100000, {{101, 101, 101}, {102, 102, 102}}));
        list->insert(MakeProfil(110000, {{111, 111, 111}, {112, 112, 112}}));
        const size_t thirdSize = list->size();
        delete list;
        return firstSize == 6 && secondSize == 113 && thirdSize == 115;
    });

    EndSuite();
}

} // namespace floodlib
