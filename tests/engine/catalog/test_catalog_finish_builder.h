// Builds finish types, choices and models straight into a catalogue's lists, so that the
// option and model tests start from exactly the records they name.
#pragma once

#include "test_catalog_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace cattest {

// Builds raw catalogue records byte by byte and adds them to the lists of one catalogue. A builder
// zeroes a local record, fills fields at fixed offsets, attaches a price list where that kind of
// record has one, adds the record and returns its rank, count - 1, which a test can pass on as a
// slot, link or finish. Finish types and models also add clusters to parallel variable lists in
// the same call, so cluster numbers keep matching ranks. Shorts are copied with memcpy because
// some offsets, such as 91 and 93, are odd.
inline void PutShort(uint8_t* rec, int at, int16_t v) {
    std::memcpy(rec + at, &v, 2);
}
inline int16_t GetShort(const void* rec, int at) {
    int16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(rec) + at, 2);
    return v;
}

// Reads only the first two bytes of each item, so it also works on lists whose items are wider
// than a short.
inline std::vector<int> Shorts(const LIST& l) {
    std::vector<int> out;
    for (int i = 0; i < l.count; ++i)
        out.push_back(GetShort(l.UseItem(i), 0));
    return out;
}
// An empty list gives -1, the same value as a stored -1; check count where the difference matters.
inline int16_t At0(const LIST& l) {
    return l.count ? GetShort(l.UseItem(0), 0) : int16_t(-1);
}
inline void SetShorts(LSSHORT& l, std::initializer_list<int> values) {
    l.Clear();
    for (int v : values) {
        // AddItem takes the address of an item, so the int is first narrowed to a two-byte local.
        const int16_t s = int16_t(v);
        l.AddItem(&s);
    }
}

// An LSSHORT that frees itself.
struct ShortList : LSSHORT {
    ShortList() { Create(kLsShortStep, 2); }
    // Delegates to the default constructor, so the list is created before SetShorts clears and
    // fills it.
    explicit ShortList(std::initializer_list<int> values) : ShortList() {
        SetShorts(*this, values);
    }
    ~ShortList() { Destroy(); }
    ShortList(const ShortList&) = delete;
    ShortList& operator=(const ShortList&) = delete;
};

struct FinishBuilder {
    // Borrowed, never freed here; it must point to a live catalogue before a builder is called.
    CATALOG* c;

    // The empty price list every stored choice and model has.
    void PriceList(uint8_t* rec, int entrySize) {
        LIST prices;
        std::memset(&prices, 0, sizeof prices);
        prices.Create(10, entrySize);
        // The list header is copied byte for byte and the local one is not destroyed, so the
        // record takes over what Create set up. Destroying prices here would leave the record with
        // a dead list.
        std::memcpy(rec + kPriceListOffset, &prices, sizeof prices);
    }

