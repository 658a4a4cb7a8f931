/*
 * Builds no decor, yet answers 1 from BuildEntry3DDecor, and reports nothing to rebuild.
 */
#include "engine/view/decor.h"
#include "engine/view/scene2d.h"

int SCENE2D::BuildEntry3DDecor(int, const CATALOG*, HFILE, int, const int16_t*, int, int,
                               const int16_t*, int, const double*, uint8_t, int16_t,
                               const SPEN*, const SBRUSH*, uint32_t, uint8_t, const char*,
                               const char*, double, int* built) {
    // The zero here, not the return value, tells that nothing was built.
    if (built) *built = 0;
    return 1;
}

void SCENE2D::InvalidateAllEntriesDecor() {
    // Bitmaps are cleared before the entries are invalidated.
    ClearDecorBitmaps();
    InvalidateEntries3DDecor(0, GetEntry3DNb());
}

int SCENE2D::HasDecorToRebuild() const {
    return 0;
}
