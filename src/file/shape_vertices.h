#pragma once
// Vertices of a shape record into the library's lines.

#include "shape/shape.h"
#include "xy/units.h"

// Adds every vertex of every part of shape, in file order, to target with
// AddPoint(x, y, 0), x and y converted to centimetres.
template <class TTarget> void AddShapeVertices(const SHPObject* shape, TTarget* target) {
    for (int v = 0; v < shape->nVertices; ++v) {
        target->AddPoint(MetresToCm(shape->padfX[v]), MetresToCm(shape->padfY[v]), 0);
    }
}
