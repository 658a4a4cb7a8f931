// The scene's views of a kitchen of 50 to 800 demo articles: orvex::Draw into a 1920 x 1080
// DIB section in plan, in an elevation of the back wall and in the perspective with hidden
// faces (the store prepared once, as a redraw finds it, or projected and sorted again each
// time, as a move of the observer asks), and the view exports the desktop program lives on:
// the plan as a BMP and the perspective as a JPEG. Drawing must grow with the primitives in
// view; the export adds the encoding of a fixed number of pixels.
#include "bench/bench_kitchen_view.h"

#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Arguments: article count, draw mode (0 plan, 2 elevation, 4 perspective with hidden faces),
// and whether the 3D store is projected and sorted again each time.
void BM_SceneDraw(benchmark::State& state) {
    BenchKitchen kitchen(int(state.range(0)));
    const int drawMode = int(state.range(1));
    const bool again = state.range(2) != 0;
    if (!kitchen.Ok() || !BenchPlaceView(kitchen, drawMode)) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    BenchTarget target(kWidth, kHeight);
    if (!target.Ok()) {
        state.SkipWithError("no DIB section");
        return;
    }
    const RECT image{0, 0, kWidth, kHeight};
    SCENE* s = kitchen.s;
    for (auto _ : state) {
        if (again) s->store3D.flags |= kStoreProjectionOld | kStoreOrderOld;
        SaveDC(target.dc);
        orvex::SetupDC(s, target.dc, &image, 0, 0);
        if (orvex::Draw(s, target.dc, 0, drawMode, nullptr, 0, nullptr) != 0)
            state.SkipWithError("the drawing failed");
        RestoreDC(target.dc, -1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kitchen.Objects());
    state.counters["objects"] = kitchen.Objects();
    state.counters["zoom width"] = s->zoomSecond[s->viewMode][0];
}
BENCHMARK(BM_SceneDraw)
    ->ArgsProduct({{50, 100, 200, 400, 800}, {0, 2, 4}, {0}})
    ->ArgsProduct({{50, 100, 200, 400, 800}, {4}, {1}})
    ->ArgNames({"articles", "mode", "reproject"})
    ->Unit(benchmark::kMillisecond);

// Argument 1: 0 the plan as a BMP, 1 the perspective as a JPEG.
void BM_SceneExport(benchmark::State& state) {
    BenchKitchen kitchen(int(state.range(0)));
    const bool jpeg = state.range(1) != 0;
    const int drawMode = jpeg ? 4 : 0;
    if (!kitchen.Ok() || !BenchPlaceView(kitchen, drawMode)) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) /
                            ("bench-export-" + std::to_string(getpid()));
    fs::create_directories(folder, ec);
    const std::string file = (folder / (jpeg ? "view.jpg" : "view.bmp")).string();
    for (auto _ : state) {
        const int code = orvex::ExportDrawingEx(kitchen.s, file.c_str(), nullptr, 0, drawMode, 0,
                                                kWidth, kHeight, 0xFFFFFF, 0, -1, 0, 0, 0, 0, 0, 0);
        if (code != 0) state.SkipWithError("the export failed");
    }
    state.counters["bytes"] = double(fs::file_size(file, ec));
    fs::remove_all(folder, ec);
    state.SetItemsProcessed(int64_t(state.iterations()) * kitchen.Objects());
}
BENCHMARK(BM_SceneExport)
    ->ArgsProduct({{50, 100, 200, 400, 800}, {0, 1}})
    ->ArgNames({"articles", "jpeg"})
    ->Unit(benchmark::kMillisecond);

} // namespace
