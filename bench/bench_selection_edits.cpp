// Picking, rectangle selection and mirroring over scenes of 250, 500 and 1,000 built objects:
// each is a scan of the object list (the mirror also rebuilds what it turns), so the cost per
// object should stay about flat as the scene grows.
#include "bench/bench_scene.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/selection_edits.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cabinets 600 x 580 x 720 in rows of 50, built through the production builders (no catalogue
// is named, so they draw their outlines).
struct RowsScene : BenchScene {
    explicit RowsScene(int n) {
        for (int i = 0; i < n; ++i)
            AddCabinet(700 * (i % 50), 800 * (i / 50));
        orvex::BuildAllObjects(s, 0, 0, 0);
    }
};

void BM_PickObject(benchmark::State& state) {
    const int n = int(state.range(0));
    RowsScene scene(n);
    // Inside the last cabinet, so that the whole stack is looked at.
    const POINT2D point{700 * ((n - 1) % 50) + 300, 800 * ((n - 1) / 50) + 290};
    for (auto _ : state)
        benchmark::DoNotOptimize(orvex::GetPointedObject(scene.s, &point, 0, 4, 0, -1));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_PickObject)->Arg(250)->Arg(500)->Arg(1000)->Complexity(benchmark::oN);

void BM_SelectInRectangle(benchmark::State& state) {
    const int n = int(state.range(0));
    RowsScene scene(n);
    // The left half of every row.
    const RECT2D rect{-100, -100, 700 * 25, 800 * (n / 50 + 1)};
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.s->SelectObjectsInRect2D(&rect, 0, 0));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_SelectInRectangle)->Arg(250)->Arg(500)->Arg(1000)->Complexity(benchmark::oN);

// Every object mirrored about a vertical line, twice per iteration so that the scene comes
// back to where it was.
void BM_MirrorSelection(benchmark::State& state) {
    const int n = int(state.range(0));
    RowsScene scene(n);
    scene.s->SelectAllObjects(kObjSelected, 1);
    const POINT3D centre{17500, 0, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            orvex::MirrorSelection(scene.s, kObjSelected, &centre, kPi / 2, 1));
        benchmark::DoNotOptimize(
            orvex::MirrorSelection(scene.s, kObjSelected, &centre, kPi / 2, 1));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_MirrorSelection)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
