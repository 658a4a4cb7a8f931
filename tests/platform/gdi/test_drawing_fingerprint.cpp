// Fingerprints of whole drawings: every figure kind, pen, brush, raster operation, region
// operation, clip and blit the drawing layer has, drawn onto surfaces of every depth, and each
// surface's bytes hashed. The expected values were taken from the straightforward per-pixel
// drawing code; the faster paths that replaced it must give the very same bytes.
#include "gdi_fixture.h"

#include <cstdint>
#include <functional>
#include <iomanip>
#include <sstream>
#include <vector>

namespace {

// At 24 bits a row is 173 * 3 = 519 bytes, padded to 520; at 1 bit its 173 pixels fill 21 bytes
// and 5 bits of the next, in a row of 24. The figures' coordinates are chosen around this size,
// and a new size changes the hashes.
constexpr int kPrintWidth = 173; // odd: rows carry padding, spans end mid-byte on small depths
constexpr int kPrintHeight = 121;

// FNV-1a over the bytes of a surface (rows and padding).
uint64_t FingerprintBytes(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        // Each byte is mixed into the hash of those before it, so the position of a byte matters
        // as well as its value. The unsigned product wraps modulo 2^64, which the language
        // defines, so the result is the same on each platform. With n = 0 the starting value comes
        // back.
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Pads to 16 digits, so a hash with a leading zero prints as 0x03a108b029630676 and not one digit
// short. The tests compare these strings instead of the numbers so that a failure shows both
// hashes in the form the table uses.
std::string FingerprintHex(uint64_t h) {
    std::ostringstream s;
    s << "0x" << std::hex << std::setw(16) << std::setfill('0') << h;
    return s.str();
}

// A DIB section of the given depth with a fixed colour table for the indexed depths, selected
// into a memory DC and cleared to a light grey (or its nearest).
struct PrintSurface {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    // The bitmap the new DC came with; it must go back into the DC before ours can be deleted.
    HGDIOBJ old = 0;
    // The pixel memory belongs to the bitmap and goes away with it.
    uint8_t* bits = nullptr;
    size_t bytes = 0;

    explicit PrintSurface(int bpp) {
        // BITMAPINFO declares room for a single colour, so this struct puts 256 directly behind
        // the header and is cast to it below. Zeroing it also sets biCompression to BI_RGB, and
        // the positive height makes the rows run bottom-up.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colors[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = kPrintWidth;
        info.h.biHeight = kPrintHeight;
        info.h.biPlanes = 1;
        info.h.biBitCount = WORD(bpp);
        if (bpp <= 8) {
            int n = 1 << bpp;
            for (int i = 0; i < n; ++i) {
                // A spread of colours: black and white at the ends, the rest a colour cube walk.
                int v = n == 2 ? i * 255 : (i * 97) % 256;
                // RGBQUAD is ordered blue, green, red. With n = 16 and i = 3 the entry is blue
                // 159, green 453 % 256 = 197, red 291 % 256 = 35; with n = 2 all three are 0 or
                // 255.
                info.colors[i] = RGBQUAD{BYTE(n == 2 ? v : (i * 53) % 256),
                                         BYTE(n == 2 ? v : (i * 151) % 256), BYTE(v), 0};
            }
            info.colors[0] = RGBQUAD{0, 0, 0, 0};
            // The walk does not end on white by itself: for i = 255 its red is 255 * 97 % 256 =
            // 159. Writing the last entry by hand gives the 4-bit and 8-bit tables a true white.
            info.colors[n - 1] = RGBQUAD{255, 255, 255, 0};
            info.h.biClrUsed = DWORD(n);
        }
        void* p = nullptr;
        bitmap =
            CreateDIBSection(0, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, 0, 0);
        bits = static_cast<uint8_t*>(p);
        // The padding is counted in, so a fill that writes past the last pixel of a row changes
        // the hash too.
        bytes = size_t(DibStride(kPrintWidth, WORD(bpp))) * kPrintHeight;
        dc = CreateCompatibleDC(0);
        old = SelectObject(dc, bitmap);
        HBRUSH grey = CreateSolidBrush(RGB(200, 210, 190));
        RECT all{0, 0, kPrintWidth, kPrintHeight};
        // The right and bottom edges of the rectangle are exclusive, so this covers the surface
        // exactly. FillRect takes the brush as an argument, so it is never selected and can be
        // deleted at once.
        FillRect(dc, &all, grey);
        DeleteObject(grey);
    }
    ~PrintSurface() {
        // The order matters: a bitmap cannot be deleted properly while a DC holds it, so it is
        // first swapped out, then the DC goes, then the bitmap.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // A copy would own the same handles, and both destructors would free them.
    PrintSurface(const PrintSurface&) = delete;
    PrintSurface& operator=(const PrintSurface&) = delete;
    uint64_t Fingerprint() const { return FingerprintBytes(bits, bytes); }
};

// An 8 x 8 pattern bitmap: a monochrome one or a 24-bit one.
HBITMAP PrintPatternBitmap(bool mono) {
    if (mono) {
        // CreateBitmap wants each row to fill whole 16-bit words, hence one WORD for 8 pixels. The
        // low byte comes first in memory, so 0xF0 sets the left four pixels of its row.
        const WORD rows[8] = {0xAA, 0x55, 0xF0, 0x0F, 0xCC, 0x33, 0x81, 0x7E};
        return CreateBitmap(8, 8, 1, 1, rows);
    }
    void* p = nullptr;
    HBITMAP b = gditest::NewDibSection(8, 8, 24, &p);
    auto* px = static_cast<uint8_t*>(p);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Eight pixels of 3 bytes make 24, already a multiple of 4, so rows have no padding.
            // The pixel x = 3, y = 5 lies at byte 129 and gets blue 96, green 160 and red (3 ^ 5)
            // * 32 = 192.
            uint8_t* q = px + y * 24 + x * 3;
            q[0] = BYTE(x * 32);
            q[1] = BYTE(y * 32);
            q[2] = BYTE((x ^ y) * 32);
        }
    return b;
}

// The brushes the drawings go through, in turn.
std::vector<HBRUSH> PrintBrushes() {
    // The caller owns the returned brushes and must delete them once no DC has them selected.
    std::vector<HBRUSH> b;
    b.push_back(CreateSolidBrush(RGB(30, 120, 220)));
    for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h)
        b.push_back(CreateHatchBrush(h, RGB(200, 20, 40)));
    HBITMAP mono = PrintPatternBitmap(true), colour = PrintPatternBitmap(false);
    b.push_back(CreatePatternBrush(mono));
    b.push_back(CreatePatternBrush(colour));
    // A pattern brush keeps its own copy of the pattern, so the bitmaps can go before the brushes
    // are used.
    DeleteObject(mono);
    DeleteObject(colour);
    return b;
}

std::vector<HPEN> PrintPens() {
    std::vector<HPEN> p;
    // Dashed styles keep their gaps only at a width of one pixel, so the wide pens below are solid
    // or inside-frame ones.
    for (int style : {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT})
        p.push_back(CreatePen(style, 1, RGB(10, 60, 10)));
    p.push_back(CreatePen(PS_SOLID, 4, RGB(90, 0, 120)));
    // An inside-frame pen draws its whole width within the figure's bounds, where the other wide
    // pens straddle the outline.
    p.push_back(CreatePen(PS_INSIDEFRAME, 5, RGB(0, 90, 120)));
    p.push_back(CreatePen(PS_SOLID, 9, RGB(240, 200, 0)));
    // The null pen draws no outline, which leaves the edge of the fill itself to be hashed.
    p.push_back(CreatePen(PS_NULL, 1, 0));
    return p;
}

// Every figure kind, each with the next pen and brush, offset by (dx, dy).
void DrawEveryFigure(HDC dc, int dx, int dy) {
    std::vector<HPEN> pens = PrintPens();
    std::vector<HBRUSH> brushes = PrintBrushes();
    size_t k = 0;
    // Sets the DC up for one figure from the running counter k. For k = 7 that is pen 7,
    // TRANSPARENT since 7 / 2 = 3 is odd, and brush origin (2, 1). A round makes ten calls and
    // there are nine pens, so a figure gets a different pen each round: the rectangle takes pens
    // 0, 1 and 2. Adding or moving a call shifts the setup of all that follow.
    auto next = [&]() {
        SelectObject(dc, pens[k % pens.size()]);
        SelectObject(dc, brushes[(k * 3) % brushes.size()]);
        SetBkMode(dc, (k / 2) % 2 ? TRANSPARENT : OPAQUE);
        SetBrushOrgEx(dc, int(k % 5), int(k % 3), nullptr);
        ++k;
    };
    // The background colour fills the gaps of dashed pens and hatches while the mode is OPAQUE. It
    // and the text colour stay on the DC after the function returns.
    SetBkColor(dc, RGB(250, 240, 100));
    SetTextColor(dc, RGB(20, 20, 160));
    for (int round = 0; round < 3; ++round) {
        int ox = dx + round * 7, oy = dy + round * 5;
        next();
        Rectangle(dc, ox + 2, oy + 3, ox + 40, oy + 30);
        next();
        Ellipse(dc, ox + 30, oy + 10, ox + 90, oy + 55);
        next();
        RoundRect(dc, ox + 80, oy + 5, ox + 150, oy + 45, 18, 12);
        next();
        // The outline crosses itself and winds twice around its middle, so WINDING fills the
        // middle and ALTERNATE leaves it open. The mode set below also holds for the PolyPolygon
        // that follows.
        POINT star[] = {{ox + 20, oy + 60},
                        {ox + 60, oy + 110},
                        {ox + 5, oy + 80},
                        {ox + 70, oy + 75},
                        {ox + 10, oy + 115}};
        SetPolyFillMode(dc, round % 2 ? WINDING : ALTERNATE);
        Polygon(dc, star, 5);
        next();
        POINT two[] = {{ox + 90, oy + 60},  {ox + 130, oy + 62}, {ox + 120, oy + 100},
                       {ox + 100, oy + 70}, {ox + 160, oy + 80}, {ox + 150, oy + 118},
                       {ox + 105, oy + 110}};
        // The first three points form a triangle, the other four a separate quadrilateral; the
        // counts must add up to the seven points.
        int counts[] = {3, 4};
        PolyPolygon(dc, two, counts, 2);
        next();
        // The last two points give the directions, seen from the centre, in which the arc starts
        // and ends. It runs counter-clockwise by default, here from the upper right to the lower
        // left over the top left.
        Arc(dc, ox + 40, oy + 50, ox + 100, oy + 110, ox + 100, oy + 50, ox + 40, oy + 110);
        next();
        Pie(dc, ox + 110, oy + 20, ox + 170, oy + 80, ox + 170, oy + 60, ox + 110, oy + 30);
        next();
        Chord(dc, ox + 60, oy + 80, ox + 130, oy + 120, ox + 60, oy + 80, ox + 130, oy + 110);
        next();
        // With ox = 0 the line starts at x = -10 and reaches x = 175 on a surface 173 wide, so it
        // is cut at both sides.
        POINT zig[] = {{ox - 10, oy + 5},    {ox + 50, oy + 40},  {ox + 70, oy + 2},
                       {ox + 165, oy + 118}, {ox + 175, oy + 40}, {ox + 3, oy + 119}};
        Polyline(dc, zig, 6);
        next();
        MoveToEx(dc, ox + 170, oy, nullptr);
        // LineTo leaves out its end pixel and moves the current position there, so the second line
        // starts where the first stopped, below the surface when oy = 0.
        LineTo(dc, ox - 5, oy + 125);
        LineTo(dc, ox + 88, oy + 60);
    }
    // Stock objects take the place of the last pen and brush, because an object still selected
    // cannot be deleted and would show up in the test's count of live objects.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HPEN p : pens)
        DeleteObject(p);
    for (HBRUSH b : brushes)
        DeleteObject(b);
}

// A clip made of an ellipse, a polygon and a hole, set on the DC.
void SelectPrintClip(HDC dc) {
    HRGN e = CreateEllipticRgn(10, 8, 150, 110);
    POINT tri[] = {{100, 0}, {173, 60}, {120, 121}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    // Keeps what lies in the ellipse or the triangle but not in both, so the clip has slanted,
    // curved and inner edges. The destination may be one of the sources.
    CombineRgn(e, e, t, RGN_XOR);
    // This replaces the clip and works on a copy of the region. The two calls below narrow the
    // DC's clip, so they have to come after it; the caller removes the clip with SelectClipRgn(dc,
    // 0).
    SelectClipRgn(dc, e);
    ExcludeClipRect(dc, 60, 40, 90, 70);
    IntersectClipRect(dc, 3, 2, 168, 119);
    DeleteObject(e);
    DeleteObject(t);
}

void DrawRegionsAndFills(HDC dc) {
    HRGN a = CreateEllipticRgn(5, 5, 120, 90);
    HRGN b = CreateRoundRectRgn(50, 30, 170, 118, 30, 20);
    POINT star[] = {{80, 0}, {110, 121}, {10, 40}, {170, 40}, {40, 121}};
    // c and d have the same star outline, but WINDING fills its middle and ALTERNATE leaves a hole
    // there.
    HRGN c = CreatePolygonRgn(star, 5, WINDING);
    HRGN d = CreatePolygonRgn(star, 5, ALTERNATE);
    // CombineRgn needs an existing region to write to, so an empty one is made first.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    HBRUSH solid = CreateSolidBrush(RGB(128, 0, 64));
    int ops[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY};
    for (int i = 0; i < 5; ++i) {
        // Even steps combine b with d, odd steps a with c: i = 0 is b AND d, i = 3 is a without c.
        // RGN_COPY in the last step ignores its second source.
        CombineRgn(out, i % 2 ? a : b, i % 2 ? c : d, ops[i]);
        // Each pass rewrites the region first, so the shifts do not add up; they run from (-2, 2)
        // to (2, -2).
        OffsetRgn(out, i - 2, 2 - i);
        FillRgn(dc, out, i % 2 ? hatch : solid);
    }
    CombineRgn(out, a, c, RGN_XOR);
    FrameRgn(dc, out, solid, 2, 3);
    InvertRgn(dc, d);
    // PaintRgn takes the brush selected in the DC, unlike FillRgn, so the hatch is selected here
    // and swapped out again before it is deleted.
    SelectObject(dc, hatch);
    PaintRgn(dc, b);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    RECT r{20, 20, 70, 60};
    InvertRect(dc, &r);
    FrameRect(dc, &r, solid);
    // The focus rectangle is drawn by XOR, so its pixels depend on the frame just drawn beneath
    // it.
    DrawFocusRect(dc, &r);
    for (HGDIOBJ o : {HGDIOBJ(a), HGDIOBJ(b), HGDIOBJ(c), HGDIOBJ(d), HGDIOBJ(out), HGDIOBJ(hatch),
                      HGDIOBJ(solid)})
        DeleteObject(o);
}

// A 24-bit source picture of 40 x 30 with a gradient and a frame, in its own DC.
struct PrintSource {
    // The picture fills the whole 173 x 121 surface, and this member owns its DC and bitmap.
    PrintSurface pixels{24};
    PrintSource() {
        // The colour depends on the position, so a blit that reads from the wrong place changes
        // the hash: x = 100, y = 60 gives RGB(44, 44, 112).
        for (int y = 0; y < kPrintHeight; ++y)
            for (int x = 0; x < kPrintWidth; ++x)
                SetPixelV(pixels.dc, x, y, RGB(x * 3 % 256, y * 5 % 256, (x * y) % 256));
    }
};

void DrawBlits(HDC dc) {
    PrintSource src;
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 200));
    // MERGECOPY, PATCOPY and PATINVERT below mix in the selected brush, so it must be in the DC
    // before them.
    SelectObject(dc, hatch);
    BitBlt(dc, 3, 4, 60, 50, src.pixels.dc, 10, 12, SRCCOPY);
    BitBlt(dc, 40, 30, 60, 50, src.pixels.dc, 0, 0, SRCINVERT);
    BitBlt(dc, 90, 10, 70, 40, src.pixels.dc, 30, 30, SRCAND);
    BitBlt(dc, 100, 60, 60, 50, src.pixels.dc, 5, 5, MERGECOPY);
    PatBlt(dc, 10, 70, 80, 30, PATCOPY);
    PatBlt(dc, 30, 60, 80, 40, PATINVERT);
    PatBlt(dc, 0, 0, 20, 121, DSTINVERT);
    int modes[] = {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE};
    for (int i = 0; i < 4; ++i) {
        // The modes differ in what they do with pixels lost when 150 x 100 shrinks to 35 x 30; the
        // second blit enlarges 11 x 9 instead. The last mode, HALFTONE, stays set for the
        // stretches after the loop.
        SetStretchBltMode(dc, modes[i]);
        StretchBlt(dc, 5 + i * 40, 80, 35, 30, src.pixels.dc, 0, 0, 150, 100, SRCCOPY);
        StretchBlt(dc, 5 + i * 40, 5, 38, 25, src.pixels.dc, 20, 20, 11, 9, SRCPAINT);
    }
    // Mirrored, and onto itself.
    StretchBlt(dc, 150, 100, -60, -40, src.pixels.dc, 0, 0, 60, 40, SRCCOPY);
    // Source and target overlap: row 14 is written from row 0 but is also the source of row 28.
    // The result must be as if the whole source had been read first, which a plain top-down copy
    // would not give.
    BitBlt(dc, 12, 14, 100, 80, dc, 0, 0, SRCCOPY);
    // A monochrome bitmap in and out.
    HBITMAP mono = PrintPatternBitmap(true);
    HDC mdc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mdc, mono);
    // Going from monochrome to colour, 0 bits take the text colour of dc and 1 bits its background
    // colour.
    StretchBlt(dc, 60, 60, 40, 40, mdc, 0, 0, 8, 8, SRCCOPY);
    // Going from colour to monochrome, pixels that match the source DC's background colour become
    // 1 and the others 0, so it has to be set before the blit. The value is the one PrintSurface
    // clears to.
    SetBkColor(dc, RGB(200, 210, 190));
    BitBlt(mdc, 0, 0, 8, 8, dc, 30, 30, SRCCOPY);
    StretchBlt(dc, 120, 70, 48, 48, mdc, 0, 0, 8, 8, SRCINVERT);
    SelectObject(mdc, old);
    DeleteDC(mdc);
    DeleteObject(mono);
    // DIB rows straight from memory.
    BITMAPINFO bi{};
    // The header must describe src.pixels exactly, same size and 24 bits, since both calls below
    // read its memory directly.
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kPrintWidth;
    bi.bmiHeader.biHeight = kPrintHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    StretchDIBits(dc, 70, 0, 50, 60, 10, 10, 100, 80, src.pixels.bits, &bi, DIB_RGB_COLORS,
                  SRCCOPY);
    SetDIBitsToDevice(dc, 130, 10, 40, 30, 0, 0, 0, kPrintHeight, src.pixels.bits, &bi,
                      DIB_RGB_COLORS);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
}

