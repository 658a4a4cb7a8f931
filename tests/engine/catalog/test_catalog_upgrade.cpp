// Files of older versions brought up to version 43, the steps that run on every read, the
// pre-save steps and the flat-form snapshot around a save.
#include "test_catalog_support.h"

#include "engine/base/hooks.h"
#include "engine/base/module.h"
#include "tests/engine/base/test_box_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cattest;

namespace {

// The copy goes through memcpy because several offsets used below are odd (13, 15, 21, 33, 111),
// where a cast pointer would be misaligned. Neither the rank nor the offset is checked, so tests
// assert the count first where it could be in doubt.
template <class T> T Field(const LIST* l, int i, int offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(l->UseItem(i)) + offset, sizeof v);
    return v;
}

class CatalogUpgrade : public ::testing::Test {
  protected:
    void SetUp() override {
        boxtest::StartRecordingBoxes();
        folder_ = testsupport::MakeTestFolder("catup");
    }
    // Takes out the recording hook, so boxes raised by a later test do not end up in this one's
    // record.
    void TearDown() override { orvex::SetMessageBoxHook(nullptr); }
    // Saves the catalogue, sets the file's version and reads it back.
    CatalogPtr Reread(CATALOG* c, int version) {
        std::string path = Slash(folder_) + "old.cat";
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void and
        // this one returns the catalogue.
        EXPECT_EQ(c->Save(path.c_str()), 1);
        std::string bytes = testsupport::ReadHostFile(path);
        // The version is two bytes, low byte first, so versions up to 255 fit with the high byte
        // at 0. The rest stays as Save wrote it: the tests exercise the steps chosen by version
        // number on a file of today's layout.
        bytes[1272] = char(version);
        bytes[1273] = 0;
        testsupport::WriteHostFile(path, bytes);
        CatalogPtr r = Blank();
        EXPECT_EQ(D2003(r.get(), path.c_str()), 1);
        return r;
    }
    std::string folder_;
};

// Two blocks of one category, the first with three elements and bit 1 of byte 4; a texture
// with its material; a 3D drawing; a model finish type.
CatalogPtr Sample() {
    CatalogPtr c = NewCatalogue();
    uint8_t category[35] = {};
    std::strcpy(reinterpret_cast<char*>(category), "Hauts");
    // Four bytes right behind the 31-byte name, filling the 35-byte record with no terminator.
    // Reading from version 14 has to replace them with spaces.
    std::memcpy(category + 31, "ABCD", 4);
    c->UseList(kCatListCategories)->AddItem(category);
    uint8_t blocks[2][128] = {};
    blocks[0][4] = 0x03;
    // A value that must not survive the upgrade from version 14, which sets the first two bytes of
    // a block to 0.
    int16_t stray = 0x1234;
    std::memcpy(blocks[0] + 0, &stray, 2);
    std::memcpy(blocks[1] + 0, &stray, 2);
    c->UseVList(kCatListBlocks)->AddCluster(blocks, 2);
    uint8_t elements[3][64] = {};
    // Marks offset 44 of the elements: 7 has to stay at version 43 and become -1 when the file
    // claims version 14.
    int16_t seven = 7;
    for (auto& e : elements)
        std::memcpy(e + 44, &seven, 2);
    c->UseVList(kCatListElements)->AddCluster(elements, 3);
    // The second block has no elements but still needs its cluster, as cluster n of this list
    // belongs to block n.
    c->UseVList(kCatListElements)->AddCluster(nullptr, 0);
    // Every block has its name and its (empty) texts, decors, components and constraints, so
    // that the catalogue is coherent.
    char names[2][32] = {"Haut 40", "Haut 60"};
    c->UseVList(kCatListBlockNames)->AddCluster(names, 2);
    for (int list : {11, 13, 17, 48})
        for (int b = 0; b < 2; ++b)
            c->UseVList(list)->AddCluster(nullptr, 0);
    uint8_t texture[58] = {};
    c->UseList(kCatListTextures)->AddItem(texture);
    uint8_t material[256] = {};
    c->UseList(kCatListRenderMaterials)->AddItem(material);
    c->UseVList(kCatListTextureTexts)->AddCluster(nullptr, 0);
    c->UseVList(kCatListTextureSecondTexts)->AddCluster(nullptr, 0);
    uint8_t drawing[64] = {};
    c->UseList(kCatListDrawings3D)->AddItem(drawing);
    c->UseVList(kCatListPrimitives3D)->AddCluster(nullptr, 0);
    uint8_t type[32] = {};
    c->UseList(kCatListModelFinishTypes)->AddItem(type);
    c->UseVList(kCatListModelFinishTypeChoices)->AddCluster(nullptr, 0);
    return c;
}

