// Queries by catalogue name over catalogues of 1,000 and 10,000 elements, read whole and on
// demand: an article by reference through the element index (D2016) and the references
// beginning with a prefix (D2018, ten listed). Both should grow with log n, not n.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_query.h"
#include "engine/catalog/catalog_spool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Elements in each block; n has to be a multiple of it, since Catalogue fills only n / 20 whole
// blocks (50 for 1,000 elements).
constexpr int kPerBlock = 20;

const std::string& Folder() {
    // Made at the first call and kept for the process; the process id in the name keeps two runs
    // at once out of each other's files.
    static const std::string folder = [] {
        auto f =
            std::filesystem::temp_directory_path() / ("bench-query-" + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        return f.string();
    }();
    return folder;
}

// "Q<n>.cat" with n elements "E00000" ...; returns its name.
std::string Catalogue(int n) {
    const std::string name = "Q" + std::to_string(n);
    const std::string path = Folder() + "/" + name + ".cat";
    // The file is written once for each size, and the whole and on-demand cases then read the same
    // one.
    if (std::filesystem::exists(path)) return name;
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    c->Create();
    uint8_t category[35] = {};
    c->UseList(kCatListCategories)->AddItem(category);
    const int blocks = n / kPerBlock;
    std::vector<uint8_t> records(size_t(blocks) * 128, 0);
    // One cluster of blocks for the single category; the loop below adds one cluster of elements
    // for each block, in block order.
    c->UseVList(kCatListBlocks)->AddCluster(records.data(), blocks);
    std::vector<uint8_t> elements(size_t(kPerBlock) * 64, 0);
    // Blocks hold scattered references, so the index is not the storage order.
    std::mt19937 rng(11);
    // A permutation of 0 to n - 1: each reference exists exactly once, so lookups below n find an
    // element and each prefix drawn later has exactly ten matches.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < kPerBlock; ++i)
            std::snprintf(reinterpret_cast<char*>(elements.data()) + i * 64, 32, "E%05d",
                          order[size_t(b * kPerBlock + i)]);
        c->UseVList(kCatListElements)->AddCluster(elements.data(), kPerBlock);
    }
    CTI1(c);
    c->Save(path.c_str());
    c->Destroy();
    std::free(c);
    return name;
}

void UseFolder() {
    const std::string ini = Folder() + "/engine.ini";
    std::ofstream(ini) << "[Catalogs]\nDir=" << Folder() << "\n";
    D2012(ini.c_str());
}

// Opens the catalogue as asked: whole (preloaded) or on its file.
std::string Prepare(int n, bool whole) {
    // The spool starts afresh for each case; otherwise a catalogue preloaded by a "whole" case
    // could still be there when the "on demand" case of the same name runs.
    CATALOGSPOOL_Shutdown();
    CATALOGSPOOL_Startup();
    UseFolder();
    const std::string name = Catalogue(n);
    // Without this call the catalogue is only known by its name and folder, and is left for the
    // queries to open.
    if (whole) CATALOGSPOOL::AddCatalog(name.c_str(), 1);
    return name;
}

void BM_FindByReference(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string name = Prepare(n, state.range(1) != 0);
    std::mt19937 rng(5);
    char ref[16];
    int16_t category, block, element;
    // One untimed query proves that the setup works before the loop, whose results are not
    // checked. "E00000" exists at every size.
    if (!D2016(name.c_str(), "E00000", 0, &category, &block, &element, nullptr, nullptr, nullptr,
               nullptr, 0)) {
        state.SkipWithError("the catalogue does not answer");
        return;
    }
    for (auto _ : state) {
        // A number below n, so the reference exists: 37 gives "E00037".
        std::snprintf(ref, sizeof ref, "E%05d", int(rng() % unsigned(n)));
        benchmark::DoNotOptimize(D2016(name.c_str(), ref, 0, &category, &block, &element, nullptr,
                                       nullptr, nullptr, nullptr, 0));
    }
    state.SetLabel(state.range(1) ? "whole" : "on demand");
}

void BM_ReferencesByPrefix(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string name = Prepare(n, state.range(1) != 0);
    std::mt19937 rng(9);
    char prefix[16];
    LIST out{};
    out.Create(16, 32);
    // "E0000" must list exactly E00000 to E00009; another count means that the catalogue or its
    // index is not as built.
    if (!D2018(name.c_str(), "E0000", &out, 50) || out.count != 10) {
        state.SkipWithError("the catalogue does not answer");
        return;
    }
    for (auto _ : state) {
        // The last digit is left open: for n = 1,000 the draw is 0 to 99, and 42 gives "E0042",
        // which begins E00420 to E00429.
        std::snprintf(prefix, sizeof prefix, "E%04d", int(rng() % unsigned(n / 10)));
        // Only the count is reset, so the list keeps its memory and each query starts from an
        // empty result.
        out.count = 0;
        benchmark::DoNotOptimize(D2018(name.c_str(), prefix, &out, 50));
    }
    out.Destroy();
    state.SetLabel(state.range(1) ? "whole" : "on demand");
}

} // namespace

// The second argument is 1 for the catalogue read whole and 0 for on demand.
BENCHMARK(BM_FindByReference)->ArgsProduct({{1000, 10000}, {1, 0}});
BENCHMARK(BM_ReferencesByPrefix)->ArgsProduct({{1000, 10000}, {1, 0}});
