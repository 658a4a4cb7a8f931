// The catalogue record, its list schema, the file written and read back, and its header check.
#include "test_catalog_support.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_probe.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "tests/engine/base/test_box_support.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace cattest;

namespace {

// Works on raw addresses, so the answer is an offset only when p points inside the record itself,
// as it does for the fixed lists that UseList returns below.
size_t At(const CATALOG* c, const void* p) {
    return size_t(static_cast<const char*>(p) - reinterpret_cast<const char*>(c));
}

// The record's bytes are also the start of the saved file, so its size and offsets are part of the
// file format. Moving a field would make existing files unreadable even though the code still
// compiled.
TEST(CatalogRecord, LayoutAndNewCatalogue) {
    EXPECT_EQ(sizeof(CATALOG), 6146u);
    CatalogPtr c = NewCatalogue();
    EXPECT_EQ(At(c.get(), c->UseList(kCatListBlockFinishTypes)), 676u);
    EXPECT_EQ(At(c.get(), c->UseList(kCatListDirectory)), 1293u);
    EXPECT_EQ(offsetof(CATALOG, version), 1272u);
    EXPECT_EQ(offsetof(CATALOG, fileSize), 1338u);
    // Lists 0 to 71 lie in the record. 72 is the first number past them and must give null, so a
    // caller can probe a number without checking its range first.
    for (int n = 0; n <= 71; ++n)
        EXPECT_NE(c->UseList(n), nullptr) << n;
    EXPECT_EQ(c->UseList(72), nullptr);
    EXPECT_EQ(c->GetLastList(), 71);
    // A new catalogue is not wholly empty: it starts with five geometry sets, which later tests
    // use as a sign that its contents are still there. The unary plus makes a temporary value,
    // because EXPECT_EQ binds references and the packed record leaves fields unaligned (the
    // directory list starts at odd offset 1293).
    EXPECT_EQ(+c->UseList(kCatListGeometrySets)->count, 5);
    EXPECT_EQ(+c->version, 43);
    EXPECT_EQ(+c->format, 6);
    // Numbers in the 2000s form a second range, with gaps and an end of its own: 2004 answers,
    // 2025 does not.
    EXPECT_EQ(c->UseList(2025), nullptr);
    ASSERT_NE(c->UseList(2004), nullptr);
    EXPECT_EQ(+c->UseList(2004)->itemSize, 16);
    EXPECT_EQ(+c->UseList(kCatListConstants)->itemSize, 128);
    EXPECT_EQ(+c->UseList(kCatListEmbeddedBytes)->itemSize, 1);
    // Integer division drops the remainder: 248 / 128 is 1, so with the 8 added the step is 9
    // blocks. The divisor is the size of a block item.
    EXPECT_EQ(+c->UseList(kCatListBlocks)->growStep, 248 / 128 + 8);
    // Item numbers start at 0, so having no current category has to be -1.
    EXPECT_EQ(c->GetCurrentSlot(kSlotCategory), -1);
    EXPECT_EQ(+c->viewH, 20);
    EXPECT_EQ(+c->aperture, 60);
    EXPECT_EQ(+c->property16, 255);
    EXPECT_TRUE(c->extendedFlags & CATEXT_HEX_IDS);
    EXPECT_TRUE(c->IsCoherent());
}

// These queries are static and need no catalogue. One is created only near the end, for UseVList,
// which returns addresses inside a record.
TEST(CatalogRecord, SchemaQueries) {
    // The answer is 1 for the list that holds the items, not for the clusters list just before it.
    EXPECT_EQ(CATALOG::IsClusteredList(71), 1);
    EXPECT_EQ(CATALOG::IsClusteredList(67), 0);
    EXPECT_EQ(CATALOG::IsClusteredList(69), 0);
    EXPECT_EQ(CATALOG::IsClusteredList(9), 1);
    EXPECT_EQ(CATALOG::IsClusteredList(2002), 1);
    EXPECT_EQ(CATALOG::IsClusteredList(2003), 0);
    EXPECT_EQ(CATALOG::GetParentList(15), 9);
    // Parents chain upwards: 2009 is under 2007, 2007 under 2005, and 2005 under nothing. The end
    // of the chain is -1, and so is the answer for the unknown list 72, so -1 alone does not prove
    // that a list exists.
    EXPECT_EQ(CATALOG::GetParentList(2007), 2005);
    EXPECT_EQ(CATALOG::GetParentList(2009), 2007);
    EXPECT_EQ(CATALOG::GetParentList(2005), -1);
    EXPECT_EQ(CATALOG::GetParentList(72), -1);
    const CATFIELD* f = CATALOG::FindField(kCatListBlockChoices, 30);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(+f->offset, 70);
    // An offset of -1 is not the same as a null result. The field is known to the schema but has
    // no place of its own in the item's bytes, so the offset must be checked before it is used for
    // reading.
    EXPECT_EQ(CATALOG::FindField(kCatListElements, kCellCategoryName)->offset, -1);
    EXPECT_EQ(CATALOG::FindField(2002, kCellPrimitiveType)->width, 1);
    EXPECT_EQ(CATALOG::FindField(kCatListCategories, 999), nullptr);
    EXPECT_EQ(CATALOG::GetTextList(15), 11);
    EXPECT_EQ(CATALOG::GetTextSlot(kCatListWizardRuleTexts, 150), 3);
    EXPECT_EQ(CATALOG::GetTextSlot(kCatListWizardControlTexts, 136), 2);
    EXPECT_EQ(CATALOG::HasIndexLists(32), 1);
    EXPECT_EQ(CATALOG::GetListNameId(501, 1, 0, 2), 7418);
    // The flags after the list number choose the wording. With all three at 0 this list gives
    // 7457, as the names table of the next test expects; with the second at 1 it gives 7458.
    EXPECT_EQ(CATALOG::GetListNameId(kCatListModelFinishTypes, 0, 1, 0), 7458);
    CatalogPtr c = NewCatalogue();
    // The number passed is that of the items, but the pointer returned is that of the clusters
    // list. The pair is handled as one object that starts there, which works only when the two
    // lists are adjacent in the record.
    EXPECT_EQ(reinterpret_cast<char*>(c->UseVList(kCatListBlocks)),
              reinterpret_cast<char*>(c->UseList(kCatListBlockClusters)));
    EXPECT_EQ(c->UseVList(kCatListModelChoices), nullptr); // lists 31 and 32 are not back to back
    EXPECT_EQ(c->UseVList(kCatListXmlText), nullptr);
    EXPECT_EQ(c->UseVList(73), nullptr);
}

// The names of the lists say what the schema holds: each clusters list is followed by the
// items it clusters, both under the same parent; the other lists stand under the parent their
// name gives; the texts lists are those the texts of their owners go to; the lists that the
// string table names are named alike.
TEST(CatalogRecord, ListNamesMatchTheSchema) {
    // A parent of CatalogList(-1) marks a pair at the top level, matching what GetParentList
    // returns for it.
    const struct {
        CatalogList clusters, items, parent;
    } kPairs[] = {
        {kCatListBlockNameClusters, kCatListBlockNames, CatalogList(-1)},
        {kCatListBlockClusters, kCatListBlocks, kCatListCategories},
        {kCatListBlockTextClusters, kCatListBlockTexts, kCatListBlocks},
        {kCatListBlockDecorClusters, kCatListBlockDecors, kCatListBlocks},
        {kCatListElementClusters, kCatListElements, kCatListBlocks},
        {kCatListComponentClusters, kCatListComponents, kCatListBlocks},
        {kCatListBlockFinishTypeChoiceClusters, kCatListBlockFinishTypeChoices,
         kCatListBlockFinishTypes},
        {kCatListBlockChoiceDecorClusters, kCatListBlockChoiceDecors, kCatListBlockChoices},
        {kCatListModelFinishTypeRankClusters, kCatListModelFinishTypeRanks, kCatListModels},
        {kCatListModelTextClusters, kCatListModelTexts, kCatListModels},
        {kCatListModelFinishTypeChoiceClusters, kCatListModelFinishTypeChoices,
         kCatListModelFinishTypes},
        {kCatListPrimitive3DClusters, kCatListPrimitives3D, kCatListDrawings3D},
        {kCatListPrimitiveData3DClusters, kCatListPrimitiveData3D, kCatListPrimitives3D},
        {kCatListTextureTextClusters, kCatListTextureTexts, kCatListTextures},
        {kCatListTextureSecondTextClusters, kCatListTextureSecondTexts, kCatListTextures},
        {kCatListFamilyFinishTypeClusters, kCatListFamilyFinishTypes, kCatListFamilies},
        {kCatListConstraintClusters, kCatListConstraints, kCatListBlocks},
        {kCatListWizardTextClusters, kCatListWizardTexts, kCatListWizards},
        {kCatListWizardControlClusters, kCatListWizardControls, kCatListWizards},
        {kCatListWizardControlTextClusters, kCatListWizardControlTexts, kCatListWizardControls},
        {kCatListWizardRuleClusters, kCatListWizardRules, kCatListWizards},
        {kCatListWizardRuleTextClusters, kCatListWizardRuleTexts, kCatListWizardRules},
        {kCatListWizardDataClusters, kCatListWizardData, kCatListWizardDataTypes},
        {kCatListWizardDataTextClusters, kCatListWizardDataTexts, kCatListWizardData},
        {kCatListConstantClusters, kCatListConstants, CatalogList(-1)},
        {kCatListEmbeddedFileClusters, kCatListEmbeddedFiles, CatalogList(-1)},
        {kCatListEmbeddedByteClusters, kCatListEmbeddedBytes, kCatListEmbeddedFiles},
    };
    int clustered = 0;
    for (const auto& p : kPairs) {
        SCOPED_TRACE(p.items);
        // UseVList depends on this numbering: it reaches the items from the clusters list directly
        // in front of them.
        EXPECT_EQ(p.items, p.clusters + 1);
        EXPECT_EQ(CATALOG::GetSchemaItemSize(p.clusters), 8);
        EXPECT_EQ(CATALOG::GetParentList(p.clusters), p.parent);
        EXPECT_EQ(CATALOG::GetParentList(p.items), p.parent);
        // Pairs numbered in the 2000s are left out of the tally, because the count it is compared
        // with below covers only the fixed lists.
        if (p.items < kCatalogFixedLists) {
            EXPECT_EQ(CATALOG::IsClusteredList(p.items), 1);
            ++clustered;
        }
    }
    // The loop above proves that the listed pairs are clustered, and this count proves the
    // reverse. A clustered list missing from the table would make this total the larger one. The
    // argument holds only while no pair is entered twice.
    int fixedClustered = 0;
    for (int n = 0; n < kCatalogFixedLists; ++n)
        fixedClustered += CATALOG::IsClusteredList(n);
    EXPECT_EQ(clustered, fixedClustered); // every clustered list has its pair above

    // The sizes are those of the items as stored, so code that fills an item must supply a buffer
    // of exactly this many bytes, as Filled does with 35 for a category and 128 for a block.
    const struct {
        CatalogList list, parent;
        int itemSize;
    } kTables[] = {
        {kCatListXmlText, CatalogList(-1), 1},
        {kCatListTextures, CatalogList(-1), 58},
        {kCatListCategories, CatalogList(-1), 35},
        {kCatListBlockFinishTypes, CatalogList(-1), 32},
        {kCatListBlockChoices, CatalogList(-1), 128},
        {kCatListModels, CatalogList(-1), 128},
        {kCatListModelFinishTypes, CatalogList(-1), 32},
        {kCatListModelChoices, CatalogList(-1), 128},
        {kCatListGeometrySets, CatalogList(-1), kGeometrySetSize},
        {kCatListDrawings3D, CatalogList(-1), 64},
        {kCatListRenderMaterials, CatalogList(-1), 256},
        {kCatListFamilies, CatalogList(-1), 128},
        {kCatListWizards, CatalogList(-1), 512},
        {kCatListWizardDataTypes, CatalogList(-1), 96},
        {kCatListDirectory, CatalogList(-1), 40},
        {kCatListBlocks, kCatListCategories, 128},
        {kCatListElements, kCatListBlocks, 64},
        {kCatListComponents, kCatListBlocks, 256},
        {kCatListWizardControls, kCatListWizards, 256},
    };
    for (const auto& t : kTables) {
        SCOPED_TRACE(t.list);
        EXPECT_EQ(CATALOG::GetParentList(t.list), t.parent);
        EXPECT_EQ(CATALOG::GetSchemaItemSize(t.list), t.itemSize);
    }

    // The relation is many to one: block names, blocks and elements all send their texts to the
    // block texts list, so the owner cannot be worked out from the texts list alone.
    const struct {
        CatalogList owner, texts;
    } kTexts[] = {
        {kCatListBlockNames, kCatListBlockTexts},
        {kCatListBlocks, kCatListBlockTexts},
        {kCatListElements, kCatListBlockTexts},
        {kCatListModels, kCatListModelTexts},
        {kCatListWizards, kCatListWizardTexts},
        {kCatListWizardControls, kCatListWizardControlTexts},
        {kCatListWizardRules, kCatListWizardRuleTexts},
        {kCatListWizardData, kCatListWizardDataTexts},
    };
    for (const auto& t : kTexts)
        EXPECT_EQ(CATALOG::GetTextList(t.owner), t.texts) << t.owner;

    // The string table's singular names of the lists it names.
    const struct {
        CatalogList list;
        int name;
    } kNames[] = {
        {kCatListTextures, 7453},         {kCatListCategories, 7450},
        {kCatListBlocks, 7451},           {kCatListElements, 7452},
        {kCatListModels, 7454},           {kCatListModelChoices, 7455},
        {kCatListModelFinishTypes, 7457}, {kCatListBlockFinishTypes, 7461},
        {kCatListBlockChoices, 7460},     {kCatListFamilies, 7459},
        {kCatListDrawings3D, 7464},       {kCatListPrimitives3D, 7465},
        {kCatListWizards, 7463},          {kCatListWizardControls, 7422},
        {kCatListWizardRules, 7423},      {kCatListWizardDataTypes, 7424},
        {kCatListWizardData, 7425},       {kCatListConstants, 7462},
    };
    for (const auto& n : kNames)
        EXPECT_EQ(CATALOG::GetListNameId(n.list, 0, 0, 0), n.name) << n.list;
}

// Gives each test a folder for its files and captures message boxes, so that a test can check both
// the result of a read and what the user would have been told.
class CatalogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testsupport::MakeTestFolder("cat");
        boxtest::StartRecordingBoxes();
    }
    // Runs even when an ASSERT ends the test early, so the hook never stays behind for tests
    // outside this fixture.
    void TearDown() override { orvex::SetMessageBoxHook(nullptr); }
    std::string Path(const std::string& name) { return Slash(folder_) + name; }
    std::string folder_;
};