    // A finish type of list 18 (side 18) or 29 with its finishes.
    int FinishType(int side, const char* name, int kind, int flags, std::vector<int16_t> finishes) {
        uint8_t rec[32] = {};
        // At most 29 characters are copied, so byte 29 stays zero and ends the name just before
        // the kind at byte 30.
        std::strncpy(reinterpret_cast<char*>(rec), name, 29);
        rec[30] = uint8_t(kind);
        rec[31] = uint8_t(flags);
        EXPECT_TRUE(c->UseList(side)->AddItem(rec));
        // An empty vector still adds a cluster, with no items. Skipping it would shift the cluster
        // of each later finish type away from its rank.
        EXPECT_TRUE(
            c->UseVList(side == 18 ? 20 : 31)
                ->AddCluster(finishes.empty() ? nullptr : finishes.data(), int(finishes.size())));
        return c->UseList(side)->count - 1;
    }
    int BlockType(const char* name, int kind, int flags, std::vector<int16_t> finishes) {
        return FinishType(18, name, kind, flags, std::move(finishes));
    }
    int ModelType(const char* name, int kind, int flags, std::vector<int16_t> finishes) {
        return FinishType(29, name, kind, flags, std::move(finishes));
    }
    // A block choice (list 21): code, sub-option slots, flags, chain link.
    int BlockChoice(const char* code, std::vector<int16_t> slots = {}, uint16_t flags = 0x100,
                    int16_t link = -1, const char* name = "") {
        uint8_t rec[128] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 30);
        std::strncpy(reinterpret_cast<char*>(rec) + 31, code, 8);
        std::memcpy(rec + 40, &flags, 2);
        for (int k = 0; k < 8; ++k)
            PutShort(rec, 62 + 2 * k, -1);
        PutShort(rec, 91, link);
        // Missing slots become -1 and entries after the sixth are ignored: {4, 7} writes 4 at 93,
        // 7 at 95 and -1 from 97 to 103.
        for (int k = 0; k < 6; ++k)
            PutShort(rec, 93 + 2 * k, k < int(slots.size()) ? slots[size_t(k)] : -1);
        rec[88] = 255;
        PriceList(rec, c->GetChoicePriceEntrySize());
        EXPECT_TRUE(c->UseList(kCatListBlockChoices)->AddItem(rec));
        return c->UseList(kCatListBlockChoices)->count - 1;
    }
    // A model choice (list 32): a handle gets the handle flag and only three slots.
    int ModelChoice(const char* code, std::vector<int16_t> slots = {}, bool handle = false,
                    int16_t link = -1, uint8_t handleClass = 0, const char* name = "") {
        uint8_t rec[128] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 30);
        std::strncpy(reinterpret_cast<char*>(rec) + 31, code, 8);
        uint16_t flags = uint16_t(0x0100 | (handle ? 0x8000 : 0));
        std::memcpy(rec + 40, &flags, 2);
        for (int k = 0; k < 8; ++k)
            PutShort(rec, 62 + 2 * k, -1);
        // Bytes 82 and 83 change roles together: a handle stores its class and 255, another choice
        // stores 255 and 0.
        rec[82] = handle ? handleClass : 255;
        rec[83] = handle ? 255 : 0;
        PutShort(rec, 84, -1);
        PutShort(rec, 86, -1);
        PutShort(rec, 100, link);
        for (int k = 0; k < 6; ++k)
            PutShort(rec, 102 + 2 * k, k < int(slots.size()) ? slots[size_t(k)] : -1);
        PutShort(rec, 114, 1);
        PriceList(rec, c->GetModelPriceEntrySize());
        EXPECT_TRUE(c->UseList(kCatListModelChoices)->AddItem(rec));
        return c->UseList(kCatListModelChoices)->count - 1;
    }
    // A model (list 24) with its finish types (VLIST 25/26) and empty texts (27/28).
    int Model(const char* code, std::vector<int16_t> types, int16_t group = 0,
              const char* name = "") {
        uint8_t rec[128] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 30);
        std::strncpy(reinterpret_cast<char*>(rec) + 31, code, 8);
        for (int k = 0; k < 8; ++k)
            PutShort(rec, 62 + 2 * k, -1);
        PutShort(rec, 78, group);
        PriceList(rec, c->GetModelPriceEntrySize());
        EXPECT_TRUE(c->UseList(kCatListModels)->AddItem(rec));
        // Both variable lists get one cluster per model, even an empty one, so that a model's rank
        // also finds its types and texts.
        EXPECT_TRUE(c->UseVList(kCatListModelFinishTypeRanks)
                        ->AddCluster(types.empty() ? nullptr : types.data(), int(types.size())));
        EXPECT_TRUE(c->UseVList(kCatListModelTexts)->AddCluster(nullptr, 0));
        return c->UseList(kCatListModels)->count - 1;
    }
    uint8_t* ModelChoiceRecord(int rank) {
        return static_cast<uint8_t*>(c->UseItem(kCatListModelChoices, rank));
    }
};

} // namespace cattest
