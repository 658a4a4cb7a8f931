// A small catalogue builder for the block, element, decor and price-row tests: categories,
// blocks and elements go in through the flat exports; finish types, choices and models through
// the item calls, with price lists brought to the wanted length by hand (the rows an element
// insertion adds belong to the price-list bookkeeping).
#pragma once

#include "test_catalog_support.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "platform/kernel/heap.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace cattest {

class BlockCatalogue : public CatalogueTest {
  protected:
    void SetUp() override {
        cat_ = NewCatalogue();
        orvex::ClearMessageBoxLog();
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        platform::HeapClearFailures();
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        CATALOG_SetSceneHooks(nullptr);
    }

    // A category at a position (-1: the end); its rank.
    int Category(const char* name, const char* code = "", int position = -1) {
        CATEGORY rec;
        rec.Init();
        std::strncpy(rec.name, name, sizeof rec.name - 1);
        rec.SetCode(code);
        EXPECT_EQ(c()->InsertItemInCluster(5, &rec, 0, position), 1);
        return position < 0 ? c()->UseList(kCatListCategories)->count - 1 : position;
    }
    // A block at the end of a category; its global rank.
    int Block(int category, const char* name, uint16_t flags = 0x001C, int firstType = -1,
              const char* code = "") {
        BLOCK b;
        b.Init();
        b.flags = flags;
        b.finishTypes[0] = int16_t(firstType);
        b.SetCode(code);
        char nameRec[32] = {};
        std::strncpy(nameRec, name, 31);
        EXPECT_EQ(D2041(c(), nameRec, &b, nullptr, category, Blocks(category)), 1);
        return CATALOG_BlockRank(c(), category, Blocks(category) - 1);
    }
    int Blocks(int category) { return c()->UseVList(kCatListBlocks)->GetClusterNb(category, 0); }
    BLOCK BlockAt(int global) {
        BLOCK b;
        std::memcpy(static_cast<void*>(&b), c()->UseList(kCatListBlocks)->UseItem(global),
                    sizeof b);
        return b;
    }
    void SetBlock(int global, const BLOCK& b) {
        std::memcpy(c()->UseList(kCatListBlocks)->UseItem(global), &b, sizeof b);
    }
    std::string BlockName(int category, int rank) {
        char name[40] = {};
        c()->GetItemName(name, kCatListBlocks, CATALOG_BlockRank(c(), category, rank), 0, 0, 32);
        return name;
    }
    static ELEMENT MakeElement(const char* reference, uint16_t flags = 0, int width = 0,
                               int depth = 0, int height = 0) {
        ELEMENT e;
        e.Init();
        e.SetReference(reference);
        e.flags |= flags;
        e.width = int16_t(width);
        e.depth = int16_t(depth);
        e.height = int16_t(height);
        return e;
    }
    void Element(int category, int rank, const char* reference, uint16_t flags = 0, int width = 0,
                 int depth = 0, int height = 0) {
        ELEMENT e = MakeElement(reference, flags, width, depth, height);
        EXPECT_EQ(D2050(c(), &e, category, rank), 1);
    }
    ELEMENT ElementAt(int category, int rank, int index) {
        ELEMENT e;
        e.Init();
        EXPECT_EQ(D2053(c(), &e, category, rank, index), 1);
        return e;
    }
    std::string Ref(const ELEMENT& e) { return std::string(e.reference, strnlen(e.reference, 31)); }
    std::vector<std::string> Refs(int category, int rank) {
        std::vector<std::string> out;
        const int block = CATALOG_BlockRank(c(), category, rank);
        for (int i = 0; i < CATALOG_BlockElementCount(c(), block); ++i) {
            ELEMENT e = ElementAt(category, rank, i);
            out.push_back(Ref(e) + (e.GetHandingText()[0] ? std::string("/") + e.GetHandingText()
                                                          : std::string()));
        }
        return out;
    }

    // A block choice (list 21) with a code; its rank.
    int Choice(const char* code, uint8_t byte40 = 0x80, int group = 0) {
        std::vector<uint8_t> rec(size_t(c()->UseList(kCatListBlockChoices)->itemSize), 0);
        std::strncpy(reinterpret_cast<char*>(rec.data()), code, 30);
        std::strncpy(reinterpret_cast<char*>(rec.data()) + 31, code, 8);
        rec[40] = byte40;
        Put16(rec.data(), 89, group);
        Put16(rec.data(), 91, -1);
        EXPECT_EQ(c()->AddItemInCluster(21, rec.data(), 0), 1);
        return c()->UseList(kCatListBlockChoices)->count - 1;
    }
    // A block finish type (list 18) offering the choices; its rank.
    int FinishType(const std::vector<int16_t>& choices, uint8_t flags = 0) {
        uint8_t rec[32] = {};
        std::strcpy(reinterpret_cast<char*>(rec), "type");
        rec[31] = flags;
        LIST ranks;
        ranks.Create(8, 2);
        for (int16_t r : choices)
            ranks.AddItem(&r);
        EXPECT_EQ(c()->InsertItemInCluster(18, rec, nullptr, &ranks, nullptr, 0, -1), 1);
        ranks.Destroy();
        return c()->UseList(kCatListBlockFinishTypes)->count - 1;
    }
    // A model (list 24) with a code and a group number; its rank.
    int Model(const char* code, int group) {
        std::vector<uint8_t> rec(size_t(c()->UseList(kCatListModels)->itemSize), 0);
        std::strncpy(reinterpret_cast<char*>(rec.data()), code, 30);
        std::strncpy(reinterpret_cast<char*>(rec.data()) + 31, code, 8);
        Put16(rec.data(), 78, group);
        EXPECT_EQ(c()->AddItemInCluster(24, rec.data(), 0), 1);
        return c()->UseList(kCatListModels)->count - 1;
    }
    // The price list of an item of list 21, 24 or 32, through an aligned copy.
    LIST Prices(int list, int item) {
        LIST prices;
        std::memcpy(static_cast<void*>(&prices),
                    static_cast<char*>(c()->UseList(list)->UseItem(item)) + kPriceListOffset,
                    sizeof prices);
        return prices;
    }
    // Gives a price list exactly n entries, entry i priced first + i; `tight` leaves it no
    // spare room, so that its next growth needs memory.
    void SetRows(int list, int item, int n, int32_t first, bool tight = false) {
        char* stored = static_cast<char*>(c()->UseList(list)->UseItem(item));
        LIST prices = Prices(list, item);
        prices.Clear();
        if (tight && n > 0) {
            const int size = prices.itemSize;
            prices.Destroy();
            prices.Create(n, size);
        }
        std::vector<uint8_t> entry(size_t(prices.itemSize), 0);
        for (int i = 0; i < n; ++i) {
            const int32_t price = first + i;
            std::memcpy(entry.data(), &price, 4);
            ASSERT_EQ(prices.AddItem(entry.data()), 1);
        }
        std::memcpy(stored + kPriceListOffset, static_cast<const void*>(&prices), sizeof prices);
    }
    std::vector<int32_t> Rows(int list, int item) {
        LIST prices = Prices(list, item);
        std::vector<int32_t> out;
        for (int i = 0; i < prices.count; ++i) {
            int32_t v;
            std::memcpy(&v, prices.UseItem(i), 4);
            out.push_back(v);
        }
        return out;
    }
};

} // namespace cattest
