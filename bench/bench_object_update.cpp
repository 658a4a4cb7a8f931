// Updating objects through the production entry builders: a row of 500 like cabinets put one
// after the other (each one after the first copies its neighbour's plan entry), and a whole
// scene rebuilt at 500 to 2,000 objects, where the time per object should stay flat.
#include "engine/base/vlist.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

struct BenchScene {
    SCENE* s;
    BenchScene() {
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        s->mmPerUnit = 1.0;
        s->Create();
    }
    ~BenchScene() {
        s->Destroy();
        std::free(s);
    }
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    // A catalogued cabinet 600 x 580 x 720 at x; no catalogue is named, so the builders draw
    // its outline.
    int AddCabinet(int32_t x) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        o.Init();
        std::memcpy(o.reference, "MB1P060", 7);
        o.state = kObjCatalogued;
        o.kind = OBJTYPE_STANDARD;
        o.element = 12;
        o.drawing2D = 0;
        o.drawing3D = 0;
        o.mmPerUnit = 1.0;
        o.size.x = 600;
        o.size.y = 580;
        o.size.z = 720;
        o.pos.x = x;
        o.host = o.parent = -1;
        o.order = s->GetObjectNb();
        o.id = 1 + o.order;
        for (int i = 0; i < kObjectSlotCount; ++i)
            o.brushes[i].style = 0xFFFF;
        if (!s->UseMember(kMemberObjects)->AddItem(&o)) return -1;
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        if (!keys->AddCluster(nullptr, 0)) return -1;
        return o.order;
    }
};

void BM_PutLikeCabinetsInARow(benchmark::State& state) {
    constexpr int kCabinets = 500;
    for (auto _ : state) {
        BenchScene scene;
        for (int i = 0; i < kCabinets; ++i) {
            const int rank = scene.AddCabinet(600 * i);
            benchmark::DoNotOptimize(scene.s->UpdateObject(rank, 0x4010));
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
    if (scene.s->BuildAllObjects(0, 0, 0) != 0) state.SkipWithError("first build failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.s->BuildAllObjects(0, 0, 0));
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
