// Damaged catalogue files: seeded byte flips, cut and lengthened files, extreme counts and
// offsets, old-version headers. Every reader must give an error, never crash or leak.
#include "test_catalog_support.h"

#include "engine/base/hooks.h"
#include "platform/kernel/heap.h"
#include "tests/engine/base/test_box_support.h"
#include "tests/support/damage.h"
#include "tests/support/demo_data.h"

#include <gtest/gtest.h>

#include <random>

using namespace cattest;

namespace {

std::string GoodImage(const std::string& folder) {
    CatalogPtr c = NewCatalogue();
    uint8_t category[35] = {};
    c->UseList(kCatListCategories)->AddItem(category);
    uint8_t block[128] = {};
    c->UseVList(kCatListBlocks)->AddCluster(block, 1);
    uint8_t element[64] = {};
    c->UseVList(kCatListElements)->AddCluster(element, 1);
    uint8_t model[128] = {};
    auto* prices = reinterpret_cast<LIST*>(model + kPriceListOffset);
    prices->Create(4, 4);
    int32_t p = 100;
    prices->AddItem(&p);
    c->UseList(kCatListModels)->AddItem(model);
    uint8_t constant[128] = {};
    c->UseList(kCatListConstants)->AddItem(constant);
    c->dico.InsertLine(nullptr, "Porte", nullptr);
    std::string path = Slash(folder) + "good.cat";
    c->Save(path.c_str());
    return testsupport::ReadHostFile(path);
}

// Every reader on one image: whole, header, on demand with a few reads.
void ReadAll(const std::string& path) {
    CatalogPtr whole = Blank();
    int r = D2003(whole.get(), path.c_str());
    if (r == 1) {
        (void)whole->IsCoherent();
        (void)whole->ComputeFileSize();
    }
    CatalogPtr header = Blank();
    (void)header->ReadHeaderFromFile(path.c_str(), 0);
    CatalogPtr demand = Blank();
    HFILE h = demand->OpenOnDemand(path.c_str(), 1);
    if (h > 0) {
        uint8_t item[512];
        for (int n : {5, 9, 15, 24, 33, 69, 71})
            if (LIST* l = demand->UseList(n); l && l->itemSize <= 512)
                for (int i = 0; i < 3; ++i)
                    l->GetItem(item, i, h);
        int32_t price, purchase;
        demand->GetVariantPrice(0, 0, 0, &price, &purchase, nullptr, 0, h);
        demand->dico.FindLine("Porte", nullptr);
    }
}

class CatalogDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        boxtest::StartRecordingBoxes();
        folder_ = testsupport::MakeTestFolder("catdmg");
        good_ = GoodImage(folder_);
        ASSERT_GT(good_.size(), 6146u);
    }
    void TearDown() override { orvex::SetMessageBoxHook(nullptr); }
    std::string Put(const std::string& bytes) {
        std::string path = Slash(folder_) + "damaged.cat";
        testsupport::WriteHostFile(path, bytes);
        return path;
    }
    std::string folder_, good_;
};

TEST_F(CatalogDamage, SeededDamage) {
    for (int version : {43, 24, 22}) {
        std::string base = good_;
        base[1272] = char(version);
        for (unsigned seed = 0; seed < 150; ++seed) {
            std::mt19937 rng(seed * 7 + unsigned(version));
            ReadAll(Put(testsupport::Damage(base, rng, 6146)));
        }
    }
}

TEST_F(CatalogDamage, CutAndLengthened) {
    for (size_t cut : {size_t(0), size_t(1617), size_t(1618), size_t(6145), size_t(6146),
                       good_.size() / 2, good_.size() - 1}) {
        std::string path = Put(good_.substr(0, cut));
        CatalogPtr r = Blank();
        EXPECT_NE(D2003(r.get(), path.c_str()), 1) << cut;
        ReadAll(path);
    }
    std::string longer = good_ + std::string(100, '\x7f');
    CatalogPtr r = Blank();
    EXPECT_EQ(D2003(r.get(), Put(longer).c_str()), 1);
}

TEST_F(CatalogDamage, ExtremeCountsAndOffsets) {
    const int32_t extremes[] = {-1, INT32_MIN, INT32_MAX, 0x10000, 1 << 20, 0x7FFFFFF0};
    // Every fixed list header's count, capacity, item size and data field in turn.
    for (int n = 0; n < 66; ++n) {
        size_t at = size_t(CATALOG_ListOffset(n));
        for (int field : {0, 8, 12, 16})
            for (int32_t v : extremes) {
                std::string b = good_;
                if (field == 12)
                    std::memcpy(b.data() + at + field, &v, 2);
                else
                    std::memcpy(b.data() + at + field, &v, 4);
                ReadAll(Put(b));
            }
    }
    // The dictionary header and the file size field.
    for (size_t at : {size_t(248), size_t(256), size_t(264), size_t(282), size_t(1338)})
        for (int32_t v : extremes) {
            std::string b = good_;
            std::memcpy(b.data() + at, &v, 4);
            ReadAll(Put(b));
        }
}

