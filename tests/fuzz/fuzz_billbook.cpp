// Billbook lines as a scene file holds them: ten 55-byte lines and a total from the input,
// spread, re-totalled, their percentages recomputed, filled from templates; and a planned date.
#include "engine/model/tables/billbook.h"
#include "engine/base/plandate.h"
#include "engine/base/list.h"
#include "tests/fuzz/fuzz_support.h"

#include <array>
#include <cstring>

namespace {

// The bytes follow the order in which the fuzz target takes them: lines, total, date. The shares
// add up to 100, but 30 % of 100001 is 30000.3, so rounding comes into play.
void WriteSeeds(const std::string& dir) {
    std::array<BILLBOOK, 10> lines{};
    std::strcpy(lines[0].name, "Acompte");
    lines[0].percentage = 30;
    std::strcpy(lines[1].name, "Solde");
    lines[1].percentage = 70;
    std::string bytes(reinterpret_cast<const char*>(lines.data()), sizeof lines);
    const int32_t total = 100001;
    bytes.append(reinterpret_cast<const char*>(&total), 4);
    PLANDATE p{};
    p.SetWeek(7, 2026);
    bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    fuzz::Seed(dir, "billbook.bin", bytes);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    std::array<BILLBOOK, 10> lines{};
    int32_t total = 0;
    PLANDATE plan{};
    size_t at = 0;
    auto take = [&](void* to, size_t n) {
        // A short input fills only what it can and leaves the rest zero: with 552 bytes the lines
        // take 550 and the total gets its first two.
        const size_t k = std::min(n, size - at);
        std::memcpy(to, data + at, k);
        at += k;
    };
    take(lines.data(), sizeof lines);
    take(&total, sizeof total);
    take(&plan, sizeof plan);
    for (int round : {0, 1}) {
        BILLBOOK::SetRoundToUnits(round);
        // The calls change the lines, so each rounding mode starts from a fresh copy of the input.
        std::array<BILLBOOK, 10> work = lines;
        work[0].Spread(total);
        work[0].SetTotal(total / 3);
        work[0].ComputePercentages();
        work[0].GetRemainder(total);
        LIST templates;
        templates.Create(2, 37);
        // The same bytes serve as templates, cut into 37-byte records: 550 / 37 gives 14, and the
        // last 32 bytes go unused.
        templates.AddItems(lines.data(), int(sizeof lines / 37));
        work[0].InitFromSetup(total, &templates);
        templates.Destroy();
    }
    BILLBOOK::SetRoundToUnits(1);
    char text[64];
    plan.ToText(text, sizeof text);
    FUZZ_CHECK(std::strlen(text) < sizeof text);
    plan.Validate();
    int32_t week = 0, year = 0;
    // The date may hold arbitrary bytes, so SetWeek receives whatever week and year GetWeek drew
    // from them.
    plan.GetWeek(&week, &year);
    plan.SetWeek(week, year);
    return 0;
}
