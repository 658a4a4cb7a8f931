// 3D entries of walls: the wall's box with its profile, its ends cut, and the outlines of the
// doors, windows and recesses it hosts cut through its sides.
#include "engine/view/scene2d.h"

int SCENE2D::LinkHostedObjectsPoints3D(WALLOPENING*, int) const {
    return 0;
}

int SCENE2D::SetWallEntry3D(int, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double,
                            int32_t, const double*, const double*, const POINT3D*, int,
                            const WALLOPENING*, int, int) {
    return 0;
}

int SCENE2D::BuildWallEntry3D(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double,
                              int32_t, const double*, const double*, const POINT3D*, int,
                              const WALLOPENING*, int) {
    return 0;
}
