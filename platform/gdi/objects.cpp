/*
 * Creates, looks up, selects and deletes drawing objects, and stores the pixels of bitmaps. Each
 * object is a shared GdiObject in the table of G(), named by its handle; EnsureInit must fill in
 * the system brushes and stock objects before anything else is added, so the look-up helpers and
 * creators run it first. SelectObject puts both handle and shared pointer into the DC state, which
 * keeps a pen, brush or font usable there after its handle is deleted. Bitmaps instead remember
 * the DC that holds them and refuse deletion meanwhile. The API functions that touch the table or
 * a DC take GDI_LOCK.
 */
#include "platform/gdi/objects.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::gdi {

namespace {

// Largest pixel block a bitmap may take, as a 32-bit process would manage.
constexpr size_t kMaxBitmapBytes = size_t(1) << 30;

// Indexed by system colour number. The count 31 also stands in EnsureInit, GetSysColor and
// GetSysColorBrush, so a change of length has to reach all of them.
constexpr COLORREF kSysColors[31] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
    RGB(192, 192, 192), RGB(49, 106, 197),  RGB(236, 233, 216)};

ObjectPtr NewObject(DWORD type) {
    auto o = std::make_shared<GdiObject>();
    o->type = type;
    return o;
}

HGDIOBJ AddObject(ObjectPtr o) {
    HGDIOBJ h = G().objects.Add(std::move(o));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

LOGFONTA StockFont(LONG height, LONG weight, const char* face, BYTE pitch) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch;
    // The struct starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays null-terminated even when it is cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

} // namespace

// Null stands for a bad size as well as for too little memory, so callers that want to tell them
// apart check the size first. The pixels start as zeros.
std::shared_ptr<Surface> Surface::Make(int width, int height, int bpp, bool topDown) {
    if (width <= 0 || height <= 0) return nullptr;
    auto s = std::make_shared<Surface>();
    s->width = width;
    s->height = height;
    s->bpp = bpp;
    s->topDown = topDown;
    s->stride = int(DibStride(width, WORD(bpp)));
    size_t bytes = size_t(s->stride) * size_t(height);
    // 20000 x 20000 at 32 bits needs 1,600,000,000 bytes, above the limit of 1,073,741,824, and is
    // refused before anything is allocated.
    if (bytes > kMaxBitmapBytes) return nullptr;
    s->storage.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
    if (!s->storage) return nullptr;
    std::memset(s->storage.get(), 0, bytes);
    s->bits = s->storage.get();
    // Colour-table surfaces get the full 2^bpp entries at once, so each index a pixel can hold has
    // a colour. All start black except entry 1 of a mono surface, which is white.
    if (bpp <= 8) {
        s->colors.assign(size_t(1) << bpp, RGBQUAD{0, 0, 0, 0});
        if (bpp == 1) s->colors[1] = RGBQUAD{255, 255, 255, 0};
    }
    return s;
}

// Reads the depths that need unpacking, 1, 4, 8 and 16 bits; any other depth gives 0. The caller
// must keep x and y inside the surface, as nothing is checked here.
COLORREF Surface::GetPacked(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (bpp) {
    case 1:
    case 4:
    case 8: {
        // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is byte 1 shifted right by
        // 5; at 4 bits, an even x is the high half of its byte.
        int index;
        if (bpp == 1)
            index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        else if (bpp == 4)
            index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        else
            index = row[x];
        if (size_t(index) >= colors.size()) return 0;
        const RGBQUAD& q = colors[size_t(index)];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case 16: {
        const uint8_t* p = row + size_t(x) * 2;
        unsigned v = unsigned(p[0]) | (unsigned(p[1]) << 8);
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Widens 5 bits to 8 by repeating the top bits at the bottom, so that full intensity stays
        // full: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
        return RGB(BYTE((r << 3) | (r >> 2)), BYTE((g << 3) | (g >> 2)), BYTE((b << 3) | (b >> 2)));
    }
    default:
        return 0;
    }
}

// Smallest squared RGB distance wins, and on a tie the lower index, since only a strictly smaller
// distance replaces the best. With a black and white table, grey 128 is 49152 from black and 48387
// from white, so it becomes index 1. An empty table gives 0.
int Surface::NearestIndex(COLORREF c) const {
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < colors.size(); ++i) {
        const RGBQUAD& q = colors[i];
        long dr = long(GetRValue(c)) - q.rgbRed, dg = long(GetGValue(c)) - q.rgbGreen,
             db = long(GetBValue(c)) - q.rgbBlue;
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = int(i);
        }
        if (d == 0) break;
    }
    return best;
}

