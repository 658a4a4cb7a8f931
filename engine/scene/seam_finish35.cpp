/*
 * Packs an object's state, hand, kind and block flags into one 32-bit word; a null object gives 0.
 */
#include "engine/scene/seam_finish35.h"

#include "engine/scene/object.h"

uint32_t GetPartsFlags(const OBJECT* o) {
    if (!o) return 0;
    uint32_t w = 0;
    if (o->state & kObjReversed) w |= 0x1;
    const bool handedDrawing = o->blockFlags & 0x0080;
    const bool drawnRight = o->blockFlags3 & 0x0080;
    const bool left = o->eltFlags & kObjEltLeft, right = o->eltFlags & kObjEltRight;
    // 0x2 means the object's hand is the drawn one, 0x4 the other. A left object drawn right gets
    // 0x4, plus 0x10 if its drawing is handed.
    if ((left && !drawnRight) || (right && drawnRight)) w |= 0x2;
    if ((left && drawnRight) || (right && !drawnRight)) w |= 0x4;
    if (o->blockFlags3 & 0x0001) w |= 0x8;
    if (handedDrawing && (left || right) && (drawnRight ? !right : !left)) w |= 0x10;
    if (o->kind == OBJTYPE_LINEAR) w |= 0x100;
    if (o->kind == OBJTYPE_PLAN) w |= 0x200;
    if (o->kind == OBJTYPE_PLANARTICLE) w |= 0x400;
    if (o->kind == OBJTYPE_TILE) w |= 0x800;
    if (o->kind == OBJTYPE_LINEAR && o->subKind <= 1) w |= 0x8000;
    if (o->blockFlags2 & 0x0002) w |= (o->state & kObjOpen) ? 0x10000 : 0x20000;
    if (o->blockFlags & 0x0002) {
        static const uint16_t bits3[5] = {0x0002, 0x0004, 0x0010, 0x0008, 0x0020};
        for (int i = 0; i < 5; ++i)
            if (o->blockFlags3 & bits3[i]) w |= 0x800000u << i;
        if (o->blockFlags4 & 0x0004) w |= 0x10000000;
    } else {
        // Without that block flag all these bits are set together, including 0x400000, which the
        // other branch leaves clear.
        w |= 0x1FC00000;
    }
    return w;
}