// A catalogue with items in clustered lists, a model with prices and a dictionary line.
CatalogPtr Filled() {
    // Parents are added before their children. A clustered list takes one cluster for each parent
    // item, so the order in which clusters are added decides which parent they belong to.
    CatalogPtr c = NewCatalogue();
    std::strcpy(c->name, "Cuisines");
    // AddItem receives no length and relies on the item size of the list, so the buffer must be
    // that long even though the name takes four bytes.
    uint8_t category[35] = {};
    std::strcpy(reinterpret_cast<char*>(category), "Bas");
    c->UseList(kCatListCategories)->AddItem(category);
    uint8_t block[128] = {};
    block[4] = 1;
    c->UseVList(kCatListBlocks)->AddCluster(block, 1);
    char blockName[32] = "Bas 60";
    c->UseVList(kCatListBlockNames)->AddCluster(blockName, 1);
    uint8_t element[64] = {};
    c->UseVList(kCatListElements)->AddCluster(element, 1);
    // The length is explicit because the text holds two strings: "desc" and its terminator take 5
    // bytes, "script" and its terminator 7, 12 in total. A strlen would stop at 4 and lose the
    // script, which is the part FindScriptBlock searches.
    c->UseVList(kCatListBlockTexts)->AddCluster("desc\0script", 12);
    // An owner with nothing in a list still gets a cluster there, an empty one, so that the
    // clusters stay in step with their owners.
    for (int list : {13, 17, 48})
        c->UseVList(list)->AddCluster(nullptr, 0);
    uint8_t model[128] = {};
    std::strcpy(reinterpret_cast<char*>(model), "Chêne");
    // The price list is embedded in the model's own bytes, so it must be created and filled before
    // the model is added. It is not destroyed here, because the catalogue's copy of the model goes
    // on using the same prices.
    auto* prices = reinterpret_cast<LIST*>(model + kPriceListOffset);
    prices->Create(4, 4);
    int32_t p = 1250;
    prices->AddItem(&p);
    c->UseList(kCatListModels)->AddItem(model);
    c->UseVList(kCatListModelFinishTypeRanks)->AddCluster(nullptr, 0);
    c->UseVList(kCatListModelTexts)->AddCluster(nullptr, 0);
    uint8_t constant[128] = {};
    c->UseList(kCatListConstants)->AddItem(constant);
    c->dico.InsertLine(nullptr, "Porte", nullptr);
    return c;
}

