// The cut of a wall's end, shared by the wall's plan entry and its 3D entry so that both draw
// the same corners.
#pragma once

#include "engine/geometry/geomath.h"

#include <cmath>
#include <cstdint>

namespace scene2d_detail {

// round(t x tan(cut)), half away from zero, held to ten thicknesses: a cut at or near a right
// angle would otherwise throw the wall's corner out of every drawing (tan is then about 1e16).
// A cut that is not a number gives 0.
inline int32_t WallCutOffset(int32_t t, double cut) {
    const double limit = 10.0 * std::fabs(double(t));
    double v = double(t) * std::tan(cut);
    if (std::isnan(v)) return 0;
    if (v > limit) v = limit;
    if (v < -limit) v = -limit;
    return geom::Round(v);
}

} // namespace scene2d_detail