COLORREF Surface::Nearest(COLORREF c) const {
    c &= 0xFFFFFF;
    if (bpp > 8) return bpp == 16 ? (c & 0xF8F8F8) : c;
    // Table surfaces search with the same NearestIndex that PutPacked writes with, so this is the
    // colour a pixel written with c will show.
    if (colors.empty()) return 0;
    const RGBQUAD& q = colors[size_t(NearestIndex(c))];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Writes one pixel without disturbing its neighbours in the same byte. As in GetPacked, the
// coordinates are not checked and depths above 16 bits are ignored.
void Surface::PutPacked(int x, int y, COLORREF c) {
    uint8_t* row = Row(y);
    switch (bpp) {
    case 1: {
        int i = NearestIndex(c);
        uint8_t mask = uint8_t(0x80 >> (x & 7));
        if (i)
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= uint8_t(~mask);
        return;
    }
    case 4: {
        int i = NearestIndex(c);
        uint8_t& b = row[x >> 1];
        // Writing index 5 at an even x turns a byte 0x3A into 0x5A; at an odd x it becomes 0x35.
        b = (x & 1) ? uint8_t((b & 0xF0) | i) : uint8_t((b & 0x0F) | (i << 4));
        return;
    }
    case 8:
        row[x] = uint8_t(NearestIndex(c));
        return;
    case 16: {
        // Five bits a channel with red on top, stored low byte first. RGB(255, 128, 0) gives 31 <<
        // 10 | 16 << 5 = 0x7E00, stored as 00 7E.
        unsigned v = (unsigned(GetRValue(c) >> 3) << 10) | (unsigned(GetGValue(c) >> 3) << 5) |
                     unsigned(GetBValue(c) >> 3);
        row[size_t(x) * 2] = uint8_t(v);
        row[size_t(x) * 2 + 1] = uint8_t(v >> 8);
        return;
    }
    default:
        return;
    }
}

// Built on the first call, so static initialisers elsewhere can use it whatever order they run in.
GdiGlobals& G() {
    static GdiGlobals globals;
    return globals;
}

void EnsureInit() {
    GdiGlobals& g = G();
    if (g.initialised) return;
    g.initialised = true;
    // System-colour brushes first: their ids are then COLOR_xxx + 1, the value Windows code
    // passes as a brush.
    for (int i = 0; i < 31; ++i) {
        ObjectPtr o = NewObject(OBJ_BRUSH);
        o->stock = true;
        o->sysColor = i;
        o->brush.color = kSysColors[i];
        g.objects.Add(o);
    }
    // A stock object of `type` in slot `which` of GetStockObject.
    auto stock = [&](int which, DWORD type) {
        // The object is returned after it has been added; the table shares the same pointer, so
        // what the helpers below fill in reaches the stored object.
        ObjectPtr o = NewObject(type);
        // Stock objects survive DeleteObject, which reports success without removing them, and
        // GdiLiveObjects leaves them out of its count.
        o->stock = true;
        g.stock[which] = g.objects.Add(o);
        return o;
    };
    auto brush = [&](int which, UINT style, COLORREF c) {
        ObjectPtr o = stock(which, OBJ_BRUSH);
        o->brush.style = style;
        o->brush.color = c;
        return o;
    };
    auto pen = [&](int which, UINT style, COLORREF c) {
        ObjectPtr o = stock(which, OBJ_PEN);
        o->pen.style = style;
        o->pen.color = c;
        return o;
    };
    auto font = [&](int which, LOGFONTA lf) { stock(which, OBJ_FONT)->font = lf; };
    brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
    brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
    brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
    brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
    brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
    brush(NULL_BRUSH, BS_NULL, 0);
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, 0);
    pen(NULL_PEN, PS_NULL, 0);
    // -2 sets the DC brush and pen apart from the system-colour brushes, numbered 0 to 30.
    // GetObject looks up a system colour only from 0 upwards, so for the DC brush it reports the
    // white stored here; the colour set per DC lives in DcState.
    brush(DC_BRUSH, BS_SOLID, RGB(255, 255, 255))->sysColor = -2;
    pen(DC_PEN, PS_SOLID, 0)->sysColor = -2;
    font(OEM_FIXED_FONT, StockFont(12, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN));
    font(ANSI_FIXED_FONT, StockFont(12, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN));
    font(ANSI_VAR_FONT, StockFont(12, FW_NORMAL, "MS Sans Serif", VARIABLE_PITCH | FF_SWISS));
    font(SYSTEM_FONT, StockFont(16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS));
    font(DEVICE_DEFAULT_FONT, StockFont(16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS));
    font(SYSTEM_FIXED_FONT, StockFont(16, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN));
    font(DEFAULT_GUI_FONT, StockFont(-11, FW_NORMAL, "MS Shell Dlg", VARIABLE_PITCH | FF_SWISS));
    ObjectPtr bm = NewObject(OBJ_BITMAP);
    // Being stock, this bitmap is never marked as selected, so any number of memory DCs can hold
    // it at once.
    bm->stock = true;
    bm->bitmap = Surface::Make(1, 1, 1, false);
    g.defaultBitmap = g.objects.Add(bm);
}