// ---- the demo catalogue patched as fuzzing found it ----

// The demo catalogue's bytes, patched at a list header field or at the file offset a list
// header names, then read whole and on demand.
class DemoCatalogueDamage : public CatalogDamage {
  protected:
    void SetUp() override {
        CatalogDamage::SetUp();
        ASSERT_TRUE(copy_.Ok()) << testsupport::DemoDataFolder();
        demo_ = testsupport::ReadHostFile(copy_.Path("DEMO.CAT"));
        ASSERT_GT(demo_.size(), 6146u);
    }
    static size_t Header(int list) { return size_t(CATALOG_ListOffset(list)); }
    // The file offset of a fixed list's first item.
    int32_t DataOf(int list) const { return Int32At(demo_, Header(list) + 16); }
    int16_t ItemSizeOf(int list) const {
        int16_t v;
        std::memcpy(&v, demo_.data() + Header(list) + 12, 2);
        return v;
    }
    // Whole: D2003's result; on demand: the handle or -1. Boxes recorded meanwhile.
    int Whole(const std::string& path) {
        CatalogPtr c = Blank();
        return D2003(c.get(), path.c_str());
    }
    testsupport::DemoCopy copy_;
    std::string demo_;
};

// Item sizes the schema does not give: every look-up copies one item into a record of the
// schema's size, so such a file is refused on demand with the format error.
TEST_F(DemoCatalogueDamage, ListsOfAnotherItemSizeAreRefusedOnDemand) {
    for (int list : {33, 34, 39, 9, 15}) {
        SCOPED_TRACE(list);
        std::string b = demo_;
        const int16_t doubled = int16_t(2 * ItemSizeOf(list));
        std::memcpy(b.data() + Header(list) + 12, &doubled, 2);
        const std::string path = Put(b);
        boxtest::Boxes().clear();
        CatalogPtr c = Blank();
        EXPECT_EQ(c->OpenOnDemand(path.c_str(), 0), -1);
        ASSERT_EQ(boxtest::Boxes().size(), 1u);
        EXPECT_NE(boxtest::Boxes()[0].text.find("pas au bon format"), std::string::npos);
        ReadAll(path);
    }
}

// A directory with fewer than the three entries every catalogue has gets them, empty: the
// embedded-file look-ups find nothing instead of calling through an absent list.
TEST_F(DemoCatalogueDamage, ADirectoryOfFewerEntriesIsCompletedOnDemand) {
    for (int32_t entries : {0, 1, 2}) {
        SCOPED_TRACE(entries);
        std::string b = demo_;
        std::memcpy(b.data() + Header(65), &entries, 4);
        const std::string path = Put(b);
        CatalogPtr c = Blank();
        HFILE h = c->OpenOnDemand(path.c_str(), 1);
        ASSERT_GT(h, 0);
        EXPECT_EQ(+c->directory.count, 3);
        ASSERT_NE(c->UseList(kCatListEmbeddedFiles), nullptr);
        ASSERT_NE(c->UseList(kCatListEmbeddedBytes), nullptr);
        char name[64];
        EXPECT_EQ(c->ExtractEmbeddedFile(0, folder_.c_str(), name, sizeof name, h), 0);
        EXPECT_EQ(c->ExtractEmbeddedFileByName("x.jpg", h), 0);
        uint8_t material[512];
        (void)c->GetTextureRenderMaterial(material, 0, folder_.c_str(), h);
        c->CloseOnDemand(&h);
    }
}

// Cluster descriptors that leave the item list: the file is refused whole and on demand, and
// the item-list formatter stops at the list's end whatever a descriptor says.
TEST_F(DemoCatalogueDamage, ClusterDescriptorsOutsideTheirItemsAreRefused) {
    // List 8 holds the clusters of list 9 (blocks by category).
    const struct {
        int32_t first, count;
    } cases[] = {{0, 0x7FFFFFFF}, {0x7FFFFF00, 0x7FFFFF00}, {-5, 2}, {0, -1}};
    for (const auto& d : cases) {
        SCOPED_TRACE(testing::Message() << d.first << ", " << d.count);
        std::string b = demo_;
        const size_t at = size_t(DataOf(8));
        std::memcpy(b.data() + at, &d.first, 4);
        std::memcpy(b.data() + at + 4, &d.count, 4);
        const std::string path = Put(b);
        boxtest::Boxes().clear();
        EXPECT_EQ(Whole(path), 0);
        EXPECT_TRUE(boxtest::Boxes().empty()) << "a damaged body fails without a box";
        CatalogPtr c = Blank();
        EXPECT_EQ(c->OpenOnDemand(path.c_str(), 1), -1);
    }
    // In memory, a descriptor damaged after the read lists nothing.
    CatalogPtr c = Blank();
    ASSERT_EQ(D2003(c.get(), copy_.Path("DEMO.CAT").c_str()), 1);
    auto* d = static_cast<INDEX*>(c->UseVList(kCatListBlocks)->clusters.UseItem(0));
    ASSERT_NE(d, nullptr);
    d->first = 0;
    d->count = 0x7FFFFFFF;
    char out[4096];
    EXPECT_EQ(c->FormatItemsList(9, 0, 0, nullptr, nullptr, "@n;", out, sizeof out, 0), 0);
    EXPECT_STREQ(out, "");
    c->Destroy();
}