TEST_F(CatalogUpgrade, EveryReadSettlesBlocksAndElements) {
    CatalogPtr c = Sample();
    CatalogPtr r = Reread(c.get(), 43);
    const LIST* blocks = r->UseList(kCatListBlocks);
    // Offset 90 is a running count. Block 0 starts at 0; its three elements count because of bit 1
    // in its byte 4, so block 1 starts at 3.
    EXPECT_EQ(Field<int16_t>(blocks, 0, 90), 0);
    EXPECT_EQ(Field<int16_t>(blocks, 1, 90), 3) << "elements of earlier blocks with bit 1";
    EXPECT_EQ(Field<int16_t>(blocks, 0, 40), -1) << "no families";
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListElements), 0, 46), -1);
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListElements), 0, 44), 7)
        << "untouched at this version";
    // The pre-save steps: a priced block clears 0x800.
    EXPECT_EQ(r->optionFlags & CATOPT_NO_PRICED_BLOCK, 0);
}

TEST_F(CatalogUpgrade, OldVersionsAreBroughtUp) {
    CatalogPtr c = Sample();
    CatalogPtr r = Reread(c.get(), 14);
    // The unary plus passes a promoted copy, since EXPECT_EQ takes its arguments by reference and
    // a packed member or bit-field cannot be bound that way. It also makes small types print as
    // numbers.
    EXPECT_EQ(+r->version, 43);
    EXPECT_EQ(std::string(static_cast<char*>(r->UseList(kCatListCategories)->UseItem(0)) + 31, 4),
              "    ");
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListElements), 0, 44), -1);
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListBlocks), 0, 0), 0);
    // Sample leaves the drawing, the material and the finish type zeroed, so the nonzero values
    // expected from here on come from the upgrade.
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListDrawings3D), 0, 33), 20);
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListDrawings3D), 0, 42), 60);
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListRenderMaterials), 0, 126), -1);
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListRenderMaterials), 0, 66), -1) << "no first text";
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListRenderMaterials), 0, 111), 1000);
    EXPECT_EQ(+r->UseList(kCatListModelFinishTypes)->count, 1);
    EXPECT_EQ(Field<uint8_t>(r->UseList(kCatListModelFinishTypes), 0, 31) & 0x0A, 0x0A);
    EXPECT_EQ(+r->language, 1);
    EXPECT_EQ(+r->viewH, 20);
    EXPECT_EQ(r->generalFlags & 1, 1);
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListBlocks), 0, 15), 0x7FFF) << "unset dimension";
    // The sample has no families, so the list is set up with its item size but holds no clusters.
    EXPECT_EQ(+r->UseList(kCatListFamilyFinishTypeClusters)->itemSize, 8);
    EXPECT_EQ(+r->UseVList(kCatListFamilyFinishTypes)->clusters.count, 0);
    EXPECT_TRUE(r->IsCoherent());
}

TEST_F(CatalogUpgrade, FamiliesGetTheirFinishTypeLists) {
    CatalogPtr c = Sample();
    uint8_t types[2][32] = {};
    c->UseList(kCatListBlockFinishTypes)->AddItems(types, 2);
    uint8_t family[128] = {};
    // Eight ranks kept in the family record itself, from offset 42. With two finish types just
    // ranks 0 and 1 exist, so the 9 drops out and 8 slots give 7 entries.
    int16_t slots[8] = {1, 9, 0, 0, 0, 0, 0, 0};
    std::memcpy(family + 42, slots, sizeof slots);
    // This byte has to reach byte 30 of finish type 1, the type named by the family's first slot.
    family[74] = 5;
    c->UseList(kCatListFamilies)->AddItem(family);
    c->UseVList(kCatListFamilyFinishTypes)->AddCluster(nullptr, 0);
    CatalogPtr r = Reread(c.get(), 40);
    VLIST* ft = r->UseVList(kCatListFamilyFinishTypes);
    // The family already had an empty cluster in the file; the upgrade fills that one and must not
    // add a second.
    ASSERT_EQ(+ft->clusters.count, 1);
    EXPECT_EQ(ft->GetClusterNb(0, 0), 7) << "1, then 0 five times: 9 is no finish type";
    // The slot held 1; once the ranks are in the cluster it is cleared.
    EXPECT_EQ(Field<int16_t>(r->UseList(kCatListFamilies), 0, 42), 0);
    EXPECT_EQ(Field<uint8_t>(r->UseList(kCatListBlockFinishTypes), 1, 30), 5);
}