void DrawPathsAndPixels(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
    HBRUSH brush = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    // Until EndPath the calls are recorded and draw nothing. The triangle and the ellipse overlap,
    // and under the default ALTERNATE mode the overlap is left unfilled.
    BeginPath(dc);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 160, 30);
    LineTo(dc, 90, 110);
    CloseFigure(dc);
    Ellipse(dc, 20, 50, 80, 115);
    EndPath(dc);
    StrokeAndFillPath(dc);
    BeginPath(dc);
    RoundRect(dc, 100, 60, 170, 118, 20, 20);
    EndPath(dc);
    // The path is used up here, and the region it turns into belongs to the caller, who deletes it
    // below.
    HRGN r = PathToRegion(dc);
    FillRgn(dc, r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    DeleteObject(r);
    // Scatters 200 single pixels, none hit twice: i = 5 sets x = 185 % 173 = 12, y = 55 to RGB(5,
    // 250, 35).
    for (int i = 0; i < 200; ++i)
        SetPixel(dc, (i * 37) % kPrintWidth, (i * 11) % kPrintHeight, RGB(i, 255 - i, i * 7 % 256));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, 130, 5, 165, 40);
    // Black is the boundary colour: the frame just drawn with BLACK_PEN stops the fill, and the
    // black lines of the hatch inside it count as edges too.
    FloodFill(dc, 145, 20, RGB(0, 0, 0));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// A mapping of a room far from the origin onto the surface, as the plan views set it.
