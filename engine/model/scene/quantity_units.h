// The units an object's quantity is counted in, shared by the grouped quantities
// (object_quantities.cpp) and the user's edit of a quantity (engine/model/edit/object_copies.cpp).
#pragma once

#include "engine/model/scene/object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvex::quantities {

// Hundredths from units, halves away from zero, held to the range of the stored field.
inline int32_t ToHundredths(double units) {
    const double h = units * 100.0;
    const double r = h < 0 ? -std::floor(-h + 0.5) : std::floor(h + 0.5);
    return int32_t(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
// The plan surface of one object in square metres.
inline double SurfaceM2(const OBJECT* o) {
    const double f = o->mmPerUnit > 0 ? o->mmPerUnit : 1.0;
    return (double(o->size.x) * f / 1000.0) * (double(o->size.y) * f / 1000.0);
}

} // namespace orvex::quantities
