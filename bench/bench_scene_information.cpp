// The scene information exports over a kitchen of 2,000 demo articles (and its walls, door
// and window): the object list of every object, of all headings merged or not, the parent
// list of all headings, the list of a supplier, and every countable object asked for by rank.
// Each list is one walk of the scene; asking for every countable object walks it once per
// object asked.
#include "bench/bench_kitchen.h"

#include "engine/api/exports/scene_headings.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/session.h"
#include "engine/model/tables/suplist.h"
#include "engine/model/scene/heading.h"
#include "platform/kernel/paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kArticles = 2000;

// The kitchen, its articles in one heading and the demo supplier list bound to it, in the
// default session's place for as long as a benchmark runs.
struct SessionKitchen {
    BenchKitchen kitchen{kArticles};
    SUPLIST suppliers;
    bool ok = false;

    SessionKitchen() {
        suppliers.Create();
        if (!kitchen.Ok()) return;
        const std::string file = platform::EnginePath(std::string(ORVEX_DEMO_DATA) + "/veltura.sup");
        if (suppliers.Load(file.c_str()) != 1) return;
        SCENE* s = kitchen.s;
        s->SetConfig(nullptr, nullptr, &suppliers);
        HEADING h;
        std::memset(&h, 0, sizeof h);
        std::snprintf(h.name, sizeof h.name, "Meubles");
        for (int8_t& t : h.topics)
            t = -1;
        h.generic = -1;
        if (!s->UseMember(kMemberHeadings)->AddItem(&h)) return;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            s->UseObject(r)->heading = 0;
        ok = true;
    }
    ~SessionKitchen() { suppliers.Destroy(); }
};

SessionKitchen& Kitchen() {
    // Built once and kept to the program's end: the engine's state is torn down before the
    // program's statics, and a scene cannot be released after it.
    static auto* k = new SessionKitchen;
    return *k;
}

// Runs the benchmark with the kitchen as the default session's scene.
template <class F> void InKitchen(benchmark::State& state, F body) {
    SessionKitchen& k = Kitchen();
    if (!k.ok) {
        state.SkipWithError("the demo kitchen could not be built");
        return;
    }
    IDATA* session = SDK_DefaultSession();
    SCENE* former = session->scene;
    session->scene = k.kitchen.s;
    body(k);
    session->scene = former;
    state.counters["objects"] = k.kitchen.Objects();
}

void BM_HeadingListOfEveryObject(benchmark::State& state) {
    InKitchen(state, [&](SessionKitchen&) {
        for (auto _ : state)
            benchmark::DoNotOptimize(SH0000(0, -3, 0));
    });
}
BENCHMARK(BM_HeadingListOfEveryObject)->Unit(benchmark::kMillisecond);

void BM_HeadingListOfAllHeadings(benchmark::State& state) {
    const int factorized = int(state.range(0));
    InKitchen(state, [&](SessionKitchen&) {
        for (auto _ : state)
            benchmark::DoNotOptimize(SH0000(0, -1, factorized));
    });
}
BENCHMARK(BM_HeadingListOfAllHeadings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HeadingParentList(benchmark::State& state) {
    InKitchen(state, [&](SessionKitchen&) {
        for (auto _ : state)
            benchmark::DoNotOptimize(SH1000(0, -1, 0));
    });
}
BENCHMARK(BM_HeadingParentList)->Unit(benchmark::kMillisecond);

void BM_SupplierList(benchmark::State& state) {
    InKitchen(state, [&](SessionKitchen&) {
        for (auto _ : state)
            benchmark::DoNotOptimize(SSP000(0, "VELTURA", -1, 0));
    });
}
BENCHMARK(BM_SupplierList)->Unit(benchmark::kMillisecond);

void BM_EveryCountableObjectByRank(benchmark::State& state) {
    InKitchen(state, [&](SessionKitchen&) {
        const int n = SS0009(0);
        for (auto _ : state)
            for (int r = 0; r < n; ++r)
                benchmark::DoNotOptimize(SS0011(0, r));
        state.counters["countable"] = n;
    });
}
BENCHMARK(BM_EveryCountableObjectByRank)->Unit(benchmark::kMillisecond);

} // namespace
