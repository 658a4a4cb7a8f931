/*
 * Prepares drawing records for painting and outlines them through GDI. Init starts a record, and
 * SetPenAndBrush or Tab_ApplyClassColours gives it colours and saves them unshaded in penBase and
 * brushBase. ShadeColours derives the visible colours from those bases, so shading can be repeated
 * for new light without adding up; DrawOutline reads the bases too and ignores shading.
 * UsePointList and GetPositionPointCount tell which of a record's slots are points to read or to
 * move. Tab_JoinHoles builds a new ring buffer that the caller frees.
 */
#include "engine/draw/drawprim.h"

#include "engine/base/vlist.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>

namespace {

constexpr uint8_t kTypePolygon = 0;
constexpr uint8_t kTypePolyline = 1;
constexpr uint8_t kTypeHole = 2;
constexpr uint8_t kTypePicture = 37;
constexpr uint8_t kClassSnapFace = 254;
constexpr int16_t kNoOutlinePen = 0x40;

// One base colour (blue, green, red) shaded into a COLORREF.
uint32_t Shade(const uint8_t base[3], int intensity, double f1, double f2) {
    // A factor that is no number (a damaged light) leaves the colour unshaded, and a huge one
    // saturates: a channel is never converted from a value an int cannot hold.
    f1 = std::isfinite(f1) ? std::clamp(f1, -1.0e6, 1.0e6) : 1.0;
    // Without a usable second factor no white is added; a huge finite one is caught by the clamp
    // at the end.
    if (!std::isfinite(f2)) f2 = 0.0;
    // Red, green, blue from here on.
    int c[3] = {base[2], base[1], base[0]};
    // The sum is taken after the intensity but before f1, so the white added below depends on the
    // surface colour and not on the first light factor.
    int sum = 0;
    for (int& v : c) {
        v += v * intensity / 100;
        sum += v;
    }
    // Darker colours get more white: a sum of 385 with f2 = 50 adds 50 * 380 / 765, about 24.8, to
    // each channel. Capping the sum at 765 keeps a brightened colour from turning the term
    // negative.
    const double w = f2 * (765 - std::min(sum, 765)) / 765.0;
    int largest = 0;
    for (int& v : c) {
        v = int(v * f1);
        largest = std::max(largest, v);
    }
    // Scaling all three channels by the largest keeps the hue where clamping each would shift it:
    // 330, 165, 82 becomes 255, 127, 63. The product needs 64 bits, since f1 may have raised a
    // channel to hundreds of millions.
    if (largest > 255)
        for (int& v : c)
            v = int(int64_t(v) * 255 / largest);
    uint8_t out[3];
    for (int k = 0; k < 3; ++k) {
        // A strong negative intensity cannot make a channel darker than black.
        const double v = std::clamp(c[k] + w, 0.0, 255.0);
        out[k] = uint8_t(v);
    }
    return RGB(out[0], out[1], out[2]);
}

// The base bytes lie blue first, while RGB takes red first, hence the reversed indices.
COLORREF BaseColour(const uint8_t base[3]) {
    return RGB(base[2], base[1], base[0]);
}

} // namespace

void PRIMITIVE_RemapColourClass(uint8_t* colourClass, uint32_t drawFlags, int rule1718) {
    if (!colourClass) return;
    uint8_t& c = *colourClass;
    // This step runs first so that its result can drop again below: with 0x400000 set, class 17
    // becomes 22 and then 14.
    if (rule1718 && (drawFlags & 0x8400000) && (c == 17 || c == 18)) c = 22;
    if (drawFlags & 0x400000) {
        if (c >= 19 && c <= 26) c = uint8_t(c - 8);
        return;
    }
    if ((drawFlags & 0x800000) && c >= 19 && c <= 21)
        c = uint8_t(c - 8);
    else if ((drawFlags & 0x1000000) && c >= 22 && c <= 24)
        c = uint8_t(c - 8);
}

// Clearing the whole record also makes the base colours black and both class bytes 0, so callers
// must set the classes they need afterwards.
DRAWPRIM* DRAWPRIM::Init(uint8_t newType) {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    type = newType;
    value = -1;
    pen.style = 5;   // null pen
    brush.style = 1; // hollow brush
    return this;
}

