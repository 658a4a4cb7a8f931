// The interactive 3D view of a kitchen of 50 to 800 demo articles drawn at 1920 x 1080 by the
// 3D renderer library the engine loads from its folder: the whole call a host makes for a DIB
// section (the photo build, the choice of lights and the overlay, the library reading the
// triangles and rasterizing them with a depth buffer) on one core, in the final variant
// (Gouraud lighting) and the quick one (flat). A picture of the 200-article kitchen must take
// under 1 s.
#include "bench/bench_kitchen.h"

#include "engine/base/dibsection.h"
#include "engine/base/module.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/photo_renderer.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr COLORREF kBackground = RGB(235, 235, 235);

// The library is looked for in the folder the benchmark was told, with its device made for
// no window, and let go at the end.
struct RendererDevice {
    RendererDevice() {
        orvex::SetEngineModuleFolder(ORVEX_D3_DIR);
        ok = DIRECT3D_CreateDevice(0) != 0;
    }
    ~RendererDevice() {
        DIRECT3D_Unload();
        orvex::SetEngineModuleFolder(nullptr);
    }
    bool ok = false;
};

void BM_Direct3DDraw(benchmark::State& state) {
    RendererDevice device;
    if (!device.ok) {
        state.SkipWithError("no 3D renderer device");
        return;
    }
    const int finalPicture = int(state.range(1));
    BenchKitchen kitchen(int(state.range(0)));
    if (!kitchen.Ok() || !kitchen.PlaceRenderedView(finalPicture ? 7 : 8, kBackground)) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    HBITMAP section = 0;
    for (auto _ : state) {
        if (section) DIBSECTION_Destroy(section);
        section = DIRECT3D_GetSceneDibSection(kitchen.s, kWidth, kHeight, finalPicture);
        if (!section) {
            state.SkipWithError("the 3D renderer drew nothing");
            break;
        }
    }
    state.counters["triangles"] = BenchCountTriangles(kitchen.s);
    state.counters["lights"] = kitchen.s->store3D.lights.count;
    if (section) {
        state.counters["covered"] = BenchCoveredShare(section, kBackground);
        DIBSECTION_Destroy(section);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_Direct3DDraw)
    ->ArgsProduct({{50, 100, 200, 400, 800}, {1, 0}})
    ->ArgNames({"articles", "final"})
    ->Unit(benchmark::kMillisecond);

} // namespace
