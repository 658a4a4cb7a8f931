// DRAWPRIM: one drawing primitive of a drawing store's entry. Its parameters (points, sizes,
// angles, values, text) live in the primitive's own cluster of 8-byte point slots beside it;
// the record itself holds the kind, the colour class and the pen and brush. The record is
// kept in lists that are copied byte for byte, so its 34 bytes and offsets are fixed.
#pragma once

#include "engine/base/penbrush.h"
#include "engine/geometry/point2d.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct INDEX;
struct RECT2D;

// An 8-byte point slot holding a double (angles are stored that way), and the double it holds.
inline POINT2D DRAWPRIM_DoubleSlot(double v) {
    POINT2D s;
    std::memcpy(&s, &v, sizeof s);
    return s;
}
inline double DRAWPRIM_SlotDouble(const POINT2D& s) {
    double v;
    std::memcpy(&v, &s, sizeof v);
    return v;
}

// Remaps a colour-class byte for a view's draw flags: with the 17/18 rule and flags having
// 0x8400000 in common classes 17 and 18 become 22; then with 0x400000 classes 19 to 26 drop
// by 8, otherwise 19 to 21 drop by 8 with 0x800000 and 22 to 24 with 0x1000000.
void PRIMITIVE_RemapColourClass(uint8_t* colourClass, uint32_t drawFlags, int rule1718);

#pragma pack(push, 1)

struct DRAWPRIM {
    uint8_t type;         // primitive kind
    uint8_t colourClass;  // 255 none; 35-43 annotation classes; 253 on an anchor: no snapping
    int16_t value;        // material rank that gave the colours (-1 none); code of an anchor
    int16_t flags;        // option bytes of the catalogue primitive, 0x80 textured ...
    int8_t intensity;     // shading percentage
    uint8_t baseClass;    // the colour class given at build time
    uint8_t reserved8[2]; // zero
    SPEN pen;
    SBRUSH brush;
    uint8_t penBase[3];   // pen colour before shading: blue, green, red
    uint8_t brushBase[3]; // brush colour before shading: blue, green, red

    // A fresh primitive of a type: zero, value -1, null pen, hollow brush.
    DRAWPRIM* Init(uint8_t newType);
    // The pen (brush) colour becomes the base colour.
    DRAWPRIM* SavePenBaseColour();
    DRAWPRIM* SaveBrushBaseColour();
    // The variable run of points at the end of the primitive's slots (the slots the kind's
    // parameter word names come first); null and a count of 0 when the kind has none or
    // nothing is left of the slots.
    POINT2D* UsePointList(POINT2D* slots, int slotCount, int* count) const;

    // Pen and brush colours from the base colours, the intensity and two light factors.
    void ShadeColours(double f1, double f2);
    // Pen width 0, brush hatch 0, both base colours saved.
    void SetPenAndBrush(int penStyle, uint32_t penColour, int brushStyle, uint32_t brushColour);
    // How many of the primitive's n points are positions a transform must move.
    int GetPositionPointCount(int n) const;
    // Draws the points as an outline without fill.
    void DrawOutline(const POINT2D* points, int count, HDC dc, const RECT2D* clip,
                     int dotted) const;
    // Per-class values, pens and brushes for classes b .. b + m - 1; 1 when any changed.
    static int Tab_ApplyClassColours(DRAWPRIM* records, int n, int firstClass, int classCount,
                                     const int16_t* values, const SPEN* pens,
                                     const SBRUSH* brushes);
    // A polygon and the holes after it joined into one ring buffer (GlobalAlloc, GMEM_FIXED;
    // GlobalFree it); null when memory runs out.
    static POINT2D* Tab_JoinHoles(const DRAWPRIM* records, int count, const INDEX* clusters,
                                  const POINT2D* points, int* outCount);
};

#pragma pack(pop)

static_assert(sizeof(DRAWPRIM) == 34);
static_assert(offsetof(DRAWPRIM, value) == 2);
static_assert(offsetof(DRAWPRIM, flags) == 4);
static_assert(offsetof(DRAWPRIM, intensity) == 6);
static_assert(offsetof(DRAWPRIM, baseClass) == 7);
static_assert(offsetof(DRAWPRIM, pen) == 10);
static_assert(offsetof(DRAWPRIM, brush) == 20);
static_assert(offsetof(DRAWPRIM, penBase) == 28);
static_assert(offsetof(DRAWPRIM, brushBase) == 31);