void SetMovedRoomMapping(HDC dc) {
    // The mode comes first because extents are ignored under MM_TEXT. A point maps to x = (lx -
    // 20000) * 150 / 1000 + 10 and y = 110 - (ly - 15000) * 150 / 1000, so (20600, 15300) lands on
    // (100, 65). The negative extent makes y grow upwards.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 20000, 15000, nullptr);
    SetWindowExtEx(dc, 1000, -1000, nullptr);
    SetViewportOrgEx(dc, 10, 110, nullptr);
    SetViewportExtEx(dc, 150, 150, nullptr);
}

void DrawMovedRoom(HDC dc) {
    SetMovedRoomMapping(dc);
    // Pen widths are in logical units: 20 becomes 3 pixels, 1 is still drawn one pixel wide though
    // it scales to 0.15, and 0 means one pixel under any mapping.
    HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreatePen(PS_SOLID, 20, RGB(0, 0, 255)),
                   CreatePen(PS_DASH, 0, RGB(255, 0, 0))};
    HBRUSH brush = CreateSolidBrush(RGB(240, 230, 200));
    SelectObject(dc, brush);
    for (int i = 0; i < 3; ++i) {
        SelectObject(dc, pens[i]);
        // A step of 130 units is 19.5 pixels, so the later figures land between pixels and their
        // rounding shows in the hash.
        int o = i * 130;
        POINT l[] = {{20000 + o, 15000 + o},
                     {20600 + o, 15000 + o},
                     {20600 + o, 15300 + o},
                     {20300, 15300 + o}};
        Polygon(dc, l, 4);
        Ellipse(dc, 20100 + o, 15400, 20300 + o, 15650);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HPEN p : pens)
        DeleteObject(p);
    DeleteObject(brush);
    // Back in MM_TEXT the extents no longer count but the origins still do, so both are set to
    // zero.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

