// A fixture for the finish and element tests: the demo catalogue loaded whole into the spool,
// and small additions made to it through the catalogue's editing calls (a category with its
// own blocks and elements, block and model finish types with their choices, models, prices
// per variant, block calls).
#pragma once

#include "engine/model/scene/object.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/support/demo_data.h"

#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace finishtest {

inline void Put16(void* p, int at, int v) {
    const int16_t s = int16_t(v);
    std::memcpy(static_cast<char*>(p) + at, &s, 2);
}
inline void Put32(void* p, int at, int32_t v) {
    std::memcpy(static_cast<char*>(p) + at, &v, 4);
}

// A list of shorts holding the items; the caller destroys it.
inline LSSHORT Shorts(const std::vector<int16_t>& items = {}) {
    LSSHORT l;
    std::memset(&l, 0, sizeof l);
    l.Create(kLsShortStep, 2);
    l.SetItems(items.data(), int(items.size()));
    return l;
}

inline std::vector<int16_t> Items(const LSSHORT& l) {
    std::vector<int16_t> out(size_t(l.count));
    for (int i = 0; i < l.count; ++i)
        l.GetItem(&out[size_t(i)], i, 0);
    return out;
}

// The engine's decimal separator set to "." for the test, and the one before put back.
class DecimalPoint {
  public:
    DecimalPoint() : former_(SYSTEM_UseDecSep()[0]) { SYSTEM_SetDecSep('.'); }
    ~DecimalPoint() { SYSTEM_SetDecSep(former_); }
    DecimalPoint(const DecimalPoint&) = delete;
    DecimalPoint& operator=(const DecimalPoint&) = delete;

  private:
    char former_;
};

class DemoFinishes : public DemoCatalogue {
  protected:
    void SetUp() override {
        DemoCatalogue::SetUp();
        if (HasFatalFailure()) return;
        // The additions below keep each clustered list and its clusters in step.
        ASSERT_EQ(c_->UseVList(kCatListModelFinishTypeRanks)->clusters.count,
                  c_->UseList(kCatListModels)->count);
        ASSERT_EQ(c_->UseVList(kCatListModelFinishTypeChoices)->clusters.count,
                  c_->UseList(kCatListModelFinishTypes)->count);
        CATEGORY rec;
        rec.Init();
        std::strcpy(rec.name, "Tests");
        ASSERT_EQ(c_->InsertItemInCluster(5, &rec, 0, -1), 1);
        cat_ = c_->UseList(kCatListCategories)->count - 1;
    }

