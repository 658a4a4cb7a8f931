// Expanding the scripts of 1,000 blocks (3 to 6 calls each) in a catalogue of 2,000 and then
// 10,000 elements: the time per block should stay flat as the element count grows, since the
// components, constraint records and drawings an expansion appends go at the end of their
// lists, and the script drawings they draw into are the blocks' own, emptied and refilled.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_records.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr int kScripted = 1000;
constexpr int kLeaves = 100;

CATALOG* Build(int elements) {
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    c->Create();
    char code[16], ref[32];
    for (int i = 0; i < kLeaves; ++i) {
        std::snprintf(code, sizeof code, "L%03d", i);
        c->AddScriptBlock("LEAF", code, "");
    }
    // Each leaf has a plan and a 3D drawing, so that every call also draws its block-call
    // primitives into the script drawings.
    for (int i = 0; i < kLeaves; ++i) {
        std::snprintf(code, sizeof code, "L%03d", i);
        c->Add2DDrawing(code);
        c->Add3DDrawing(code);
        BLOCK b;
        std::memcpy(static_cast<void*>(&b), c->UseList(kCatListBlocks)->UseItem(i), sizeof b);
        b.drawing2D = int16_t(c->UseList(kGeometryListBase)->count - 1);
        b.drawing3D = int16_t(c->UseList(kCatListDrawings3D)->count - 1);
        std::memcpy(c->UseList(kCatListBlocks)->UseItem(i), &b, sizeof b);
    }
    for (int e = 0; e < elements; ++e) {
        std::snprintf(code, sizeof code, "L%03d", e % kLeaves);
        std::snprintf(ref, sizeof ref, "R%06d", e);
        c->AddElementToBlock(code, ref, 0, 600, 580, 720, 100);
    }
    std::mt19937 rng(11);
    for (int b = 0; b < kScripted; ++b) {
        std::string script;
        const int calls = 3 + int(rng() % 4);
        for (int k = 0; k < calls; ++k) {
            std::snprintf(code, sizeof code, k % 2 ? "!L%03d " : "L%03d(N2D) ",
                          int(rng() % kLeaves));
            script += code;
        }
        script += "@possible(L000,!L001)";
        std::snprintf(code, sizeof code, "S%04d", b);
        c->AddScriptBlock("SCR", code, script.c_str());
    }
    return c;
}

void BM_ExpandScripts(benchmark::State& state) {
    CATALOG* c = Build(int(state.range(0)));
    const int blocks = c->UseList(kCatListBlocks)->count;
    for (auto _ : state) {
        for (int b = kLeaves; b < blocks; ++b)
            benchmark::DoNotOptimize(c->ExpandBlockScript(b, 1, 1));
    }
    state.SetItemsProcessed(state.iterations() * (blocks - kLeaves));
    state.counters["blocks"] = blocks - kLeaves;
    c->Destroy();
    std::free(c);
}
BENCHMARK(BM_ExpandScripts)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
