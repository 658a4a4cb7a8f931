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

// The angle a wall builder cuts an end by, from the cut angle the wall joins store. A join
// stores the mitre's angle as seen from the wall's far side, the builders move their corners
// as seen from its reference side: the same mitre line, half a turn round (its tangent, hence
// the corner's offset, is the same; which corner moves is not). Read this way, the angles of
// every scene, new or stored, close the corner at both thicknesses; read as stored, a corner
// gaped by the thickness where the walls stood outside their reference lines and overlapped
// by it where they stood inside. A free end (0) stays square.
inline double WallBuilderCut(double stored) {
    if (stored == 0.0 || !std::isfinite(stored)) return stored;
    double a = std::fmod(stored + geom::kPi, 2 * geom::kPi);
    if (a < 0) a += 2 * geom::kPi;
    return a;
}

} // namespace scene2d_detail