void DrawFiguresThroughRops(HDC dc) {
    int rops[] = {R2_XORPEN, R2_NOTXORPEN,  R2_MASKPEN,    R2_MERGEPEN,
                  R2_NOT,    R2_NOTCOPYPEN, R2_MASKPENNOT, R2_MERGENOTPEN};
    for (int i = 0; i < 8; ++i) {
        SetROP2(dc, rops[i]);
        // The eight passes shift over each other, x from -10 to 17 and y -4 or 4; i = 6 draws at
        // (8, 4). Since the operations combine with what is already there, the order of the passes
        // is part of the result.
        DrawEveryFigure(dc, (i % 4) * 9 - 10, (i / 4) * 8 - 4);
    }
    // R2_COPYPEN is a DC's default, so later drawing simply overwrites again.
    SetROP2(dc, R2_COPYPEN);
}

struct PrintCase {
    // Together with the depth, the name finds the row in kExpectedPrints, so it must match there
    // letter for letter and be unique.
    const char* name;
    std::function<void(HDC)> draw;
    bool antiAlias;
};

std::vector<PrintCase> PrintCases() {
    return {
        {"figures", [](HDC dc) { DrawEveryFigure(dc, 0, 0); }, false},
        {"figures off the surface", [](HDC dc) { DrawEveryFigure(dc, -30, 40); }, false},
        {"figures through raster operations", DrawFiguresThroughRops, false},
        {"figures clipped",
         [](HDC dc) {
             SelectPrintClip(dc);
             DrawEveryFigure(dc, 0, 0);
             // The blits inherit the text and background colours that DrawEveryFigure left on the
             // DC, so the monochrome bitmap comes out in other colours here than in the plain
             // blits case.
             DrawBlits(dc);
             SelectClipRgn(dc, 0);
         },
         false},
        {"regions and fills", DrawRegionsAndFills, false},
        {"blits", DrawBlits, false},
        {"paths and pixels", DrawPathsAndPixels, false},
        {"moved room", DrawMovedRoom, false},
        {"figures anti-aliased", [](HDC dc) { DrawEveryFigure(dc, 0, 0); }, true},
        {"figures anti-aliased through raster operations and clip",
         [](HDC dc) {
             SelectPrintClip(dc);
             DrawFiguresThroughRops(dc);
             SelectClipRgn(dc, 0);
         },
         true},
    };
}

