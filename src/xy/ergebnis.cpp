/*
 * Computes the signed area of a ring and frees or deep-copies the rings of a result. A list owns
 * its rings and each ring its points, so deleting the list releases everything below it.
 */
#include "xy/ergebnis.h"

#include <memory>

namespace floodlib {

long double TErgebnisPolygon::Area() const {
    const size_t n = size();
    if (n < 3) {
        return 0;
    }
    // Products of coordinates near 8e8 cm need the 64-bit mantissa to stay
    // exact.
    auto cross = [](const TXYZ* a, const TXYZ* b) {
        return static_cast<long double>(a->X) * b->Y - static_cast<long double>(b->X) * a->Y;
    };
    // Shoelace sum: the square (0,0), (100,0), (100,100), (0,100) gives 0 + 10000 + 10000, the
    // closing side adds 0, and half of 20000 is 10000.
    long double sum = 0;
    for (size_t i = 1; i < n; ++i) {
        sum += cross((*this)[i - 1], (*this)[i]);
    }
    sum += cross(back(), front());
    return sum * 0.5L;
}

TErgebnisPolygonList::~TErgebnisPolygonList() {
    Clear();
}

void TErgebnisPolygonList::Clear() {
    for (TErgebnisPolygon* ring : *this) {
        delete ring;
    }
    clear();
}

TErgebnisPolygonList* TErgebnisPolygonList::Copy() const {
    auto copy = std::make_unique<TErgebnisPolygonList>();
    for (const TErgebnisPolygon* ring : *this) {
        TErgebnisPolygon* ringCopy = new TErgebnisPolygon(ring->Diff);
        // The list takes the ring before its points are copied, so a failed point allocation frees
        // the partial copy.
        copy->push_back(ringCopy);
        for (const TXYZ* point : *ring) {
            ringCopy->push_back(new TXYZ(*point));
        }
        ringCopy->MinX = ring->MinX;
        ringCopy->MaxX = ring->MaxX;
        ringCopy->MinY = ring->MinY;
        ringCopy->MaxY = ring->MaxY;
    }
    return copy.release();
}

TErgebnisPolygon* TErgebnisPolygonList::First() const {
    return empty() ? nullptr : front();
}

} // namespace floodlib
