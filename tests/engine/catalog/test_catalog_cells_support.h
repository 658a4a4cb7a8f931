// A catalogue built through the engine's own default items for the cell, view, property and
// flat-form tests, with the decimal separator pinned to a point.
#pragma once

#include "test_catalog_support.h"

#include "engine/base/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace celltest {

using cattest::Get16;
using cattest::Get32;
using cattest::Put16;
using cattest::Put32;

class CellCatalogue : public cattest::CatalogueTest {
  protected:
    void SetUp() override {
        SYSTEM_SetDecSep('.');
        cat_ = cattest::NewCatalogue();
    }
    void TearDown() override {
        cat_.reset();
        orvex::ForgetDecSep();
    }

    uint8_t* Item(int list, int rank) { return static_cast<uint8_t*>(c()->UseItem(list, rank)); }

    // A category at the end of list 5; its rank.
    int Category() {
        EXPECT_EQ(c()->InsertDefaultItem(5, 0, -1), 1);
        return c()->UseList(kCatListCategories)->count - 1;
    }
    // A block at the end of a category; its absolute rank.
    int Block(int category) {
        EXPECT_EQ(c()->InsertDefaultItem(9, category, -1), 1);
        return c()->ClusterAndItemToItem(kCatListBlocks, category,
                                         c()->GetClusterSize(kCatListBlocks, category, 0) - 1);
    }
    // An element at the end of a block; its absolute rank.
    int Element(int block) {
        EXPECT_EQ(c()->InsertDefaultItem(15, block, -1), 1);
        return c()->ClusterAndItemToItem(kCatListElements, block,
                                         c()->GetClusterSize(kCatListElements, block, 0) - 1);
    }
    int Append(int list) {
        EXPECT_EQ(c()->InsertDefaultItem(list, 0, -1), 1);
        return c()->UseList(list)->count - 1;
    }
    std::string Cell(int list, int type, int rank) {
        char text[256] = "junk";
        last_ = c()->GetCellText(list, type, -1, rank, text, sizeof text);
        return text;
    }
    int Set(int list, int type, int rank, const char* text) {
        return c()->SetCellText(list, type, -1, rank, text);
    }

    int last_ = 0;
};

} // namespace celltest
