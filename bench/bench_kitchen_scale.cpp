// Kitchens of 200, 2,000 and 20,000 demo articles in rows, walls around: the whole kitchen
// appended, built (every object's entries, draw order, numbering and prices) and released;
// every object rebuilt after the kitchen is read back from its file; the estimate (the merged
// list of every heading and the scene's totals); and its views drawn at 640 x 480: the plan,
// an elevation of the back wall, the perspective with its hidden faces ordered again, and the
// realist view (decor, hidden faces and shadows built again). Each ten-fold step should cost
// about ten times as much.
#include "bench/bench_kitchen_view.h"

#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
}

// One built kitchen of each size for the operations that do not change it, built once.
BenchKitchen* Kitchen(int articles) {
    // Kept to the program's end and never destroyed: the engine's own state is torn down
    // before the program's statics, and a scene cannot be released after it.
    static auto* built = new std::map<int, std::unique_ptr<BenchKitchen>>;
    auto& k = (*built)[articles];
    if (!k) k = std::make_unique<BenchKitchen>(articles);
    return k->Ok() ? k.get() : nullptr;
}

void BM_KitchenBuild(benchmark::State& state) {
    // The demo catalogue read and its articles' drawings met once, so that the smallest
    // kitchen does not pay for them.
    if (!BenchKitchen(20).Ok()) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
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
BENCHMARK(BM_KitchenBuild)->Apply(Sizes)->Iterations(1);

// The kitchen written to its file once; each time read back into a new record (not timed) and
// every object built again, as opening a kitchen does.
void BM_KitchenRebuildAfterLoad(benchmark::State& state) {
    BenchKitchen* kitchen = Kitchen(int(state.range(0)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder =
        fs::temp_directory_path(ec) / ("bench-kitchen-scale-" + std::to_string(getpid()));
    fs::create_directories(folder, ec);
    const std::string file = (folder / "kitchen.scn").string();
    // The bench scene is a bare record: it takes the header a new scene has, so that the file
    // reads back.
    SCENE* built = kitchen->s;
    built->magic = kSceneMagic;
    built->format = kSceneFormat;
    built->headerSize = kSceneSize;
    built->dataVersion = built->creationDataVersion = kSceneDataVersion;
    built->compatibility = 1;
    if (built->WriteFile(file.c_str()) != 0) {
        state.SkipWithError("the kitchen cannot be written");
        return;
    }
    BenchRebuildAfterLoad(state, file);
    fs::remove_all(folder, ec);
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_KitchenRebuildAfterLoad)->Apply(Sizes);

// The estimate: the merged list of every heading's objects and the scene's totals.
void BM_KitchenEstimate(benchmark::State& state) {
    BenchKitchen* kitchen = Kitchen(int(state.range(0)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
    SCENE* s = kitchen->s;
    LSRANKNB list{};
    int entries = 0;
    for (auto _ : state) {
        if (!orvex::GetObjectList(s, nullptr, -1, nullptr, nullptr, 0, &list, kListMerge))
            state.SkipWithError("the estimate list failed");
        entries = list.count;
        double t[kTotalSlots] = {};
        const int priced = orvex::ComputeTotalsBySlot(s, -1, t, 2, 0);
        benchmark::DoNotOptimize(priced);
    }
    list.Destroy();
    state.counters["entries"] = entries;
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_KitchenEstimate)->Apply(Sizes);

// Argument 1: 0 the plan, 2 the elevation, 4 the perspective with hidden faces (projected and
// ordered again each time, as a move of the observer asks), 5 the realist view (its decor,
// hidden faces and shadows built again each time).
void BM_KitchenView(benchmark::State& state) {
    BenchKitchen* kitchen = Kitchen(int(state.range(0)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    BenchDrawView(state, *kitchen, int(state.range(1)), kWidth, kHeight);
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_KitchenView)
    ->ArgsProduct({{200, 2000, 20000}, {0, 2, 4, 5}})
    ->ArgNames({"articles", "view"})
    ->Unit(benchmark::kMillisecond);

} // namespace