// One expected hash for a drawing at one depth. The table needs exactly one row for each pair, ten
// drawings by six depths.
struct ExpectedPrint {
    const char* name;
    int bpp;
    uint64_t hash;
};

// Taken from the per-pixel drawing code.
const ExpectedPrint kExpectedPrints[] = {
    {"figures", 24, 0x548bd42dac7d3629ull},
    {"figures", 32, 0xff06677bc212d0d9ull},
    {"figures", 16, 0xbe552defb364b6e0ull},
    {"figures", 8, 0x77e6e33798672a76ull},
    {"figures", 4, 0xa72b25e6d51a96acull},
    {"figures", 1, 0xb68d94df2fafcecaull},
    {"figures off the surface", 24, 0x395eb9584335b21bull},
    {"figures off the surface", 32, 0x872d350869abe983ull},
    {"figures off the surface", 16, 0x5700375862baecd8ull},
    {"figures off the surface", 8, 0xed9b14984dcd44e4ull},
    {"figures off the surface", 4, 0x7a20037e69afec06ull},
    {"figures off the surface", 1, 0xb013db952fb64f2dull},
    {"figures through raster operations", 24, 0xcfe9b04f7da3c0f0ull},
    {"figures through raster operations", 32, 0xaaface034c76c934ull},
    {"figures through raster operations", 16, 0xd709fa577d69119eull},
    {"figures through raster operations", 8, 0x03a108b029630676ull},
    {"figures through raster operations", 4, 0x7988b6d1d94098d4ull},
    {"figures through raster operations", 1, 0x7b925620af3bdb4eull},
    {"figures clipped", 24, 0x7ebd80663a9ed3b6ull},
    {"figures clipped", 32, 0xab40d86a93d1ae48ull},
    {"figures clipped", 16, 0xbfcfdd6ff00ca7c3ull},
    {"figures clipped", 8, 0x8f765468d229fe00ull},
    {"figures clipped", 4, 0x92280f808bb99eb5ull},
    {"figures clipped", 1, 0x1f7cac84231b04a9ull},
    {"regions and fills", 24, 0x71d4c4ccb8af8938ull},
    {"regions and fills", 32, 0xad5b5ef3a51bfdd6ull},
    {"regions and fills", 16, 0xb94f0f502a0e021full},
    {"regions and fills", 8, 0xbf453e84babc473aull},
    {"regions and fills", 4, 0x0cfd67f849079c92ull},
    {"regions and fills", 1, 0x17389701e47b6ef3ull},
    {"blits", 24, 0x7879b3e53f225326ull},
    {"blits", 32, 0xdc94839f85978ee8ull},
    {"blits", 16, 0xa4e7fcfa8f240ea1ull},
    {"blits", 8, 0x16e140785c2d83fbull},
    {"blits", 4, 0x18fe83df7dd5cf6eull},
    {"blits", 1, 0x9bed712b15b90b1dull},
    {"paths and pixels", 24, 0x385248f26bb5c3dcull},
    {"paths and pixels", 32, 0x7d70a804f58ff450ull},
    {"paths and pixels", 16, 0xdd6fe625ca8cdf59ull},
    {"paths and pixels", 8, 0xa17d20987738bac1ull},
    {"paths and pixels", 4, 0xd7f7987ae0567e7aull},
    {"paths and pixels", 1, 0x71855b3a4052c02bull},
    {"moved room", 24, 0xe4f969862f537f48ull},
    {"moved room", 32, 0x7d163f92589829eaull},
    {"moved room", 16, 0xa2e80607b3d71188ull},
    {"moved room", 8, 0xc0fa111eace4a075ull},
    {"moved room", 4, 0x1d25ddaeb6eea3deull},
    {"moved room", 1, 0x29314fc4fbd182a3ull},
    {"figures anti-aliased", 24, 0xdfb1aa88de469da6ull},
    {"figures anti-aliased", 32, 0x514c20e24319412cull},
    {"figures anti-aliased", 16, 0x5941770663a216cdull},
    {"figures anti-aliased", 8, 0x94696d636d71e99eull},
    {"figures anti-aliased", 4, 0x5950d8ff5e3ffc69ull},
    {"figures anti-aliased", 1, 0x73a8425462aed15eull},
    {"figures anti-aliased through raster operations and clip", 24, 0x48a5fe76a207b410ull},
    {"figures anti-aliased through raster operations and clip", 32, 0xf38d2701e85ca620ull},
    {"figures anti-aliased through raster operations and clip", 16, 0x98c62fe608c04a42ull},
    {"figures anti-aliased through raster operations and clip", 8, 0x6bb30e62c86eddaeull},
    {"figures anti-aliased through raster operations and clip", 4, 0xd6762d1d34b5c87eull},
    {"figures anti-aliased through raster operations and clip", 1, 0x2ea6e4cc1b5a6ca1ull},
};

