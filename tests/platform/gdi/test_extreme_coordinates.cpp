// Figures, brushes and DIB transfers given coordinates at the ends of the 32-bit range, as a view
// zoomed far in or a damaged metafile gives them: what lands on the surface is what a figure
// of ordinary size with the same visible part paints there.
#include "gdi_fixture.h"
#include "tests/support/emf_builder.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace gditest;

namespace {

// Plays EMF bits onto a DC record by record, in its device units; false when the bits are
// refused or a record fails.
bool PlayBits(HDC target, const std::vector<uint8_t>& bytes) {
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    if (!mf) return false;
    const BOOL played = EnumEnhMetaFile(
        0, mf,
        [](HDC, HANDLETABLE* t, const ENHMETARECORD* r, int n, void* data) {
            return PlayEnhMetaFileRecord(*static_cast<HDC*>(data), t, r, UINT(n)) ? 1 : 0;
        },
        &target, nullptr);
    DeleteEnhMetaFile(mf);
    return played;
}

HRGN Polygon3(POINT a, POINT b, POINT c) {
    const POINT p[] = {a, b, c};
    return CreatePolygonRgn(p, 3, ALTERNATE);
}

// Each far figure against one of ordinary size whose part over the 48 x 32 surface is the
// same; FillRgn must answer TRUE and paint the same pixels, and the region hold them.
TEST(FarFigures, PaintOverTheSurfaceWhatTheirVisiblePartCovers) {
    constexpr int W = 48, H = 32;
    struct Case {
        const char* what;
        std::function<HRGN()> far, near;
    };
    const auto whole = [] { return CreateRectRgn(-10, -10, W + 10, H + 10); };
    const Case cases[] = {
        {"ellipse of +-1e8 round the surface",
         [] { return CreateEllipticRgn(-100000000, -100000000, 100000000, 100000000); }, whole},
        {"ellipse of the whole 32-bit range",
         [] { return CreateEllipticRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, whole},
        {"triangle of +-1e9 round the surface",
         [] {
             return Polygon3({-1000000000, 1000000000}, {1000000000, 1000000000}, {0, -1000000000});
         },
         whole},
        {"round rectangle of the whole range",
         [] { return CreateRoundRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 100, 100); }, whole},
        {"round rectangle of the whole range, corners of INT_MIN",
         [] { return CreateRoundRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN); },
         whole},
        // The bottom of an ellipse 2e7 across, its centre far beyond any surface: flat over
        // the surface's width, at y = 16.
        {"edge of an ellipse centred far above",
         [] { return CreateEllipticRgn(-10000000, -20000000 + 16, 10000000, 16); },
         [] { return CreateRectRgn(-10, -10, W + 10, 16); }},
        // The edge y = x + 8 crossing the surface, of a triangle some 2e9 across.
        {"edge of a triangle of +-1e9",
         [] {
             return Polygon3({-1000000000, -1000000000 + 8}, {1000000000, 1000000000 + 8},
                             {-1000000000, 1000000000 + 8});
         },
         [] {
             return Polygon3({-100, -92}, {100, 108}, {-100, 108});
         }},
        // Its bottom-right corner rounded at (5, 5); the rest lies off the surface.
        {"round rectangle from INT_MIN + 1 to 5",
         [] { return CreateRoundRectRgn(5, 5, INT_MIN + 1, INT_MIN + 1, 8, 8); },
         [] { return CreateRoundRectRgn(-100, -100, 5, 5, 8, 8); }},
        // The corner of an ellipse some 2^31 across lies outside it: nothing on the surface.
        {"ellipse from INT_MIN + 1 to 5",
         [] { return CreateEllipticRgn(5, 5, INT_MIN + 1, INT_MIN + 1); },
         [] { return CreateRectRgn(0, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rgn far(c.far()), near(c.near());
        ASSERT_NE(far.h, 0u);
        Canvas got(W, H), want(W, H);
        HBRUSH red = CreateSolidBrush(kRed);
        EXPECT_TRUE(FillRgn(got.dc, far.h, red));
        FillRgn(want.dc, near.h, red);
        DeleteObject(red);
        EXPECT_EQ(got.Picture(kRed), want.Picture(kRed));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(PtInRegion(far.h, x, y), PtInRegion(near.h, x, y)) << x << "," << y;
    }
}

// A region far larger than any surface is worked out near the surfaces it can paint: it still
// holds its centre and its parts within that reach. A tall figure is worked out a band of rows
// at a time: no row is lost or doubled where two bands meet.
TEST(FarFigures, AHugeEllipseHoldsItsCentreAndEveryRowOfATallOneIsWhole) {
    Rgn e(CreateEllipticRgn(-100000000, -100000000, 100000000, 100000000));
    EXPECT_TRUE(PtInRegion(e.h, 0, 0));
    // Further out than any surface the system paints (60,000 pixels).
    EXPECT_TRUE(PtInRegion(e.h, -60000, 60000));
    RECT box{};
    EXPECT_EQ(GetRgnBox(e.h, &box), SIMPLEREGION);
    EXPECT_LE(box.left, -60000);
    EXPECT_GE(box.right, 60000);
    EXPECT_LE(box.top, -60000);
    EXPECT_GE(box.bottom, 60000);
    // A circle 40,000 pixels across: each row from the left end of the circle at that height
    // to its right end, within a pixel.
    constexpr int R = 20000;
    Rgn c(CreateEllipticRgn(-R, -R, R, R));
    EXPECT_EQ(GetRgnBox(c.h, &box), COMPLEXREGION);
    EXPECT_EQ(box.top, -R);
    EXPECT_EQ(box.bottom, R);
    // Pixels wholly inside the circle (up to the half-width at the row's edge farther from the
    // centre) are in, those wholly outside (past the half-width at the nearer edge) are not.
    auto half = [&](double y) { return std::abs(y) >= R ? 0.0 : R * std::sqrt(1 - (y / R) * (y / R)); };
    for (int y = -R; y < R; y += 7) {
        const double farEdge = y < 0 ? y : y + 1, nearEdge = y < 0 ? y + 1 : y;
        const int in = int(std::floor(half(farEdge))) - 1, out = int(std::ceil(half(nearEdge))) + 1;
        if (in > 0) {
            ASSERT_TRUE(PtInRegion(c.h, in - 1, y)) << y;
            ASSERT_TRUE(PtInRegion(c.h, -in, y)) << y;
        }
        ASSERT_FALSE(PtInRegion(c.h, out, y)) << y;
        ASSERT_FALSE(PtInRegion(c.h, -out - 1, y)) << y;
    }
    // Every row through the centre column, none beyond.
    int rows = 0;
    for (int y = -R - 2; y < R + 2; ++y)
        rows += PtInRegion(c.h, 0, y) ? 1 : 0;
    EXPECT_EQ(rows, 2 * R);
}

// A region is the same set of pixels wherever it is made: each kind built at the origin, and
// built far out (either side, along either axis or both) then moved back, holds the same
// pixels, as long as it is no larger than what a region is worked out within.
TEST(FarFigures, ARegionBuiltFarOutAndMovedBackIsTheOneBuiltAtTheOrigin) {
    struct Kind {
        const char* what;
        std::function<HRGN(int, int)> make; // the region moved by (dx, dy)
    };
    const auto polygon = [](int dx, int dy, int mode) {
        // A five-pointed star drawn in one stroke: its centre is in with WINDING only.
        const POINT p[] = {{dx + 50, dy + 0},
                           {dx + 79, dy + 90},
                           {dx + 2, dy + 35},
                           {dx + 98, dy + 35},
                           {dx + 21, dy + 90}};
        return CreatePolygonRgn(p, 5, mode);
    };
    const Kind kinds[] = {
        {"rectangle",
         [](int dx, int dy) { return CreateRectRgn(dx - 7, dy - 3, dx + 41, dy + 29); }},
        {"ellipse",
         [](int dx, int dy) { return CreateEllipticRgn(dx - 37, dy - 21, dx + 38, dy + 22); }},
        {"large ellipse",
         [](int dx, int dy) {
             return CreateEllipticRgn(dx - 9000, dy - 20000, dx + 9001, dy + 20000);
         }},
        {"round rectangle",
         [](int dx, int dy) {
             return CreateRoundRectRgn(dx - 30, dy - 10, dx + 31, dy + 44, 17, 9);
         }},
        {"star, ALTERNATE", [&](int dx, int dy) { return polygon(dx, dy, ALTERNATE); }},
        {"star, WINDING", [&](int dx, int dy) { return polygon(dx, dy, WINDING); }},
        {"slanted triangle",
         [](int dx, int dy) {
             const POINT p[] = {{dx - 3, dy + 1}, {dx + 1000, dy + 7}, {dx + 13, dy + 333}};
             return CreatePolygonRgn(p, 3, ALTERNATE);
         }},
        {"square with a hole",
         [](int dx, int dy) {
             const POINT p[] = {{dx, dy},           {dx + 60, dy},      {dx + 60, dy + 60},
                                {dx, dy + 60},      {dx + 20, dy + 20}, {dx + 40, dy + 20},
                                {dx + 40, dy + 41}, {dx + 20, dy + 41}};
             const int counts[] = {4, 4};
             return CreatePolyPolygonRgn(p, counts, 2, ALTERNATE);
         }},
        {"path of a polygon and a rectangle",
         [](int dx, int dy) {
             Canvas c(8, 8);
             BeginPath(c.dc);
             const POINT p[] = {{dx + 5, dy + 3}, {dx + 90, dy + 12}, {dx + 40, dy + 70}};
             Polygon(c.dc, p, 3);
             Rectangle(c.dc, dx + 60, dy - 20, dx + 120, dy + 15);
             EndPath(c.dc);
             return PathToRegion(c.dc);
         }},
    };
    const int far[] = {70000, -70000, 1000000, -1000000, 8000000, -8000000};
    for (const Kind& k : kinds) {
        Rgn origin(k.make(0, 0));
        RECT want{};
        ASSERT_NE(GetRgnBox(origin.h, &want), NULLREGION) << k.what;
        for (int d : far)
            for (const POINT& move : {POINT{d, 0}, POINT{0, d}, POINT{d, -d}}) {
                SCOPED_TRACE(::testing::Message()
                             << k.what << " built at " << move.x << "," << move.y);
                Rgn moved(k.make(move.x, move.y));
                ASSERT_NE(moved.h, 0u);
                RECT there{};
                ASSERT_NE(GetRgnBox(moved.h, &there), NULLREGION);
                EXPECT_EQ(there.left, want.left + move.x);
                EXPECT_EQ(there.top, want.top + move.y);
                ASSERT_NE(OffsetRgn(moved.h, -move.x, -move.y), ERROR);
                RECT back{};
                GetRgnBox(moved.h, &back);
                EXPECT_TRUE(back.left == want.left && back.top == want.top &&
                            back.right == want.right && back.bottom == want.bottom)
                    << back.left << "," << back.top << "," << back.right << "," << back.bottom;
                EXPECT_TRUE(EqualRgn(moved.h, origin.h)) << "pixel for pixel";
            }
    }
}

// A figure larger than what a region is worked out within keeps the part of it nearest the
// origin, however far it lies, and no more: a window of 2^17 pixels a side at most.
TEST(FarFigures, AFarFigureLargerThanARegionsReachKeepsItsPartNearestTheOrigin) {
    constexpr int kWindow = 1 << 17;
    struct Case {
        const char* what;
        std::function<HRGN()> make;
        POINT in; // a pixel the region keeps
        RECT box; // the box it is kept within
    };
    const Case cases[] = {
        // Its left tip 1e8 to the right of the origin, its rows about the origin's.
        {"ellipse far to the right",
         [] { return CreateEllipticRgn(100000000, -50000000, 300000000, 50000000); },
         {100000000 + 10, 0},
         {100000000, -kWindow / 2, 100000000 + kWindow, kWindow / 2}},
        // A triangle wholly below and left of the origin, its right angle nearest it.
        {"triangle far below and left",
         [] {
             const POINT p[] = {
                 {-3000000, -3000000}, {-3000000, -303000000}, {-303000000, -3000000}};
             return CreatePolygonRgn(p, 3, ALTERNATE);
         },
         {-3000000 - 5, -3000000 - 5},
         {-3000000 - kWindow, -3000000 - kWindow, -3000000, -3000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rgn r(c.make());
        ASSERT_NE(r.h, 0u);
        EXPECT_TRUE(PtInRegion(r.h, c.in.x, c.in.y));
        RECT box{};
        ASSERT_NE(GetRgnBox(r.h, &box), NULLREGION);
        EXPECT_GE(box.left, c.box.left);
        EXPECT_GE(box.top, c.box.top);
        EXPECT_LE(box.right, c.box.right);
        EXPECT_LE(box.bottom, c.box.bottom);
    }
    // Beyond the coordinates a region holds (2^29), nothing is kept, and nothing wraps round.
    const POINT beyond[] = {
        {1 << 30, 1 << 30}, {(1 << 30) + 100, 1 << 30}, {1 << 30, (1 << 30) + 100}};
    Rgn none(CreatePolygonRgn(beyond, 3, ALTERNATE));
    RECT box{};
    EXPECT_EQ(GetRgnBox(none.h, &box), NULLREGION);
}

// A pattern's phase is the brush origin's modulo the pattern, for any origin: the origin at the
// ends of the range paints what the same origin brought into the pattern's period paints.
TEST(FarFigures, ABrushOriginAtTheEndsOfTheRangeKeepsThePatternsPhase) {
    // A 3 x 5 colour pattern: every pixel of it different.
    void* bits = nullptr;
    HBITMAP tile = NewDibSection(3, 5, 24, &bits);
    ASSERT_NE(tile, 0u);
    for (int i = 0; i < 3 * 5; ++i) {
        auto* row = static_cast<uint8_t*>(bits) + size_t(i / 3) * DibStride(3, 24);
        row[size_t(i % 3) * 3] = uint8_t(16 * i);
        row[size_t(i % 3) * 3 + 1] = uint8_t(255 - 16 * i);
        row[size_t(i % 3) * 3 + 2] = 7;
    }
    struct Brush {
        const char* what;
        HBRUSH brush;
        int px, py; // the pattern's period
    };
    const Brush brushes[] = {{"hatch", CreateHatchBrush(HS_DIAGCROSS, kBlue), 8, 8},
                             {"colour pattern", CreatePatternBrush(tile), 3, 5}};
    DeleteObject(tile);
    const POINT origins[] = {
        {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX - 3, -7}, {INT_MIN + 1, INT_MIN + 1}};
    // The two ways a brush is painted: a fill, and a raster operation with the destination.
    const std::function<void(HDC)> paints[] = {
        [](HDC dc) {
            RECT r{1, 2, 29, 19};
            FillRect(dc, &r, HBRUSH(GetCurrentObject(dc, OBJ_BRUSH)));
        },
        [](HDC dc) { PatBlt(dc, 1, 2, 28, 17, PATINVERT); },
    };
    for (const Brush& b : brushes)
        for (const POINT& o : origins)
            for (size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE(::testing::Message() << b.what << " origin " << o.x << "," << o.y
                                                  << (k ? " PatBlt" : " FillRect"));
                const auto mod = [](int64_t v, int p) { return int(((v % p) + p) % p); };
                Canvas got(32, 24), want(32, 24);
                for (Canvas* c : {&got, &want}) {
                    SelectObject(c->dc, b.brush);
                    SetBkColor(c->dc, kGreen);
                }
                EXPECT_TRUE(SetBrushOrgEx(got.dc, o.x, o.y, nullptr));
                SetBrushOrgEx(want.dc, mod(o.x, b.px), mod(o.y, b.py), nullptr);
                paints[k](got.dc);
                paints[k](want.dc);
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 32; ++x)
                        ASSERT_EQ(got.At(x, y), want.At(x, y)) << x << "," << y;
                for (Canvas* c : {&got, &want})
                    SelectObject(c->dc, GetStockObject(WHITE_BRUSH));
            }
    for (const Brush& b : brushes)
        DeleteObject(b.brush);
}

// A 12 x 4 DIB of 24 or 32 bits, each column its own colour, rows bottom-up.
struct ColumnsDib {
    BITMAPINFO info{};
    std::vector<uint8_t> bits;
    static COLORREF Colour(int column) { return RGB(20 * column, 255 - 20 * column, 90); }
    // Header and rows, as a metafile record carries them.
    std::vector<uint8_t> Packed() const {
        std::vector<uint8_t> p(sizeof(BITMAPINFOHEADER));
        std::memcpy(p.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
        p.insert(p.end(), bits.begin(), bits.end());
        return p;
    }
    explicit ColumnsDib(int bpp = 24) {
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 12, 4, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
        const size_t stride = DibStride(12, WORD(bpp));
        bits.assign(stride * 4, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x) {
                uint8_t* p = bits.data() + size_t(y) * stride + size_t(x) * size_t(bpp / 8);
                p[0] = GetBValue(Colour(x));
                p[1] = GetGValue(Colour(x));
                p[2] = GetRValue(Colour(x));
            }
    }
};

// A DIB put at the surface with a width or height reaching past INT_MAX from its place: the
// image's own pixels land where they belong, nothing else is touched.
TEST(FarFigures, SetDIBitsToDeviceOfAWidthNearTheLimitPutsTheImageWhereItBelongs) {
    struct Case {
        const char* what;
        int x, y;
        DWORD width, height;
        int xSrc;
        int firstColumn, lastColumn; // of the surface, painted from column xSrc on
    };
    const Case cases[] = {
        {"width INT_MAX - 1 at x 5", 5, 0, DWORD(INT_MAX) - 1, 4, 0, 5, 16},
        {"width INT_MAX at x -5", -5, 0, DWORD(INT_MAX), 4, 0, 0, 6},
        {"width INT_MAX - 1 at x 5 from column 9", 5, 0, DWORD(INT_MAX) - 1, 4, 9, 5, 7},
        {"height INT_MAX - 1 at y 5: the image's rows lie far below", 0, 5, 12, DWORD(INT_MAX) - 1,
         0, -1, -1},
        {"at x INT_MAX - 2", INT_MAX - 2, 0, 12, 4, 0, -1, -1},
    };
    // 24-bit rows are copied as bytes, 32-bit ones pixel by pixel.
    for (int bpp : {24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << bpp << " bits");
            ColumnsDib dib(bpp);
            Canvas s(24, 8);
            SetDIBitsToDevice(s.dc, c.x, c.y, c.width, c.height, c.xSrc, 0, 0, 4, dib.bits.data(),
                              &dib.info, DIB_RGB_COLORS);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 24; ++x) {
                    const bool painted = y < 4 && x >= c.firstColumn && x <= c.lastColumn;
                    const COLORREF want = painted ? ColumnsDib::Colour(c.xSrc + x - c.x) : kWhite;
                    ASSERT_EQ(s.At(x, y), want) << x << "," << y;
                }
        }
}

// A StretchDIBits record whose source rectangle is some 2^31 rows high over a DIB of four: each
// row of the picture stands for 67 million source rows, of which only those of the DIB are
// read. Only the picture's first row holds any of them; the rest is left as it was.
TEST(FarFigures, AStretchFromAHugeSourceRectangleReadsOnlyTheSourcesPixels) {
    ColumnsDib dib;
    const std::vector<uint8_t> packed = dib.Packed();
    // A top-down copy of it, so that the source rectangle starts at the image's first row.
    BITMAPINFOHEADER topDown = dib.info.bmiHeader;
    topDown.biHeight = -4;
    std::vector<uint8_t> packedTopDown = packed;
    std::memcpy(packedTopDown.data(), &topDown, sizeof topDown);
    for (const std::vector<uint8_t>* image :
         std::initializer_list<const std::vector<uint8_t>*>{&packed, &packedTopDown}) {
        const bool bottomUp = image == &packed;
        SCOPED_TRACE(bottomUp ? "bottom-up DIB" : "top-down DIB");
        testsupport::EmfBuilder e;
        // bounds(4), xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi, offBits, cbBits,
        // usage, rop, cxDest, cyDest: the DIB follows at offset 80.
        e.RecBytes(EMR_STRETCHDIBITS,
                   {0, 0, 47, 31, 0, 0, 0, 0, 12, 0x7FFFFFF0, 80, 40, 120, int32_t(dib.bits.size()),
                    DIB_RGB_COLORS, int32_t(SRCCOPY), 48, 32},
                   *image);
        Canvas c(48, 32);
        EXPECT_TRUE(PlayBits(c.dc, e.Done()));
        // A bottom-up image's rectangle runs up from its last row: its rows meet the picture's
        // last row instead.
        const int row = bottomUp ? 31 : 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ(c.At(x, y), y == row ? ColumnsDib::Colour(x / 4) : kWhite)
                    << x << "," << y;
    }
}

// A metafile hands the player its brush origin and its DIB records' sizes as they stand in
// the file: one giving an origin at the ends of the range and a DIB width of INT_MAX - 1 paints
// what the same records with the origin brought into the hatch's period and the DIB's own
// width paint.
TEST(FarFigures, AMetafilesExtremeBrushOriginAndDibWidthPaintAsTheirNearEquivalents) {
    ColumnsDib dib;
    const std::vector<uint8_t> packed = dib.Packed();
    auto picture = [&](POINT origin, int32_t dibWidth) {
        testsupport::EmfBuilder e(2);
        e.Rec(EMR_SETBRUSHORGEX, {origin.x, origin.y});
        e.Rec(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, int32_t(kBlue), HS_DIAGCROSS});
        e.Rec(EMR_SELECTOBJECT, {1});
        e.Rec(EMR_RECTANGLE, {1, 1, 30, 20});
        // bounds(4), xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi, offBits, cbBits,
        // usage, startScan, scans: the DIB follows at offset 76.
        e.RecBytes(EMR_SETDIBITSTODEVICE,
                   {0, 0, 0, 0, 5, 22, 0, 0, dibWidth, 4, 76, 40, 116, int32_t(dib.bits.size()),
                    DIB_RGB_COLORS, 0, 4},
                   packed);
        auto c = std::make_unique<Canvas>(32, 28);
        EXPECT_TRUE(PlayBits(c->dc, e.Done()));
        return c;
    };
    const auto got = picture({INT_MAX, INT_MIN}, INT_MAX - 1);
    const auto want = picture({7, 0}, 12);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(got->At(x, y), want->At(x, y)) << x << "," << y;
    EXPECT_EQ(got->At(5, 22), ColumnsDib::Colour(0));
    EXPECT_EQ(got->At(16, 25), ColumnsDib::Colour(11));
    EXPECT_EQ(got->At(17, 25), kWhite);
}

} // namespace