// A block finish type that a model lists among its finish types is used, as one a family
// lists: both lose bit 7 of byte 31; an unused one keeps it.
TEST_F(CatalogUpgrade, FinishTypesUsedByAModelOrAFamilyAreNotHidden) {
    CatalogPtr c = Sample();
    uint8_t types[3][32] = {};
    for (auto& t : types)
        t[31] = 0x80;
    c->UseList(kCatListBlockFinishTypes)->AddItems(types, 3);
    for (int t = 0; t < 3; ++t)
        c->UseVList(kCatListBlockFinishTypeChoices)->AddCluster(nullptr, 0);
    // The size of a model record is known only at run time, so the record is built in a vector of
    // that size.
    std::vector<uint8_t> model(size_t(c->UseList(kCatListModels)->itemSize), 0);
    LIST prices;
    prices.Create(10, c->GetModelPriceEntrySize());
    // The record takes over the list by a bytewise copy of its handle. The local one is therefore
    // not destroyed here: both refer to the same items.
    std::memcpy(model.data() + kPriceListOffset, &prices, sizeof prices);
    c->UseList(kCatListModels)->AddItem(model.data());
    const int16_t byModel = 2;
    c->UseVList(kCatListModelFinishTypeRanks)->AddCluster(&byModel, 1);
    c->UseVList(kCatListModelTexts)->AddCluster(nullptr, 0);
    uint8_t family[128] = {};
    c->UseList(kCatListFamilies)->AddItem(family);
    // The model takes rank 2 and the family rank 0. The family's zeroed slots at offset 42 name
    // rank 0 as well, so rank 1 stays unused whichever of the two the upgrade reads.
    const int16_t byFamily = 0;
    c->UseVList(kCatListFamilyFinishTypes)->AddCluster(&byFamily, 1);
    CatalogPtr r = Reread(c.get(), 40);
    const LIST* t = r->UseList(kCatListBlockFinishTypes);
    ASSERT_EQ(+t->count, 3);
    EXPECT_EQ(Field<uint8_t>(t, 0, 31) & 0x80, 0) << "used by the family";
    EXPECT_EQ(Field<uint8_t>(t, 1, 31) & 0x80, 0x80) << "used by nothing";
    EXPECT_EQ(Field<uint8_t>(t, 2, 31) & 0x80, 0) << "used by the model";
}

TEST_F(CatalogUpgrade, EcoPartLevelsOfTheInstallation) {
    // In this text the number after the comma is the level and the one after the first colon its
    // amount: level 3 is worth 700.5.
    testsupport::WriteHostFile(Slash(folder_) + "space.ini",
                               "[EcoPart]\nLevel1=Four:700.5:x, 3\nLevel2=Big:1.5, 4\n");
    orvex::SetEngineModuleFolder(folder_.c_str());
    CatalogPtr c = Sample();
    // Byte 127 of a block holds its level: 3 is in the file above, 9 is not.
    static_cast<uint8_t*>(c->UseList(kCatListBlocks)->UseItem(0))[127] = 3;
    static_cast<uint8_t*>(c->UseList(kCatListBlocks)->UseItem(1))[127] = 9;
    CatalogPtr r = Reread(c.get(), 39);
    // Reset before the checks, so that the folder set for this test does not carry over to others.
    orvex::SetEngineModuleFolder(nullptr);
    const LIST* blocks = r->UseList(kCatListBlocks);
    // The amount is stored in hundredths in two halves, high at 21 and low at 13: 700.5 gives
    // 70050 = 1 * 65536 + 4514. The low half goes through uint16_t so that its top bit is not
    // extended as a sign.
    int32_t eco =
        (int32_t(Field<int16_t>(blocks, 0, 21)) << 16) | uint16_t(Field<int16_t>(blocks, 0, 13));
    EXPECT_EQ(eco, 70050);
    EXPECT_EQ(Field<uint8_t>(blocks, 0, 127), 0);
    EXPECT_EQ(Field<int16_t>(blocks, 1, 13), 0) << "no level 9";
    EXPECT_EQ(Field<int16_t>(blocks, 1, 21), 0);
}

TEST_F(CatalogUpgrade, SnapshotAroundASaveKeepsTheUnflatForm) {
    CatalogPtr c = Sample();
    // Both finish types generic: the working form gives them to the default entries.
    static_cast<uint8_t*>(c->UseList(kCatListModelFinishTypes)->UseItem(0))[31] = 0x80;
    uint8_t type[32] = {};
    type[31] = 0x80;
    c->UseList(kCatListBlockFinishTypes)->AddItem(type);
    c->UseVList(kCatListBlockFinishTypeChoices)->AddCluster(nullptr, 0);
    // Bits 0x203 are the mark of the working form. They are checked before the save as well, so
    // that finding them afterwards proves the form was put back.
    ASSERT_EQ(c->SetUnflat(1), 1);
    ASSERT_EQ(c->catalogFlags & 0x203u, 0x203u);
    ASSERT_TRUE(c->IsCoherent());
    ASSERT_EQ(c->Save((Slash(folder_) + "unflat.cat").c_str()), 1);
    EXPECT_EQ(c->catalogFlags & 0x203u, 0x203u);
    // One entry in either list, as before the save: the flat form built for the file must leave
    // nothing behind in memory.
    EXPECT_EQ(+c->UseList(kCatListBlockFinishTypes)->count, 1);
    EXPECT_EQ(+c->UseList(kCatListModelFinishTypes)->count, 1);
    EXPECT_TRUE(boxtest::Boxes().empty());
    CatalogPtr r = Blank();
    ASSERT_EQ(D2003(r.get(), (Slash(folder_) + "unflat.cat").c_str()), 1);
    EXPECT_EQ(r->catalogFlags & 0x3u, 0u) << "stored in flat form";
}

} // namespace
