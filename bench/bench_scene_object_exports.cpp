// The scene object exports over a kitchen of 200 and 2,000 demo articles: the ids of the
// objects in front of a wall along the first row (SO1017), one pass over the scene's objects for
// each call, so that ten times the objects should cost about ten times as much.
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

// The kitchen's walls face out of the room (a wall's front is on its right-hand side): one
// more wall along the back wall, drawn the other way, faces the rows of articles.
struct FacedKitchen : BenchKitchen {
    int32_t facing = -1;
    explicit FacedKitchen(int articles) : BenchKitchen(articles) {
        if (!Ok()) return;
        const int r = AddWall(kRoomWidth, 0, 180, kRoomWidth);
        if (r >= 0) facing = s->UseObject(r)->id;
    }
};

FacedKitchen* Kitchen(int articles) {
    // Kept to the program's end: the engine's own state is torn down before the program's
    // statics, and a scene cannot be released after it.
    static auto* built = new std::map<int, std::unique_ptr<FacedKitchen>>;
    auto& k = (*built)[articles];
    if (!k) k = std::make_unique<FacedKitchen>(articles);
    return k.get();
}

void BM_ObjectsInFrontOfAWall(benchmark::State& state) {
    FacedKitchen* kitchen = Kitchen(int(state.range(0)));
    if (!kitchen->Ok() || kitchen->facing < 0) {
        state.SkipWithError("the kitchen could not be built");
        return;
    }
    KitchenSession session(kitchen->s);
    if (!session.Ok()) {
        state.SkipWithError("no session");
        return;
    }
    const int32_t wall = kitchen->facing;
    static char out[1 << 20];
    int found = 0;
    for (auto _ : state) {
        found = SO1017(session.id, wall, 1000, out, int(sizeof out));
        benchmark::DoNotOptimize(out);
    }
    if (found != 1 || !out[0]) {
        state.SkipWithError("nothing stands in front of the wall");
        return;
    }
    int listed = 1;
    for (const char* p = out; *p; ++p)
        listed += *p == ',';
    state.counters["listed"] = listed;
    state.counters["objects"] = kitchen->Objects();
    state.SetComplexityN(kitchen->Objects());
}
BENCHMARK(BM_ObjectsInFrontOfAWall)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

} // namespace
