// The drawing layer's own costs on a view-sized picture: a 1200 x 700 24-bit DIB section filled
// with the figures, lines, region fills and blits a kitchen view is made of (thin and wide pens,
// dash styles, solid, hatched and pattern brushes, raster operations, a clip), and the region
// operations that clipping and every filled figure go through.
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kWidth = 1200, kHeight = 700;

struct BenchSurface {
    HBITMAP section = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
    explicit BenchSurface(int bpp = 24) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = kWidth;
        bi.bmiHeader.biHeight = kHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = WORD(bpp);
        void* bits = nullptr;
        section = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
        dc = CreateCompatibleDC(0);
        old = SelectObject(dc, section);
        PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    }
    ~BenchSurface() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
    }
    bool Ok() const { return section && dc; }
};

// The units of a cabinet front: a frame, a door with a handle, a worktop strip and the outline
// of the carcase, as the plan and elevation views draw them.
void DrawCabinets(HDC dc, int count, HBRUSH front, HBRUSH top) {
    HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN dash = CreatePen(PS_DASH, 1, RGB(80, 80, 80));
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(20, 20, 120));
    for (int i = 0; i < count; ++i) {
        int x = 20 + (i * 97) % (kWidth - 160), y = 20 + (i * 53) % (kHeight - 220);
        SelectObject(dc, thin);
        SelectObject(dc, front);
        Rectangle(dc, x, y, x + 120, y + 180);
        RoundRect(dc, x + 8, y + 8, x + 112, y + 172, 10, 10);
        SelectObject(dc, top);
        POINT worktop[] = {{x - 4, y - 12}, {x + 124, y - 12}, {x + 128, y}, {x - 8, y}};
        Polygon(dc, worktop, 4);
        SelectObject(dc, dash);
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x + 120, y + 180);
        MoveToEx(dc, x + 120, y, nullptr);
        LineTo(dc, x, y + 180);
        SelectObject(dc, wide);
        Ellipse(dc, x + 95, y + 80, x + 105, y + 100);
        Arc(dc, x - 60, y, x + 60, y + 120, x + 60, y + 60, x, y);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(thin);
    DeleteObject(dash);
    DeleteObject(wide);
}

