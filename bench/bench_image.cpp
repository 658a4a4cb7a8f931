// Images at the size of a full-HD view: saving a 1920 x 1080 DIB section as a JPEG of
// quality 75 through the engine beside the JPEG library alone on the same pixels, and
// filling polygons and drawing lines into such a section through the drawing layer.
#include "engine/base/dibsection.h"
#include "engine/base/gdip.h"
#include "engine/base/module.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times the engine's JPEG save against libjpeg alone, and polygon fills and line draws through the
// GDI layer, on a 1920 x 1080 section. Each benchmark builds its own View, whose destructor frees
// the section and its device context. The fixed generator seeds repeat the same picture and shapes
// from run to run, so timings can be compared. Setup stays outside the timed loops, and rates are
// reported as pixels for the saves and shapes for the drawing.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kShapes = 10000;

// The process id in the folder name keeps two runs at the same time from writing over each other's
// files.
std::string TempName(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("bench-image-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// A section holding a view-like picture: gradients with a few hundred filled shapes.
struct View {
    HBITMAP section = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
    uint8_t* bits = nullptr;
    int stride = 0;

    View() {
        section = DIBSECTION_Create(kWidth, kHeight);
        DIBSECTION ds{};
        orvex::DibSectionInfo(section, &ds);
        bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
        stride = ds.dsBm.bmWidthBytes;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Three bytes a pixel in blue, green, red order; rows are stepped by the section's
                // own stride, which may include padding.
                uint8_t* p = bits + size_t(y) * stride + size_t(x) * 3;
                // The divisors keep each gradient within a byte without wrapping: at the far
                // corner 1919 / 8 = 239, 1079 / 5 = 215 and 2998 / 12 = 249.
                p[0] = uint8_t(x / 8);
                p[1] = uint8_t(y / 5);
                p[2] = uint8_t((x + y) / 12);
            }
        dc = CreateCompatibleDC(0);
        old = SelectObject(dc, section);
        std::mt19937 gen(7);
        for (int i = 0; i < 300; ++i) {
            HBRUSH brush = CreateSolidBrush(RGB(gen() & 255, gen() & 255, gen() & 255));
            HGDIOBJ prev = SelectObject(dc, brush);
            int x = int(gen() % kWidth), y = int(gen() % kHeight);
            Rectangle(dc, x, y, x + int(gen() % 300), y + int(gen() % 200));
            // The brush has to leave the device context before it is deleted, as GDI objects must
            // not be deleted while selected.
            SelectObject(dc, prev);
            DeleteObject(brush);
        }
    }
    ~View() {
        // The section is deselected first, since a bitmap still selected into a device context
        // cannot be properly deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DIBSECTION_Destroy(section);
    }
};

void BM_SaveJpegThroughEngine(benchmark::State& state) {
    View view;
    // No outside image library: the engine's own writer does the work.
    std::string none = TempName("");
    orvex::SetEngineModuleFolder(none.c_str());
    orvex::GDIP_ResetState();
    std::string name = TempName("view.jpg");
    for (auto _ : state) {
        int r = DIBSECTION_Save(view.section, 0, 0, 75, name.c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    std::filesystem::remove(name);
    // The folder setting outlives this function, so it is cleared for the benchmarks that follow.
    orvex::SetEngineModuleFolder(nullptr);
}

void BM_SaveJpegLibraryAlone(benchmark::State& state) {
    View view;
    std::string name = TempName("alone.jpg");
    for (auto _ : state) {
        // Opening the file and creating the compressor are timed too, as the engine's save also
        // starts from a file name.
        std::FILE* f = std::fopen(name.c_str(), "wb");
        jpeg_compress_struct c{};
        jpeg_error_mgr e{};
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = kWidth;
        c.image_height = kHeight;
        c.input_components = 3;
        // A libjpeg-turbo extension that takes the section's bytes as they lie, with no swap to
        // RGB. It must be set before jpeg_set_defaults, which picks the file's colour space from
        // it.
        c.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 75, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            // The section is stored bottom row first and JPEG wants the top first: scanline 0
            // reads row 1079, scanline 1079 reads row 0.
            JSAMPROW row = view.bits + size_t(kHeight - 1 - int(c.next_scanline)) * view.stride;
            jpeg_write_scanlines(&c, &row, 1);
        }
        // Writes what is still buffered to the file, so it must come before fclose.
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    std::filesystem::remove(name);
}

// Returns the corners in one flat array, polygon i starting at i * corners. Each corner lies
// within 80 pixels of its centre on both axes, so shapes near an edge reach outside the view and
// get clipped.
std::vector<POINT> RandomPolygons(int count, int corners) {
    std::mt19937 gen(11);
    std::vector<POINT> pts;
    pts.reserve(size_t(count) * corners);
    for (int i = 0; i < count; ++i) {
        int cx = int(gen() % kWidth), cy = int(gen() % kHeight);
        for (int k = 0; k < corners; ++k)
            pts.push_back(POINT{cx + int(gen() % 161) - 80, cy + int(gen() % 161) - 80});
    }
    return pts;
}

void BM_FillPolygons(benchmark::State& state) {
    View view;
    const int corners = 6;
    auto pts = RandomPolygons(kShapes, corners);
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 16; ++i)
        brushes.push_back(CreateSolidBrush(RGB(i * 16, 255 - i * 16, 128)));
    HGDIOBJ oldBrush = SelectObject(view.dc, brushes[0]);
    for (auto _ : state) {
        for (int i = 0; i < kShapes; ++i) {
            // Cycles through the 16 brushes; the mask works because 16 is a power of two. The
            // selection is part of the measured cost.
            SelectObject(view.dc, brushes[size_t(i) & 15]);
            Polygon(view.dc, &pts[size_t(i) * corners], corners);
        }
    }
    // Puts the original brush back so that none of the 16 is selected when they are deleted.
    SelectObject(view.dc, oldBrush);
    for (HBRUSH b : brushes)
        DeleteObject(b);
    state.SetItemsProcessed(state.iterations() * kShapes);
}

void BM_DrawLines(benchmark::State& state) {
    View view;
    std::mt19937 gen(13);
    // Line i runs from point 2i to point 2i + 1.
    std::vector<POINT> ends(size_t(kShapes) * 2);
    for (auto& p : ends)
        p = POINT{int(gen() % kWidth), int(gen() % kHeight)};
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(view.dc, pen);
    for (auto _ : state) {
        for (int i = 0; i < kShapes; ++i) {
            // LineTo starts at the current position and moves it, so without this call the lines
            // would join into one chain.
            MoveToEx(view.dc, ends[size_t(i) * 2].x, ends[size_t(i) * 2].y, nullptr);
            LineTo(view.dc, ends[size_t(i) * 2 + 1].x, ends[size_t(i) * 2 + 1].y);
        }
    }
    SelectObject(view.dc, oldPen);
    DeleteObject(pen);
    state.SetItemsProcessed(state.iterations() * kShapes);
}

} // namespace

BENCHMARK(BM_SaveJpegThroughEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJpegLibraryAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLines)->Unit(benchmark::kMillisecond);
