// Kitchens of 200, 2,000 and 20,000 demo articles in rows, walls around: the whole kitchen
// appended, built (every object's entries, draw order, numbering and prices) and released.
// Each ten-fold step should cost about ten times as much.
#include "bench/bench_kitchen.h"

#include <benchmark/benchmark.h>

namespace {

void BM_KitchenBuild(benchmark::State& state) {
    int objects = 0;
    for (auto _ : state) {
        BenchKitchen kitchen(int(state.range(0)));
        if (!kitchen.Ok()) {
            state.SkipWithError("the demo kitchen cannot be built");
            return;
        }
        objects = kitchen.Objects();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_KitchenBuild)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
