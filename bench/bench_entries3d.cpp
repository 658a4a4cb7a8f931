// The 3D entries of whole scenes rebuilt object by object (the plan entries kept): the kitchen
// of the demo catalogue at 200 to 1,600 articles, where the time per object must stay flat, and
// rooms of 40 to 160 walls, each with a door or a window cut through it.
#include "bench/bench_kitchen.h"
#include "engine/model/edit/object_update.h"

#include <benchmark/benchmark.h>

namespace {

// Every object's 3D entry built again; 0 when one failed.
int Rebuild3D(SCENE* s) {
    const int n = int(s->GetObjectNb());
    int ok = 1;
    for (int rank = 0; rank < n; ++rank)
        ok &= orvex::RebuildObjectEntries(s, rank, 1) ? 1 : 0;
    return ok;
}

void BM_Kitchen3DEntries(benchmark::State& state) {
    BenchKitchen kitchen(int(state.range(0)));
    if (!kitchen.Ok()) {
        state.SkipWithError("the kitchen could not be built");
        return;
    }
    for (auto _ : state)
        if (!Rebuild3D(kitchen.s)) state.SkipWithError("a 3D entry could not be built");
    state.SetItemsProcessed(int64_t(state.iterations()) * kitchen.Objects());
    state.SetComplexityN(kitchen.Objects());
}
BENCHMARK(BM_Kitchen3DEntries)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_WallRoom3DEntries(benchmark::State& state) {
    BenchWallRoom room(int(state.range(0)));
    if (!room.Ok()) {
        state.SkipWithError("the room could not be built");
        return;
    }
    for (auto _ : state)
        if (!Rebuild3D(room.s)) state.SkipWithError("a 3D entry could not be built");
    state.SetItemsProcessed(int64_t(state.iterations()) * room.Objects());
    state.SetComplexityN(room.Objects());
}
BENCHMARK(BM_WallRoom3DEntries)
    ->Arg(40)
    ->Arg(80)
    ->Arg(160)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
