// What the finish targets share: choice and finish type records added to a catalogue through
// its lists, and the small catalogue (a model with two finish types, a block with one) saved
// under a given name, loaded whole by the spool, with the object of its only element.
#pragma once

#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/object.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

inline void Put16(void* p, int at, int v) {
    const int16_t s = int16_t(v);
    std::memcpy(static_cast<char*>(p) + at, &s, 2);
}

// A model choice (list 32) or block choice (list 21) with an empty price list; `opens` is the
// finish type its first link opens (-1 for none).
inline void Choice(CATALOG* c, int list, const char* code, int opens = -1) {
    uint8_t rec[128] = {};
    std::strncpy(reinterpret_cast<char*>(rec), code, 30);
    std::strncpy(reinterpret_cast<char*>(rec) + 31, code, 8);
    for (int i = 0; i < 8; ++i)
        Put16(rec, 62 + 2 * i, -1);
    for (int i = 0; i < 6; ++i)
        Put16(rec, (list == 32 ? 102 : 93) + 2 * i, i == 0 ? opens : -1);
    Put16(rec, list == 32 ? 100 : 91, -1);
    LIST prices;
    std::memset(&prices, 0, sizeof prices);
    prices.Create(10, list == 32 ? c->GetModelPriceEntrySize() : c->GetChoicePriceEntrySize());
    std::memcpy(rec + kPriceListOffset, &prices, sizeof prices);
    c->UseList(list)->AddItem(rec);
}

// A model finish type (list 29) or block finish type (list 18) offering the finishes.
inline void Type(CATALOG* c, int list, const char* name, std::vector<int16_t> finishes,
                 uint8_t flags = 0) {
    uint8_t rec[32] = {};
    std::strncpy(reinterpret_cast<char*>(rec), name, 29);
    rec[31] = flags;
    c->UseList(list)->AddItem(rec);
    c->UseVList(list == 18 ? 20 : 31)->AddCluster(finishes.data(), int(finishes.size()));
}

// A model record (128 bytes, zeroed by the caller) with its name, code and number, and the
// eight shorts from byte 62 unset (-1).
inline void ModelRecord(uint8_t* model, const char* name, const char* code, int number) {
    std::strcpy(reinterpret_cast<char*>(model), name);
    std::strcpy(reinterpret_cast<char*>(model) + 31, code);
    for (int i = 0; i < 8; ++i)
        Put16(model, 62 + 2 * i, -1);
    Put16(model, 78, number);
}

// The catalogue `name` written into the private folder and loaded whole by the spool: model M1
// with fronts (WHITE, ASH) and handles (H1, H2), a block with a colour type (R, V) and one
// element; the object of that element with its model finishes.
inline OBJECT FinishObject(const char* name) {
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
    ModelRecord(model, "Model", "M1", 7);
    LIST modelPrices;
    std::memset(&modelPrices, 0, sizeof modelPrices);
    modelPrices.Create(10, c->GetModelPriceEntrySize());
    std::memcpy(model + kPriceListOffset, &modelPrices, sizeof modelPrices);
    c->UseList(kCatListModels)->AddItem(model);
    const int16_t types[] = {0, 1};
    c->UseVList(kCatListModelFinishTypeRanks)->AddCluster(types, 2);
    c->UseVList(kCatListModelTexts)->AddCluster(nullptr, 0);
    CATEGORY category;
    category.Init();
    std::strcpy(category.name, "Units");
    c->InsertItemInCluster(5, &category, 0, -1);
    BLOCK b;
    b.Init();
    b.finishTypes[0] = 0;
    char blockName[32] = "Unit";
    D2041(c, blockName, &b, nullptr, 0, 0);
    ELEMENT e;
    e.Init();
    e.SetReference("UNIT");
    e.width = 600;
    D2050(c, &e, 0, 0);
    const int saved = c->Save(Host(std::string(name) + ".CAT").c_str());
    if (saved != 1) std::fprintf(stderr, "save: %d\n", saved);
    FUZZ_CHECK(saved == 1);
    c->Destroy();
    std::free(c);
    const std::string ini = Host("engine.ini");
    WriteFile(ini, "[Catalogs]\nDir=" + Folder() + "\n");
    FUZZ_CHECK(D2012(ini.c_str()) == 1);
    FUZZ_CHECK(CATALOGSPOOL::AddCatalog(name, 1) == 1);
    OBJECT o;
    FUZZ_CHECK(o.InitFromCatalog(name, 0, 0, 0, 0, 0) == 1);
    o.blockFlags |= 0x0202;
    o.model = 0;
    return o;
}

} // namespace fuzz