// A COLORREF has red in its low byte, so 0x00FF8040 is stored as FF, 80, 40. Call it after
// changing pen.color, or the next ShadeColours brings back the old colour.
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

// The returned pointer points into the caller's slots, so it lasts no longer than they do. Two-bit
// masks such as 0x401 stand for one slot, whichever of the bits is set.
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
        // The bounded search keeps a text without a NUL from being read past the slots. Seven
        // characters and the NUL fill one slot, eight characters take two. With no NUL the count
        // passes slotCount, and the check below returns null.
        const size_t length = strnlen(text, room);
        used += int(length / sizeof(POINT2D)) + 1;
    }
    if (used >= slotCount) return nullptr;
    if (count) *count = slotCount - used;
    return slots + used;
}

// The tables are indexed by class minus b. A value from 0x4000 up redirects its class to class
// value - 0x4000: with b = 10 and values[2] = 0x4000 + 13, a record of base class 12 gets colour
// class 13 and takes the pen, brush and value of entry 3.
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
                // A target outside the table gives -1: the record still changes its colour class
                // below, but no entry colours it.
                c = (k >= b && k < b + m) ? k - b : -1;
            }
            // Starting again from baseClass undoes an earlier redirection when the new table no
            // longer has it.
            if (rec.baseClass == b + j)
                rec.colourClass = redirect ? uint8_t(values[j] & 0xFF) : rec.baseClass;
            // Redirections are followed for one step, so an entry that is itself redirected
            // supplies no colours. The last test also lets through records that hold the class
            // without having it as base class.
            if (c < 0 || (values && values[c] >= 0x4000) || rec.colourClass != b + c) continue;
            if (values && values[c] != -1) rec.value = values[c];
            if (brushes) {
                // Style 0xFFFF marks an entry without colours: the pen is skipped along with the
                // brush, though the value above has already been taken.
                if (brushes[c].style == 0xFFFF) continue;
                rec.brush = brushes[c];
                rec.SaveBrushBaseColour();
            }
            if (pens) {
                rec.pen = pens[c];
                rec.SavePenBaseColour();
            }
        }
        // Comparing whole records at the end ignores changes that a later class put back. A record
        // whose pen or brush colour had been altered by shading counts as changed, because the
        // plain colour returns.
        if (std::memcmp(&before, &rec, sizeof rec) != 0) changed = 1;
    }
    return changed;
}

void DRAWPRIM::ShadeColours(double f1, double f2) {
    // A picture is shaded from mid grey, and this overwrites its saved brush base for good.
    if (type == kTypePicture) std::memset(brushBase, 128, sizeof brushBase);
    pen.color = Shade(penBase, intensity, f1, f2);
    brush.color = Shade(brushBase, intensity, f1, f2);
}

void DRAWPRIM::SetPenAndBrush(int penStyle, uint32_t penColour, int brushStyle,
                              uint32_t brushColour) {
    pen.style = uint16_t(penStyle);
    pen.width = 0;
    pen.width2 = 0;
    pen.color = penColour;
    brush.style = uint16_t(brushStyle);
    brush.color = brushColour;
    brush.hatch = 0;
    // Both saves must follow the colour assignments above, as they copy from pen.color and
    // brush.color.
    SavePenBaseColour();
    SaveBrushBaseColour();
}

// Points beyond the returned count are slots holding something other than positions, such as sizes
// or angles, which a transform would spoil.
int DRAWPRIM::GetPositionPointCount(int n) const {
    if (n <= 0) return 0;
    int moved;
    switch (type) {
    case primkind::kAngleDimension:
    case primkind::kDecorFrame:
    case primkind::kRadiusDimension:
        moved = 3;
        break;
    case primkind::kTextureFrame:
        moved = 0;
        break;
    case primkind::kTextBox:
    case primkind::kDimension:
    case primkind::kPointLight:
    case primkind::kOtherLight:
        moved = 1;
        break;
    case primkind::kSpotLight:
        moved = 2;
        break;
    default:
        moved = n;
        break;
    }
    // A primitive read from a file may hold fewer points than its kind places.
    return std::min(moved, n);
}

