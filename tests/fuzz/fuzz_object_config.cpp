// The finish configuration of an object as outside clients give it: a position text applied
// line after line to an object of a small catalogue (a model with two finish types, a block
// with one), and an option-id text with its positions read back into choice ids. Input: the
// position text, optionally followed by "|" and an option-id text.
#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/scene/object.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "lines.txt", "0,1,0,1");
    fuzz::Seed(dir, "ids.txt", "0,1,1|-1,10000,10001,20000");
    fuzz::Seed(dir, "beyond.txt", "0,7,-1,99999999999,1,,,");
    fuzz::Seed(dir, "empty.txt", "");
}

void Put16(void* p, int at, int v) {
    const int16_t s = int16_t(v);
    std::memcpy(static_cast<char*>(p) + at, &s, 2);
}

void Choice(CATALOG* c, int list, const char* code) {
    uint8_t rec[128] = {};
    std::strncpy(reinterpret_cast<char*>(rec), code, 30);
    std::strncpy(reinterpret_cast<char*>(rec) + 31, code, 8);
    for (int i = 0; i < 8; ++i)
        Put16(rec, 62 + 2 * i, -1);
    for (int i = 0; i < 6; ++i)
        Put16(rec, (list == 32 ? 102 : 93) + 2 * i, -1);
    Put16(rec, list == 32 ? 100 : 91, -1);
    LIST prices;
    std::memset(&prices, 0, sizeof prices);
    prices.Create(10, list == 32 ? c->GetModelPriceEntrySize() : c->GetChoicePriceEntrySize());
    std::memcpy(rec + kPriceListOffset, &prices, sizeof prices);
    c->UseList(list)->AddItem(rec);
}

void Type(CATALOG* c, int list, const char* name, std::vector<int16_t> finishes) {
    uint8_t rec[32] = {};
    std::strncpy(reinterpret_cast<char*>(rec), name, 29);
    c->UseList(list)->AddItem(rec);
    c->UseVList(list == 18 ? 20 : 31)->AddCluster(finishes.data(), int(finishes.size()));
}

// The catalogue "FC" written into the private folder and loaded whole by the spool; the
// object of its only element with its model finishes.
const OBJECT& Object() {
    static OBJECT object = [] {
        auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        c->Create();
        Choice(c, 32, "WHITE");
        Choice(c, 32, "ASH");
        Choice(c, 32, "H1");
        Choice(c, 32, "H2");
        Type(c, 29, "Fronts", {0, 1});
        Type(c, 29, "Handles", {2, 3});
        Choice(c, 21, "R");
        Choice(c, 21, "V");
        Type(c, 18, "Colour", {0, 1});
        uint8_t model[128] = {};
        std::strcpy(reinterpret_cast<char*>(model), "Model");
        std::strcpy(reinterpret_cast<char*>(model) + 31, "M1");
        for (int i = 0; i < 8; ++i)
            Put16(model, 62 + 2 * i, -1);
        Put16(model, 78, 7);
        LIST modelPrices;
        std::memset(&modelPrices, 0, sizeof modelPrices);
        modelPrices.Create(10, c->GetModelPriceEntrySize());
        std::memcpy(model + kPriceListOffset, &modelPrices, sizeof modelPrices);
        c->UseList(24)->AddItem(model);
        const int16_t types[] = {0, 1};
        c->UseVList(26)->AddCluster(types, 2);
        c->UseVList(28)->AddCluster(nullptr, 0);
        CATEGORY category;
        category.Init();
        std::strcpy(category.name, "Units");
        c->InsertItemInCluster(5, &category, 0, -1);
        BLOCK b;
        b.Init();
        b.finishTypes[0] = 0;
        char name[32] = "Unit";
        D2041(c, name, &b, nullptr, 0, 0);
        ELEMENT e;
        e.Init();
        e.SetReference("UNIT");
        e.width = 600;
        D2050(c, &e, 0, 0);
        const int saved = c->Save(fuzz::Host("FC.CAT").c_str());
        if (saved != 1) std::fprintf(stderr, "save: %d\n", saved);
        FUZZ_CHECK(saved == 1);
        c->Destroy();
        std::free(c);
        const std::string ini = fuzz::Host("engine.ini");
        fuzz::WriteFile(ini, "[Catalogs]\nDir=" + fuzz::Folder() + "\n");
        FUZZ_CHECK(D2012(ini.c_str()) == 1);
        FUZZ_CHECK(CATALOGSPOOL::AddCatalog("FC", 1) == 1);
        OBJECT o;
        FUZZ_CHECK(o.InitFromCatalog("FC", 0, 0, 0, 0, 0) == 1);
        o.blockFlags |= 0x0202;
        o.model = 0;
        return o;
    }();
    return object;
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const OBJECT& model = Object();
    // Each text exactly as long as its part of the input, so that a read past its end is
    // caught.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t bar = input.find('|');
    std::vector<char> positions(data, data + (bar == std::string::npos ? size : bar));
    positions.push_back(0);
    std::vector<char> ids(bar == std::string::npos ? data + size : data + bar + 1, data + size);
    ids.push_back(0);
    fuzz::HeapGuard guard;

    OBJECT o = model;
    FUZZ_CHECK(o.SetFinishesConfigFromText(positions.data()) == 1);
    FUZZ_CHECK(o.model >= -1 && o.model <= 0);
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        FUZZ_CHECK(o.modelChoices[i] >= -1 && o.modelChoices[i] <= 3);
        FUZZ_CHECK(o.blockChoices[i] >= -1 && o.blockChoices[i] <= 1);
    }
    // The configuration written applies back to the same finishes.
    std::vector<char> idText(OBJECT::kConfigTextSize), positionText(OBJECT::kConfigTextSize);
    FUZZ_CHECK(o.GetFinishesConfigText(idText.data(), positionText.data()) == 1);
    OBJECT again = model;
    again.SetFinishesConfigFromText(positionText.data());
    FUZZ_CHECK(again.model == o.model);
    FUZZ_CHECK(std::memcmp(again.modelChoices, o.modelChoices, sizeof o.modelChoices) == 0);
    FUZZ_CHECK(std::memcmp(again.blockChoices, o.blockChoices, sizeof o.blockChoices) == 0);

    LSSHORT idList, values;
    std::memset(&idList, 0, sizeof idList);
    std::memset(&values, 0, sizeof values);
    idList.Create(kLsShortStep, 2);
    values.Create(kLsShortStep, 2);
    FUZZ_CHECK(model.ParseConfigPositions(&idList, &values, ids.data(), positions.data()) == 1);
    char small[64];
    FUZZ_CHECK(model.ConfigToText(&idList, &values, small, positionText.data(), sizeof small) == 1);
    FUZZ_CHECK(std::strlen(small) < sizeof small);
    idList.Destroy();
    values.Destroy();
    return 0;
}
