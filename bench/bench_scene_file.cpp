// Writing and reading scene files of 500 to 4,000 objects, each with extra data (a finish text
// and a path of points): both should cost time in proportion to the objects.
#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The path is worked out on the first call, in a folder named after the process id, so that two
// runs at once do not write to the same file.
std::string BenchFile() {
    static const std::string path = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("orvex-bench-scene-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // Registered while the static string is still being built, so it runs after that string is
        // destroyed. It therefore works the folder out again instead of using the path, and takes
        // an error code because an exception thrown at exit would end the program.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("orvex-bench-scene-" + std::to_string(getpid())),
                                        ec);
        });
        return (dir / "bench.scn").string();
    }();
    return platform::EnginePath(path);
}

// The scene comes from calloc, so it must go back through FreeScene and not through delete.
SCENE* MakeScene(int objects) {
    auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    s->New(nullptr, nullptr);
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    POINT3D path[4] = {};
    // With the zeroed fields this gives the corners of a square: (0,0), (600,0), (600,600),
    // (0,600).
    path[1].x = path[2].x = path[2].y = path[3].y = 600;
    for (int i = 0; i < objects; ++i) {
        o.id = i;
        o.order = i;
        o.price = 10.0 + i;
        // The record was zeroed, and 0 would read as a rank, so -1 marks each link as absent.
        o.host = o.parent = o.generic = o.heading = -1;
        s->UseMember(kMemberObjects)->AddItem(&o);
        // One empty cluster is added per object, before its extra data is set, so that cluster i
        // belongs to object i.
        reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->AddCluster(nullptr, 0);
        s->SetObjectExtraData(i, 7, "Chêne clair;Poignée 12", 23);
        s->SetObjectExtraData(i, 0, path, 4); // four points
    }
    return s;
}

void FreeScene(SCENE* s) {
    s->Destroy();
    std::free(s);
}

void BM_WriteScene(benchmark::State& state) {
    SCENE* s = MakeScene(int(state.range(0)));
    const std::string file = BenchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(s->WriteFile(file.c_str()));
    state.SetComplexityN(state.range(0));
    FreeScene(s);
}

void BM_ReadScene(benchmark::State& state) {
    SCENE* s = MakeScene(int(state.range(0)));
    const std::string file = BenchFile();
    s->WriteFile(file.c_str());
    FreeScene(s);
    // Each turn loads into a fresh zeroed scene, so the allocation and the release are timed along
    // with the load.
    for (auto _ : state) {
        auto* t = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        benchmark::DoNotOptimize(t->Load(file.c_str()));
        FreeScene(t);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_WriteScene)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadScene)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);