TEST_F(CatalogFile, NewCatalogueSavedAndReread) {
    CatalogPtr c = NewCatalogue();
    std::string path = Path("new.cat");
    ASSERT_EQ(c->Save(path.c_str()), 1);
    std::string bytes = testsupport::ReadHostFile(path);
    ASSERT_EQ(int(bytes.size()), c->ComputeFileSize());
    // The file carries its own length at offset 1338, so three values must agree: the bytes on
    // disk, this field and the computed size.
    EXPECT_EQ(Int32At(bytes, 1338), int32_t(bytes.size()));
    // Numbers are stored low byte first: DC FE is the magic 0xFEDC, 06 00 is format 6, and 2B at
    // 1272 is 2 * 16 + 11 = 43, the version.
    EXPECT_EQ(uint8_t(bytes[0]), 0xDC);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    EXPECT_EQ(uint8_t(bytes[2]), 0x06);
    EXPECT_EQ(uint8_t(bytes[3]), 0x00);
    EXPECT_EQ(uint8_t(bytes[1272]), 0x2B);
    EXPECT_EQ(uint8_t(bytes[1273]), 0x00);
    EXPECT_EQ(Int32At(bytes, 232), 0);
    CatalogPtr r = Blank();
    ASSERT_EQ(D2003(r.get(), path.c_str()), 1);
    for (int n = 0; n <= 71; ++n)
        EXPECT_TRUE(*r->UseList(n) == *c->UseList(n)) << n;
    EXPECT_EQ(+r->UseList(kCatListGeometrySets)->count, 5);
    EXPECT_TRUE(boxtest::Boxes().empty());
}

