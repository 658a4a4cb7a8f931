// 3D entries from catalogue blocks: a catalogue 3D drawing evaluated for one object into the
// last 3D entry of a store, block calls built by recursion.
#include "engine/view/block3d.h"

#include "engine/view/scene2d.h"

int SCENE2D_GetBlock3DDepth() {
    return -1;
}

void SCENE2D_ResetBlock3DDepth() {}

uint32_t DRAWFLAGS_FromCallOptions(uint16_t) {
    return 0;
}

int SCENE2D::BuildEntry3D(const CATALOG*, HFILE, int, int, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t, double, double, double, const POINT3D*, int,
                          const double*, uint8_t, int32_t, int8_t, const POINT3D*,
                          const CONSTVAL*, uint32_t, uint32_t*) {
    return 0;
}

int SCENE2D::BuildEntries3DFromCalls(const CATALOG*, HFILE, const uint8_t*, int, int, uint32_t) {
    return 0;
}

int SCENE2D::BuildBlockPreview3D(const CATALOG*, HFILE, const uint8_t*, int, int, int, uint16_t,
                                 POINT2D*) {
    return 0;
}

int SCENE2D::SetEntry3DFromBlock(int, const CATALOG*, HFILE, int, int, const POINT3D*,
                                 const POINT3D*, const double*, const double*, const double*,
                                 const double*, int, int32_t, const CONSTVAL*, uint32_t,
                                 uint32_t*, const POINT3D*, int) {
    return 0;
}