HBRUSH BenchPatternBrush(bool mono) {
    if (mono) {
        const WORD rows[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
        HBITMAP b = CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH br = CreatePatternBrush(b);
        DeleteObject(b);
        return br;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 16;
    bi.bmiHeader.biHeight = 16;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &p, 0, 0);
    auto* px = static_cast<uint8_t*>(p);
    for (int i = 0; i < 16 * 48; ++i)
        px[i] = uint8_t(i * 7);
    HBRUSH br = CreatePatternBrush(b);
    DeleteObject(b);
    return br;
}

// Figures with each kind of brush: 0 solid, 1 hatched, 2 monochrome pattern, 3 colour pattern.
void BM_GdiFigures(benchmark::State& state) {
    BenchSurface s;
    if (!s.Ok()) return state.SkipWithError("no DIB section");
    HBRUSH brushes[] = {CreateSolidBrush(RGB(230, 220, 200)),
                        CreateHatchBrush(HS_DIAGCROSS, RGB(120, 60, 0)), BenchPatternBrush(true),
                        BenchPatternBrush(false)};
    HBRUSH front = brushes[state.range(0)];
    HBRUSH top = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    for (auto _ : state)
        DrawCabinets(s.dc, 60, front, top);
    for (HBRUSH b : brushes)
        DeleteObject(b);
    DeleteObject(top);
}
BENCHMARK(BM_GdiFigures)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The same through a raster operation (a rubber band or selection drawn by XOR) and a clip of
// two rectangles and an ellipse.
void BM_GdiFiguresXorClipped(benchmark::State& state) {
    BenchSurface s;
    if (!s.Ok()) return state.SkipWithError("no DIB section");
    HRGN clip = CreateEllipticRgn(100, 50, 1100, 650);
    HRGN bar = CreateRectRgn(0, 300, kWidth, 400);
    CombineRgn(clip, clip, bar, RGN_OR);
    SelectClipRgn(s.dc, clip);
    ExcludeClipRect(s.dc, 500, 200, 700, 500);
    SetROP2(s.dc, R2_XORPEN);
    HBRUSH front = CreateSolidBrush(RGB(230, 220, 200));
    HBRUSH top = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
    for (auto _ : state)
        DrawCabinets(s.dc, 60, front, top);
    DeleteObject(front);
    DeleteObject(top);
    DeleteObject(clip);
    DeleteObject(bar);
}
BENCHMARK(BM_GdiFiguresXorClipped)->Unit(benchmark::kMillisecond);

void BM_GdiFiguresAntiAliased(benchmark::State& state) {
    BenchSurface s;
    if (!s.Ok()) return state.SkipWithError("no DIB section");
    platform::SetGdiAntiAlias(true);
    HBRUSH front = CreateSolidBrush(RGB(230, 220, 200));
    HBRUSH top = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    for (auto _ : state)
        DrawCabinets(s.dc, 60, front, top);
    platform::SetGdiAntiAlias(false);
    DeleteObject(front);
    DeleteObject(top);
}
BENCHMARK(BM_GdiFiguresAntiAliased)->Unit(benchmark::kMillisecond);

// Long one-pixel lines across the picture, solid and dotted.
void BM_GdiThinLines(benchmark::State& state) {
    BenchSurface s;
    if (!s.Ok()) return state.SkipWithError("no DIB section");
    HPEN pen = CreatePen(int(state.range(0)), 1, RGB(0, 0, 0));
    SelectObject(s.dc, pen);
    for (auto _ : state)
        for (int i = 0; i < 400; ++i) {
            MoveToEx(s.dc, (i * 37) % kWidth, -20, nullptr);
            LineTo(s.dc, (i * 91) % kWidth, kHeight + 20);
        }
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}
BENCHMARK(BM_GdiThinLines)->Arg(PS_SOLID)->Arg(PS_DOT)->Unit(benchmark::kMillisecond);

// Whole regions painted: hatched and pattern brushes over most of the picture, and inverted.
void BM_GdiRegionFills(benchmark::State& state) {
    BenchSurface s;
    if (!s.Ok()) return state.SkipWithError("no DIB section");
    HRGN a = CreateEllipticRgn(0, 0, kWidth, kHeight);
    POINT star[] = {{600, 0}, {900, 700}, {50, 250}, {1150, 250}, {300, 700}};
    HRGN b = CreatePolygonRgn(star, 5, WINDING);
    HBRUSH hatch = CreateHatchBrush(HS_FDIAGONAL, RGB(0, 100, 0));
    HBRUSH pattern = BenchPatternBrush(true);
    for (auto _ : state) {
        FillRgn(s.dc, a, hatch);
        FillRgn(s.dc, b, pattern);
        InvertRgn(s.dc, b);
    }
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(hatch);
    DeleteObject(pattern);
}
BENCHMARK(BM_GdiRegionFills)->Unit(benchmark::kMillisecond);

// Copies of a picture the size of the view: plain, through a raster operation and stretched.
void BM_GdiBlits(benchmark::State& state) {
    BenchSurface s, src;
    if (!s.Ok() || !src.Ok()) return state.SkipWithError("no DIB section");
    HBRUSH front = CreateHatchBrush(HS_DIAGCROSS, RGB(120, 60, 0));
    HBRUSH top = CreateSolidBrush(RGB(200, 200, 255));
    DrawCabinets(src.dc, 40, front, top);
    SelectObject(s.dc, top);
    for (auto _ : state) {
        BitBlt(s.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
        BitBlt(s.dc, 10, 10, kWidth / 2, kHeight / 2, src.dc, 0, 0, SRCINVERT);
        PatBlt(s.dc, 100, 100, kWidth / 2, kHeight / 2, PATINVERT);
        StretchBlt(s.dc, 600, 350, 600, 350, src.dc, 0, 0, kWidth, kHeight, SRCCOPY);
    }
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(front);
    DeleteObject(top);
}
BENCHMARK(BM_GdiBlits)->Unit(benchmark::kMillisecond);

// Region operations: curved regions combined with each operation and offset.
void BM_GdiRegionCombine(benchmark::State& state) {
    std::vector<HRGN> shapes;
    for (int i = 0; i < 8; ++i) {
        int x = i * 120, y = (i % 3) * 150;
        shapes.push_back(i % 2 ? CreateEllipticRgn(x, y, x + 400, y + 300)
                               : CreateRoundRectRgn(x, y, x + 350, y + 420, 60, 40));
    }
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    for (auto _ : state) {
        SetRectRgn(out, 0, 0, 0, 0);
        for (size_t i = 0; i < shapes.size(); ++i) {
            CombineRgn(out, out, shapes[i], RGN_OR);
            CombineRgn(out, out, shapes[(i + 3) % shapes.size()], RGN_XOR);
        }
        for (HRGN h : shapes)
            CombineRgn(out, out, h, RGN_DIFF), CombineRgn(out, out, h, RGN_OR);
        CombineRgn(out, out, shapes[0], RGN_AND);
        benchmark::DoNotOptimize(out);
    }
    for (HRGN h : shapes)
        DeleteObject(h);
    DeleteObject(out);
}
BENCHMARK(BM_GdiRegionCombine)->Unit(benchmark::kMillisecond);

// Regions made from figures: polygons, ellipses and round rectangles the size of a view.
void BM_GdiRegionFromFigures(benchmark::State& state) {
    POINT star[] = {{600, 0}, {900, 700}, {50, 250}, {1150, 250}, {300, 700}};
    for (auto _ : state) {
        HRGN a = CreatePolygonRgn(star, 5, ALTERNATE);
        HRGN b = CreateEllipticRgn(0, 0, kWidth, kHeight);
        HRGN c = CreateRoundRectRgn(100, 100, 1100, 600, 200, 150);
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(c);
    }
}
BENCHMARK(BM_GdiRegionFromFigures)->Unit(benchmark::kMillisecond);

// Regions of figures reaching far past any surface, as a view zoomed far in makes them, and
// filled onto the view: the cost is bounded by the reach within which region pixels are worked
// out, however far the figure goes. The counter is how much the process's peak memory grew.
void BM_GdiFarRegionFills(benchmark::State& state) {
    BenchSurface s;
    if (!s.Ok()) return state.SkipWithError("no DIB section");
    const POINT triangle[] = {{-1000000000, 1000000000}, {1000000000, 1000000000}, {0, -1000000000}};
    HBRUSH brush = CreateSolidBrush(RGB(0, 90, 160));
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        HRGN r = 0;
        switch (state.range(0)) {
        case 0:
            r = CreateEllipticRgn(-100000000, -100000000, 100000000, 100000000);
            break;
        case 1:
            r = CreatePolygonRgn(triangle, 3, ALTERNATE);
            break;
        case 2:
            r = CreateEllipticRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
            break;
        case 3:
            r = CreateRoundRectRgn(5, 5, INT_MIN + 1, INT_MIN + 1, INT_MIN, 40);
            break;
        default:
            // Far from the origin and far larger than a region's window: its tip crosses every
            // row of the window kept, nearest the origin.
            r = CreateEllipticRgn(100000000, -50000000, 300000000, 50000000);
            break;
        }
        FillRgn(s.dc, r, brush);
        DeleteObject(r);
    }
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    state.counters["peak_growth_MB"] = double(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    DeleteObject(brush);
}
BENCHMARK(BM_GdiFarRegionFills)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A stretch from a source rectangle some 2^31 rows high over a small image (as a damaged
// metafile record asks): only the image's own pixels are read.
void BM_GdiStretchFromAHugeSource(benchmark::State& state) {
    BenchSurface s;
    if (!s.Ok()) return state.SkipWithError("no DIB section");
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 12, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bits(DibStride(12, 24) * 4, 0x80);
    for (auto _ : state)
        StretchDIBits(s.dc, 0, 0, kWidth, kHeight, 0, 0, 12, 0x7FFFFFF0, bits.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
}
BENCHMARK(BM_GdiStretchFromAHugeSource)->Unit(benchmark::kMillisecond);

} // namespace