// Other types than polygon, hole and polyline draw nothing. The clip rectangle just rejects
// outlines lying wholly outside it; it does not cut the lines.
void DRAWPRIM::DrawOutline(const POINT2D* points, int count, HDC dc, const RECT2D* clip,
                           int dotted) const {
    if (!points || count <= 0 || !dc || colourClass == kClassSnapFace) return;
    int mode;
    if (type == kTypePolygon || type == kTypeHole)
        mode = 0;
    else if (type == kTypePolyline)
        mode = 1;
    else
        return;
    if (clip) {
        // The inverted start values let the first point set all four limits.
        RECT2D bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int i = 0; i < count; ++i) {
            bounds.xmin = std::min(bounds.xmin, points[i].x);
            bounds.ymin = std::min(bounds.ymin, points[i].y);
            bounds.xmax = std::max(bounds.xmax, points[i].x);
            bounds.ymax = std::max(bounds.ymax, points[i].y);
        }
        // The strict comparisons keep an outline that merely touches the clip edge.
        if (bounds.xmax < clip->xmin || bounds.xmin > clip->xmax || bounds.ymax < clip->ymin ||
            bounds.ymin > clip->ymax)
            return;
    }
    int style;
    COLORREF colour;
    // A shape without a pen is outlined in its fill colour, so it stays visible when drawn without
    // fill.
    if (pen.style == PS_NULL) {
        style = PS_SOLID;
        colour = BaseColour(brushBase);
    } else {
        style = pen.style;
        colour = BaseColour(penBase);
    }
    // Near-white outlines would vanish on the white page.
    if (GetRValue(colour) > 192 && GetGValue(colour) > 192 && GetBValue(colour) > 192)
        colour = RGB(0, 0, 0);
    if (dotted) style = PS_DOT;
    // This comes last so that the option also overrides a dotted outline.
    if (flags & kNoOutlinePen) style = PS_NULL;
    HPEN outlinePen = CreatePen(style, 0, colour);
    if (!outlinePen) return;
    HGDIOBJ oldPen = SelectObject(dc, outlinePen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    POINT2D::Tab_Draw(points, count, mode, dc);
    // The old objects go back first because GDI must not delete a pen still selected into a DC.
    // The stock brush needs no deletion.
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    DeleteObject(outlinePen);
}

// Records and clusters run in parallel, and the first record is taken as the polygon whatever its
// type. A polygon of 4 points with a hole of 3 gives 11: P0 P1 P2 P3 P0 P0 H0 H1 H2 H0 P0. Without
// holes the points are copied unclosed.
POINT2D* DRAWPRIM::Tab_JoinHoles(const DRAWPRIM* records, int count, const INDEX* clusters,
                                 const POINT2D* points, int* outCount) {
    if (outCount) *outCount = 0;
    if (!records || !clusters || !points || count <= 0 || clusters[0].count <= 0 ||
        clusters[0].first < 0)
        return nullptr;
    // The rings: the polygon, then the holes that follow it.
    int rings = 1;
    if (count > 1 && records[1].type == kTypeHole)
        while (rings < count && records[rings].type == kTypeHole)
            ++rings;
    const bool joined = rings > 1;
    int64_t total = 0;
    for (int r = 0; r < rings; ++r) {
        if (clusters[r].count <= 0 || clusters[r].first < 0) continue;
        // The two extra points are the ring's closing point and the step back to the start; this
        // count must match what the copy loop writes.
        total += clusters[r].count + (joined ? 2 : 0);
    }
    // The 64-bit sum cannot wrap, and this limit keeps the byte size and the int index below in
    // range.
    if (total > INT_MAX / int64_t(sizeof(POINT2D))) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, SIZE_T(total) * sizeof(POINT2D));
    auto* out = block ? static_cast<POINT2D*>(GlobalLock(block)) : nullptr;
    if (!out) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    // A GMEM_FIXED handle is the memory's own address, so the pointer stays valid after unlocking
    // and can go straight to GlobalFree.
    GlobalUnlock(block);
    int at = 0;
    for (int r = 0; r < rings; ++r) {
        // A ring without points has nothing to join.
        if (clusters[r].count <= 0 || clusters[r].first < 0) continue;
        const POINT2D* ring = points + clusters[r].first;
        std::memcpy(out + at, ring, sizeof(POINT2D) * size_t(clusters[r].count));
        at += clusters[r].count;
        if (!joined) continue;
        // Closing the ring and stepping back to the start keeps one alternate fill whole.
        out[at++] = ring[0];
        out[at++] = out[0];
    }
    if (outCount) *outCount = at;
    return out;
}
