// A 5,000-element catalogue opened on demand with 100 scattered elements read from its file
// (and 0, 10 and 1,000 to show the cost per element), beside the same catalogue read whole.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_file.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kElements = 5000;
// Must divide kElements exactly: 5000 / 250 gives 20 elements a block. With a remainder the file
// would hold fewer than kElements, and the ranks drawn below could fall past its end.
constexpr int kBlocks = 250;

const std::string& CataloguePath() {
    // The static's initializer runs once a process, so whichever benchmark asks first builds the
    // file and the others reuse it; the process id in the folder name keeps simultaneous runs
    // apart.
    static const std::string path = [] {
        auto folder =
            std::filesystem::temp_directory_path() / ("bench-catalog-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::string p = (folder / "big.cat").string();
        auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        c->Create();
        uint8_t category[35] = {};
        c->UseList(kCatListCategories)->AddItem(category);
        std::vector<uint8_t> blocks(size_t(kBlocks) * 128, 0);
        c->UseVList(kCatListBlocks)->AddCluster(blocks.data(), kBlocks);
        // One block's 20 records of 64 bytes, reused for every block: only the reference in the
        // first 32 bytes is rewritten, the rest stays zero.
        std::vector<uint8_t> elements(size_t(kElements / kBlocks) * 64, 0);
        for (int b = 0; b < kBlocks; ++b) {
            // References run on across blocks: block 3, element 4 gives 3 * 20 + 4, "E00064".
            for (int i = 0; i < kElements / kBlocks; ++i)
                std::snprintf(reinterpret_cast<char*>(elements.data()) + i * 64, 32, "E%05d",
                              b * (kElements / kBlocks) + i);
            c->UseVList(kCatListElements)->AddCluster(elements.data(), kElements / kBlocks);
            // 19 bytes counts both terminators: 11 + 1 for the first text, 6 + 1 for the second.
            c->UseVList(kCatListBlockTexts)->AddCluster("description\0script", 19);
        }
        c->Save(p.c_str());
        c->Destroy();
        std::free(c);
        return p;
    }();
    return path;
}

// Reads state.range(0) scattered elements (0: the opening and closing alone).
void BM_OnDemandElements(benchmark::State& state) {
    const std::string& path = CataloguePath();
    // The fixed seed gives the same ranks on every run, so timings compare; a rank may come up
    // twice.
    std::mt19937 rng(7);
    std::vector<int> ranks(size_t(state.range(0)));
    for (int& r : ranks)
        r = int(rng() % kElements);
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    uint8_t element[64];
    for (auto _ : state) {
        HFILE h = c->OpenOnDemand(path.c_str(), 1);
        if (h <= 0) state.SkipWithError("open failed");
        for (int r : ranks)
            benchmark::DoNotOptimize(c->UseList(kCatListElements)->GetItem(element, r, h));
        c->CloseOnDemand(&h);
    }
    std::free(c);
}
BENCHMARK(BM_OnDemandElements)->Arg(0)->Arg(10)->Arg(100)->Arg(1000);

void BM_WholeRead(benchmark::State& state) {
    const std::string& path = CataloguePath();
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    for (auto _ : state) {
        if (D2003(c, path.c_str()) != 1) state.SkipWithError("read failed");
        // Inside the timed loop, so each figure includes releasing the catalogue as well as
        // reading it.
        c->Destroy();
    }
    std::free(c);
}
BENCHMARK(BM_WholeRead);

} // namespace
