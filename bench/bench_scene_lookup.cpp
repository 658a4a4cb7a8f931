// Object lookup by id over a scene of 2,000 objects: in rank order the caches answer each
// lookup with one or two comparisons; in random order every lookup scans the object list.
#include "bench/bench_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int kObjects = 2000;

// kObjects bare object records, ids spaced out.
struct LookupScene : BenchScene {
    LookupScene() {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        for (int i = 0; i < kObjects; ++i) {
            o.id = 1000 + 3 * i; // ids need not be dense
            o.order = i;
            s->UseMember(kMemberObjects)->AddItem(&o);
        }
    }
};

void Run(benchmark::State& state, const std::vector<int32_t>& ids, const SCENE* s) {
    orvex::ResetSceneLookupCaches();
    for (auto _ : state)
        for (int32_t id : ids)
            benchmark::DoNotOptimize(s->GetObjectRankFromId(id));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

void BM_LookupByIdInRankOrder(benchmark::State& state) {
    LookupScene scene;
    std::vector<int32_t> ids(kObjects);
    for (int i = 0; i < kObjects; ++i)
        ids[size_t(i)] = 1000 + 3 * i;
    Run(state, ids, scene.s);
}
BENCHMARK(BM_LookupByIdInRankOrder);

void BM_LookupByIdInRandomOrder(benchmark::State& state) {
    LookupScene scene;
    std::vector<int32_t> ids(kObjects);
    for (int i = 0; i < kObjects; ++i)
        ids[size_t(i)] = 1000 + 3 * i;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(33));
    Run(state, ids, scene.s);
}
BENCHMARK(BM_LookupByIdInRandomOrder);

} // namespace
