// The 3D store at the size of a whole kitchen (400 objects of ten parts, three primitives of
// five 3D points each): removing every other object's 3D entry in one pass over each list
// beside one entry at a time, and replacing every 3D entry from a scratch store as a rebuild
// of all objects does.
#include "engine/model/scene/scene2d.h"
#include "engine/geometry/primitive.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kObjects = 400;
constexpr int kParts = 10;
constexpr int kPrimitives = 3;

void AddObject(SCENE2D& s) {
    const POINT3D points[5] = {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}, {0, 0, 0, 0}};
    DRAWPRIM d;
    d.Init(primkind::kPolygon);
    ENTRY3DPART part;
    std::memset(&part, 0, sizeof part);
    part.drawing = -1;
    part.link = -1;
    part.photoTexture = -1;
    part.decor = -1;
    s.NewEntry3D();
    for (int k = 0; k < kParts; ++k) {
        s.AddEntry3DPart(&part, 0);
        for (int m = 0; m < kPrimitives; ++m)
            s.AddLastEntryPrimitive3D(&d, points, 5);
    }
}

struct Store {
    SCENE2D s;
    explicit Store(uint16_t flags, int objects) {
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        s.Create(flags);
        for (int o = 0; o < objects; ++o)
            AddObject(s);
    }
    ~Store() { s.Destroy(); }
};

void BM_Entry3DRemoveEveryOtherObject(benchmark::State& state) {
    const bool onePass = state.range(0) != 0;
    std::vector<int32_t> ranks, counts;
    for (int o = 0; o < kObjects; o += 2) {
        ranks.push_back(o);
        counts.push_back(1);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto* store = new Store(0x4004, kObjects);
        state.ResumeTiming();
        if (onePass) {
            store->s.RemoveEntry3DRanges(ranks.data(), counts.data(), int(ranks.size()));
        } else {
            for (int r = int(ranks.size()) - 1; r >= 0; --r)
                store->s.RemoveEntries3D(ranks[r], counts[r]);
        }
        benchmark::DoNotOptimize(store->s.states.count);
        state.PauseTiming();
        delete store;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Entry3DRemoveEveryOtherObject)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Entry3DReplaceEveryObject(benchmark::State& state) {
    Store store(0x4004, kObjects);
    Store scratch(0x0004, 1);
    for (auto _ : state) {
        for (int o = 0; o < kObjects; ++o)
            store.s.PutEntry3DFromScene2D(o, &scratch.s, 0);
        benchmark::DoNotOptimize(store.s.states.count);
    }
}
BENCHMARK(BM_Entry3DReplaceEveryObject)->Unit(benchmark::kMillisecond);

} // namespace
