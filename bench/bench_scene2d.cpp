// The drawing-entry store at the size of a whole kitchen's 3D store (4,000 part entries of
// three primitives with five points each): appending the entries, and removing every other
// one in one pass over each list beside one range at a time.
#include "engine/model/scene/scene2d.h"
#include "engine/geometry/primitive.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kEntries = 4000;

void Fill(SCENE2D& s) {
    const POINT2D points[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    DRAWPRIM d;
    d.Init(primkind::kPolygon);
    for (int e = 0; e < kEntries; ++e) {
        s.NewEntry();
        for (int k = 0; k < 3; ++k)
            s.layer0.AddLastItemAndCluster(&d, &s.points0, points, 5);
        s.drawOrder.AddItem(&e);
    }
}

void BM_Scene2DAppendEntries(benchmark::State& state) {
    for (auto _ : state) {
        SCENE2D s;
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        s.Create(0x0004);
        Fill(s);
        benchmark::DoNotOptimize(s.states.count);
        s.Destroy();
    }
}
BENCHMARK(BM_Scene2DAppendEntries)->Unit(benchmark::kMillisecond);

void BM_Scene2DRemoveEveryOtherEntry(benchmark::State& state) {
    const bool onePass = state.range(0) != 0;
    std::vector<int32_t> ranks, counts;
    for (int e = 0; e < kEntries; e += 2) {
        ranks.push_back(e);
        counts.push_back(1);
    }
    for (auto _ : state) {
        state.PauseTiming();
        SCENE2D s;
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        s.Create(0x0004);
        Fill(s);
        state.ResumeTiming();
        if (onePass) {
            s.RemoveEntryRanges(ranks.data(), counts.data(), int(ranks.size()));
        } else {
            for (int r = int(ranks.size()) - 1; r >= 0; --r)
                s.RemoveEntries(ranks[r], counts[r]);
        }
        benchmark::DoNotOptimize(s.states.count);
        state.PauseTiming();
        s.Destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Scene2DRemoveEveryOtherEntry)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
