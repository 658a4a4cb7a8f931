// Catalogue profiles laid along paths (worktops over an outline, mouldings swept along its
// edges) and 3D entries cut by an outline.
#include "engine/view/block3d.h"

#include "engine/view/scene2d.h"

int SCENE2D::BuildEntry3DAlongPath(const CATALOG*, HFILE, int, const POINT3D*, const POINT3D*,
                                   const double*, const POINT3D*, int, const POINT3DD*,
                                   const double*, uint8_t, int32_t, int8_t, const CONSTVAL*,
                                   uint32_t) {
    return 0;
}

void SCENE2D::CutEntry3DByOutline(int, const POINT3D*, int) {}
