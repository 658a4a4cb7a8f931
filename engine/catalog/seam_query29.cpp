/*
 * Supplies drawing colours, finish slots and placed calls in simple forms. Slots take their pens
 * and brushes from one base texture, whatever choices are passed, and an element expands into a
 * single call built from its own sizes and its block's 3D drawing.
 */
#include "engine/catalog/seam_query29.h"

#include "engine/base/material.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_records.h"

#include <cstring>

DRAWPRIM* DRAWPRIM::SavePenBaseColour() {
    // Splits the packed colour from its high byte down: 0x102030 is stored as 0x10, 0x20, 0x30.
    penBase[0] = uint8_t(pen.color >> 16);
    penBase[1] = uint8_t(pen.color >> 8);
    penBase[2] = uint8_t(pen.color);
    return this;
}

DRAWPRIM* DRAWPRIM::SaveBrushBaseColour() {
    brushBase[0] = uint8_t(brush.color >> 16);
    brushBase[1] = uint8_t(brush.color >> 8);
    brushBase[2] = uint8_t(brush.color);
    return this;
}

namespace {

void FillFromTexture(const CATALOG* c, int texture, FINISHSLOTS* s, HFILE file) {
    MATERIAL m;
    m.Init();
    // A negative texture skips the read, so the slots get the pen and brush that Init set.
    if (texture >= 0) c->GetItemInList(4, &m, -1, texture, file);
    for (int i = 0; i < 8; ++i) {
        s->textures[i] = int16_t(texture);
        s->pens[i] = m.pen;
        s->brushes[i] = m.brush;
    }
}

} // namespace

int CATALOG_GetFinishPensAndBrushes(const CATALOG* c, int baseTexture, const int16_t*, int,
                                    int model, const int16_t*, int, FINISHSLOTS* blockSide,
                                    FINISHSLOTS* modelSide, FINISHSLOTS* handleSide,
                                    int* modelSideDone, LIST* handles, HFILE file) {
    if (!c) return 0;
    // The least form: every slot from the base texture; no choice overrides.
    if (blockSide) FillFromTexture(c, baseTexture, blockSide, file);
    if (modelSide) FillFromTexture(c, baseTexture, modelSide, file);
    if (handleSide) FillFromTexture(c, baseTexture, handleSide, file);
    // Depends on model alone: 0 still reports 1, and only a negative model reports 0.
    if (modelSideDone) *modelSideDone = model >= 0 ? 1 : 0;
    if (handles) handles->count = 0;
    return 1;
}

int CATALOG_ExpandElementCalls(const CATALOG* c, int category, int rank, int index, LIST* calls,
                               HFILE file) {
    if (!c || !calls) return 0;
    ELEMENT e;
    if (!c->GetElementByRanks(&e, category, rank, index, file)) return 0;
    const int block = CATALOG_BlockRank(c, category, rank);
    BLOCK b;
    // Up to here the caller's list is untouched, so a missing element or block leaves its earlier
    // calls in place.
    if (block < 0 || !c->GetBlock(&b, block, file)) return 0;
    if (calls->itemSize != kPlacedCallSize) calls->Create(8, kPlacedCallSize);
    calls->count = 0;
    // The least form: the element's own block as one call at the origin, its 3D drawing and
    // sizes, turned by nothing.
    uint8_t call[kPlacedCallSize] = {};
    // Fields not written below stay zero from the initialiser, which gives the origin and the
    // absence of rotation.
    orvex::ItemPut<int32_t>(call, 0, block);
    orvex::ItemPut<int16_t>(call, 4, b.drawing3D);
    orvex::ItemPut<int32_t>(call, 18, e.width);
    orvex::ItemPut<int32_t>(call, 22, e.depth);
    orvex::ItemPut<int32_t>(call, 26, e.height);
    return calls->AddItem(call) ? 1 : 0;
}
