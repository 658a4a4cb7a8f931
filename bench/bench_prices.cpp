// Per-variant prices: one price of one element read through its block's offset (by model and
// by option), and the bookkeeping of an element inserted and removed again, in a catalogue of
// state.range(0) priced blocks of 20 elements each.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_variant.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kElementsPerBlock = 20;
constexpr int kModels = 10;
constexpr int kFinishes = 8;

// A catalogue built in memory for one benchmark run. It holds two equal halves of blocks, the
// first priced by model and the second by option, so both ways of reading a price meet the same
// number of elements. The constructor goes from the referenced records to those that refer to
// them: models and choices, then the finish type listing the choices, then the blocks, each
// followed by its elements.
struct Priced {
    CATALOG* c = nullptr;
    int firstOptionElement = 0;

    explicit Priced(int blocks) {
        c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        c->Create();
        uint8_t category[35] = "C";
        c->InsertItemInCluster(5, category, 0, 0);
        for (int m = 0; m < kModels; ++m) {
            uint8_t model[512] = {};
            for (int at = 62; at < 78; at += 2)
                orvex::ItemPut<int16_t>(model, at, -1);
            c->AddItemInCluster(24, model, 0);
        }
        // Ranks 0 to 7 of the choices added in the loop, kept as 16-bit items; the finish type
        // inserted below takes them as its list, so it offers one variant for each finish.
        LIST ranks;
        ranks.Create(16, 2);
        for (int f = 0; f < kFinishes; ++f) {
            uint8_t choice[128] = {};
            orvex::ItemPut<uint16_t>(choice, 40, kBlockChoicePerArticle);
            for (int at = 62; at < 84; at += 2)
                orvex::ItemPut<int16_t>(choice, at, -1);
            orvex::ItemPut<int16_t>(choice, 91, -1);
            for (int at = 93; at < 105; at += 2)
                orvex::ItemPut<int16_t>(choice, at, -1);
            c->AddItemInCluster(21, choice, 0);
            const int16_t r = int16_t(f);
            ranks.AddItem(&r);
        }
        uint8_t type[32] = "T";
        c->InsertItemInCluster(18, type, &ranks, 0, -1);
        ranks.Destroy();
        // With blocks = 10, blocks 0 to 9 are priced by model and blocks 10 to 19 by option.
        for (int b = 0; b < 2 * blocks; ++b) {
            BLOCK block;
            std::memset(&block, 0, sizeof block);
            const bool byModel = b < blocks;
            block.flags = uint16_t(BLOCKF_PRICED | (byModel ? BLOCKF_MODEL_PRICES : 0));
            block.drawing2D = block.drawing3D = block.family = block.texture1 = -1;
            for (int k = 0; k < 8; ++k)
                block.finishTypes[k] = block.fixedChoices[k] = -1;
            for (int k = 0; k < 5; ++k)
                block.clearances[k] = -1;
            // Zero is the rank of the one finish type, while -1 leaves a slot without a type; a
            // block priced by option therefore has kFinishes variants.
            if (!byModel) block.finishTypes[0] = 0;
            c->InsertItemInCluster(9, &block, 0, -1);
            for (int e = 0; e < kElementsPerBlock; ++e) {
                ELEMENT element;
                std::memset(&element, 0, sizeof element);
                element.choice = element.linkCategory = element.linkRank = -1;
                c->AddItemInCluster(15, &element, b);
            }
        }
        // First element of the second half: with 10 blocks a half, elements 0 to 199 are priced by
        // model and 200 to 399 by option.
        firstOptionElement = blocks * kElementsPerBlock;
    }
    ~Priced() {
        c->Destroy();
        std::free(c);
    }
};

void ReadPrices(benchmark::State& state, bool byModel) {
    Priced p(int(state.range(0)));
    std::mt19937 rng(11);
    // Elements in one half, not in the whole catalogue.
    const int n = int(state.range(0)) * kElementsPerBlock;
    for (auto _ : state) {
        // The draw stays in the half that matches byModel, and the variant below its number of
        // variants: 0 to 9 for models, 0 to 7 for finishes. The fixed seed repeats the same
        // sequence in each run, and the draws are part of the measured time.
        const int element = (byModel ? 0 : p.firstOptionElement) + int(rng() % unsigned(n));
        const int variant = int(rng() % unsigned(byModel ? kModels : kFinishes));
        benchmark::DoNotOptimize(p.c->GetElementPriceField(element, variant, kPriceFieldPrice));
    }
}

void BM_PriceByModel(benchmark::State& state) {
    ReadPrices(state, true);
}
void BM_PriceByOption(benchmark::State& state) {
    ReadPrices(state, false);
}

// An element inserted at the head of the first model-priced block and removed again: every
// model list and every later block's offset moves twice.
void BM_ElementInsertRemove(benchmark::State& state) {
    Priced p(int(state.range(0)));
    ELEMENT element;
    std::memset(&element, 0, sizeof element);
    element.choice = element.linkCategory = element.linkRank = -1;
    for (auto _ : state) {
        // The pair leaves the element count as it was, so each iteration works on a catalogue of
        // the same size.
        p.c->InsertItemInCluster(15, &element, 0, 0);
        p.c->RemoveItemsInCluster(15, 0, 0, 1);
    }
}

} // namespace

BENCHMARK(BM_PriceByModel)->Arg(10)->Arg(100)->Arg(500);
BENCHMARK(BM_PriceByOption)->Arg(10)->Arg(100)->Arg(500);
BENCHMARK(BM_ElementInsertRemove)->Arg(10)->Arg(100)->Arg(500);
