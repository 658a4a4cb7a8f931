// The plan entry of a catalogue object: the top view of its block's drawing, built aside and
// put in place of entry n only when the whole drawing could be read and laid down, so that an
// unreadable catalogue leaves the object's old figure.
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/plan_block_entry.h"
#include "engine/model/view/plan_blocks.h"

namespace orvex {

int SetEntryFromBlock(SCENE2D* store, int n, const CATALOG* catalog, HFILE file, int drawing,
                      int32_t x, int32_t y, int32_t L, int32_t P, double angle, const double* scale,
                      uint8_t colourClass, int32_t value, const CONSTVAL* constants,
                      uint32_t drawFlags, const POINT2D* outline, int outlineCount) {
    if (n < 0 || n > store->GetEntryNb()) return 0;
    if (n == store->GetEntryNb() && !store->NewEntry()) return 0;
    SCENE2DSCRATCH scratch;
    if (!scratch.store) return 0;
    // Top views, the object's own drawing from its first primitive, no set list and no
    // handles; no intensity offset.
    if (!BuildEntry2D(scratch.store,
                      {.catalog = catalog,
                       .file = file,
                       .set = kSetTopViews,
                       .drawing = drawing,
                       .scale = scale,
                       .colourClass = colourClass,
                       .value = value,
                       .constants = constants,
                       .drawFlags = drawFlags},
                      -1, nullptr, x, y, L, P, angle, outline, outlineCount))
        return 0;
    return store->PutEntryFromScene2D(n, scratch.store, 0);
}

} // namespace orvex
