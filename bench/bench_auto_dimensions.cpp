// The automatic dimensions of a plan of rooms, four walls each, every wall with a door and a
// window: the first update that makes the dimensions, and the update of a plan whose
// dimensions are all there (what each plan export costs). 40 walls is the plan to watch; 10
// and 20 show how the cost grows with the walls (each wall looks at every object).
#include "bench/bench_scene.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/object_update.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

int AddRecord(BenchScene& scene, int kind, int32_t x, int32_t y, double angle, int32_t w, int32_t d,
              int32_t h, int32_t z = 0) {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    o.Init();
    o.kind = uint8_t(kind);
    o.drawing2D = 0;
    o.drawing3D = 0;
    o.mmPerUnit = 1.0;
    o.size = {w, d, h, 0};
    o.pos = {x, y, z, 0};
    o.angle = angle;
    o.host = o.parent = -1;
    o.neighbour[0] = o.neighbour[1] = -1;
    if (kind == OBJTYPE_WALL) {
        o.wallHeight = h;
        o.drawing2D = o.drawing3D = -1;
    }
    for (int i = 0; i < kObjectSlotCount; ++i)
        o.brushes[i].style = 0xFFFF;
    return scene.Append(&o);
}

// Rooms of 4000 x 3000 side by side, each wall with a door and a window.
bool BuildPlan(BenchScene& scene, int walls) {
    SCENE* s = scene.s;
    s->creationDataVersion = 17;
    s->wallHeight = 2500;
    s->coteTextSize = 150;
    s->coteSymbolSize = 40;
    for (int i = 0; i < walls; ++i) {
        const int room = i / 4, side = i % 4;
        const int32_t x0 = room * 5000;
        const int32_t corner[4][2] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
        const int32_t length = side % 2 ? 3000 : 4000;
        const int w = AddRecord(scene, OBJTYPE_WALL, x0 + corner[side][0], corner[side][1],
                                side * M_PI / 2, length, 200, 2500);
        const int door = AddRecord(scene, OBJTYPE_DOOR, 0, 0, 0, 900, 200, 2000);
        const int window = AddRecord(scene, OBJTYPE_WINDOW, 0, 0, 0, 1000, 200, 1200, 1000);
        if (w < 0 || door < 0 || window < 0) return false;
        s->UseObject(door)->host = s->UseObject(w)->order;
        s->UseObject(door)->hostDistance = 300;
        s->UseObject(window)->host = s->UseObject(w)->order;
        s->UseObject(window)->hostDistance = 1600;
    }
    return orvex::BuildAllObjects(s, 0, 0, 0) == 0;
}

void BM_FirstAutomaticDimensions(benchmark::State& state) {
    const int walls = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<BenchScene>();
        if (!BuildPlan(*scene, walls)) {
            state.SkipWithError("the plan could not be built");
            break;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvex::UpdateAutomaticDimensions(scene->s));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * walls);
    state.SetComplexityN(walls);
}
BENCHMARK(BM_FirstAutomaticDimensions)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_UpdateAutomaticDimensions(benchmark::State& state) {
    const int walls = int(state.range(0));
    BenchScene scene;
    if (!BuildPlan(scene, walls) || orvex::UpdateAutomaticDimensions(scene.s) != 5 * walls) {
        state.SkipWithError("the plan could not be dimensioned");
        return;
    }
    const int objects = scene.s->GetObjectNb();
    for (auto _ : state)
        benchmark::DoNotOptimize(orvex::UpdateAutomaticDimensions(scene.s));
    if (scene.s->GetObjectNb() != objects) state.SkipWithError("an update made dimensions again");
    state.SetItemsProcessed(int64_t(state.iterations()) * walls);
    state.SetComplexityN(walls);
}
BENCHMARK(BM_UpdateAutomaticDimensions)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