// Holds anti-aliasing at the given setting for a scope. The destructor turns it off instead of
// restoring the earlier setting, so scopes must not be nested.
class AntiAliasScope {
  public:
    explicit AntiAliasScope(bool on) { platform::SetGdiAntiAlias(on); }
    ~AntiAliasScope() { platform::SetGdiAntiAlias(false); }
};

TEST(DrawingFingerprint, EveryDrawingOnEveryDepthKeepsItsBytes) {
    size_t before = platform::GdiLiveObjects();
    std::ostringstream table;
    int compared = 0;
    for (const PrintCase& pc : PrintCases()) {
        for (int bpp : {24, 32, 16, 8, 4, 1}) {
            uint64_t got;
            {
                // The setting is made before the surface exists and outlasts it. Each pass gets a
                // new surface and DC, so state left behind by one drawing cannot reach the next.
                AntiAliasScope aa(pc.antiAlias);
                PrintSurface s(bpp);
                pc.draw(s.dc);
                // The hash is taken inside the block because the surface's memory is freed at its
                // end.
                got = s.Fingerprint();
            }
            // Writes the row as it would stand in kExpectedPrints, for matching and differing
            // hashes alike.
            table << "    {\"" << pc.name << "\", " << bpp << ", " << FingerprintHex(got)
                  << "ull},\n";
            for (const ExpectedPrint& e : kExpectedPrints)
                if (std::string(e.name) == pc.name && e.bpp == bpp) {
                    // Counts the rows found. A missing or misspelt row would otherwise pass
                    // without being compared, and a doubled one would be compared twice; the total
                    // must be 10 * 6 = 60.
                    ++compared;
                    EXPECT_EQ(FingerprintHex(got), FingerprintHex(e.hash))
                        << pc.name << " on a " << bpp << "-bit surface";
                }
        }
    }
    EXPECT_EQ(compared, int(PrintCases().size() * 6)) << "table of this code:\n" << table.str();
    // Covers the case where all rows were found but a hash differs, since the check above then
    // prints nothing.
    if (HasFailure()) ADD_FAILURE() << "table of this code:\n" << table.str();
    // All surfaces are gone by now, so a higher count means a drawing left a pen, brush, region,
    // bitmap or DC behind.
    EXPECT_EQ(platform::GdiLiveObjects(), before);
}