// Type 0 accepts any object; a wrong type fails just like an unknown handle. The pointer is
// borrowed from the table: use it only under the lock and before the object is removed.
GdiObject* GetObj(HGDIOBJ h, DWORD type) {
    EnsureInit();
    ObjectPtr* p = G().objects.Get(h);
    if (!p || (type && (*p)->type != type)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return p->get();
}

// Unlike GetObj, the result owns a share of the object, which is what SelectObject stores in the
// DC.
ObjectPtr GetObjShared(HGDIOBJ h) {
    EnsureInit();
    ObjectPtr* p = G().objects.Get(h);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return *p;
}

// Sets no error of its own when the handle is not a DC, which suits probing; GetDcPtr is the
// variant that reports ERROR_INVALID_HANDLE.
Dc* FindDc(HDC hdc) {
    EnsureInit();
    ObjectPtr* p = G().objects.Get(hdc);
    return p && (*p)->dc ? (*p)->dc.get() : nullptr;
}

Dc* GetDcPtr(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

HDC AddDc(DcPtr dc) {
    EnsureInit();
    auto o = std::make_shared<GdiObject>();
    // The type has to be read before dc is moved away on the next line. A recording DC counts as
    // OBJ_METADC even if it is also marked as memory.
    o->type = dc->meta ? OBJ_METADC : dc->memory ? OBJ_MEMDC : OBJ_DC;
    o->dc = std::move(dc);
    HDC h = G().objects.Add(std::move(o));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

void RemoveDc(HDC hdc) {
    if (FindDc(hdc)) G().objects.Remove(hdc);
}

// A selected bitmap comes before the DC's own surface. The result can be null, so callers have to
// test it.
Surface* Dc::surface() const {
    if (st.bitmapObj && st.bitmapObj->bitmap) return st.bitmapObj->bitmap.get();
    if (ownSurface && ownSurface->bitmap) return ownSurface->bitmap.get();
    return nullptr;
}

} // namespace platform::gdi

using namespace platform::gdi;

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    GDI_LOCK;
    EnsureInit();
    (void)offset;
    // Cleared before any check, so the caller sees null pixels on each failure path.
    if (bits) *bits = nullptr;
    if (hdc && !GetDcPtr(hdc)) return 0;
    if (!info || section != 0 || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    // INT32_MIN is refused because it has no positive counterpart for the std::abs below. A
    // negative height otherwise means that the top row comes first.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || h.biPlanes != 1 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
        h.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto s = Surface::Make(h.biWidth, std::abs(h.biHeight), bpp, h.biHeight < 0);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Marks the bitmap so that GetObject hands out its pixel pointer and a DIBSECTION.
    s->dib = true;
    if (bpp <= 8) {
        size_t n = size_t(1) << bpp;
        // An 8-bit header with biClrUsed 16 fills entries 0 to 15 and leaves the rest black; a
        // count of 300 is cut to 256, the size of the table.
        size_t used = h.biClrUsed ? std::min<size_t>(h.biClrUsed, n) : n;
        // The colours follow the header by its own biSize, which may be larger than
        // BITMAPINFOHEADER.
        const RGBQUAD* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
        for (size_t i = 0; i < used; ++i)
            s->colors[i] = table[i];
    }
    ObjectPtr o = NewObject(OBJ_BITMAP);
    o->bitmap = s;
    HBITMAP hb = AddObject(o);
    // The pixels belong to the surface, so the caller must not free them. If the table refused the
    // object, the surface dies with this call and the pointer stays null.
    if (hb && bits) *bits = s->bits;
    return hb;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return 0;
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int bpp = dc->device.bitsPixel;
    // An empty size is no error: it yields a 1 x 1 mono bitmap, so the caller still gets a handle
    // to select.
    if (width == 0 || height == 0) {
        width = height = 1;
        bpp = 1;
    } else if (dc->memory && dc->surface() && dc->surface()->Mono()) {
        bpp = 1;
    }
    auto s = Surface::Make(width, height, bpp, false);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    ObjectPtr o = NewObject(OBJ_BITMAP);
    o->bitmap = s;
    return AddObject(o);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    GDI_LOCK;
    EnsureInit();
    if (width < 0 || height < 0 || planes != 1 ||
        (bitCount != 1 && bitCount != 24 && bitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (width == 0 || height == 0) {
        width = height = 1;
        bitCount = 1;
        bits = nullptr;
    }
    // Top-down, because the source loop below takes the first row of the given bits as row 0.
    auto s = Surface::Make(width, height, int(bitCount), true);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (bits) {
        // Source rows are padded to 2 bytes, surface rows to 4, so each row is copied on its own.
        // A mono width of 10 takes 2 source bytes in a 4-byte row; the other 2 stay zero.
        size_t srcStride = ((size_t(width) * bitCount + 15) / 16) * 2;
        size_t n = std::min(srcStride, size_t(s->stride));
        for (int y = 0; y < height; ++y)
            std::memcpy(s->Row(y), static_cast<const uint8_t*>(bits) + srcStride * size_t(y), n);
    }
    ObjectPtr o = NewObject(OBJ_BITMAP);
    o->bitmap = s;
    return AddObject(o);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    // The lock stays held through the nested calls, which take it again, so GDI_LOCK has to be
    // re-entrant.
    GDI_LOCK;
    if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HBITMAP bm = CreateCompatibleBitmap(hdc, header->biWidth, std::abs(header->biHeight));
    // Without CBM_INIT the pixels stay zero and bits and info are never looked at.
    if (!bm || !(init & CBM_INIT)) return bm;
    // Zero rows set counts as failure; the new bitmap is deleted here because the caller gets no
    // handle to free it with.
    if (SetDIBits(hdc, bm, 0, UINT(std::abs(header->biHeight)), bits, info, usage) == 0) {
        DeleteObject(bm);
        return 0;
    }
    return bm;
}

BOOL GdiFlush() {
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    GDI_LOCK;
    EnsureInit();
    int st = style & PS_STYLE_MASK;
    if (st > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ObjectPtr o = NewObject(OBJ_PEN);
    o->pen.style = UINT(st);
    // |INT_MIN| does not exist: such a width is taken as the widest.
    o->pen.width = width == INT32_MIN ? INT32_MAX : std::abs(width);
    // Only the three colour bytes are kept; the high byte of a COLORREF is dropped here and in the
    // brush creators.
    o->pen.color = color & 0xFFFFFF;
    return AddObject(o);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only the x part of the width counts; y is ignored.
    return CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GDI_LOCK;
    EnsureInit();
    ObjectPtr o = NewObject(OBJ_BRUSH);
    o->brush.color = color & 0xFFFFFF;
    return AddObject(o);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    GDI_LOCK;
    EnsureInit();
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ObjectPtr o = NewObject(OBJ_BRUSH);
    o->brush.style = BS_HATCHED;
    o->brush.hatch = hatch;
    o->brush.color = color & 0xFFFFFF;
    return AddObject(o);
}

// The brush gets its own copy of pixels and colours, so the bitmap can be drawn on or deleted
// afterwards without changing the brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GDI_LOCK;
    GdiObject* b = GetObj(bitmap, OBJ_BITMAP);
    if (!b || !b->bitmap) return 0;
    const Surface& src = *b->bitmap;
    auto copy = Surface::Make(src.width, src.height, src.bpp, src.topDown);
    if (!copy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The copy was made with the same width, depth and row order, so the rows match and can be
    // taken as one block.
    std::memcpy(copy->bits, src.bits, size_t(src.stride) * size_t(src.height));
    copy->colors = src.colors;
    ObjectPtr o = NewObject(OBJ_BRUSH);
    o->brush.style = BS_PATTERN;
    o->brush.pattern = copy;
    return AddObject(o);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL:
        // A null brush is the shared stock object, not a new one; deleting the handle does
        // nothing.
        return HBRUSH(GetStockObject(NULL_BRUSH));
    case BS_HATCHED:
        return CreateHatchBrush(brush->lbHatch, brush->lbColor);
    case BS_PATTERN:
        // For this style lbHatch carries a bitmap handle instead of a hatch number.
        return CreatePatternBrush(HBITMAP(brush->lbHatch));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

HGDIOBJ GetStockObject(int which) {
    GDI_LOCK;
    EnsureInit();
    if (which < 0 || which >= 20) return 0;
    // Slots that EnsureInit does not fill give 0, without setting an error.
    return G().stock[which];
}

// Returns the handle selected before, so the caller can put it back; for a region it is the result
// of SelectClipRgn instead.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return 0;
    ObjectPtr o = GetObjShared(object);
    if (!o) return 0;
    DcState& st = dc->st;
    HGDIOBJ old = 0;
    if (dc->meta) {
        // A metafile DC records pens, brushes and fonts; it holds no bitmap.
        if (o->type == OBJ_BITMAP) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Recording comes before the DC state changes, so a failed record leaves the old selection
        // in place. Regions skip it here and are handed to SelectClipRgn below.
        if (o->type != OBJ_REGION && !MetaSelect(*dc, object, *o)) return 0;
    }
    switch (o->type) {
    case OBJ_PEN:
        old = st.pen;
        st.pen = object;
        // The shared pointer keeps the pen alive for this DC even when DeleteObject has already
        // removed its handle; brushes and fonts work the same way.
        st.penObj = o;
        return old;
    case OBJ_BRUSH:
        old = st.brush;
        st.brush = object;
        st.brushObj = o;
        return old;
    case OBJ_FONT:
        old = st.font;
        st.font = object;
        st.fontObj = o;
        return old;
    case OBJ_BITMAP: {
        if (!dc->memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // A bitmap can be in one DC at a time. Selecting it again into the DC that already holds
        // it is allowed.
        if (o->bitmap->selectedIn && o->bitmap->selectedIn != hdc && !o->stock) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = st.bitmap;
        // The old bitmap is released before the new one is marked. When both are the same bitmap,
        // the reverse order would leave selectedIn at 0 and let DeleteObject remove it while in
        // use.
        if (st.bitmapObj && st.bitmapObj->bitmap && !st.bitmapObj->stock)
            st.bitmapObj->bitmap->selectedIn = 0;
        st.bitmap = object;
        st.bitmapObj = o;
        if (!o->stock) o->bitmap->selectedIn = hdc;
        return old;
    }
    case OBJ_REGION:
        return HGDIOBJ(SelectClipRgn(hdc, object));
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    GDI_LOCK;
    GdiObject* o = GetObj(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    // Fails without setting an error; the caller has to select another bitmap into that DC first.
    if (o->type == OBJ_BITMAP && o->bitmap && o->bitmap->selectedIn) return FALSE;
    if (o->dc) {
        SetLastError(ERROR_INVALID_HANDLE); // DeleteDC and ReleaseDC end DCs
        return FALSE;
    }
    if (o->type == OBJ_METAFILE || o->type == OBJ_ENHMETAFILE) {
        SetLastError(ERROR_INVALID_HANDLE); // DeleteMetaFile releases metafiles
        return FALSE;
    }
    // Runs while the handle still names the object, so no metafile slot goes on pointing to a
    // removed one.
    MetaForget(object);
    G().objects.Remove(object);
    return TRUE;
}

// A null buffer asks for the size needed, and a buffer that is too small gives 0. Fonts differ:
// they copy as many bytes as fit.
int GetObject(HGDIOBJ object, int bytes, void* buffer) {
    GDI_LOCK;
    GdiObject* o = GetObj(object);
    if (!o) return 0;
    switch (o->type) {
    case OBJ_PEN: {
        if (!buffer) return sizeof(LOGPEN);
        if (bytes < int(sizeof(LOGPEN))) return 0;
        LOGPEN lp{o->pen.style, {o->pen.width, 0}, o->pen.color};
        std::memcpy(buffer, &lp, sizeof lp);
        return sizeof lp;
    }
    case OBJ_BRUSH: {
        if (!buffer) return sizeof(LOGBRUSH);
        if (bytes < int(sizeof(LOGBRUSH))) return 0;
        LOGBRUSH lb{o->brush.style, o->brush.color, o->brush.hatch};
        if (o->sysColor >= 0) lb.lbColor = GetSysColor(o->sysColor);
        std::memcpy(buffer, &lb, sizeof lb);
        return sizeof lb;
    }
    case OBJ_FONT: {
        if (!buffer) return sizeof(LOGFONTA);
        int n = std::min(bytes, int(sizeof(LOGFONTA)));
        if (n <= 0) return 0;
        std::memcpy(buffer, &o->font, size_t(n));
        return n;
    }
    case OBJ_BITMAP: {
        const Surface& s = *o->bitmap;
        // Other bitmaps report rows padded to 2 bytes, not the surface stride: a mono width of 10
        // gives 2 although the surface uses 4. They also get no pixel pointer.
        BITMAP bm{0,
                  s.width,
                  s.height,
                  s.dib ? s.stride : LONG(((s.width * s.bpp + 15) / 16) * 2),
                  1,
                  WORD(s.bpp),
                  s.dib ? s.bits : nullptr};
        // A DIB asked with a null buffer reports the DIBSECTION size, but a buffer with room only
        // for a BITMAP is still served below.
        if (s.dib && (!buffer || bytes >= int(sizeof(DIBSECTION)))) {
            if (!buffer) return sizeof(DIBSECTION);
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = s.width;
            // Gives back the sign that CreateDIBSection took the row order from.
            ds.dsBmih.biHeight = s.topDown ? -s.height : s.height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = WORD(s.bpp);
            ds.dsBmih.biCompression = BI_RGB;
            ds.dsBmih.biSizeImage = DWORD(s.stride) * DWORD(s.height);
            ds.dsBmih.biClrUsed = s.bpp <= 8 ? DWORD(s.colors.size()) : 0;
            std::memcpy(buffer, &ds, sizeof ds);
            return sizeof ds;
        }
        if (!buffer) return sizeof(BITMAP);
        if (bytes < int(sizeof(BITMAP))) return 0;
        std::memcpy(buffer, &bm, sizeof bm);
        return sizeof bm;
    }
    default:
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    GDI_LOCK;
    EnsureInit();
    if (ObjectPtr* p = G().objects.Get(object)) return (*p)->type;
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return 0;
    switch (type) {
    case OBJ_PEN:
        return dc->st.pen;
    case OBJ_BRUSH:
        return dc->st.brush;
    case OBJ_FONT:
        return dc->st.font;
    case OBJ_BITMAP:
        return dc->st.bitmap;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= 31) return 0;
    return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
    GDI_LOCK;
    EnsureInit();
    if (index < 0 || index >= 31) return 0;
    // The handle is computed, not looked up: colour 5 is handle 6. This holds only because
    // EnsureInit adds these brushes first and in order.
    return HBRUSH(index + 1);
}

namespace {

// Sets the colour of the DC brush or the DC pen: the previous one, CLR_INVALID for a bad DC.
COLORREF SetDcColor(HDC hdc, COLORREF DcState::*which, COLORREF color) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.*which;
    // With the high byte cleared, a colour stored here can never be mistaken for CLR_INVALID when
    // a later call returns it.
    dc->st.*which = color & 0xFFFFFF;
    return old;
}

} // namespace

COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    return SetDcColor(hdc, &DcState::dcBrushColor, color);
}

COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    return SetDcColor(hdc, &DcState::dcPenColor, color);
}

namespace platform {

// Makes every earlier handle void and builds the stock objects anew. The initialised flag must be
// cleared before EnsureInit, which would otherwise return at once and leave the table empty.
void GdiReset() {
    GDI_LOCK;
    GdiGlobals& g = G();
    g.objects.Clear();
    std::fill(std::begin(g.stock), std::end(g.stock), 0);
    g.defaultBitmap = 0;
    g.screenSurface.reset();
    g.initialised = false;
    g.antiAlias = false;
    EnsureInit();
}

// Counts table entries that are not stock, DCs and metafiles included. An object that was deleted
// but is still held by a DC no longer counts, and right after GdiReset the result is 0.
size_t GdiLiveObjects() {
    GDI_LOCK;
    EnsureInit();
    size_t n = 0;
    G().objects.ForEach([&](uint32_t, ObjectPtr& o) {
        if (!o->stock) ++n;
    });
    return n;
}

} // namespace platform
