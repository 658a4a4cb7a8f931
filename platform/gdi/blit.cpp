/*
 * Moves and combines pixels between device contexts, bitmaps and DIB memory under ternary raster
 * operations. BitBlt, StretchBlt and PatBlt meet in DoStretchBlt, which maps logical to device
 * coordinates and hands the pixel work to Transfer; StretchDIBits wraps the caller's bits in a
 * borrowed Surface and uses Transfer as well. SetDIBitsToDevice, GetDIBits and SetDIBits run row
 * loops of their own. On a metafile DC the drawing calls append a record instead of touching
 * pixels. Surface rows are addressed from the top, whereas the scan lines of a bottom-up DIB count
 * from the bottom, so much of the arithmetic converts between the two.
 */
#include "platform/gdi/blit.h"

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/raster.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform::gdi {

namespace {

// The code is a truth table with one result bit for each combination of pattern, source and
// destination, the pattern being the highest index bit. The pattern matters when the two nibbles
// differ: 0xF0 (F against 0) uses it, 0xCC (C against C) does not.
bool UsesPattern(uint8_t rop3) {
    return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F);
}
// Same test for the source, the middle index bit: 0x33 picks the results for source 0, and the
// shift lines up those for source 1. 0xCC gives 0x33 against 0x00 and needs a source; 0x5A gives
// 0x12 on both sides and does not.
bool UsesSource(uint8_t rop3) {
    return ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
}

// How source pixels become destination colours.
struct SourceView {
    // Borrowed: the surface has to outlive the view.
    const Surface* s = nullptr;
    bool monoDdb = false; // 0 bits -> fore, 1 bits -> back
    COLORREF fore = 0;
    COLORREF back = 0xFFFFFF;
    bool toMono = false; // colour into a monochrome destination
    // With `toMono`, the source colour that counts as background and turns white; other colours
    // turn black.
    COLORREF srcBk = 0xFFFFFF;
    COLORREF Pixel(int x, int y) const {
        COLORREF c;
        if (monoDdb) {
            // Get returns a colour, so the stored bit has to be recovered as a palette index
            // before it can choose between the two colours.
            c = s->NearestIndex(s->Get(x, y)) == 0 ? fore : back;
        } else {
            c = s->Get(x, y);
        }
        if (toMono) c = (c == srcBk) ? 0xFFFFFF : 0;
        return c;
    }
};

// Checks a BITMAPINFO of caller's DIB memory and makes a surface that borrows the bits.
bool DibView(const BITMAPINFO* info, UINT usage, const void* bits, int rows, Surface& view) {
    if (!info || !bits || usage != DIB_RGB_COLORS) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    // A header larger than BITMAPINFOHEADER is accepted, since the colour table is found through
    // biSize. INT32_MIN is refused because its absolute value does not fit an int.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || h.biPlanes != 1 || h.biCompression != BI_RGB ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return false;
    view.width = h.biWidth;
    // A non-negative `rows` replaces the header's height when the caller's memory holds only a
    // band of the image; -1 stands for the whole image.
    view.height = rows >= 0 ? rows : std::abs(h.biHeight);
    view.bpp = bpp;
    view.topDown = h.biHeight < 0;
    view.stride = int(DibStride(h.biWidth, WORD(bpp)));
    // Surface holds a writable pointer, hence the cast; the functions here only read through such
    // a view.
    view.bits = static_cast<uint8_t*>(const_cast<void*>(bits));
    view.colors.clear();
    if (bpp <= 8) {
        size_t n = size_t(1) << bpp;
        // biClrUsed 0 means a full table: 16 entries at 4 bits. A larger count than the depth can
        // index is cut, so 300 at 8 bits becomes 256.
        size_t used = h.biClrUsed ? std::min<size_t>(h.biClrUsed, n) : n;
        const RGBQUAD* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
        view.colors.assign(table, table + used);
    }
    return true;
}

// What a drawing call needs of its target: the DC for its state, the surface for its pixels, and
// the clip region in device coordinates.
struct Dest {
    Dc* dc = nullptr;
    Surface* s = nullptr;
    Region clip;
};

// Fails when the handle yields no DC or the DC has no surface; callers then return without
// drawing.
bool OpenDest(HDC hdc, Dest& d) {
    d.dc = GetDcPtr(hdc);
    if (!d.dc) return false;
    d.s = d.dc->surface();
    if (!d.s) return false;
    d.clip = DrawableArea(*d.dc);
    return true;
}

// Source pixel for destination offset i of n over a source span of m (m > 0), with the
// stretching mode's treatment of the pixels a reduction drops. Spans are 64-bit: a record may
// ask for a source of 2^32 pixels.
struct Span {
    int64_t first;
    int64_t count;
};
Span SourceSpan(int64_t i, int64_t n, int64_t m, bool reduce) {
    using Wide = __int128;
    // Without reduction, the source pixel under the centre of the destination pixel is taken.
    // Stretching 2 pixels to 4 gives sources 0, 0, 1, 1.
    if (!reduce) {
        int64_t v = int64_t((Wide(2 * i + 1) * m) / (2 * Wide(n)));
        return {std::clamp<int64_t>(v, 0, m - 1), 1};
    }
    // In a reduction, neighbouring blocks share their boundary, so no source pixel is dropped or
    // counted twice. Reducing 5 pixels to 2 gives a block of pixels 0 and 1 and a block of 2 to 4.
    int64_t a = int64_t(Wide(i) * m / n), b = int64_t(Wide(i + 1) * m / n);
    return {a, std::max<int64_t>(1, b - a)};
}

// A negative extent mirrors the span: it becomes the positive span over the same pixels, and
// the mirroring toggles `flip`.
void Unmirror(int64_t& at, int64_t& extent, bool& flip) {
    if (extent >= 0) return;
    // Position 10 with extent -4 becomes position 6 with extent 4, which covers pixels 6 to 9.
    at += extent;
    extent = -extent;
    flip = !flip;
}

// Regions take int edges while the spans are added in 64 bits; saturating keeps a far edge far
// instead of letting it wrap round to the other side.
int ClampToInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// The general transfer in device units. dx, dy, dw, dh: destination (dw, dh may be negative);
// sx, sy, sw, sh: source in its surface's top-down pixel coordinates (signed too). Only the
// source pixels that lie on the source surface are ever visited, however far the spans reach.
void Transfer(Dest& d, int64_t dx, int64_t dy, int64_t dw, int64_t dh, const SourceView* src,
              int64_t sx, int64_t sy, int64_t sw, int64_t sh, uint8_t rop3, int mode) {
    if (dw == 0 || dh == 0) return;
    bool flipX = false, flipY = false;
    Unmirror(dx, dw, flipX);
    Unmirror(dy, dh, flipY);
    if (src) {
        if (sw == 0 || sh == 0) return;
        // The same flags are toggled again, so a span mirrored in both source and destination
        // comes out unmirrored.
        Unmirror(sx, sw, flipX);
        Unmirror(sy, sh, flipY);
    }
    Region area = Region::FromRect(ClampToInt(dx), ClampToInt(dy), ClampToInt(dx + dw),
                                   ClampToInt(dy + dh))
                      .Intersect(d.clip);
    if (area.Empty()) return;
    Ink pattern = BrushInk(*d.dc, d.dc->st.brushObj.get());
    // For an operation without a source, DoStretchBlt passes a null `src`, and none of the source
    // steps below run.
    bool needP = UsesPattern(rop3), needS = UsesSource(rop3) && src;
    // COLORONCOLOR simply drops the surplus pixels, so it samples one source pixel even when
    // shrinking; the other modes look at the whole block.
    bool reduceX = src && sw > dw && mode != COLORONCOLOR;
    bool reduceY = src && sh > dh && mode != COLORONCOLOR;
    Surface& ds = *d.s;
    // Plain copies between like surfaces at the same size move whole spans.
    if (rop3 == 0xCC && src && !flipX && sw == dw && sh == dh && !src->monoDdb && !src->toMono &&
        src->s->bpp == ds.bpp && (ds.bpp == 24 || ds.bpp == 32)) {
        int bytes = ds.bpp / 8;
        for (const Band& b : area.Bands())
            for (int y = b.top; y < b.bottom; ++y) {
                int64_t j = y - dy;
                // A vertical flip merely reverses the order of the rows, so it can still be copied
                // in spans; a horizontal one cannot and is left to the general loop.
                int64_t py = sy + (flipY ? dh - 1 - j : j);
                if (py < 0 || py >= src->s->height) continue;
                for (size_t k = 0; k + 1 < b.x.size(); k += 2) {
                    // Destination column x reads source column sx + x - dx, so source column 0
                    // falls at dx - sx. With dx 10 and sx -3 the copy starts at 13, and the
                    // columns before it keep their pixels.
                    int64_t x0 = std::max<int64_t>(b.x[k], dx - sx),
                            x1 = std::min<int64_t>(b.x[k + 1], dx - sx + src->s->width);
                    if (x0 >= x1) continue;
                    // The DIB bits passed to StretchDIBits may be the destination's own memory, so
                    // the two ranges can overlap, which memcpy does not allow.
                    std::memmove(ds.Row(y) + size_t(x0) * bytes,
                                 src->s->Row(int(py)) + size_t(sx + x0 - dx) * bytes,
                                 size_t(x1 - x0) * bytes);
                }
            }
        return;
    }
    bool copyOnly = rop3 == 0xCC;
    // The source columns of each destination column, worked out once for all rows (the area
    // lies on the surface, so there are no more of them than the surface is wide).
    RECT box = area.Box();
    std::vector<Span> columns;
    if (needS) {
        columns.resize(size_t(box.right - box.left));
        for (int x = box.left; x < box.right; ++x) {
            int64_t i = x - dx;
            // Mirrored columns count from the far end: of 4, column 0 takes the source of column
            // 3.
            if (flipX) i = dw - 1 - i;
            columns[size_t(x - box.left)] = SourceSpan(i, dw, sw, reduceX);
        }
    }
    // The colour the destination can hold for the last pattern colour (a palette search on
    // the indexed depths).
    bool haveNearest = false;
    uint32_t nearestOf = 0, nearestIs = 0;
    auto nearest = [&](uint32_t c) {
        if (!haveNearest || c != nearestOf) {
            haveNearest = true;
            nearestOf = c;
            nearestIs = ds.Nearest(c);
        }
        return nearestIs;
    };
    for (const Band& b : area.Bands()) {
        for (int y = b.top; y < b.bottom; ++y) {
            // The source rows of this row that lie on the source surface.
            int64_t rowFrom = 0, rowTo = 1;
            if (needS) {
                int64_t j = y - dy;
                if (flipY) j = dh - 1 - j;
                const Span ry = SourceSpan(j, dh, sh, reduceY);
                // Cutting the block to the surface here bounds the loops below by the surface's
                // size. A block that lies wholly outside leaves an empty range.
                rowFrom = std::max<int64_t>(sy + ry.first, 0);
                rowTo = std::min<int64_t>(sy + ry.first + ry.count, src->s->height);
            }
            for (size_t k = 0; k + 1 < b.x.size(); k += 2) {
                for (int x = b.x[k]; x < b.x[k + 1]; ++x) {
                    uint32_t P = 0, S = 0;
                    if (needP) {
                        COLORREF c;
                        // Where the ink has no colour of its own at this position, the DC's
                        // background colour shows.
                        P = pattern.At(x, y, c) ? c : d.dc->st.bkColor;
                    }
                    if (needS) {
                        const Span& rx = columns[size_t(x - box.left)];
                        bool any = false;
                        uint32_t acc = 0;
                        unsigned sum[3] = {0, 0, 0}, n = 0;
                        const int64_t colFrom = std::max<int64_t>(sx + rx.first, 0);
                        const int64_t colTo =
                            std::min<int64_t>(sx + rx.first + rx.count, src->s->width);
                        for (int64_t py = rowFrom; py < rowTo; ++py) {
                            for (int64_t px = colFrom; px < colTo; ++px) {
                                uint32_t v = src->Pixel(int(px), int(py));
                                // The first pixel seeds the result, because the AND of
                                // BLACKONWHITE and the OR of WHITEONBLACK need a real starting
                                // value. In the other modes it stays as the sample unless HALFTONE
                                // averages the block below.
                                if (!any)
                                    acc = v;
                                else if (mode == BLACKONWHITE)
                                    acc &= v;
                                else if (mode == WHITEONBLACK)
                                    acc |= v;
                                // Channels are added separately so that no carry spills from one
                                // colour into the next; two pixels with red 0x10 and 0x20 average
                                // to 0x18.
                                sum[0] += v & 0xFF;
                                sum[1] += (v >> 8) & 0xFF;
                                sum[2] += (v >> 16) & 0xFF;
                                ++n;
                                any = true;
                            }
                        }
                        // Skips the whole operation for this pixel, even if it would also involve
                        // the pattern or the destination.
                        if (!any) continue; // outside the source: left alone
                        if (mode == HALFTONE && n > 1)
                            acc = RGB(BYTE(sum[0] / n), BYTE(sum[1] / n), BYTE(sum[2] / n));
                        S = acc;
                    }
                    // For 0xCC the result is the source itself, so the destination need not be
                    // read.
                    if (copyOnly) {
                        ds.Put(x, y, S);
                        continue;
                    }
                    uint32_t D = ds.Get(x, y);
                    // The pattern goes in as a colour the surface can hold, as the destination
                    // value read back from it already is.
                    ds.Put(x, y, ApplyRop3(rop3, nearest(P), S, D));
                }
            }
        }
    }
}

// Decides how colours convert between source and destination. Two monochrome surfaces, or two
// colour ones, need no conversion, and at most one of `monoDdb` and `toMono` is set, since they
// ask opposite things of the source.
SourceView ViewOf(const Dc& dest, const Surface* s, bool isDdb, COLORREF srcBk) {
    SourceView v;
    v.s = s;
    // A monochrome device bitmap takes the destination DC's text and background colours; a DIB
    // keeps those of its own colour table.
    v.monoDdb = s->Mono() && isDdb && !dest.surface()->Mono();
    v.fore = dest.st.textColor;
    v.back = dest.st.bkColor;
    v.toMono = !s->Mono() && dest.surface()->Mono();
    v.srcBk = srcBk;
    return v;
}

// A DIB as it travels in a record: header, colour table and every row.
void PushDib(std::vector<uint16_t>& p, const BITMAPINFO* info, const void* bits) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? std::min<size_t>(h.biClrUsed, 256)
                                                     : size_t(1) << h.biBitCount)
                                      : 0;
    BITMAPINFOHEADER head = h;
    // Only the basic header is written, whatever the size of the caller's, so biSize is corrected
    // to match. The colour count is made explicit in the next line for the same reason: the record
    // must describe itself.
    head.biSize = sizeof head;
    head.biClrUsed = DWORD(colors);
    PushBytes(p, reinterpret_cast<const uint8_t*>(&head), sizeof head);
    // The colour table is read from behind the caller's full header, hence `h.biSize` and not the
    // size just written.
    PushBytes(p, reinterpret_cast<const uint8_t*>(info) + h.biSize, colors * 4);
    // Rows are padded to 4 bytes, and the padding goes along: a 1-bit image 10 pixels wide and 5
    // high takes 4 * 5 = 20 bytes.
    size_t rows = size_t(DibStride(h.biWidth, h.biBitCount)) * size_t(std::abs(h.biHeight));
    PushBytes(p, static_cast<const uint8_t*>(bits), rows);
}

