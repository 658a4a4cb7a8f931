// The decor of the kitchen of the demo catalogue (its wall units carry a moulded door front)
// rebuilt for every object by the scene's decor update, as vector primitives for the current view and as shared decor
// bitmaps (flat decor mode), and the realist view's shadows computed from the light and
// projected, at 50 to 400 articles. The decor must grow with the decor parts; the shadows
// with the pairs of faces that overlap as seen from the light.
#include "bench/bench_kitchen.h"

#include "engine/geometry/pointtable3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/entry3d_hidden.h"
#include "engine/model/view/entry3d_shadows.h"

#include <benchmark/benchmark.h>


namespace {

constexpr uint32_t kDecorDrawFlags = 0x100;
constexpr double kPixelsPerMm = 0.5;

// The camera inside the room near its front wall, looking at the back wall (along -y) over the
// rows of articles; the light from the front left.
void Look(SCENE* s) {
    SCENE2D& space = s->store3D;
    BOX3D box{};
    space.GetEntries3DBox3D(0, space.GetEntry3DNb(), &box);
    OBSERVER& eye = space.perspective;
    eye.flags = 0;
    eye.field = M_PI / 3;
    eye.h = M_PI;
    eye.v = -0.2;
    eye.eye = POINT3D{(box.min.x + box.max.x) / 2, box.max.y - 300, 1600, 0};
    eye.UpdateTrigAndClipPlanes();
    eye.UpdateCameraAxesEye();
    eye.UpdateTrigAndClipPlanes();
    space.flags &= ~kStoreParallel;
    space.flags |= kStoreProjectionOld;
    space.light.horizontal = -M_PI / 3;
    space.light.vertical = -M_PI / 4;
    space.Observe(HDC(0), nullptr);
    orvex::SortHiddenFaces(&space, HWND(0), nullptr);
}

void ArticleCounts(benchmark::internal::Benchmark* b) {
    for (int articles : {50, 100, 200, 400})
        b->Arg(articles);
}

// The kitchen of the benchmark's article count, built and seen from the room; null (the
// benchmark skipped) when it could not be built.
struct SeenKitchen {
    explicit SeenKitchen(benchmark::State& state) : kitchen(int(state.range(0))) {
        if (!kitchen.Ok()) {
            state.SkipWithError("the kitchen could not be built");
            return;
        }
        Look(kitchen.s);
        space = &kitchen.s->store3D;
    }
    void Count(benchmark::State& state) {
        state.SetItemsProcessed(int64_t(state.iterations()) * kitchen.Objects());
        state.SetComplexityN(kitchen.Objects());
    }
    BenchKitchen kitchen;
    SCENE2D* space = nullptr;
};

void BM_KitchenDecor(benchmark::State& state) {
    SeenKitchen seen(state);
    if (!seen.space) return;
    SCENE2D& space = *seen.space;
    const bool flat = state.range(1) != 0;
    space.SetFlatDecorMode(flat ? 1 : 0);
    // The decor is laid with these flags and, flat, drawn into bitmaps at this density.
    space.decorDrawFlags = kDecorDrawFlags;
    seen.kitchen.s->photoDensity = kPixelsPerMm;
    int rebuilt = 0;
    for (auto _ : state) {
        // Every decor to build again, as a change of view (or of decor mode) asks.
        if (flat)
            orvex::InvalidateAllEntriesDecor(&space);
        else
            space.InvalidateEntries3DDecor(0, space.GetEntry3DNb());
        if (!orvex::UpdateDecorList(seen.kitchen.s, HWND(0), nullptr))
            state.SkipWithError("the decor update stopped");
        rebuilt = space.layer1.items.count;
        if (rebuilt <= 0) state.SkipWithError("no decor was built");
    }
    state.counters["decor primitives"] = rebuilt;
    state.counters["decor bitmaps"] = space.decors.count;
    seen.Count(state);
}
BENCHMARK(BM_KitchenDecor)
    ->ArgsProduct({{50, 100, 200, 400}, {0, 1}})
    ->ArgNames({"articles", "flat"})
    ->Unit(benchmark::kMillisecond);

void BM_KitchenShadows(benchmark::State& state) {
    SeenKitchen seen(state);
    if (!seen.space) return;
    SCENE2D& space = *seen.space;
    for (auto _ : state) {
        space.flags |= kStoreShadowsOld | kStoreShadowProjectionOld;
        if (!orvex::BuildShadows(&space, HWND(0), nullptr))
            state.SkipWithError("the shadows failed");
    }
    state.counters["shadows"] = space.layer2.items.count;
    seen.Count(state);
}
BENCHMARK(BM_KitchenShadows)->Apply(ArticleCounts)->Complexity()->Unit(benchmark::kMillisecond);

// The shadows projected again alone, as a move of the camera asks.
void BM_KitchenShadowProjection(benchmark::State& state) {
    SeenKitchen seen(state);
    if (!seen.space) return;
    SCENE2D& space = *seen.space;
    if (!orvex::BuildShadows(&space, HWND(0), nullptr)) {
        state.SkipWithError("the shadows failed");
        return;
    }
    for (auto _ : state)
        if (!orvex::ProjectShadows(&space, HWND(0), nullptr)) state.SkipWithError("cancelled");
    state.counters["shadows"] = space.layer2.items.count;
    seen.Count(state);
}
BENCHMARK(BM_KitchenShadowProjection)
    ->Apply(ArticleCounts)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
