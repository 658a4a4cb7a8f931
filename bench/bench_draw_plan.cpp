// Drawing the plan of a kitchen of 50 to 800 demo articles with its walls, door and window into
// a 1920 x 1080 DIB section, in colour, in black and white and with textured faces. The pens
// and brushes are kept while they stay the same, so the time per object should stay flat as the
// kitchen grows.
#include "bench/bench_kitchen.h"

#include "engine/draw/dc.h"
#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "engine/model/view/draw_entries.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void DrawPlan(benchmark::State& state, uint32_t flags) {
    BenchKitchen kitchen(int(state.range(0)), true);
    if (!kitchen.Ok()) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
    SCENE2D* plan = &kitchen.s->store2D;
    kitchen.ColourPlanOutlines();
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
    DC_FillRectWithColor(dc, &device, RGB(255, 255, 255)); // the margins the isotropic map leaves
    DC_SetupDraw2DClipped(dc, MM_ISOTROPIC, &world, &device, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    int drawn = 0;
    for (auto _ : state) {
        // The whole picture each time: the background, then the entries.
        benchmark::DoNotOptimize(orvex::DrawEntries(plan, dc, 0, &world, &white, 0, nullptr,
                                                    nullptr, flags, 70, 20, nullptr, -1, &drawn));
    }
    if (!drawn && (flags & kDrawLayer0)) state.SkipWithError("nothing was drawn");
    // How much of the picture the entries cover: the fills shrink as the kitchen grows.
    int64_t inked = 0;
    DIBSECTION ds{};
    if (orvex::DibSectionInfo(section, &ds) && ds.dsBm.bmBits) {
        const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = bits + size_t(y) * ds.dsBm.bmWidthBytes + size_t(x) * 3;
                inked += !(p[0] == 255 && p[1] == 255 && p[2] == 255);
            }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    const int objects = kitchen.Objects();
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
    state.SetComplexityN(objects);
    state.counters["objects"] = objects;
    state.counters["primitives"] = plan->layer0.items.count;
    state.counters["inked_pixels"] = double(inked);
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

// The background fill alone, which every drawing above includes.
void BM_DrawPlanBackgroundOnly(benchmark::State& state) {
    DrawPlan(state, kDrawColour);
}

BENCHMARK(BM_DrawPlanBackgroundOnly)->Arg(50)->Arg(800)->Unit(benchmark::kMillisecond);

// 50 to 800 articles, with the growth of the cost.
void Articles(benchmark::internal::Benchmark* b) {
    for (int n : {50, 100, 200, 400, 800})
        b->Arg(n);
    b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DrawPlanColour)->Apply(Articles);
BENCHMARK(BM_DrawPlanBlackAndWhite)->Apply(Articles);
BENCHMARK(BM_DrawPlanTextured)->Apply(Articles);

} // namespace