TEST_F(CatalogFile, FilledCatalogueRoundTrip) {
    CatalogPtr c = Filled();
    std::string path = Path("filled.cat");
    ASSERT_EQ(c->Save(path.c_str()), 1);
    CatalogPtr r = Blank();
    ASSERT_EQ(D2003(r.get(), path.c_str()), 1);
    EXPECT_STREQ(r->name, "Cuisines");
    EXPECT_EQ(r->UseVList(kCatListElements)->GetClusterNb(0, 0), 1);
    // The result is a block number, so 0 means the first block was found and only -1 means no
    // match. It must not be tested as a boolean.
    EXPECT_EQ(r->FindScriptBlock("script"), 0);
    EXPECT_EQ(r->FindScriptBlock("  SCRIPT\r\n"), 0) << "case and blank runs ignored";
    // Case and outer blanks do not matter, but a blank inside a word makes it a different text.
    EXPECT_EQ(r->FindScriptBlock("scrip t"), -1);
    EXPECT_EQ(r->FindScriptBlock("desc"), -1) << "the description is not the script";
    int32_t price = 0, purchase = 0;
    // The last argument is a file handle. It is 0 here because the prices are in memory; the
    // on-demand test passes its open file instead.
    EXPECT_EQ(r->GetVariantPrice(0, 0, 0, &price, &purchase, nullptr, 0, 0), 1);
    EXPECT_EQ(price, 1250);
    EXPECT_EQ(r->dico.FindLine("Porte", nullptr) >= 0, true);
    EXPECT_TRUE(r->IsCoherent());
    // The live catalogue kept its own blocks: the offsets went into the file only.
    auto* model = static_cast<uint8_t*>(c->UseList(kCatListModels)->UseItem(0));
    auto* prices = reinterpret_cast<LIST*>(model + kPriceListOffset);
    EXPECT_EQ(+prices->count, 1);
    ASSERT_NE(prices->UseItem(0), nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(prices->UseItem(0)), 1250);
}

