// The VAT breakdown keywords of a 2,000-object scene whose objects fall in three headings of
// three VAT rates: the amount of each rate (every heading's totals once per rate) and the
// rate itself, with and without a scene-wide discount.
#include "engine/api/keyword_reader_scene.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kObjects = 2000;
// Multipliers rather than percentages: 1.055 adds 5.5 %. The index is also that of the heading
// carrying the rate, so an object's rate follows from its place in the list.
constexpr double kRates[3] = {1.2, 1.1, 1.055};

struct VatScene {
    SCENE* s;
    VatScene() {
        // The storage comes zeroed from calloc and no constructor runs: Create does the setting
        // up, and the destructor has to undo the two steps in reverse.
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        s->mmPerUnit = 1.0;
        s->Create();
        s->vatCoefficients[0] = s->vatCoefficients[1] = s->vatCoefficients[2] = kRates[0];
        s->priceDecimals = 2;
        s->salesCoefficient = 1.0;
        s->currencyRate = 1.0;
        for (int k = 0; k < 3; ++k) {
            HEADING h;
            std::memset(&h, 0, sizeof h);
            std::snprintf(h.name, sizeof h.name, "Rubrique %d", k + 1);
            h.topics[0] = -1;
            h.generic = -1;
            h.type = 1;
            // The heading's rate fills all three places of its vat member, copied as bytes at the
            // member's offset. The second heading thus holds 1.1 three times.
            const double v[3] = {kRates[k], kRates[k], kRates[k]};
            std::memcpy(reinterpret_cast<char*>(&h) + offsetof(HEADING, vat), v, sizeof v);
            s->UseMember(kMemberHeadings)->AddItem(&h);
        }
        // Each object added below gets one empty cluster here, so the list grows in step with the
        // objects.
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        for (int i = 0; i < kObjects; ++i) {
            OBJECT o;
            // The zeroing also ends the catalogue's name: the copy below writes the four letters
            // of "DEMO" and no terminator.
            std::memset(&o, 0, sizeof o);
            std::memcpy(o.catalog, "DEMO", 4);
            // The remainder is taken before the product, so seven references come round in turn,
            // from MB1P030 to MB1P060.
            std::snprintf(o.reference, sizeof o.reference, "MB1P%03d", 30 + i % 7 * 5);
            o.state = kObjCatalogued;
            o.blockFlags = kObjBlockPriced;
            o.mmPerUnit = 1.0;
            o.host = o.parent = -1;
            o.generic = -1;
            o.model = -1;
            // Objects go to the headings in turn: of the 2,000, the first two headings get 667
            // each and the third 666.
            o.heading = int16_t(i % 3);
            o.quantity = 100 + i % 4 * 50;
            o.pointValue = o.purchaseCoef = o.bottomCoef = o.defaultCoef = 1.0;
            // Prices run from 100 to 196 and start again every 97 objects. As 97 is not a multiple
            // of 3, the three headings do not keep to separate price ranges.
            o.price = o.grossPrice = o.refPrice = 100 + i % 97;
            o.purchasePrice[0] = o.purchasePrice[1] = o.price / 2;
            o.costPrice[0] = o.costPrice[1] = o.price / 2;
            o.order = i;
            o.id = 1000 + i;
            s->UseMember(kMemberObjects)->AddItem(&o);
            keys->AddCluster(nullptr, 0);
        }
    }
    ~VatScene() {
        s->Destroy();
        std::free(s);
    }
};

// The scene is built, and its discounts set, before the timed loop, so only the keyword calls are
// measured.
void Breakdown(benchmark::State& state, int id, bool discounted) {
    VatScene scene;
    if (discounted) {
        scene.s->discountPercent = 5;
        scene.s->discountAmount = 40;
    }
    VLIST answer;
    answer.Create(80, 1, 80);
    const char* args[3] = {"1,2", "2,2", "3,2"};
    for (auto _ : state) {
        for (const char* a : args) {
            // One list serves all the calls. Emptying it before each one, within the timed part,
            // keeps earlier answers from piling up in it.
            answer.Clear();
            benchmark::DoNotOptimize(orvex::GetSceneKeywordValue(scene.s, id, a, &answer));
        }
    }
    answer.Destroy();
    // An item is one keyword call, and an iteration makes three of them.
    state.SetItemsProcessed(int64_t(state.iterations()) * 3);
}

void BM_VatAmountOfEachRate(benchmark::State& state) {
    Breakdown(state, 4185, false);
}
void BM_VatAmountOfEachRateDiscounted(benchmark::State& state) {
    Breakdown(state, 4185, true);
}
void BM_VatPercentageOfEachRate(benchmark::State& state) {
    Breakdown(state, 4186, false);
}

BENCHMARK(BM_VatAmountOfEachRate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VatAmountOfEachRateDiscounted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VatPercentageOfEachRate)->Unit(benchmark::kMillisecond);

} // namespace
