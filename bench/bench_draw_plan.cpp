// Drawing the plan of a kitchen of 50 to 800 demo articles with its walls, door and window into
// a 1920 x 1080 DIB section, in colour, in black and white and with textured faces. The pens
// and brushes are kept while they stay the same, so the time per object should stay flat as the
// kitchen grows.
#include "bench/bench_kitchen.h"

#include "engine/base/dc.h"
#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"
#include "engine/view/drawentries.h"
#include "engine/view/scene2d.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <climits>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void DrawPlan(benchmark::State& state, uint32_t flags) {
    BenchKitchen kitchen(int(state.range(0)), true);
    if (!kitchen.Ok()) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
    SCENE2D* plan = &kitchen.s->store2D;
    RECT2D world{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    if (!plan->GetEntriesRect2D(0, plan->GetEntryNb(), &world, 0)) {
        state.SkipWithError("the plan has no extents");
        return;
    }
    HBITMAP section = DIBSECTION_Create(kWidth, kHeight);
    HDC dc = CreateCompatibleDC(0);
    if (!section || !dc) {
        state.SkipWithError("no DIB section");
        return;
    }
    HGDIOBJ old = SelectObject(dc, section);
    const RECT device{0, 0, kWidth, kHeight};
    DC_SetupDraw2DClipped(dc, MM_ISOTROPIC, &world, &device, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    int drawn = 0;
    for (auto _ : state) {
        // The whole picture each time: the background, then the entries.
        benchmark::DoNotOptimize(plan->DrawEntries(dc, 0, &world, &white, 0, nullptr, nullptr,
                                                   flags, 70, 20, nullptr, -1, &drawn));
    }
    if (!drawn) state.SkipWithError("nothing was drawn");
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    const int objects = kitchen.Objects();
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
    state.SetComplexityN(objects);
    state.counters["objects"] = objects;
    state.counters["per_object"] =
        benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

// Colour, as the plan draws it: layer 0 with the entries' fill and line codes.
void BM_DrawPlanColour(benchmark::State& state) {
    DrawPlan(state, kDrawColour | kDrawLineCodes | kDrawLayer0);
}
// Black and white: outlines in the fill colours, light pens grey, white fills.
void BM_DrawPlanBlackAndWhite(benchmark::State& state) {
    DrawPlan(state, kDrawLineCodes | kDrawLayer0);
}
// Colour with textured faces asked for.
void BM_DrawPlanTextured(benchmark::State& state) {
    DrawPlan(state, kDrawColour | kDrawLineCodes | kDrawLayer0 | kDrawTextured);
}

BENCHMARK(BM_DrawPlanColour)
    ->RangeMultiplier(2)
    ->Range(50, 800)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPlanBlackAndWhite)
    ->RangeMultiplier(2)
    ->Range(50, 800)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPlanTextured)
    ->RangeMultiplier(2)
    ->Range(50, 800)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
