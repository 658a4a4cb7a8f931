// The demo catalogues read whole and on demand: what each way gives must agree, also for the
// lists that a catalogue read on demand keeps in memory (the directory and the constants).
#include "test_catalog_support.h"

#include "engine/catalog/catalog_anchors.h"
#include "tests/support/demo_data.h"
#include "engine/catalog/catalog_cells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>
#include <vector>

using namespace cattest;

namespace {

using DemoReads = DemoCatalogueTest;

// The item bytes a list gives through GetItemInList, every item.
std::vector<std::string> Items(const CATALOG* c, int list, HFILE file) {
    std::vector<std::string> out;
    const LIST* l = c->UseList(list);
    for (int i = 0; l && i < l->count; ++i) {
        std::string item(size_t(l->itemSize), '\0');
        EXPECT_EQ(c->GetItemInList(list, item.data(), -1, i, file), 1) << list << " " << i;
        out.push_back(item);
    }
    return out;
}

// A directory entry without its two data fields (a handle in memory, a file offset on demand).
std::string EntryShape(std::string entry) {
    std::memset(entry.data() + 16, 0, 4);
    std::memset(entry.data() + 36, 0, 4);
    return entry;
}

TEST_F(DemoReads, ListsHeldInMemoryAreReadFromMemoryWhateverTheHandle) {
    for (const char* name : {"DEMO.CAT", "DEMO2.CAT"}) {
        SCOPED_TRACE(name);
        const std::string path = copy_.Path(name);
        CatalogPtr whole = Whole(path);
        CatalogPtr demand = Blank();
        HFILE h = demand->OpenOnDemand(path.c_str(), 1);
        ASSERT_GT(h, 0);
        EXPECT_EQ(Items(demand.get(), 67, h), Items(whole.get(), 67, 0));
        const auto a = Items(demand.get(), 65, h), b = Items(whole.get(), 65, 0);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(EntryShape(a[i]), EntryShape(b[i])) << i;
        demand->CloseOnDemand(&h);
    }
}

TEST_F(DemoReads, AConstantAddedAndSavedIsFoundOnDemand) {
    const std::string path = copy_.Path("DEMO.CAT");
    {
        CatalogPtr c = Whole(path);
        uint8_t constant[128] = {};
        std::memcpy(constant, "Hauteur plinthe", 15);
        Put16(constant, 100, 77); // its number
        Put16(constant, 104, 150); // its value
        ASSERT_EQ(c->UseList(kCatListConstants)->AddItem(constant), 1);
        ASSERT_EQ(c->Save(path.c_str()), 1);
    }
    CatalogPtr demand = Blank();
    HFILE h = demand->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(h, 0);
    const LIST* constants = demand->UseList(kCatListConstants);
    ASSERT_GT(constants->count, 0);
    uint8_t last[128] = {};
    ASSERT_EQ(demand->GetItemInList(kCatListConstants, last, -1, constants->count - 1, h), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(last), "Hauteur plinthe");
    EXPECT_EQ(Get16(last, 104), 150);
    // The values bound to an object come from the same list.
    int32_t values[16];
    const int16_t pairs[16][2] = {{77, 0}};
    ASSERT_EQ(demand->FillConstVal(values, pairs), 1);
    EXPECT_EQ(values[0], 150);
    demand->CloseOnDemand(&h);
}

// The bytes of a primitive: its record and its parameter cluster.
std::string PrimitiveBytes(const CATALOG* c, int list, int paramsList, int rank) {
    const LIST* l = c->UseList(list);
    std::string out(static_cast<const char*>(l->UseItem(rank)), size_t(l->itemSize));
    int32_t n = 0;
    const VLIST* v = c->UseVList(paramsList);
    const void* items = rank < v->clusters.count ? v->UseCluster(rank, &n) : nullptr;
    if (items && n > 0) out.append(static_cast<const char*>(items), size_t(n) * v->items.itemSize);
    return out;
}

TEST_F(DemoReads, EveryPrimitiveReadsAsItsTextAndTheTextWritesItBack) {
    CatalogPtr c = Whole(copy_.Path("DEMO.CAT"));
    std::vector<std::pair<int, int>> lists = {{36, 38}};
    for (int k = 0; k < c->UseList(kCatListGeometrySets)->count; ++k)
        lists.push_back({kGeometryListBase + 5 * k + 2, kGeometryListBase + 5 * k + 4});
    int seen2D = 0, seen3D = 0;
    for (const auto& [list, params] : lists) {
        for (int r = 0; r < c->UseList(list)->count; ++r) {
            SCOPED_TRACE(testing::Message() << "list " << list << " primitive " << r);
            LSCHAR text;
            text.Create(kLsCharStep, 1);
            ASSERT_EQ(c->GetItemText(&text, list, r, kCellName, 0), 1);
            const std::string t = static_cast<const char*>(text.UseItems());
            EXPECT_EQ(t.substr(0, 5), list == 36 ? "3DV1_" : "2DV1_");
            const std::string before = PrimitiveBytes(c.get(), list, params, r);
            EXPECT_EQ(c->SetItemText(&text, list, r, kCellName), 1);
            EXPECT_EQ(PrimitiveBytes(c.get(), list, params, r), before);
            text.Destroy();
            ++(list == 36 ? seen3D : seen2D);
        }
    }
    EXPECT_GT(seen2D, 0);
    EXPECT_GT(seen3D, 0);
    // Other geometry lists have no text, and a text of another form is refused.
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    EXPECT_EQ(c->GetItemText(&text, kGeometryListBase, 0, kCellName, 0), 1);
    EXPECT_STREQ(static_cast<const char*>(text.UseItems()), "");
    text.SetItems("2DV1_00", 8);
    EXPECT_EQ(c->SetItemText(&text, kCatListPrimitives3D, 0, kCellName), 0);
    text.Destroy();
}

// Every primitive text of both demo catalogues read on demand, through the handle, is the
// whole read's; a rank beyond the list gives an empty text there as well.
TEST_F(DemoReads, PrimitiveTextsReadOnDemandAreTheWholeReads) {
    for (const char* name : {"DEMO.CAT", "DEMO2.CAT"}) {
        SCOPED_TRACE(name);
        const std::string path = copy_.Path(name);
        CatalogPtr whole = Whole(path);
        CatalogPtr demand = Blank();
        HFILE h = demand->OpenOnDemand(path.c_str(), 1);
        ASSERT_GT(h, 0);
        std::vector<int> lists = {36};
        for (int k = 0; k < whole->UseList(kCatListGeometrySets)->count; ++k)
            lists.push_back(kGeometryListBase + 5 * k + 2);
        int compared = 0;
        const auto textOf = [](const CATALOG* c, int list, int rank, HFILE file, int* ok) {
            LSCHAR text;
            text.Create(kLsCharStep, 1);
            *ok = c->GetItemText(&text, list, rank, kCellName, file);
            std::string t = text.count > 0 ? static_cast<const char*>(text.UseItems()) : "?";
            text.Destroy();
            return t;
        };
        for (int list : lists) {
            for (int r = 0; r < whole->UseList(list)->count; ++r) {
                int okWhole = 0, okDemand = 0;
                const std::string a = textOf(whole.get(), list, r, 0, &okWhole);
                const std::string b = textOf(demand.get(), list, r, h, &okDemand);
                EXPECT_EQ(okWhole, 1) << list << " " << r;
                EXPECT_EQ(okDemand, 1) << list << " " << r;
                EXPECT_GT(a.size(), 5u) << list << " " << r;
                EXPECT_EQ(b, a) << list << " " << r;
                ++compared;
            }
            int ok = 1;
            EXPECT_EQ(textOf(demand.get(), list, whole->UseList(list)->count, h, &ok), "");
            EXPECT_EQ(ok, 0);
        }
        EXPECT_GT(compared, 0);
        demand->CloseOnDemand(&h);
    }
}

} // namespace
