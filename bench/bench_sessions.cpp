// Sessions of the flat interface: an export that only touches its session, called on random
// ids among N live sessions (constant cost per call whatever N: the id goes through the handle
// table), and a session started and ended with N sessions alive (the idle sweep of the start
// visits every session, so that cost grows linearly with N).
#include "engine/api/exports/application.h"
#include "engine/base/module.h"
#include "platform/kernel/paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The engine's folder (INI files and the debug files a context install writes) in a private
// place, for the whole run.
struct EngineFolder {
    std::string host;
    EngineFolder() {
        host = (std::filesystem::temp_directory_path() /
                ("bench-sessions-" + std::to_string(getpid())))
                   .string();
        std::filesystem::create_directories(host);
        orvex::SetEngineModuleFolder(platform::EnginePath(host).c_str());
    }
    ~EngineFolder() {
        orvex::SetEngineModuleFolder(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(host, ec);
    }
};

// N live sessions, grown or shrunk between benchmarks; every one touched recently enough for
// the sweep (one minute) to keep it.
std::vector<int32_t>& Live(size_t n) {
    static EngineFolder folder;
    static std::vector<int32_t> ids;
    A10004(1);
    while (ids.size() > n) {
        A10003(ids.back());
        ids.pop_back();
    }
    while (ids.size() < n) {
        const int32_t id = A10001("");
        if (!id) break;
        ids.push_back(id);
    }
    return ids;
}

void BM_TouchRandomSession(benchmark::State& state) {
    const std::vector<int32_t>& ids = Live(size_t(state.range(0)));
    if (ids.size() != size_t(state.range(0))) {
        state.SkipWithError("sessions could not be started");
        return;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, ids.size() - 1);
    char language[8] = {};
    for (auto _ : state) {
        const int ok = A10008(ids[pick(random)], language);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TouchRandomSession)->Arg(10)->Arg(100)->Arg(1000);

void BM_StartAndEndWithSessionsAlive(benchmark::State& state) {
    const std::vector<int32_t>& ids = Live(size_t(state.range(0)));
    if (ids.size() != size_t(state.range(0))) {
        state.SkipWithError("sessions could not be started");
        return;
    }
    for (auto _ : state) {
        const int32_t id = A10001("");
        benchmark::DoNotOptimize(id);
        A10003(id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartAndEndWithSessionsAlive)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
