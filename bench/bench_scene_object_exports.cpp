// The scene object exports over a kitchen of 200 and 2,000 demo articles: the ids of the
// objects in front of the back wall (SO1017), one pass over the scene's objects for each call,
// so that ten times the objects should cost about ten times as much.
#include "bench/bench_kitchen.h"

#include "engine/api/exports/application.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/session.h"
#include "engine/base/module.h"
#include "platform/kernel/paths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A session whose scene is a built kitchen for the length of a benchmark: the session's own
// scene is set aside and put back, so that the session frees only what it made.
struct KitchenSession {
    std::string folder;
    int32_t id = 0;
    SCENE* own = nullptr;
    IDATA* data = nullptr;

    explicit KitchenSession(SCENE* kitchen) {
        folder = (std::filesystem::temp_directory_path() /
                  ("bench-scene-objects-" + std::to_string(getpid())))
                     .string();
        std::filesystem::create_directories(folder);
        orvex::SetEngineModuleFolder(platform::EnginePath(folder).c_str());
        id = A10001("");
        data = id ? SDK_FindSession(id) : nullptr;
        if (data) {
            own = data->scene;
            data->scene = kitchen;
        }
    }
    ~KitchenSession() {
        if (data) data->scene = own;
        if (id) A10003(id);
        orvex::SetEngineModuleFolder(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    bool Ok() const { return data != nullptr; }
};

BenchKitchen* Kitchen(int articles) {
    // Kept to the program's end: the engine's own state is torn down before the program's
    // statics, and a scene cannot be released after it.
    static auto* built = new std::map<int, std::unique_ptr<BenchKitchen>>;
    auto& k = (*built)[articles];
    if (!k) k = std::make_unique<BenchKitchen>(articles);
    return k.get();
}

void BM_ObjectsInFrontOfAWall(benchmark::State& state) {
    BenchKitchen* kitchen = Kitchen(int(state.range(0)));
    if (!kitchen->Ok()) {
        state.SkipWithError("the kitchen could not be built");
        return;
    }
    KitchenSession session(kitchen->s);
    if (!session.Ok()) {
        state.SkipWithError("no session");
        return;
    }
    // The back wall is the first wall the kitchen put.
    int32_t wall = -1;
    for (int i = 0; i < kitchen->s->GetObjectNb() && wall < 0; ++i)
        if (kitchen->s->UseObject(i)->kind == OBJTYPE_WALL) wall = kitchen->s->UseObject(i)->id;
    static char out[1 << 20];
    int found = 0;
    for (auto _ : state) {
        found = SO1017(session.id, wall, 600, out, int(sizeof out));
        benchmark::DoNotOptimize(out);
    }
    if (found != 1 || !out[0]) state.SkipWithError("nothing stands in front of the wall");
    state.counters["objects"] = kitchen->Objects();
    state.SetComplexityN(kitchen->Objects());
}
BENCHMARK(BM_ObjectsInFrontOfAWall)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
