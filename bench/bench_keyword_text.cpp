// Keyword expansion of estimate templates: a template of about 100 KB holding 2,000
// expressions on a scene of 500 objects, and the same template at a quarter, a half and twice
// the size, so that the time is seen to grow with the text and the expressions, not with the
// output already written (the output is never copied again per expression).
#include "bench_scene.h"

#include "engine/api/keyword_engine.h"
#include "engine/base/list.h"
#include "engine/model/scene/scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Plain text around customer-file expressions, expressions that stay as written and at signs
// that open no expression: about 50 bytes of template per expression.
std::string Template(int expressions) {
    static const char* const kPieces[] = {
        "Client : @Base.CustomerName() @Base.CustomerFirstName(), présenté ci-dessous avec ses "
        "options\r\n",
        "Livraison à @Base.DeliveryCity() (@Base.DeliveryZIP()), au rez-de-chaussée, côté cour\r\n",
        "Devis n° @Base.EstimateNumber(), version @Base.EstimateVersion(), valable un mois à "
        "compter de ce jour\r\n",
        "Contact : mail@example.com, @Base.Unknown() reste tel quel, comme @Base.CustomerCity() et "
        "la suite\r\n",
    };
    std::string text;
    int n = 0;
    for (int i = 0; n < expressions; ++i) {
        const char* piece = kPieces[i % 4];
        text += piece;
        for (const char* p = piece; (p = std::strstr(p, "@Base.")) != nullptr; ++p)
            ++n;
    }
    return text;
}

void BM_ExpandTemplate(benchmark::State& state) {
    BenchScene scene;
    for (int i = 0; i < 500; ++i)
        scene.AddCabinet(700 * (i % 25), 700 * (i / 25));
    SCENE* s = scene.s;
    std::snprintf(s->customer.name, sizeof s->customer.name, "Martin");
    std::snprintf(s->customer.firstName, sizeof s->customer.firstName, "Claire");
    std::snprintf(s->customerAddress.city, sizeof s->customerAddress.city, "Paris");
    std::snprintf(s->estimateNumber, sizeof s->estimateNumber, "D-2026-001");
    const std::string text = Template(int(state.range(0)));
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    for (auto _ : state) {
        if (!orvex::ParseLine(s, text.c_str(), &out)) state.SkipWithError("memory");
        benchmark::DoNotOptimize(out.UseItems());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetComplexityN(int64_t(text.size()));
    state.counters["bytes"] = double(text.size());
    out.Destroy();
}
BENCHMARK(BM_ExpandTemplate)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);

} // namespace
