// The photo view of a kitchen of 50 to 800 demo articles rendered at 1920 x 1080 by the
// photo renderer library the engine loads from its folder: the whole call the view export
// makes (the photo build with its texture files, the library's scene build over the
// triangles, the ray-traced picture with one shadow ray per light) on one core. A picture of
// the 200-article kitchen must take under 10 s; the cost should grow with the triangles
// (the hierarchy's depth) far slower than with the pixels.
#include "bench/bench_kitchen.h"

#include "engine/base/dibsection.h"
#include "engine/base/module.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_export.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr COLORREF kBackground = RGB(235, 235, 235);

// The library is looked for in the folder the benchmark was told, and let go at the end.
struct RendererFolder {
    RendererFolder() { orvex::SetEngineModuleFolder(ORVEX_OK_DIR); }
    ~RendererFolder() {
        PHOTO_ReleaseRenderer();
        orvex::SetEngineModuleFolder(nullptr);
    }
};

void BM_PhotoRender(benchmark::State& state) {
    RendererFolder folder;
    BenchKitchen kitchen(int(state.range(0)));
    if (!kitchen.Ok() || !kitchen.PlaceRenderedView(5, kBackground)) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    HBITMAP section = DIBSECTION_Create(kWidth, kHeight);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = section && dc ? SelectObject(dc, section) : HGDIOBJ(0);
    if (!old) {
        state.SkipWithError("no DIB section");
    } else {
        for (auto _ : state) {
            if (orvex::DrawWithPhotoRenderer(kitchen.s, 0, 0, 0, dc, kWidth, kHeight, 1) != 0) {
                state.SkipWithError("the photo renderer failed");
                break;
            }
        }
        state.counters["triangles"] = BenchCountTriangles(kitchen.s);
        state.counters["lights"] = kitchen.s->store3D.lights.count;
        state.counters["covered"] = BenchCoveredShare(section, kBackground);
        state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    }
    if (old) SelectObject(dc, old);
    if (dc) DeleteDC(dc);
    if (section) DIBSECTION_Destroy(section);
}
BENCHMARK(BM_PhotoRender)
    ->ArgsProduct({{50, 100, 200, 400, 800}})
    ->ArgNames({"articles"})
    ->Unit(benchmark::kMillisecond);


// A fitted picture (the export's fit on what it shows) of a kitchen of 200 articles from the
// camera standing inside the room by its front wall, the side walls running past it: argument
// 4 the perspective with hidden faces, 5 the photo, at 640 x 480. The counter "covered" is
// the share of the picture the kitchen and its room fill: a fit that took in the walls behind
// the camera's field left the kitchen a sliver, and the photo a blank picture.
void BM_FittedViewFromInside(benchmark::State& state) {
    constexpr int kFitWidth = 640, kFitHeight = 480;
    constexpr uint32_t kFitEntries = 0x01;
    RendererFolder folder;
    const int mode = int(state.range(0));
    BenchKitchen kitchen(200);
    if (!kitchen.Ok() || !kitchen.PlaceRenderedView(mode, kBackground)) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    double covered = 0;
    for (auto _ : state) {
        HBITMAP section = orvex::CreateViewDibSection(
            kitchen.s, mode, kFitWidth, kFitHeight, kBackground, 0, kFitEntries, 0, 0, 0, nullptr);
        if (!section) {
            state.SkipWithError("no picture");
            break;
        }
        state.PauseTiming();
        covered = BenchCoveredShare(section, kBackground);
        DIBSECTION_Destroy(section);
        state.ResumeTiming();
    }
    state.counters["covered"] = covered;
}
BENCHMARK(BM_FittedViewFromInside)->Arg(4)->Arg(5)->ArgNames({"mode"})->Unit(benchmark::kMillisecond);

} // namespace
