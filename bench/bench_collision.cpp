// Automatic altitude and the plan collision pass for a selection of 10 objects in scenes of
// 250, 500 and 1,000 catalogued articles of the demo catalogue (a private copy of the build's
// demo installation). Each selected object scans the whole scene once per contact search, so
// the cost should grow linearly with the scene.
#include "bench/bench_demo.h"
#include "bench/bench_scene.h"
#include "engine/model/edit/collision.h"
#include "engine/model/edit/object_update.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kSelected = 10;

BenchDemoCatalogue& Catalogue() {
    return BenchDemoCatalogue::Get();
}

// Fridges (600 x 560, 1,780 high at altitude 100) in rows of 50, 100 apart, none touching;
// the first kSelected are selected and take the automatic altitude, each standing on an
// oven whose top is at 100 (so their drop is 0 and nothing moves between iterations).
struct FridgeScene : BenchScene {
    explicit FridgeScene(int n) {
        for (int i = 0; i < n - kSelected; ++i) {
            const int r = Add(i < kSelected ? "FRIGO" : (i % 2 ? "FRIGO" : "FOUR"), 700 * (i % 50),
                              700 * (i / 50));
            if (r < 0) continue;
            OBJECT* o = s->UseObject(r);
            if (i < kSelected) o->state |= kObjSelected;
            o->blockFlags4 |= 0x2;
        }
        for (int i = 0; i < kSelected; ++i) {
            const int r = Add("FOUR", 700 * i, 0);
            if (r >= 0) s->UseObject(r)->pos.z = 100 - 600;
        }
        orvex::BuildAllObjects(s, 0, 0, 0);
    }
    int Add(const char* reference, int32_t x, int32_t y) {
        return AddDemoArticle(reference, x, y);
    }
};

void BM_AutomaticAltitude(benchmark::State& state) {
    if (!Catalogue().Ok()) {
        state.SkipWithError("the demo catalogue cannot be loaded");
        return;
    }
    const int n = int(state.range(0));
    FridgeScene scene(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(orvex::TreatSelAutomaticAltitude(scene.s, kObjSelected));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_AutomaticAltitude)->Arg(250)->Arg(500)->Arg(1000)->Complexity(benchmark::oN);

// The whole plan pass for a selection that touches nothing: walls first, then objects in two
// passes, every search a scan of the scene.
void BM_CrashInPlan(benchmark::State& state) {
    if (!Catalogue().Ok()) {
        state.SkipWithError("the demo catalogue cannot be loaded");
        return;
    }
    const int n = int(state.range(0));
    FridgeScene scene(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(orvex::TreatSelCrashInPlan(scene.s, kObjSelected, 0, 0, 1));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_CrashInPlan)->Arg(250)->Arg(500)->Arg(1000)->Complexity(benchmark::oN);

} // namespace