TEST_F(CatalogFile, OnDemandReadsItemsFromTheFile) {
    CatalogPtr c = Filled();
    std::string path = Path("demand.cat");
    ASSERT_EQ(c->Save(path.c_str()), 1);
    CatalogPtr d = Blank();
    HFILE h = d->OpenOnDemand(path.c_str(), 0);
    // The file stays open for as long as the record is used on demand, since items are fetched
    // through this handle later. Failure is not a positive handle, hence the comparison with 0.
    ASSERT_GT(h, 0);
    EXPECT_EQ(+d->UseList(kCatListConstants)->count, 1);
    // Constants are already in memory after opening, so UseItem works on them without a handle.
    // Categories are not read that way: GetItem below copies one from the file into the caller's
    // buffer.
    EXPECT_NE(d->UseList(kCatListConstants)->UseItem(0), nullptr);
    uint8_t category[35];
    ASSERT_EQ(d->UseList(kCatListCategories)->GetItem(category, 0, h), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(category), "Bas");
    int32_t price = 0, purchase = 0;
    EXPECT_EQ(d->GetVariantPrice(0, 0, 0, &price, &purchase, nullptr, 0, h), 1);
    EXPECT_EQ(price, 1250);
    EXPECT_EQ(d->UseList(2000), nullptr);
    EXPECT_EQ(d->dico.FindLine("Porte", nullptr) >= 0, true);
    // CloseOnDemand clears both the variable it is given and the record's own handle. Any other
    // copy, such as h here, keeps its old number and must not be used after this.
    HFILE var = h;
    d->CloseOnDemand(&var);
    EXPECT_EQ(var, 0);
    EXPECT_EQ(+d->fileHandle, 0);
}

