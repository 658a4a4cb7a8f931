// Rebuilding the entries of every object of a kitchen of 200 to 1,600 demo articles with its
// walls, door and window: each object's plan entry is drawn from its block (or its system
// figure) in a scratch store and put in place of its own, so the time per object should stay
// flat as the kitchen grows.
#include "bench/bench_kitchen.h"
#include "engine/model/edit/object_update.h"

#include <benchmark/benchmark.h>

namespace {

void RebuildPlanEntries(benchmark::State& state, bool withWalls) {
    BenchKitchen kitchen(int(state.range(0)), withWalls);
    if (!kitchen.Ok()) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
    const int objects = kitchen.Objects();
    for (auto _ : state)
        benchmark::DoNotOptimize(orvex::BuildAllObjects(kitchen.s, 0, 0, 0));
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
    state.SetComplexityN(objects);
    state.counters["objects"] = objects;
    // Seconds per object rebuilt (shown in the time unit of the counter).
    state.counters["per_object"] =
        benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}
void BM_RebuildPlanEntries(benchmark::State& state) {
    RebuildPlanEntries(state, true);
}
// The same articles without the walls, door and window.
void BM_RebuildPlanEntriesArticlesOnly(benchmark::State& state) {
    RebuildPlanEntries(state, false);
}

BENCHMARK(BM_RebuildPlanEntries)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildPlanEntriesArticlesOnly)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
