// Updating objects through the production entry builders: a row of 500 like cabinets put one
// after the other (each one after the first copies its neighbour's plan entry), and a whole
// scene rebuilt at 500 to 2,000 objects, where the time per object should stay flat.
#include "bench/bench_scene.h"
#include "engine/model/edit/object_update.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PutLikeCabinetsInARow(benchmark::State& state) {
    constexpr int kCabinets = 500;
    for (auto _ : state) {
        BenchScene scene;
        for (int i = 0; i < kCabinets; ++i) {
            const int rank = scene.AddCabinet(600 * i);
            benchmark::DoNotOptimize(orvex::UpdateObject(scene.s, rank, 0x4010));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCabinets);
}
BENCHMARK(BM_PutLikeCabinetsInARow)->Unit(benchmark::kMillisecond);

void BM_BuildAllObjects(benchmark::State& state) {
    const int n = int(state.range(0));
    BenchScene scene;
    for (int i = 0; i < n; ++i)
        scene.AddCabinet(600 * (i % 50));
    if (orvex::BuildAllObjects(scene.s, 0, 0, 0) != 0) state.SkipWithError("first build failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(orvex::BuildAllObjects(scene.s, 0, 0, 0));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_BuildAllObjects)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
