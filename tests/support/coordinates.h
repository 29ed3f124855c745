#pragma once
// Plain coordinates (cm) and bounding boxes of the library's point lists, so
// that tests compare whole lists at once.

#include <ostream>
#include <utility>
#include <vector>

namespace floodlib {

using TCoordinates = std::vector<std::pair<int, int>>;

// X and Y of every point of list, in list order; list holds pointers to
// objects with X and Y.
template <class TList> TCoordinates CoordinatesOf(const TList* list) {
    TCoordinates coordinates;
    for (const auto* p : *list) {
        coordinates.emplace_back(p->X, p->Y);
    }
    return coordinates;
}

// The bounding box a list keeps in its MinX/MaxX/MinY/MaxY.
struct TBox {
    int MinX, MaxX, MinY, MaxY;
    bool operator==(const TBox& o) const {
        return MinX == o.MinX && MaxX == o.MaxX && MinY == o.MinY && MaxY == o.MaxY;
    }
};

inline std::ostream& operator<<(std::ostream& out, const TBox& b) {
    return out << b.MinX << ".." << b.MaxX << " x " << b.MinY << ".." << b.MaxY;
}

template <class TList> TBox BoxOf(const TList& list) {
    return {list.MinX, list.MaxX, list.MinY, list.MaxY};
}

} // namespace floodlib