// A blit onto a metafile DC: pattern operations as such, others with the source pixels
// copied into the record as a 24-bit DIB.
BOOL MetaBlt(Dc& m, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
             DWORD rop) {
    // The ternary code sits in bits 16 to 23 of the operation: SRCCOPY, 0x00CC0020, gives 0xCC.
    // The full value still goes into the record.
    uint8_t rop3 = uint8_t((rop >> 16) & 0xFF);
    std::vector<uint16_t> p;
    PushDword(p, rop);
    if (!UsesSource(rop3)) {
        // Metafile records list their parameters from last to first, so the height leads and x
        // comes last. The values remain logical; the mapping in force at playback applies to them.
        p.insert(p.end(), {W(h), W(w), W(y), W(x)});
        MetaRecord(m, META_PATBLT, p);
        return TRUE;
    }
    // The pixels are fetched now, since the source DC may be changed or gone by the time the
    // metafile is played.
    Dc* sdc = GetDcPtr(src);
    Surface* ss = sdc ? sdc->surface() : nullptr;
    if (!ss) return FALSE;
    RECT r = RectToDevice(sdc->st.map, {xs, ys, LONG(int64_t(xs) + ws), LONG(int64_t(ys) + hs)});
    int64_t bw = int64_t(r.right) - r.left, bh = int64_t(r.bottom) - r.top;
    // The record stores the source size in 16-bit fields, which limits it to 32767. An empty or
    // mirrored source rectangle is refused as well.
    if (bw <= 0 || bh <= 0 || bw > 32767 || bh > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BITMAPINFO info{};
    info.bmiHeader = {40, LONG(bw), LONG(bh), 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    size_t stride = DibStride(LONG(bw), 24);
    info.bmiHeader.biSizeImage = DWORD(stride * size_t(bh));
    // Zero filled, so pixels that lie outside the source surface are recorded as black and the row
    // padding is defined.
    std::vector<uint8_t> rows(stride * size_t(bh), 0);
    for (int64_t j = 0; j < bh; ++j)
        for (int64_t i = 0; i < bw; ++i) {
            int px = int(r.left + i), py = int(r.top + j);
            if (!ss->Inside(px, py)) continue;
            COLORREF c = ss->Get(px, py);
            // The DIB has a positive height and is stored bottom-up: of three rows, the top one (j
            // = 0) goes into the last stride. Each pixel is stored as blue, green, red.
            uint8_t* q = rows.data() + size_t(bh - 1 - j) * stride + size_t(i) * 3;
            q[0] = GetBValue(c);
            q[1] = GetGValue(c);
            q[2] = GetRValue(c);
        }
    // The source rectangle starts at 0, 0 and spans the whole DIB, because only the wanted part
    // was copied into it.
    p.insert(p.end(), {W(bh), W(bw), 0, 0, W(h), W(w), W(y), W(x)});
    PushDib(p, &info, rows.data());
    MetaRecord(m, META_DIBSTRETCHBLT, p);
    return TRUE;
}

BOOL DoStretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                  DWORD rop) {
    GDI_LOCK;
    // A metafile DC is dealt with before OpenDest, as its calls are recorded and need no surface.
    if (Dc* m = MetaDc(dest)) return MetaBlt(*m, x, y, w, h, src, xs, ys, ws, hs, rop);
    Dest d;
    if (!OpenDest(dest, d)) return FALSE;
    uint8_t rop3 = uint8_t((rop >> 16) & 0xFF);
    const Mapping& m = d.dc->st.map;
    int dx0 = MapXLpToDp(m, x), dy0 = MapYLpToDp(m, y);
    // Both corners are mapped, not the width, so blits that share a logical edge also share the
    // device edge after rounding. An axis that runs the other way gives a negative extent, which
    // Transfer takes as mirroring. The 64-bit sum cannot overflow.
    int dx1 = MapXLpToDp(m, int64_t(x) + w), dy1 = MapYLpToDp(m, int64_t(y) + h);
    // Handled before the source handle is looked at, so operations such as PATCOPY work with no
    // source DC at all.
    if (!UsesSource(rop3)) {
        Transfer(d, dx0, dy0, int64_t(dx1) - dx0, int64_t(dy1) - dy0, nullptr, 0, 0, 0, 0, rop3,
                 COLORONCOLOR);
        return TRUE;
    }
    Dc* sdc = GetDcPtr(src);
    if (!sdc) return FALSE;
    Surface* ss = sdc->surface();
    if (!ss) return FALSE;
    const Mapping& sm = sdc->st.map;
    int sx0 = MapXLpToDp(sm, xs), sy0 = MapYLpToDp(sm, ys);
    int sx1 = MapXLpToDp(sm, int64_t(xs) + ws), sy1 = MapYLpToDp(sm, int64_t(ys) + hs);
    // A surface drawn onto itself reads from a copy, so overlapping moves come out right.
    std::shared_ptr<Surface> copy;
    const Surface* from = ss;
    // Compares surfaces, not handles, so what counts is the shared memory and not how the call
    // names it.
    if (ss == d.s) {
        copy = Surface::Make(ss->width, ss->height, ss->bpp, ss->topDown);
        if (!copy) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        // The copy was made with the same size, depth and row order, so the bits can be taken over
        // in one block; the colour table is needed too, as indexed pixels mean nothing without it.
        std::memcpy(copy->bits, ss->bits, size_t(ss->stride) * size_t(ss->height));
        copy->colors = ss->colors;
        from = copy.get();
    }
    SourceView v = ViewOf(*d.dc, from, !ss->dib, sdc->st.bkColor);
    Transfer(d, dx0, dy0, int64_t(dx1) - dx0, int64_t(dy1) - dy0, &v, sx0, sy0,
             int64_t(sx1) - sx0, int64_t(sy1) - sy0, rop3, d.dc->st.stretchMode);
    return TRUE;
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

// The source has the same logical size, but source and destination DCs may map it to different
// device sizes, so a BitBlt can still stretch.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return DoStretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int widthSrc, int heightSrc, DWORD rop) {
    return DoStretchBlt(dest, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, rop);
}

// Refuses operations that read a source, since it has none to offer; the others go through with a
// null source handle.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    uint8_t rop3 = uint8_t((rop >> 16) & 0xFF);
    if (UsesSource(rop3)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DoStretchBlt(hdc, x, y, width, height, 0, 0, 0, 0, 0, rop);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    GDI_LOCK;
    if (Dc* meta = MetaDc(hdc)) {
        // Used only to validate the caller's header and bits before they are read into the record;
        // the surface itself is thrown away.
        Surface check;
        if (!DibView(info, usage, bits, -1, check)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::vector<uint16_t> p;
        PushDword(p, rop);
        // Again last parameter first, and in logical units: the rectangles are recorded as given.
        p.insert(p.end(), {W(usage), W(srcHeight), W(srcWidth), W(ySrc), W(xSrc), W(destHeight),
                           W(destWidth), W(yDest), W(xDest)});
        PushDib(p, info, bits);
        MetaRecord(*meta, META_STRETCHDIB, p);
        return std::abs(srcHeight);
    }
    Dest d;
    if (!OpenDest(hdc, d)) return 0;
    Surface view;
    if (!DibView(info, usage, bits, -1, view)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    uint8_t rop3 = uint8_t((rop >> 16) & 0xFF);
    const Mapping& m = d.dc->st.map;
    int dx0 = MapXLpToDp(m, xDest), dy0 = MapYLpToDp(m, yDest);
    int dx1 = MapXLpToDp(m, int64_t(xDest) + destWidth);
    int dy1 = MapYLpToDp(m, int64_t(yDest) + destHeight);
    // Source rows: from the lower-left corner in a bottom-up image.
    int64_t sy = view.topDown ? int64_t(ySrc) : int64_t(view.height) - ySrc - srcHeight;
    // There is no source DC to supply a background colour, so the destination's own decides which
    // pixels turn white on a monochrome surface.
    SourceView v = ViewOf(*d.dc, &view, false, d.dc->st.bkColor);
    // In a bottom-up image of 10 rows, ySrc 0 and srcHeight 4 give sy 6, which selects rows 6 to 9
    // from the top, the lowest four.
    Transfer(d, dx0, dy0, int64_t(dx1) - dx0, int64_t(dy1) - dy0, &v, xSrc, sy, srcWidth,
             srcHeight, rop3, d.dc->st.stretchMode);
    return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    GDI_LOCK;
    if (MetaDc(hdc)) {
        // Recorded as an unscaled StretchDIBits of the whole image.
        if (!info || startScan != 0 || lines < UINT(std::abs(info->bmiHeader.biHeight)) ||
            width > 32767 || height > 32767) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return StretchDIBits(hdc, xDest, yDest, int(width), int(height), xSrc, ySrc, int(width),
                             int(height), bits, info, usage, SRCCOPY) != 0
                   ? int(lines)
                   : 0;
    }
    Dest d;
    if (!OpenDest(hdc, d)) return 0;
    Surface view;
    // The view is as high as the number of lines supplied, not as the whole image. The cap keeps a
    // huge count from turning negative, which DibView would take as a request for the full height.
    if (!DibView(info, usage, bits, int(std::min<UINT>(lines, 0x7FFFFFFF)), view) ||
        width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lines == 0) return 0;
    const Mapping& m = d.dc->st.map;
    // Only the origin is mapped; width and height are device pixels already, and the image is not
    // scaled.
    int dx = MapXLpToDp(m, xDest), dy = MapYLpToDp(m, yDest);
    Region area = Region::FromRect(dx, dy, ClampToInt(int64_t(dx) + width),
                                   ClampToInt(int64_t(dy) + height))
                      .Intersect(d.clip);
    // Taken from the header because `view.height` covers just the lines supplied in this call.
    int64_t fullHeight = std::abs(info->bmiHeader.biHeight);
    // 24-bit rows onto 24-bit rows are copied as bytes, unless the caller's rows are the
    // surface's own memory, which the pixel loop reads and writes in its own order.
    auto bytesOf = [](const Surface& s) {
        return std::make_pair(reinterpret_cast<uintptr_t>(s.bits),
                              reinterpret_cast<uintptr_t>(s.bits) +
                                  size_t(s.stride) * size_t(s.height));
    };
    auto [viewFrom, viewTo] = bytesOf(view);
    auto [surfFrom, surfTo] = bytesOf(*d.s);
    bool sameRows = view.bpp == 24 && d.s->bpp == 24 && (viewTo <= surfFrom || surfTo <= viewFrom);
    for (const Band& b : area.Bands())
        for (int y = b.top; y < b.bottom; ++y) {
            const int64_t j = int64_t(y) - dy;
            int viewRow; // top-down row within the given lines
            if (view.topDown) {
                const int64_t row = ySrc + j;
                if (row < 0 || row >= view.height) continue;
                viewRow = int(row);
            } else {
                int64_t fromBottom = int64_t(ySrc) + int64_t(height) - 1 - j;
                int64_t inLines = fromBottom - int64_t(startScan);
                if (fromBottom < 0 || fromBottom >= fullHeight || inLines < 0 ||
                    inLines >= int64_t(lines))
                    continue;
                viewRow = int(int64_t(lines) - 1 - inLines);
            }
            if (sameRows) {
                for (size_t k = 0; k + 1 < b.x.size(); k += 2) {
                    // Keeps the columns whose source lies within the image, by the same reckoning
                    // as the span copy in Transfer.
                    int64_t x0 = std::max<int64_t>(b.x[k], int64_t(dx) - xSrc);
                    int64_t x1 = std::min<int64_t>(b.x[k + 1], int64_t(dx) - xSrc + view.width);
                    if (x0 >= x1) continue;
                    std::memcpy(d.s->Row(y) + size_t(x0) * 3,
                                view.Row(viewRow) + size_t(int64_t(xSrc) + x0 - dx) * 3,
                                size_t(x1 - x0) * 3);
                }
                continue;
            }
            for (size_t k = 0; k + 1 < b.x.size(); k += 2)
                for (int x = b.x[k]; x < b.x[k + 1]; ++x) {
                    const int64_t sx = xSrc + (int64_t(x) - dx);
                    if (sx < 0 || sx >= view.width) continue;
                    COLORREF c = view.Get(int(sx), viewRow);
                    // On a monochrome surface the background colour turns white and the rest
                    // black, as in SourceView::Pixel.
                    if (d.s->Mono()) c = c == d.dc->st.bkColor ? 0xFFFFFF : 0;
                    d.s->Put(x, y, d.s->Nearest(c));
                }
        }
    // Reports the lines supplied, even if clipping left some or all of them undrawn.
    return int(lines);
}

// Works in three ways. With no bits and a bit count of 0 it describes the bitmap's own format;
// with no bits and a depth set it completes the header and colour table; with bits it also copies
// scan lines in the requested depth.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
    GDI_LOCK;
    if (!GetDcPtr(hdc)) return 0;
    GdiObject* o = GetObj(bitmap, OBJ_BITMAP);
    if (!o) return 0;
    if (!info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Surface& s = *o->bitmap;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits && h.biBitCount == 0) {
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biPlanes = 1;
        h.biBitCount = WORD(s.bpp);
        h.biCompression = BI_RGB;
        h.biSizeImage = DibStride(s.width, WORD(s.bpp)) * DWORD(s.height);
        return 1;
    }
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 24 && bpp != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The sign of the caller's height chooses the row order of the output. It has to be read
    // before the field is overwritten with the bitmap's real height.
    bool topDown = h.biHeight < 0;
    h.biWidth = s.width;
    h.biHeight = topDown ? -s.height : s.height;
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    DWORD stride = DibStride(s.width, WORD(bpp));
    h.biSizeImage = stride * DWORD(s.height);
    // At 1 bit the caller must have left room for two entries behind the header; they are written
    // even when no pixels are asked for.
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(info) + h.biSize);
    if (bpp == 1) {
        if (s.Mono()) {
            table[0] = s.colors[0];
            table[1] = s.colors[1];
        } else {
            table[0] = RGBQUAD{0, 0, 0, 0};
            table[1] = RGBQUAD{255, 255, 255, 0};
        }
        h.biClrUsed = 0;
    }
    if (!bits) return 1;
    if (start >= UINT(s.height)) return 0;
    // Near the end only the remaining lines are delivered: height 10, start 8 and 5 lines give 2.
    UINT n = std::min<UINT>(lines, UINT(s.height) - start);
    Surface out;
    out.width = s.width;
    // The surface covers just the lines delivered, so its row numbers start anew at the caller's
    // buffer and not at the bitmap's top.
    out.height = int(n);
    out.bpp = bpp;
    out.topDown = topDown;
    out.stride = int(stride);
    out.bits = static_cast<uint8_t*>(bits);
    // The output gets the same two colours as the caller's table, so the stored bits and that
    // table agree.
    if (bpp == 1) out.colors.assign(table, table + 2);
    for (UINT r = 0; r < n; ++r) {
        int fromBottom = int(start + r);
        // For a bitmap of height 10, start 2 and 3 lines bottom-up, the first pass reads row 7 and
        // writes output row 2, which comes first in the caller's memory. Top-down output counts
        // both from the top instead.
        int srcY = s.height - 1 - fromBottom;         // top-down row of the bitmap
        int outY = topDown ? int(r) : int(n - 1 - r); // top-down row of the output
        if (topDown) srcY = int(start + r);
        if (bpp == 24 && s.bpp == 24) {
            std::memcpy(out.Row(outY), s.Row(srcY), size_t(stride));
            continue;
        }
        std::memset(out.Row(outY), 0, size_t(stride)); // padding and unused bits are zero
        for (int x = 0; x < s.width; ++x)
            out.Put(x, outY, s.Get(x, srcY));
    }
    return int(n);
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    GDI_LOCK;
    // A null DC is accepted, because the colours come from the DIB's own table; a handle that is
    // given must still be valid.
    if (hdc && !GetDcPtr(hdc)) return 0;
    GdiObject* o = GetObj(bitmap, OBJ_BITMAP);
    if (!o) return 0;
    Surface view;
    if (!DibView(info, usage, bits, int(std::min<UINT>(lines, 0x7FFFFFFF)), view)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Surface& s = *o->bitmap;
    UINT written = 0;
    for (UINT r = 0; r < lines; ++r) {
        int64_t fromBottom = int64_t(start) + r;
        // Lines past the bitmap's end are ignored, and the result counts only those stored.
        if (fromBottom >= s.height) break;
        // Bottom-up with height 10, start 0 and 4 lines, the first pass stores the view's row 3 in
        // bitmap row 9: lowest onto lowest.
        int dstY = view.topDown ? int(fromBottom) : s.height - 1 - int(fromBottom);
        int viewY = view.topDown ? int(r) : int(lines - 1 - r);
        // If the image is narrower than the bitmap, the columns beyond it keep their old pixels;
        // if it is wider, the surplus is dropped.
        int w = std::min(s.width, view.width);
        for (int x = 0; x < w; ++x)
            s.Put(x, dstY, s.Nearest(view.Get(x, viewY)));
        ++written;
    }
    return int(written);
}