    // A block of the test category; its index within the category.
    int Block(uint16_t flags, const char* code = "", int firstType = -1, int maxWidth = 0,
              int firstDefault = -1) {
        BLOCK b;
        b.Init();
        b.flags = flags;
        b.finishTypes[0] = int16_t(firstType);
        b.fixedChoices[0] = int16_t(firstDefault);
        b.maxWidth = int16_t(maxWidth);
        b.SetCode(code);
        char name[32] = "block";
        const int n = c_->UseVList(kCatListBlocks)->GetClusterNb(cat_, 0);
        EXPECT_EQ(D2041(c_, name, &b, nullptr, cat_, n), 1);
        return n;
    }
    int BlockRank(int index) { return CATALOG_BlockRank(c_, cat_, index); }
    BLOCK* UseBlock(int index) {
        return static_cast<BLOCK*>(c_->UseList(kCatListBlocks)->UseItem(BlockRank(index)));
    }
    // An element at the end of a block; its index.
    int Element(int block, const char* reference, uint16_t flags, int width, int depth, int height,
                int choice = -1) {
        ELEMENT e;
        e.Init();
        e.SetReference(reference);
        e.flags |= flags;
        e.width = int16_t(width);
        e.depth = int16_t(depth);
        e.height = int16_t(height);
        e.choice = int16_t(choice);
        EXPECT_EQ(D2050(c_, &e, cat_, block), 1);
        return CATALOG_BlockElementCount(c_, BlockRank(block)) - 1;
    }
    static LIST PriceList(int entrySize, const std::vector<int32_t>& prices) {
        LIST l;
        std::memset(&l, 0, sizeof l);
        l.Create(10, entrySize);
        std::vector<uint8_t> entry(size_t(entrySize), 0);
        for (int32_t p : prices) {
            std::fill(entry.begin(), entry.end(), 0);
            Put32(entry.data(), 0, p);
            if (entrySize == 32) Put32(entry.data(), 22, kNoPrice);
            l.AddItem(entry.data());
        }
        return l;
    }
    // A block choice; prices per variant when given (kNoPrice for none); its rank.
    int BlockChoice(const char* code, const std::vector<int32_t>& prices = {},
                    int32_t fixedPrice = 100, int link = -1) {
        EXPECT_EQ(c_->UseList(kCatListBlockChoices)->itemSize, 128);
        std::array<uint8_t, 128> rec{};
        std::strncpy(reinterpret_cast<char*>(rec.data()), code, 30);
        std::strncpy(reinterpret_cast<char*>(rec.data()) + 31, code, 8);
        rec[40] = prices.empty() ? 0 : 0x80;
        for (int i = 0; i < 8; ++i)
            Put16(rec.data(), 62 + 2 * i, -1);
        for (int i = 0; i < 6; ++i)
            Put16(rec.data(), 93 + 2 * i, -1);
        Put32(rec.data(), 84, fixedPrice);
        Put16(rec.data(), 91, link);
        LIST l = PriceList(c_->GetChoicePriceEntrySize(), prices);
        std::memcpy(rec.data() + kPriceListOffset, &l, sizeof l);
        EXPECT_EQ(c_->UseList(kCatListBlockChoices)->AddItem(rec.data()), 1);
        return c_->UseList(kCatListBlockChoices)->count - 1;
    }
    // A block finish type offering the choices; its rank.
    int BlockType(const std::vector<int16_t>& choices, uint8_t kind = 0) {
        uint8_t rec[32] = {};
        std::strcpy(reinterpret_cast<char*>(rec), "type");
        rec[30] = kind;
        EXPECT_EQ(c_->UseList(kCatListBlockFinishTypes)->AddItem(rec), 1);
        EXPECT_EQ(c_->UseVList(kCatListBlockFinishTypeChoices)
                      ->AddCluster(choices.data(), int(choices.size())),
                  1);
        return c_->UseList(kCatListBlockFinishTypes)->count - 1;
    }
    // A model choice; its rank.
    int ModelChoice(const char* code, const std::vector<int32_t>& prices = {},
                    int32_t fixedPrice = 100, int link = -1, int opens = -1) {
        EXPECT_EQ(c_->UseList(kCatListModelChoices)->itemSize, 128);
        std::array<uint8_t, 128> rec{};
        std::strncpy(reinterpret_cast<char*>(rec.data()), code, 30);
        std::strncpy(reinterpret_cast<char*>(rec.data()) + 31, code, 8);
        const uint16_t flags = prices.empty() ? 0 : 0x0400;
        std::memcpy(rec.data() + 40, &flags, 2);
        for (int i = 0; i < 8; ++i)
            Put16(rec.data(), 62 + 2 * i, -1);
        Put32(rec.data(), 78, fixedPrice);
        Put16(rec.data(), 100, link);
        for (int i = 0; i < 6; ++i)
            Put16(rec.data(), 102 + 2 * i, i == 0 ? opens : -1);
        LIST l = PriceList(c_->GetModelPriceEntrySize(), prices);
        std::memcpy(rec.data() + kPriceListOffset, &l, sizeof l);
        EXPECT_EQ(c_->UseList(kCatListModelChoices)->AddItem(rec.data()), 1);
        return c_->UseList(kCatListModelChoices)->count - 1;
    }
    // A model finish type offering the choices; its rank.
    int ModelType(const char* name, const std::vector<int16_t>& choices, uint8_t kind = 0) {
        uint8_t rec[32] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 29);
        rec[30] = kind;
        EXPECT_EQ(c_->UseList(kCatListModelFinishTypes)->AddItem(rec), 1);
        EXPECT_EQ(c_->UseVList(kCatListModelFinishTypeChoices)
                      ->AddCluster(choices.data(), int(choices.size())),
                  1);
        return c_->UseList(kCatListModelFinishTypes)->count - 1;
    }
    // A model with its finish types; its rank.
    int Model(const char* code, int number, const std::vector<int16_t>& types,
              const std::vector<int32_t>& prices = {}) {
        EXPECT_EQ(c_->UseList(kCatListModels)->itemSize, 128);
        std::array<uint8_t, 128> rec{};
        std::strncpy(reinterpret_cast<char*>(rec.data()), code, 30);
        std::strncpy(reinterpret_cast<char*>(rec.data()) + 31, code, 8);
        for (int i = 0; i < 8; ++i)
            Put16(rec.data(), 62 + 2 * i, -1);
        Put16(rec.data(), 78, number);
        LIST l = PriceList(c_->GetModelPriceEntrySize(), prices);
        std::memcpy(rec.data() + kPriceListOffset, &l, sizeof l);
        EXPECT_EQ(c_->UseList(kCatListModels)->AddItem(rec.data()), 1);
        EXPECT_EQ(
            c_->UseVList(kCatListModelFinishTypeRanks)->AddCluster(types.data(), int(types.size())),
            1);
        if (c_->UseVList(kCatListModelTexts)->clusters.count < c_->UseList(kCatListModels)->count) {
            EXPECT_EQ(c_->UseVList(kCatListModelTexts)->AddCluster(nullptr, 0), 1);
        }
        return c_->UseList(kCatListModels)->count - 1;
    }
    // An object of an element of the test category, with the given block flags.
    OBJECT Object(int block, int element) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, block, element, 0, 0), 1);
        return o;
    }

    int cat_ = -1;
};

} // namespace finishtest
