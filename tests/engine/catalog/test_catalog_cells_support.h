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

inline int16_t Get16(const void* p, int at) {
    int16_t v;
    std::memcpy(&v, static_cast<const char*>(p) + at, 2);
    return v;
}
inline void Put16(void* p, int at, int v) {
    const int16_t s = int16_t(v);
    std::memcpy(static_cast<char*>(p) + at, &s, 2);
}
inline int32_t Get32(const void* p, int at) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(p) + at, 4);
    return v;
}
inline void Put32(void* p, int at, int32_t v) {
    std::memcpy(static_cast<char*>(p) + at, &v, 4);
}

class CellCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        SYSTEM_SetDecSep('.');
        cat_ = cattest::NewCatalogue();
    }
    void TearDown() override {
        cat_.reset();
        orvex::ForgetDecSep();
    }

    CATALOG* c() { return cat_.get(); }

    uint8_t* Item(int list, int rank) { return static_cast<uint8_t*>(c()->UseItem(list, rank)); }

    // A category at the end of list 5; its rank.
    int Category() {
        EXPECT_EQ(c()->InsertDefaultItem(5, 0, -1), 1);
        return c()->UseList(5)->count - 1;
    }
    // A block at the end of a category; its absolute rank.
    int Block(int category) {
        EXPECT_EQ(c()->InsertDefaultItem(9, category, -1), 1);
        return c()->ClusterAndItemToItem(9, category, c()->GetClusterSize(9, category, 0) - 1);
    }
    // An element at the end of a block; its absolute rank.
    int Element(int block) {
        EXPECT_EQ(c()->InsertDefaultItem(15, block, -1), 1);
        return c()->ClusterAndItemToItem(15, block, c()->GetClusterSize(15, block, 0) - 1);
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

    cattest::CatalogPtr cat_;
    int last_ = 0;
};

} // namespace celltest
