// Plug-in events: the 101 events raised in turn with 10 plug-ins of the engine's folder loaded
// from the configuration INI. A handler a plug-in lacks is looked for once and then switched
// off, so after the first round each raise costs one call block per handler that exists.
#include "engine/api/plugins.h"
#include "engine/base/module.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct PluginWorld {
    std::string host, ini;
    SCENE* scene = nullptr;
    PluginWorld() {
        host = (fs::temp_directory_path() / ("bench-plugins-" + std::to_string(getpid()))).string();
        fs::create_directories(host);
        orvex::SetEngineModuleFolder(platform::EnginePath(host).c_str());
        std::string text = "[Plugins]\r\n";
        for (int i = 0; i < 10; ++i) {
            const std::string name = "benchplug" + std::to_string(i);
            fs::copy_file(ORVEX_BENCH_PLUGIN, host + "/lib" + name + ".so",
                          fs::copy_options::overwrite_existing);
            text += name + ".dll=\r\n";
        }
        std::ofstream(host + "/plugins.ini", std::ios::binary) << text;
        ini = platform::EnginePath(host + "/plugins.ini");
        scene = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        scene->mmPerUnit = 1.0;
        scene->Create();
        scene->SetConfig(ini.c_str(), nullptr, nullptr);
    }
    ~PluginWorld() {
        orvex::CallPluginsFunctionIfExist(nullptr, 0, kEventAppQuitAfter);
        scene->Destroy();
        std::free(scene);
        orvex::SetEngineModuleFolder(nullptr);
        std::error_code ec;
        fs::remove_all(host, ec);
    }
};

void BM_RaiseEveryEvent(benchmark::State& state) {
    PluginWorld world;
    if (!orvex::CallPluginsFunctionIfExist(world.scene, 0, kEventAppStartBefore) ||
        PLUGINLIST_Count() != 10) {
        state.SkipWithError("the plug-ins could not be loaded");
        return;
    }
    int handlers = 0;
    for (auto _ : state) {
        // Every event but the start (which reads the INI again) and the quit (which unloads).
        for (int e = 1; e < kPluginEventCount; ++e) {
            if (e == kEventAppQuitAfter) continue;
            int count = 0;
            benchmark::DoNotOptimize(
                orvex::CallPluginsFunctionIfExist(world.scene, 0, e, 12, &count));
            handlers += count;
        }
    }
    state.counters["handlers/round"] =
        benchmark::Counter(double(handlers), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaiseEveryEvent)->Unit(benchmark::kMicrosecond);

} // namespace
