#pragma once
// Vertices of a shape record into the library's lines.

#include "shape/shape.h"
#include "xy/units.h"

#include <vector>

namespace floodlib {

// A vertex in centimetres.
struct TCmVertex {
    int X;
    int Y;
};

// The first count vertices of shape (all parts, file order), converted to
// centimetres. Error 3250 naming place when a coordinate does not fit; the
// conversion is complete before anything is built from it.
inline std::vector<TCmVertex> ShapeVerticesCm(const SHPObject* shape, int count,
                                              const TValuePlace& place) {
    std::vector<TCmVertex> vertices;
    vertices.reserve(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v) {
        vertices.push_back(
            {MetresToCm(shape->padfX[v], place), MetresToCm(shape->padfY[v], place)});
    }
    return vertices;
}

// Adds every vertex to target with AddPoint(x, y, 0), in order.
template <class TTarget> void AddVertices(const std::vector<TCmVertex>& vertices, TTarget* target) {
    for (const TCmVertex& vertex : vertices) {
        target->AddPoint(vertex.X, vertex.Y, 0);
    }
}

} // namespace floodlib
