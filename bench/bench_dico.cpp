// Dictionary look-ups: the engine dictionary reads about log2(lines) keys from its open file
// per translation; the same look-ups in memory for comparison.
#include "engine/base/dico.h"
#include "platform/kernel/paths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 5000;

// 100003 is prime and kLines is smaller, so no two ranks share a number, and the step of 7919
// scatters them: rank 12 gives 95028, rank 13 wraps round to 2944.
std::string Key(int i) {
    return "Texte numéro " + std::to_string(i * 7919 % 100003);
}

struct Fixture {
    std::string folder;
    std::string file;
    Fixture() {
        folder =
            (std::filesystem::temp_directory_path() / ("bench-dico-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(folder);
        file = platform::EnginePath(folder + "/dico.lng");
        DICO d;
        d.Init();
        for (int i = 0; i < kLines; ++i) {
            int line = d.InsertLine("", Key(i).c_str(), nullptr);
            d.SetStringFromLineRank(DICO_LANG_ENG, line, ("Text " + std::to_string(i)).c_str());
        }
        d.Save(file.c_str());
        d.Destroy();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

// Built on the first call, so both benchmarks read the same file; its folder goes when the static
// is destroyed at program exit.
Fixture& Shared() {
    static Fixture f;
    return f;
}

void Lookups(benchmark::State& state, int keepOpen) {
    DICO d;
    d.Init();
    // Loading stays outside the timed loop, so opening or reading the file is not counted.
    d.Load(Shared().file.c_str(), keepOpen);
    d.curLang = DICO_LANG_ENG;
    char out[128];
    int i = 0;
    for (auto _ : state) {
        // The modulo keeps to keys the fixture inserted. Building the key string is timed too,
        // equally in both benchmarks.
        d.TranslateText(Key(i++ % kLines).c_str(), out, sizeof out);
        benchmark::DoNotOptimize(out);
    }
    d.Destroy();
}

void BM_LookupKeptOpen(benchmark::State& state) {
    Lookups(state, 1);
}
void BM_LookupInMemory(benchmark::State& state) {
    Lookups(state, 0);
}
BENCHMARK(BM_LookupKeptOpen);
BENCHMARK(BM_LookupInMemory);

} // namespace
