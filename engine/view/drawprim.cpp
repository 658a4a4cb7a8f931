/*
 * Prepares drawing primitives for colouring: sets a record's blank state, remaps colour classes by
 * drawing flags, and applies tables of values, pens and brushes to records by class. Whenever a
 * table sets a pen or brush, its colour is also saved as base bytes in the record. The point
 * look-up works on the slots that follow a record and depends on its type's parameter flags.
 */
#include "engine/view/drawprim.h"

#include "engine/geometry/primitive.h"

#include <cstring>

void PRIMITIVE_RemapColourClass(uint8_t* colourClass, uint32_t drawFlags, int rule1718) {
    if (!colourClass) return;
    uint8_t& c = *colourClass;
    // Done before the shifts, so the new class can shift too: with 0x400000, 17 becomes 22 and
    // then 14.
    if (rule1718 && (drawFlags & 0x8400000) && (c == 17 || c == 18)) c = 22;
    if (drawFlags & 0x400000) {
        if (c >= 19 && c <= 26) c = uint8_t(c - 8);
        return;
    }
    // Each flag moves its own three classes: 19 to 21 become 11 to 13, and 22 to 24 become 14 to
    // 16.
    if ((drawFlags & 0x800000) && c >= 19 && c <= 21) c = uint8_t(c - 8);
    else if ((drawFlags & 0x1000000) && c >= 22 && c <= 24) c = uint8_t(c - 8);
}

DRAWPRIM* DRAWPRIM::Init(uint8_t newType) {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    type = newType;
    // Tab_ApplyClassColours uses the same -1 in its table for "no value".
    value = -1;
    pen.style = 5;   // null pen
    brush.style = 1; // hollow brush
    return this;
}

DRAWPRIM* DRAWPRIM::SavePenBaseColour() {
    // Highest colour byte first: 0x112233 is saved as 11, 22, 33 in hexadecimal. The brush uses
    // the same order.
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
    // Bit 0x800 is in this mask and the next, so alone it claims two slots.
    if (f & 0x804) ++used;   // size
    if (f & 0x802) ++used;   // angle
    if (f & 0x80) ++used;    // two angles
    if (f & 0x18000) ++used; // values
    if ((f & 0x10) && used < slotCount) {
        // The text runs from its slot to its NUL, which lies in the slots (or their end).
        const char* text = reinterpret_cast<const char*>(slots + used);
        const size_t room = size_t(slotCount - used) * sizeof(POINT2D);
        const size_t length = strnlen(text, room);
        // The NUL counts as well: with 8-byte slots, 7 characters take one slot and 8 take two.
        used += int(length / sizeof(POINT2D)) + 1;
    }
    // Also catches a text without NUL, which pushes used past the last slot.
    if (used >= slotCount) return nullptr;
    if (count) *count = slotCount - used;
    return slots + used;
}

int DRAWPRIM::Tab_ApplyClassColours(DRAWPRIM* records, int n, int b, int m, const int16_t* values,
                      const SPEN* pens, const SBRUSH* brushes) {
    int changed = 0;
    for (int r = 0; r < n; ++r) {
        DRAWPRIM& rec = records[r];
        const DRAWPRIM before = rec;
        for (int j = 0; j < m; ++j) {
            const bool redirect = values && values[j] >= 0x4000;
            int c = j;
            if (redirect) {
                const int k = values[j] - 0x4000;
                // A value of 0x4000 or more redirects to another class. With b = 11 and values[0]
                // = 0x400D, k is 13 and c is 2, so the record takes the third pen and brush. A
                // target outside the table gives -1.
                c = (k >= b && k < b + m) ? k - b : -1;
            }
            if (rec.baseClass == b + j)
                rec.colourClass = redirect ? uint8_t(values[j] & 0xFF) : rec.baseClass;
            // Redirection goes one step only: a target that is itself redirected gives no colours.
            if (c < 0 || (values && values[c] >= 0x4000) || rec.colourClass != b + c) continue;
            if (values && values[c] != -1) rec.value = values[c];
            if (brushes) {
                // This brush style skips the pen as well; the value set above stays.
                if (brushes[c].style == 0xFFFF) continue;
                rec.brush = brushes[c];
                rec.SaveBrushBaseColour();
            }
            if (pens) {
                rec.pen = pens[c];
                rec.SavePenBaseColour();
            }
        }
        // Reapplying identical colours does not count as a change.
        if (std::memcmp(&before, &rec, sizeof rec) != 0) changed = 1;
    }
    return changed;
}