// A file refused on demand before its constants are read leaves their header as the file
// gave it: the refusal frees no block named by the file's bytes (here one of the program's
// own), and a file older than the wizard lists leaves no block behind, refused or closed.
TEST_F(DemoCatalogueDamage, ARefusalOnDemandFreesOnlyWhatTheOpenAllocated) {
    const size_t directory = size_t(DataOf(65));
    const size_t constants = directory + sizeof(LIST);     // list 67: items of entry 0
    const size_t fonts = directory + 2 * sizeof(LIST);     // list 68: clusters of entry 1
    ASSERT_GT(Int32At(demo_, Header(65)), 1) << "the demo has lists 68 and up";
    HGLOBAL own = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(own, 0u);
    std::string b = demo_;
    const int32_t handle = int32_t(own), tooMany = 0x7FFFFFF0;
    std::memcpy(b.data() + constants + 16, &handle, 4);
    std::memcpy(b.data() + fonts, &tooMany, 4);
    const size_t before = platform::HeapLiveBlocks();
    {
        CatalogPtr c = Blank();
        EXPECT_EQ(c->OpenOnDemand(Put(b).c_str(), 1), -1);
    }
    EXPECT_EQ(GlobalSize(own), 16u) << "a block named by the file was freed";
    EXPECT_EQ(platform::HeapLiveBlocks(), before);
    GlobalFree(own);

    // Version 42: the wizard lists and the directory made empty in memory.
    struct Case {
        const char* what;
        bool damaged;
    };
    for (const Case& k : {Case{"opened and closed", false}, Case{"refused", true}}) {
        SCOPED_TRACE(k.what);
        std::string old = demo_;
        const int16_t version = 42;
        std::memcpy(old.data() + offsetof(CATALOG, version), &version, 2);
        if (k.damaged) {
            const int32_t outside = int32_t(old.size());
            std::memcpy(old.data() + Header(24) + 16, &outside, 4);
        }
        const size_t live = platform::HeapLiveBlocks();
        CatalogPtr c = Blank();
        HFILE h = c->OpenOnDemand(Put(old).c_str(), 1);
        EXPECT_EQ(h > 0, !k.damaged);
        if (h > 0) c->CloseOnDemand(&h);
        EXPECT_EQ(platform::HeapLiveBlocks(), live);
    }
}

// The Part's full reader shows a box only for a header failure.
TEST_F(DemoCatalogueDamage, OnlyAHeaderFailureOfTheWholeReadShowsABox) {
    boxtest::Boxes().clear();
    EXPECT_EQ(Whole(Put(demo_.substr(0, demo_.size() / 2))), 0);
    EXPECT_TRUE(boxtest::Boxes().empty());
    EXPECT_EQ(Whole(Put(demo_.substr(0, 1000))), 0);
    ASSERT_EQ(boxtest::Boxes().size(), 1u);
    EXPECT_NE(boxtest::Boxes()[0].text.find("Lecture du fichier"), std::string::npos);
}

} // namespace

// Cluster descriptors that overlap (an element in two blocks, another in none): each inside the
// items, but no look-up could tell which block the shared element belongs to. The file is
// refused whole and on demand.
TEST_F(DemoCatalogueDamage, OverlappingClustersAreRefused) {
    // List 14 holds the clusters of list 15 (elements by block), list 8 those of 9 (blocks by
    // category).
    for (int clusters : {14, 8}) {
        SCOPED_TRACE(clusters);
        const int32_t n = Int32At(demo_, Header(clusters));
        const size_t at = size_t(DataOf(clusters));
        // The first two clusters that hold items: the second made to start where the first does.
        int first = -1, second = -1;
        for (int k = 0; k < n && second < 0; ++k)
            if (Int32At(demo_, at + 8 * size_t(k) + 4) > 0) (first < 0 ? first : second) = k;
        ASSERT_GE(second, 0) << "the demo catalogue has two blocks with elements";
        std::string b = demo_;
        const int32_t start = Int32At(demo_, at + 8 * size_t(first));
        std::memcpy(b.data() + at + 8 * size_t(second), &start, 4);
        const std::string path = Put(b);
        EXPECT_EQ(Whole(path), 0);
        CatalogPtr c = Blank();
        EXPECT_EQ(c->OpenOnDemand(path.c_str(), 1), -1);
    }
    // The catalogue as made reads.
    EXPECT_EQ(Whole(copy_.Path("DEMO.CAT")), 1);
}