TEST_F(CatalogFile, SaveKeepsTheOldFileWhenItCannotBeWritten) {
    CatalogPtr c = NewCatalogue();
    std::string missing = Path("no/such/folder/x.cat");
    EXPECT_EQ(c->Save(missing.c_str()), -1);
    std::string path = Path("kept.cat");
    testsupport::WriteHostFile(path, "old");
    // D2002 destroys only after a successful write.
    CatalogPtr d = NewCatalogue();
    // D2002 saves and then destroys. When the save fails it returns -1 and the catalogue must
    // survive, or the user's work would be lost with no file to show for it; the five geometry
    // sets prove that it did.
    EXPECT_EQ(D2002(d.get(), missing.c_str()), -1);
    EXPECT_EQ(+d->UseList(kCatListGeometrySets)->count, 5);
    EXPECT_EQ(D2002(d.get(), path.c_str()), 1);
    EXPECT_EQ(CATALOG_IsAlive(d.get()), 0);
    EXPECT_NE(testsupport::ReadHostFile(path), "old");
}

struct HeaderCase {
    const char* label;
    std::string bytes;
    int result;
    int stringId; // 0: no box
};

// The files written by the loop are opened again further down by name, so the labels in the table
// and the names used there must stay the same.
TEST_F(CatalogFile, HeaderTable) {
    CatalogPtr c = NewCatalogue();
    std::string good = Path("good.cat");
    ASSERT_EQ(c->Save(good.c_str()), 1);
    std::string image = testsupport::ReadHostFile(good);
    // Each variant differs from a valid file in a single byte, so only one check can be the reason
    // for the refusal. At 1272 the high byte of the version is 0, so writing 44 to the low byte
    // gives exactly version 44, one more than the current 43.
    std::string wrongMagic = image;
    wrongMagic[0] = 0x00;
    std::string newer = image;
    newer[1272] = 44;
    std::string format7 = image;
    format7[2] = 7;
    const HeaderCase cases[] = {
        {"short", std::string(1000, 'x'), 0, 205},
        {"magic", wrongMagic, 0, 209},
        {"version44", newer, 0, 399},
        {"format7", format7, 0, 399},
    };
    for (const HeaderCase& k : cases) {
        // Boxes accumulate for the whole test, so without this the count of one below would hold
        // only for the first case.
        boxtest::Boxes().clear();
        std::string path = Path(std::string(k.label) + ".cat");
        testsupport::WriteHostFile(path, k.bytes);
        CatalogPtr r = Blank();
        EXPECT_EQ(D2003(r.get(), path.c_str()), +k.result) << k.label;
        ASSERT_EQ(boxtest::Boxes().size(), 1u) << k.label;
        std::string text = boxtest::Boxes()[0].text;
        EXPECT_NE(text.find(path), std::string::npos) << k.label;
        if (k.stringId == 205) {
            EXPECT_EQ(text, "Lecture du fichier " + path + " impossible !");
        } else if (k.stringId == 209) {
            EXPECT_NE(text.find("n'est pas au bon format"), std::string::npos);
        } else {
            EXPECT_NE(text.find("plus récente"), std::string::npos);
        }
        EXPECT_EQ(+r->magic, 0) << "the record is left untouched: " << k.label;
    }
    boxtest::Boxes().clear();
    CatalogPtr r = Blank();
    // A file that is absent gives -1 and no box, unlike a file that is present but refused, which
    // gives 0 and one box.
    EXPECT_EQ(D2003(r.get(), Path("missing.cat").c_str()), -1);
    EXPECT_TRUE(boxtest::Boxes().empty());
    // The codes themselves.
    HFILE h = _lopen(Path("short.cat").c_str(), OF_READ);
    // CheckHeader tells the causes apart, 2 for a short file and 3 for a wrong magic, where D2003
    // returns 0 for both. It leaves the handle open, so the caller closes it.
    EXPECT_EQ(r->CheckHeader(h), 2);
    _lclose(h);
    h = _lopen(Path("magic.cat").c_str(), OF_READ);
    EXPECT_EQ(r->CheckHeader(h), 3);
    _lclose(h);
    EXPECT_EQ(r->ReadHeaderFromFile(good.c_str(), 0), 1);
    EXPECT_EQ(+r->UseList(kCatListGeometrySets)->data, 0u)
        << "no file offset left for a block handle";
    // After a header-only read the counts are real but the items are not loaded: five sets are
    // announced while the data field is 0. Code that uses such a record may read counts, not
    // items.
    EXPECT_EQ(+r->UseList(kCatListGeometrySets)->count, 5);
    EXPECT_EQ(r->ReadHeaderFromFile(Path("version44.cat").c_str(), 0), 0);
    // The probe of the folder synchronisation says the same.
    EXPECT_EQ(CATALOG_CheckFileHeader(good.c_str(), nullptr), 1);
    EXPECT_EQ(CATALOG_CheckFileHeader(Path("magic.cat").c_str(), nullptr), 0);
}

