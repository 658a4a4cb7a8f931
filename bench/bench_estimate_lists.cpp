// The estimate list of one heading with identical objects merged, over 500 to 4,000 objects:
// all identical (every object merges into the first entry), in groups of ten identical ones,
// and all different (every object is compared with every entry made before it).
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/estimate/estimate_lists.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct BenchScene {
    SCENE* s;
    // groupSize objects in a row share a reference (0: all the same).
    BenchScene(int objects, int groupSize) {
        // calloc runs no constructor: Create starts from all-zero fields, and the destructor pairs
        // this with Destroy and then free, not delete.
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        s->mmPerUnit = 1.0;
        s->Create();
        HEADING h{};
        std::snprintf(h.name, sizeof h.name, "Meubles");
        for (int8_t& t : h.topics)
            t = -1;
        h.generic = -1;
        // The heading carries the merge flag, and Run also passes kListMerge with its call.
        h.flags = kHeadingMerge;
        h.sortKeys[0] = 4;
        s->UseMember(kMemberHeadings)->AddItem(&h);
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        for (int i = 0; i < objects; ++i) {
            OBJECT o;
            std::memset(&o, 0, sizeof o);
            std::memcpy(o.catalog, "DEMO", 4);
            // With groupSize 10, objects 0 to 9 get CAB00000 and 10 to 19 get CAB00001; with 1
            // each has its own. Testing for 0 first avoids a division by zero.
            const int group = groupSize ? i / groupSize : 0;
            std::snprintf(o.reference, sizeof o.reference, "CAB%05d", group);
            std::snprintf(o.baseRef, sizeof o.baseRef, "CAB%05d", group);
            // Within a group only the id and the order differ from object to object.
            o.id = 100 + i;
            o.order = i;
            o.state = kObjCatalogued;
            o.blockFlags = kObjBlockPriced;
            o.host = o.parent = -1;
            o.generic = -1;
            o.heading = 0;
            o.line = -1;
            o.model = -1;
            o.topic = 3;
            o.quantity = 100;
            o.price = o.grossPrice = 10;
            s->UseMember(kMemberObjects)->AddItem(&o);
            // One empty cluster per object keeps this list as long as the object list, rank for
            // rank.
            keys->AddCluster(nullptr, 0);
        }
    }
    ~BenchScene() {
        s->Destroy();
        std::free(s);
    }
};

void Run(benchmark::State& state, int groupSize) {
    const int n = int(state.range(0));
    BenchScene scene(n, groupSize);
    // One list serves all iterations and is destroyed once after the loop.
    LSRANKNB list{};
    for (auto _ : state) {
        const int ok =
            orvex::GetObjectList(scene.s, nullptr, 0, nullptr, nullptr, 0, &list, kListMerge);
        benchmark::DoNotOptimize(ok);
    }
    // Read before Destroy, this is the last call's entry count: 500 objects fully merged in tens
    // give 50.
    state.counters["entries"] = double(list.count);
    state.SetComplexityN(n);
    list.Destroy();
}

void BM_MergeAllIdentical(benchmark::State& state) {
    Run(state, 0);
}
void BM_MergeGroupsOfTen(benchmark::State& state) {
    Run(state, 10);
}
void BM_MergeAllDifferent(benchmark::State& state) {
    Run(state, 1);
}

// Range adds powers of two between its bounds, so the sizes are 500, 512, 1024, 2048 and 4000;
// Complexity without an argument picks the best-fitting curve.
BENCHMARK(BM_MergeAllIdentical)->RangeMultiplier(2)->Range(500, 4000)->Complexity();
BENCHMARK(BM_MergeGroupsOfTen)->RangeMultiplier(2)->Range(500, 4000)->Complexity();
BENCHMARK(BM_MergeAllDifferent)->RangeMultiplier(2)->Range(500, 4000)->Complexity();

} // namespace
