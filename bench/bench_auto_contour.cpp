// The automatic contour around base units standing side by side in runs of 25, each unit's
// plan entry carrying its outline and a closed contour polyline of the outline code: the
// whole contour (gathering, repairs, removal of shared sides, the covering probe, chaining)
// into a cleared path store. 25, 50, 100 and 200 units show how the cost grows with the edges
// (four a unit), which the pairwise steps make quadratic.
#include "bench/bench_scene.h"

#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/auto_contour.h"
#include "engine/model/scene/scene2d.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kCode = 0;
constexpr int kRun = 25;

// A base unit of 600 x 580 x 870 at (x, y) with its plan entry; false when the scene cannot
// take it.
bool AddUnit(BenchScene& scene, int32_t x, int32_t y) {
    SCENE* s = scene.s;
    const int rank = scene.AddCabinet(x, y);
    if (rank < 0) return false;
    s->UseObject(rank)->size.z = 870;
    if (!s->store2D.NewEntry()) return false;
    DRAWPRIM prims[2];
    prims[0].Init(primkind::kPolygon);
    prims[1].Init(primkind::kPolyline);
    prims[1].colourClass = 35 + kCode;
    prims[1].pen.style = 0; // solid: anchor edges
    const POINT2D pts[4 + 5] = {{x, y}, {x + 600, y}, {x + 600, y + 580}, {x, y + 580},
                                {x, y}, {x + 600, y}, {x + 600, y + 580}, {x, y + 580},
                                {x, y}};
    const int32_t counts[2] = {4, 5};
    return s->store2D.PutEntryPrimitives(rank, prims, 2, pts, counts) != 0;
}

void BM_AutomaticContour(benchmark::State& state) {
    BenchScene scene;
    const int units = int(state.range(0));
    for (int i = 0; i < units; ++i)
        if (!AddUnit(scene, (i % kRun) * 600, (i / kRun) * 2000)) {
            state.SkipWithError("the scene could not take the units");
            return;
        }
    for (auto _ : state) {
        orvex::BuildAutomaticContour(scene.s, 0, kCode, 4, 0, 5000, nullptr, 1);
        benchmark::DoNotOptimize(scene.s->NbPath());
    }
    if (scene.s->NbPath() != (units + kRun - 1) / kRun)
        state.SkipWithError("one contour a run was expected");
    state.counters["edges"] = 4.0 * units;
    state.SetComplexityN(4 * units);
}

} // namespace

BENCHMARK(BM_AutomaticContour)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
