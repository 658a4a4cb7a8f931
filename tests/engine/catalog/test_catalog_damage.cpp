// Damaged catalogue files: seeded byte flips, cut and lengthened files, extreme counts and
// offsets, old-version headers. Every reader must give an error, never crash or leak.
#include "test_catalog_support.h"

#include "engine/base/hooks.h"
#include "tests/engine/base/test_box_support.h"
#include "tests/support/damage.h"

#include <gtest/gtest.h>

#include <random>

using namespace cattest;

namespace {

std::string GoodImage(const std::string& folder) {
    CatalogPtr c = NewCatalogue();
    uint8_t category[35] = {};
    c->UseList(5)->AddItem(category);
    uint8_t block[128] = {};
    c->UseVList(9)->AddCluster(block, 1);
    uint8_t element[64] = {};
    c->UseVList(15)->AddCluster(element, 1);
    uint8_t model[128] = {};
    auto* prices = reinterpret_cast<LIST*>(model + kPriceListOffset);
    prices->Create(4, 4);
    int32_t p = 100;
    prices->AddItem(&p);
    c->UseList(24)->AddItem(model);
    uint8_t constant[128] = {};
    c->UseList(67)->AddItem(constant);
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

} // namespace
