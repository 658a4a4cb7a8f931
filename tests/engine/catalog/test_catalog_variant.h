// A small priced catalogue built through the engine's own item calls: a category, block
// choices, block finish types, blocks, elements, models and model choices.
#pragma once

#include "test_catalog_support.h"

#include "engine/base/number.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace cattest {

// Builds catalogue records byte by byte and stores them through the catalogue's own item calls, so
// tests start from data that took the real insertion path. SetUp adds one category first because
// Block inserts into cluster 0 of list 9. The builders hand back ranks that feed the next ones:
// choice ranks go into a finish type, a finish type's rank into a block, a block's rank into its
// elements. The decimal separator is engine-wide state, so it is fixed to a point in SetUp and put
// back in TearDown.
class PricedCatalogue : public CatalogueTest {
  protected:
    void SetUp() override {
        cat_ = NewCatalogue();
        SYSTEM_SetDecSep('.');
        uint8_t category[35] = "Kitchen";
        ASSERT_EQ(c()->InsertItemInCluster(5, category, 0, 0), 1);
    }

    void TearDown() override { SYSTEM_ResetDecSep(); }

    int Count(int list) { return c()->UseList(list)->count; }

    // A block choice with the defaults of a new record; its rank.
    int Choice(const char* code, uint16_t flags, int32_t price = 0) {
        // The zeroed buffer gives every field not written below the value 0, and copying 30
        // characters at most leaves byte 30 as the terminator before the code at 31.
        uint8_t rec[128] = {};
        std::strncpy(reinterpret_cast<char*>(rec), code, 30);
        std::strncpy(reinterpret_cast<char*>(rec) + 31, code, 8);
        for (int at = 62; at < 84; at += 2)
            Put16(rec, at, -1);
        Put16(rec, 91, -1);
        for (int at = 93; at < 105; at += 2)
            Put16(rec, at, -1);
        // Copied as bytes because a byte array promises no alignment for 16-bit or 32-bit access.
        std::memcpy(rec + 40, &flags, 2);
        std::memcpy(rec + 84, &price, 4);
        rec[88] = 255;
        Put16(rec, 113, 1);
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_EQ(c()->AddItemInCluster(21, rec, 0), 1);
        // The rank holds only because the record was appended; after a failed add this would be
        // the rank of the previous last record.
        return Count(21) - 1;
    }
    // A block finish type offering the choices; its rank.
    int FinishType(std::initializer_list<int> choices, uint8_t flags = 0, uint8_t kind = 0,
                   const char* name = "T") {
        uint8_t rec[32] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 29);
        rec[30] = kind;
        rec[31] = flags;
        // A temporary list of two-byte ranks. With no choices it is passed empty, not as null, and
        // it is released here after the insertion.
        LIST data;
        data.Create(8, 2);
        for (int k : choices) {
            const int16_t v = int16_t(k);
            data.AddItem(&v);
        }
        EXPECT_EQ(c()->InsertItemInCluster(18, rec, &data, 0, -1), 1);
        data.Destroy();
        return Count(18) - 1;
    }
    // A block at the end of the category; its rank.
    int Block(uint16_t flags, int finishType = -1) {
        BLOCK b;
        std::memset(&b, 0, sizeof b);
        b.flags = flags;
        b.drawing2D = b.drawing3D = b.family = b.texture1 = -1;
        for (int k = 0; k < 8; ++k)
            b.finishTypes[k] = b.fixedChoices[k] = -1;
        for (int k = 0; k < 5; ++k)
            b.clearances[k] = -1;
        // Has to follow the loop, which sets all eight slots to -1; the default argument leaves
        // slot 0 at -1 too.
        b.finishTypes[0] = int16_t(finishType);
        EXPECT_EQ(c()->InsertItemInCluster(9, &b, 0, -1), 1);
        return Count(9) - 1;
    }
    // An element at a position of a block (-1: at the end).
    void Element(int block, const char* reference, int position = -1) {
        ELEMENT e;
        std::memset(&e, 0, sizeof e);
        std::strncpy(e.reference, reference, 15);
        e.choice = e.linkCategory = e.linkRank = -1;
        e.price = 0;
        EXPECT_EQ(c()->InsertItemInCluster(15, &e, block, position), 1);
    }
    // Numbers the references from 0: a prefix "R" with n = 3 gives R0, R1 and R2.
    void Elements(int block, int n, const char* prefix) {
        for (int i = 0; i < n; ++i)
            Element(block, (prefix + std::to_string(i)).c_str());
    }
    int Model(const char* code, int group = 0) {
        uint8_t rec[512] = {};
        // The add call receives no buffer size, so the list's record size is checked against the
        // buffer first.
        EXPECT_LE(c()->UseList(kCatListModels)->itemSize, int(sizeof rec));
        std::strncpy(reinterpret_cast<char*>(rec), code, 30);
        std::strncpy(reinterpret_cast<char*>(rec) + 31, code, 8);
        for (int at = 62; at < 78; at += 2)
            Put16(rec, at, -1);
        Put16(rec, 78, group);
        EXPECT_EQ(c()->AddItemInCluster(24, rec, 0), 1);
        return Count(24) - 1;
    }
    int ModelChoice(const char* code, uint16_t flags) {
        uint8_t rec[512] = {};
        EXPECT_LE(c()->UseList(kCatListModelChoices)->itemSize, int(sizeof rec));
        std::strncpy(reinterpret_cast<char*>(rec), code, 30);
        for (int at = 62; at < 78; at += 2)
            Put16(rec, at, -1);
        std::memcpy(rec + 40, &flags, 2);
        for (int at = 100; at < 114; at += 2)
            Put16(rec, at, -1);
        EXPECT_EQ(c()->AddItemInCluster(32, rec, 0), 1);
        return Count(32) - 1;
    }

    VARIANTBASE* Variant(int list, int rank) {
        return static_cast<VARIANTBASE*>(c()->UseList(list)->UseItem(rank));
    }
    int PriceCount(int list, int rank) { return Variant(list, rank)->GetList().count; }
    BLOCK BlockAt(int rank) {
        BLOCK b;
        // A copy, so a test can compare it with the record after later changes.
        std::memcpy(&b, c()->UseList(kCatListBlocks)->UseItem(rank), sizeof b);
        return b;
    }
    // The absolute rank of element i of a block.
    int ElementRank(int block, int i) {
        return c()->UseVList(kCatListElements)->ClusterAndItemToItem(block, i, 0);
    }
};

} // namespace cattest
