#include "engine/view/drawprim.h"

#include "engine/geometry/primitive.h"

#include <cstring>

DRAWPRIM* DRAWPRIM::Init(uint8_t newType) {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    type = newType;
    value = -1;
    pen.style = 5;   // null pen
    brush.style = 1; // hollow brush
    return this;
}

DRAWPRIM* DRAWPRIM::SavePenBaseColour() {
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

POINT2D* DRAWPRIM::UsePointList(POINT2D* slots, int slotCount, int* count) const {
    if (count) *count = 0;
    const uint32_t f = PRIMITIVE_GetParamFlags(type);
    if (!slots || slotCount <= 0 || !(f & 0x20)) return nullptr;
    // The fixed slots come first, in the order the 2D builder lays them down.
    int used = 0;
    if (f & 0x401) ++used;   // position
    if (f & 0x804) ++used;   // size
    if (f & 0x802) ++used;   // angle
    if (f & 0x80) ++used;    // two angles
    if (f & 0x18000) ++used; // values
    if ((f & 0x10) && used < slotCount) {
        // The text runs from its slot to its NUL, which lies in the slots (or their end).
        const char* text = reinterpret_cast<const char*>(slots + used);
        const size_t room = size_t(slotCount - used) * sizeof(POINT2D);
        const size_t length = strnlen(text, room);
        used += int(length / sizeof(POINT2D)) + 1;
    }
    if (used >= slotCount) return nullptr;
    if (count) *count = slotCount - used;
    return slots + used;
}