// A tall page (a printer's, say) with a few small figures far apart: the pen's pixels of a
// filled figure lie on rows thousands apart.
TEST(DrawingFingerprint, FiguresFarApartOnATallPage) {
    const int width = 61, height = 9001;
    void* p = nullptr;
    HBITMAP page = gditest::NewDibSection(width, height, 24, &p);
    // Stops the test before anything else is created, so an early return leaves nothing to free.
    ASSERT_TRUE(page);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, page);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(200, 0, 0));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    // Small triangles and squares at the top, the middle and the bottom of the page, one
    // figure, so that the brush fills inside all of the pen's pixels at once.
    POINT pts[] = {{3, 2},     {40, 9},    {10, 30},  {20, 4480}, {58, 4480},
                   {58, 4520}, {20, 4520}, {5, 8960}, {55, 8990}, {30, 8999}};
    // Splits the ten points into a triangle near the top, a square-cornered figure at rows 4480 to
    // 4520 and a triangle ending at row 8999, all filled by a single call.
    int counts[] = {3, 4, 3};
    PolyPolygon(dc, pts, counts, 3);
    SetPolyFillMode(dc, WINDING);
    // The two ellipses cross the edges of the 61-pixel page, the first on the left and the second
    // on the right.
    Ellipse(dc, -10, 3000, 30, 3040);
    Ellipse(dc, 30, 6000, 70, 6025);
    // The hash must be taken before the bitmap is deleted, since p points into its memory. A row
    // is 61 * 3 = 183 bytes padded to 184.
    uint64_t got = FingerprintBytes(static_cast<const uint8_t*>(p),
                                    size_t(DibStride(width, 24)) * size_t(height));
    SelectObject(dc, old);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteDC(dc);
    DeleteObject(page);
    // Compared after the clean-up, so a mismatch leaves no objects behind.
    EXPECT_EQ(FingerprintHex(got), FingerprintHex(0x523804802c038c70ull));
}

} // namespace
