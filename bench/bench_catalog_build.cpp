// Building a maker-sized catalogue element by element through the flat element edits (5,000,
// 20,000 and 50,000 elements, references in random order), a missed look-up by reference on a
// 50,000-element catalogue read from its file, and the catalogue's dictionary rebuilt from the
// names of 5,000 and 50,000 blocks.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_records.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBlocks = 100;

// A catalogue of one category of kBlocks empty blocks.
CATALOG* EmptyCatalogue() {
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    c->Create();
    uint8_t category[35] = {};
    c->UseList(kCatListCategories)->AddItem(category);
    std::vector<uint8_t> blocks(size_t(kBlocks) * 128, 0);
    c->UseVList(kCatListBlocks)->AddCluster(blocks.data(), kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        c->UseVList(kCatListElements)->AddCluster(nullptr, 0);
    return c;
}

void Release(CATALOG* c) {
    c->Destroy();
    std::free(c);
}

// Adds n elements with distinct references in random order, spread over the blocks.
bool AddElements(CATALOG* c, int n) {
    std::mt19937 random(11);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (int i = 0; i < n; ++i) {
        ELEMENT e;
        e.Init();
        char reference[16];
        std::snprintf(reference, sizeof reference, "R%07d", order[size_t(i)]);
        e.SetReference(reference);
        if (D2050(c, &e, 0, i % kBlocks) != 1) return false;
    }
    return true;
}

void BM_BuildElementByElement(benchmark::State& state) {
    for (auto _ : state) {
        CATALOG* c = EmptyCatalogue();
        if (!AddElements(c, int(state.range(0)))) state.SkipWithError("an element was refused");
        benchmark::DoNotOptimize(c->UseList(kCatListElements)->count);
        state.PauseTiming();
        Release(c);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildElementByElement)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_MissedLookupOnFile(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("bench-catalog-build-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "maker.cat").string();
    CATALOG* built = EmptyCatalogue();
    const bool ok = AddElements(built, 50000) && built->Save(path.c_str()) == 1;
    Release(built);
    if (!ok) {
        state.SkipWithError("the catalogue could not be built");
        return;
    }
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    HFILE file = c->OpenOnDemand(path.c_str(), 1);
    if (file <= 0) state.SkipWithError("open failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(c->BSearchUserRef("R9999999X", 0, -1, -1, nullptr, nullptr, file));
    c->CloseOnDemand(&file);
    std::free(c);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MissedLookupOnFile)->Unit(benchmark::kMicrosecond);

// One category of n blocks named in random order (many names alike but for their case and
// spacing, as a maker's are), the dictionary's keyed entries rebuilt from them.
void BM_DictionaryRebuild(benchmark::State& state) {
    const int n = int(state.range(0));
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    c->Create();
    uint8_t category[35] = {};
    c->UseList(kCatListCategories)->AddItem(category);
    std::vector<uint8_t> blocks(size_t(n) * 128, 0), names(size_t(n) * 31, 0);
    std::mt19937 random(5);
    for (int b = 0; b < n; ++b) {
        char name[31];
        std::snprintf(name, sizeof name, random() % 4 ? "Meuble bas %d" : "meuble  BAS %d",
                      int(random() % unsigned(n)));
        std::memcpy(&names[size_t(b) * 31], name, std::strlen(name));
    }
    c->UseVList(kCatListBlocks)->AddCluster(blocks.data(), n);
    c->UseVList(kCatListBlockNames)->AddCluster(names.data(), n);
    for (int b = 0; b < n; ++b)
        c->UseVList(kCatListElements)->AddCluster(nullptr, 0);
    int lines = 0;
    for (auto _ : state) {
        if (c->ResetStringsInDico() != 1) state.SkipWithError("the dictionary was not rebuilt");
        lines = c->dico.GetLinesNb();
    }
    state.counters["lines"] = lines;
    Release(c);
}
BENCHMARK(BM_DictionaryRebuild)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
