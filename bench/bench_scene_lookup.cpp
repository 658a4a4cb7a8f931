// Object lookup by id over a scene of 2,000 objects: in rank order the caches answer each
// lookup with one or two comparisons; in random order every lookup scans the object list.
#include "engine/base/vlist.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int kObjects = 2000;

struct BenchScene {
    SCENE* s;
    BenchScene() {
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        s->mmPerUnit = 1.0;
        s->Create();
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        for (int i = 0; i < kObjects; ++i) {
            o.id = 1000 + 3 * i; // ids need not be dense
            o.order = i;
            s->UseMember(kMemberObjects)->AddItem(&o);
        }
    }
    ~BenchScene() {
        s->Destroy();
        std::free(s);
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
    BenchScene scene;
    std::vector<int32_t> ids(kObjects);
    for (int i = 0; i < kObjects; ++i)
        ids[size_t(i)] = 1000 + 3 * i;
    Run(state, ids, scene.s);
}
BENCHMARK(BM_LookupByIdInRankOrder);

void BM_LookupByIdInRandomOrder(benchmark::State& state) {
    BenchScene scene;
    std::vector<int32_t> ids(kObjects);
    for (int i = 0; i < kObjects; ++i)
        ids[size_t(i)] = 1000 + 3 * i;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(33));
    Run(state, ids, scene.s);
}
BENCHMARK(BM_LookupByIdInRandomOrder);

} // namespace