// A file of only a header: every list empty, the given version and dictionary fields.
std::string HeaderOnly(int version, int16_t recordsAt, int32_t langs) {
    CatalogPtr c = NewCatalogue();
    // This copies the record byte for byte, block handles included. The blocks still belong to c
    // and go with it on return, so the image must have its handles zeroed, not released.
    std::string bytes(reinterpret_cast<const char*>(c.get()), sizeof(CATALOG));
    auto* image = reinterpret_cast<CATALOG*>(bytes.data());
    for (int n = 0; n < 66; ++n) {
        LIST* l = image->UseListInImage(n);
        l->count = l->capacity = 0;
        l->data = 0;
    }
    // A count other than 0 with no data describes a dictionary that the file does not contain.
    // Reading it must fail, which lets the callers see whether a read was attempted.
    image->dico.langs.count = image->dico.langs.capacity = langs;
    image->dico.langs.data = 0;
    image->dico.recordsAt = recordsAt;
    image->version = uint16_t(version);
    image->base = 0;
    return bytes;
}

TEST_F(CatalogFile, OldHeaderOnlyFiles) {
    std::string v24 = Path("v24.cat");
    testsupport::WriteHostFile(v24, HeaderOnly(24, 1, 0));
    CatalogPtr r = Blank();
    // Reading brings an old file up to date in memory: version 24 comes back as 43 and format 6,
    // with the three directory entries present and wizard items at their current size.
    ASSERT_EQ(D2003(r.get(), v24.c_str()), 1);
    EXPECT_EQ(+r->UseList(kCatListDirectory)->count, 3);
    EXPECT_NE(r->UseList(kCatListEmbeddedBytes), nullptr);
    EXPECT_EQ(+r->version, 43);
    EXPECT_EQ(+r->format, 6);
    EXPECT_EQ(+r->UseList(kCatListWizards)->itemSize, 512);
    // Opened on demand, such a file gets the three extensible entries empty, as the whole
    // read gives them, and empty wizard lists.
    CatalogPtr d = Blank();
    HFILE h = d->OpenOnDemand(v24.c_str(), 1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(+d->UseList(kCatListDirectory)->count, 3);
    ASSERT_NE(d->UseList(kCatListConstants), nullptr);
    EXPECT_EQ(+d->UseList(kCatListConstants)->count, 0);
    EXPECT_EQ(+d->UseList(kCatListWizards)->count, 0);
    d->CloseOnDemand(&h);
    // Version 22 never reads a dictionary, whatever its header says.
    std::string v22 = Path("v22.cat");
    // The header claims five languages with nothing behind them. The read can succeed only if the
    // dictionary is skipped, and the count of 0 shows that the false claim is dropped too.
    testsupport::WriteHostFile(v22, HeaderOnly(22, 1, 5));
    CatalogPtr s = Blank();
    ASSERT_EQ(D2003(s.get(), v22.c_str()), 1);
    EXPECT_EQ(+s->dico.langs.count, 0);
    // Version 23 with the dictionary field 0 reads none either.
    std::string v23 = Path("v23.cat");
    // Same false claim of five languages, but here it is the first argument after the version, 0,
    // that switches the dictionary off. With 1 in its place, as in the damaged file below, the
    // same version fails.
    testsupport::WriteHostFile(v23, HeaderOnly(23, 0, 5));
    CatalogPtr t = Blank();
    ASSERT_EQ(D2003(t.get(), v23.c_str()), 1);
    EXPECT_EQ(+t->dico.langs.count, 0);
    // Version 23 with the field set and no block behind it is a damaged file: the read fails
    // without a box, as only a header failure shows one.
    std::string bad = Path("v23bad.cat");
    testsupport::WriteHostFile(bad, HeaderOnly(23, 1, 5));
    CatalogPtr u = Blank();
    boxtest::Boxes().clear();
    EXPECT_EQ(D2003(u.get(), bad.c_str()), 0);
    EXPECT_TRUE(boxtest::Boxes().empty());
}

TEST_F(CatalogFile, GenIdInPinnedZone) {
    // The id is built from local dates, so the zone must be fixed. In Paris 00:30 on 2 March is
    // 23:30 UTC on 1 March, and a conversion in UTC would give 20050301.
    ASSERT_TRUE(platform::SetTimeZone("Europe/Paris"));
    CatalogPtr c = NewCatalogue();
    struct tm t {};
    // Years count from 1900 and months from 0, so 105 and 2 mean March 2005. The -1 for tm_isdst
    // leaves the choice of summer or winter time to the conversion.
    t.tm_year = 105;
    t.tm_mon = 2;
    t.tm_mday = 2;
    t.tm_hour = 0;
    t.tm_min = 30;
    t.tm_isdst = -1;
    c->created = c->saved = uint32_t(platform::UnixOfLocalTime(t));
    c->language = 2;
    char id[32];
    EXPECT_EQ(c->GetGenId(id), 20);
    // The 20 characters are "IN", two dates of 8 digits from the created and saved times, the
    // language letter at index 18 and a final blank: 2 + 8 + 8 + 1 + 1. Language 2 gives A, and
    // language 5 leaves a blank so that the length does not change.
    EXPECT_STREQ(id, "IN2005030220050302A ");
    c->language = 5;
    c->GetGenId(id);
    EXPECT_EQ(id[18], ' ');
    platform::SetTimeZone(nullptr);
}

TEST_F(CatalogFile, BaseChainStopsOnACycleAndRefusesPaths) {
    // A base is known only by its title, which is looked up as a .cat file in this folder, so the
    // folder must be set before any base is loaded.
    UseCatalogueFolder(folder_);
    CatalogPtr a = NewCatalogue();
    std::strcpy(a->name, "A");
    std::strcpy(a->baseTitle, "B");
    CatalogPtr b = NewCatalogue();
    std::strcpy(b->name, "B");
    std::strcpy(b->baseTitle, "A");
    ASSERT_EQ(a->Save(Path("A.cat").c_str()), 1);
    ASSERT_EQ(b->Save(Path("B.cat").c_str()), 1);
    // A names B and B names A, so following titles blindly would never end. The chain reports 0,
    // yet the direct base stays attached and usable.
    EXPECT_EQ(a->LoadBaseChain(), 0);
    ASSERT_NE(a->UseBase(), nullptr);
    EXPECT_STREQ(a->UseBase()->name, "B");
    // The title becomes part of a path, so one that climbs out of the catalogue folder is refused
    // before it can reach a file elsewhere.
    std::strcpy(a->baseTitle, "..\\B");
    CatalogPtr into = Blank();
    EXPECT_EQ(a->LoadBase(into.get(), nullptr), 0);
    EXPECT_EQ(CATALOG_IsPlainFileName("a/b"), 0);
    EXPECT_EQ(CATALOG_IsPlainFileName("c:x"), 0);
    EXPECT_EQ(CATALOG_IsPlainFileName(std::string(40, 'x').c_str()), 0);
    ResetSpool();
}

TEST_F(CatalogFile, InitFromBaseKeepsTheCatalogueWhenTheBaseFails) {
    UseCatalogueFolder(folder_);
    CatalogPtr c = Filled();
    std::strcpy(c->baseTitle, "absent");
    // The base must be read successfully before anything of the current catalogue is replaced;
    // otherwise a missing file would leave it empty.
    EXPECT_EQ(c->InitFromBase(0), 0);
    EXPECT_STREQ(c->name, "Cuisines");
    EXPECT_EQ(+c->UseList(kCatListCategories)->count, 1);
    // With a base: its lists, this one's name.
    CatalogPtr b = NewCatalogue();
    uint8_t category[35] = {};
    // Two categories against the one in c, so the count of 2 after the call can only come from the
    // base.
    b->UseList(kCatListCategories)->AddItem(category);
    b->UseList(kCatListCategories)->AddItem(category);
    ASSERT_EQ(b->Save(Path("base.cat").c_str()), 1);
    std::strcpy(c->baseTitle, "base");
    EXPECT_EQ(c->InitFromBase(0), 1);
    EXPECT_STREQ(c->name, "Cuisines");
    EXPECT_EQ(+c->UseList(kCatListCategories)->count, 2);
    EXPECT_EQ(+c->property13, 255);
    ResetSpool();
}

} // namespace
