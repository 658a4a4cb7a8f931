// The editing exports on a session of a private copy of the demo installation: the selection
// set and read back as id lists over scenes of 500 to 2,000 objects (each id is looked up in a
// sorted list, so the cost grows as n log n, never as n squared), and articles placed one after
// the other (the cost of one placing should stay about flat as the scene fills).
#include "bench/bench_scene.h"
#include "bench/bench_session.h"

#include "engine/api/exports/scene_editing.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// n cabinets appended unbuilt to the session's scene with ids 1 to n (through the bench
// scene's filler, pointed at the session's scene for the while), and the text of their ids
// from the last to the first.
std::string FillScene(SCENE* scene, int n) {
    BenchScene filler;
    SCENE* own = filler.s;
    filler.s = scene;
    std::string ids;
    for (int i = 0; i < n; ++i) {
        const int r = filler.AddCabinet(700 * (i % 50), 800 * (i / 50));
        if (r < 0) break;
    }
    filler.s = own;
    for (int id = n; id >= 1; --id) ids += std::to_string(id) + (id > 1 ? "," : "");
    return ids;
}

void BM_SelectionIdLists(benchmark::State& state) {
    const int n = int(state.range(0));
    BenchSession session;
    SCENE* scene = session.Scene();
    if (!scene) {
        state.SkipWithError("no session");
        return;
    }
    const std::string ids = FillScene(scene, n);
    std::vector<char> out(ids.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SSL003(session.id, ids.c_str()));
        benchmark::DoNotOptimize(SSL002(session.id, out.data(), int(out.size())));
    }
    if (scene->GetSelectionNb(kObjSelected) != n) state.SkipWithError("not every object was selected");
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_SelectionIdLists)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

// n articles placed one after the other in a new session, each its own undo step and build.
void BM_PlaceArticles(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            BenchSession session; // started and ended outside the timing
            state.ResumeTiming();
            for (int i = 0; i < n; ++i)
                if (SE1012(session.id, "DEMO", "FOUR", 0, -1, -1, -1, 700 * (i % 50),
                           800 * (i / 50), 0, -1, 0.0, 0, 0, 0) < 0) {
                    state.SkipWithError("an article could not be placed");
                    break;
                }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_PlaceArticles)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
