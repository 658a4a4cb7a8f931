// The save variants: the ordinary save that keeps the finishes as text, the save without prices
// (the file holds neutral coefficients, the scene in memory is untouched on every path), and
// the scene a catalogue keeps beside its file.
#include "tests/engine/model/scene/scene_save_fixture.h"
#include "tests/support/test_folder.h"

#include "engine/base/msg.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;


// Fills the fixture's scene with a few demo articles, writes it to a file in the test's folder,
// and reads that file into a second scene record to compare the two. The tests of the save without
// prices also compare the object list byte for byte before and after, since the neutral values
// must reach the file but never stay in memory. The catalogue tests go through a catalogue name
// instead of a path, and a zeroed or failed record is told from a live one by its magic. Failures
// come from a folder that does not exist, a cut file and an injected heap failure.
TEST_F(SceneSave, SaveKeepsEachObjectsFinishesAsTextInItsExtraData) {
    const int r = AddArticle("MH1P030");
    ASSERT_EQ(r, 0);
    // Slot 7 must be empty before the save, otherwise finding text there afterwards would not show
    // that the save put it there.
    ASSERT_EQ(s->HasObjectExtraData(r, 7), 0);
    ASSERT_EQ(s->SetForSaveAndSave(File("a.scn").c_str()), 0);
    EXPECT_EQ(s->HasObjectExtraData(r, 7), 1) << "the finishes travel as text";

    SCENE* back = Loaded(File("a.scn"));
    ASSERT_EQ(back->GetObjectNb(), 1);
    int32_t n = 0;
    const char* text = static_cast<const char*>(back->UseObjectExtraData(0, 7, &n));
    ASSERT_NE(text, nullptr);
    char expected[kFinishesTextSize] = {};
    // The expected text is built from the scene in memory, so the check does not depend on what
    // the demo catalogue's finishes are.
    ASSERT_EQ(s->UseObject(r)->GetFinishesAsText(expected), 1);
    EXPECT_STREQ(text, expected);

    // A folder that does not exist makes the open fail, and that comes back as ERR_OPEN; the file
    // saved earlier plays no part.
    EXPECT_EQ(s->SetForSaveAndSave(File("no/such/folder/a.scn").c_str()), ERR_OPEN);
}

TEST_F(SceneSave, WithoutPricesTheFileHoldsNeutralCoefficientsAndMemoryIsUntouched) {
    AddArticle("MH1P030");
    AddArticle("MH1P040");
    AddArticle("MB1P060");
    // The whole list is kept as bytes, so a change to any field of any object shows, not only one
    // to the coefficients.
    const std::string before = ListBytes(s, kMemberObjects);

    ASSERT_EQ(s->SaveWithoutPrices(File("np.scn").c_str()), 0);
    EXPECT_EQ(ListBytes(s, kMemberObjects), before) << "the object list in memory is as it was";

    SCENE* back = Loaded(File("np.scn"));
    ASSERT_EQ(back->GetObjectNb(), 3);
    for (int r = 0; r < 3; ++r) {
        const OBJECT* o = back->UseObject(r);
        // The unary plus hands the macro a temporary value, where the bare field would be bound by
        // reference.
        EXPECT_EQ(+o->pointValue, 1.0) << r;
        EXPECT_EQ(+o->bottomCoef, 1.0) << r;
        EXPECT_EQ(+o->defaultCoef, 1.0) << r;
        EXPECT_EQ(+o->purchaseCoef, 1.0) << r;
        // Every price follows the neutral coefficients, the maker's purchase and cost prices
        // too: the same record priced again gives them.
        OBJECT expected = *s->UseObject(r);
        // Expected is a copy, so pricing it again with coefficients of 1 leaves the scene's own
        // record alone.
        expected.pointValue = expected.bottomCoef = expected.defaultCoef = 1.0;
        expected.purchaseCoef = 1.0;
        orvex::CalcObjectRefAndBrutPrices(s, &expected);
        EXPECT_DOUBLE_EQ(+o->refPrice, +expected.refPrice) << r;
        EXPECT_DOUBLE_EQ(+o->grossPrice, +expected.grossPrice) << r;
        for (int k = 0; k < 2; ++k) {
            EXPECT_DOUBLE_EQ(+o->purchasePrice[k], +expected.purchasePrice[k]) << r;
            EXPECT_DOUBLE_EQ(+o->costPrice[k], +expected.costPrice[k]) << r;
        }
        EXPECT_NE(+o->grossPrice, 450.0) << r;
    }
}

// Priced with point value 2 and purchase coefficient 0.5, the base unit's file without prices
// holds the purchase and cost prices of neutral coefficients, not the maker's.
TEST_F(SceneSave, WithoutPricesTheFileHoldsNoPurchasePriceOfTheMaker) {
    OBJECT o;
    ASSERT_EQ(o.InitFromReference("DEMO", "MB1P060", 0, s->unitRank), 1);
    const int r = AppendTestRecord(s, o, 100);
    // A pointer into the scene's own list: the coefficients set through it are the ones the save
    // has to neutralise.
    OBJECT* placed = s->UseObject(r);
    // A maker's price without VAT (the demo's lists give theirs with it).
    placed->blockFlags &= ~kObjBlockPricesWithVAT;
    placed->price = 189.0;
    placed->basePrice = 0;
    placed->pointValue = 2.0;
    placed->purchaseCoef = 0.5;
    placed->bottomCoef = placed->defaultCoef = 1.0;
    orvex::CalcObjectRefAndBrutPrices(s, placed);
    // Copied after pricing and before the save, so it serves both as the picture memory must match
    // at the end and as the base for the neutral prices.
    const OBJECT held = *placed;
    ASSERT_EQ(s->SaveWithoutPrices(File("np.scn").c_str()), 0);
    SCENE* back = Loaded(File("np.scn"));
    ASSERT_EQ(back->GetObjectNb(), 1);
    const OBJECT* saved = back->UseObject(0);
    OBJECT neutral = held;
    neutral.pointValue = neutral.purchaseCoef = 1.0;
    orvex::CalcObjectRefAndBrutPrices(s, &neutral);
    for (int k = 0; k < 2; ++k) {
        EXPECT_DOUBLE_EQ(+saved->purchasePrice[k], +neutral.purchasePrice[k]) << k;
        EXPECT_DOUBLE_EQ(+saved->costPrice[k], +neutral.costPrice[k]) << k;
    }
    // Index 0 tells the two pricings apart: 189 times point value 2 is 378, while 189 times the
    // neutral 1 stays 189.
    EXPECT_NE(+saved->purchasePrice[0], +held.purchasePrice[0]) << "the maker's price differs";
    EXPECT_DOUBLE_EQ(+saved->purchasePrice[0], 189.0);
    EXPECT_DOUBLE_EQ(+saved->costPrice[0], 189.0);
    // The maker's side priced 378 and 189; the file holds 189 and 189.
    EXPECT_DOUBLE_EQ(+held.purchasePrice[0], 378.0);
    EXPECT_DOUBLE_EQ(+saved->purchasePrice[1], 189.0);
    EXPECT_DOUBLE_EQ(+saved->costPrice[1], 189.0);
    // The record is fetched again and compared whole, so the coefficients and the prices derived
    // from them must both be back.
    EXPECT_EQ(std::memcmp(s->UseObject(r), &held, sizeof held), 0) << "memory as it was";
}

// Two failures at different stages: the file cannot be opened, or the memory for the copy is
// refused. Either way the list must equal its earlier bytes and no file may exist.
TEST_F(SceneSave, WithoutPricesPutsTheObjectsBackWhenTheSaveFails) {
    AddArticle("MH1P030");
    AddArticle("MH1P040");
    const std::string before = ListBytes(s, kMemberObjects);
    EXPECT_EQ(s->SaveWithoutPrices(File("no/such/folder/np.scn").c_str()), ERR_OPEN);
    EXPECT_EQ(ListBytes(s, kMemberObjects), before);
    EXPECT_FALSE(fs::exists(File("no/such/folder/np.scn")));

    // Without memory for the copy nothing is written and nothing changes.
    platform::HeapInjectFailures(0, 1);
    EXPECT_EQ(s->SaveWithoutPrices(File("np.scn").c_str()), ERR_MEMORY);
    // Cleared before the checks that follow, so the injected failure can only meet the save
    // itself.
    platform::HeapClearFailures();
    EXPECT_EQ(ListBytes(s, kMemberObjects), before);
    EXPECT_FALSE(fs::exists(File("np.scn")));
}

// No objects is a success, not an error: the file is written and loads as a scene with zero
// objects.
TEST_F(SceneSave, WithoutPricesOfAnEmptySceneWritesIt) {
    ASSERT_EQ(s->SaveWithoutPrices(File("empty.scn").c_str()), 0);
    EXPECT_EQ(Loaded(File("empty.scn"))->GetObjectNb(), 0);
}

// A missing scene file is not a failure. The load returns 0 and makes a scene flagged as a
// catalogue's, with one generic naming the catalogue and the ini path it was given.
TEST_F(SceneSave, CatalogueWithoutSceneFileGivesANewCatalogueScene) {
    ASSERT_FALSE(fs::exists(File("DEMO.scn")));
    SCENE* c = Record();
    ASSERT_EQ(c->LoadCatalogScene("DEMO", ini_.c_str()), 0);
    EXPECT_EQ(c->magic, kSceneMagic);
    EXPECT_NE(c->options1 & kSceneOfCatalog, 0u);
    ASSERT_EQ(c->UseMember(kMemberGenerics)->count, 1);
    EXPECT_STREQ(c->GetGenericCatalogName(0), "DEMO");
    EXPECT_EQ(c->GetObjectNb(), 0);
    EXPECT_STREQ(c->UseIniPath(), ini_.c_str());
}

// The generics count shows which way the load went: a scene made new holds one generic, while this
// one, read from the file, holds none because the saved scene had none.
TEST_F(SceneSave, CatalogueSceneIsSavedBesideTheCatalogueAndReadBack) {
    AddArticle("MH1P030");
    AddArticle("MH1P040");
    ASSERT_EQ(s->SaveCatalogScene("DEMO"), 0);
    ASSERT_TRUE(fs::exists(File("DEMO.scn"))) << "the catalogue's path with the extension scn";

    SCENE* c = Record();
    ASSERT_EQ(c->LoadCatalogScene("DEMO", ini_.c_str()), 0);
    EXPECT_EQ(c->GetObjectNb(), 2);
    EXPECT_NE(c->options1 & kSceneOfCatalog, 0u) << "set on a read scene too";
    EXPECT_EQ(c->UseMember(kMemberGenerics)->count, 0) << "a read scene keeps its own generics";
    EXPECT_STREQ(c->UseIniPath(), ini_.c_str());

    // A name with its extension names the same file.
    SCENE* d = Record();
    ASSERT_EQ(d->LoadCatalogScene("DEMO.CAT", ini_.c_str()), 0);
    EXPECT_EQ(d->GetObjectNb(), 2);
}

// An unreadable file is treated like a missing one: the load still returns 0, and the single
// generic shows that the scene was made new.
TEST_F(SceneSave, DamagedCatalogueSceneGivesANewOne) {
    testsupport::WriteHostFile(File("DEMO.scn"), std::string(100, 'x'));
    SCENE* c = Record();
    ASSERT_EQ(c->LoadCatalogScene("DEMO", ini_.c_str()), 0);
    EXPECT_EQ(c->GetObjectNb(), 0);
    EXPECT_EQ(c->UseMember(kMemberGenerics)->count, 1);
    EXPECT_NE(c->options1 & kSceneOfCatalog, 0u);

    // Cut inside its lists, after the reader made them: they are given back before the new
    // scene is made.
    AddArticle("MH1P030");
    ASSERT_EQ(s->SaveCatalogScene("DEMO"), 0);
    std::string bytes = testsupport::ReadHostFile(File("DEMO.scn"));
    // Dropping only the last 10 bytes leaves the start of the file intact, so the reader gets well
    // into it before it fails.
    testsupport::WriteHostFile(File("DEMO.scn"), bytes.substr(0, bytes.size() - 10));
    // Counted after the save and just before the load, so a list left over from the abandoned read
    // would show as an extra block once the new scene is destroyed.
    const size_t blocks = platform::HeapLiveBlocks();
    SCENE* e = Record();
    ASSERT_EQ(e->LoadCatalogScene("DEMO", ini_.c_str()), 0);
    EXPECT_EQ(e->GetObjectNb(), 0);
    e->Destroy();
    // Zeroing puts the record back to unused, with magic 0, so its destroyed lists cannot be taken
    // for live ones.
    std::memset(static_cast<void*>(e), 0, sizeof(SCENE));
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

TEST_F(SceneSave, CatalogueNamesWithAFolderNeverMakeAPath) {
    AddArticle("MH1P030");
    // The folder has to exist: a name wrongly taken as a path into it would then succeed and leave
    // a file for the check below to find.
    fs::create_directories(File("sub"));
    const std::string names[] = {"..\\DEMO", "../DEMO",        "sub\\DEMO", "sub/DEMO",
                                 "C:\\DEMO", "\\\\host\\DEMO", "",          "..DEMO"};
    // Saving and loading must refuse the same names. "..DEMO" is refused too, although it holds no
    // separator.
    for (const std::string& name : names) {
        EXPECT_EQ(s->SaveCatalogScene(name.c_str()), ERR_OPEN) << name;
        SCENE* c = Record();
        EXPECT_EQ(c->LoadCatalogScene(name.c_str(), ini_.c_str()), ERR_OPEN) << name;
        EXPECT_EQ(c->magic, 0) << "the record stays unused: " << name;
    }
    EXPECT_EQ(s->SaveCatalogScene(nullptr), ERR_OPEN);
    EXPECT_TRUE(testsupport::FolderFiles(File("sub")).empty());
    EXPECT_FALSE(fs::exists(copy_.Folder() + "/../DEMO.scn"));
    // Sweeps the catalogue's folder as well, in case a refused name was shortened to a plain one
    // and written there.
    for (const std::string& f : testsupport::FolderFiles(copy_.Folder()))
        EXPECT_EQ(f.find(".scn"), std::string::npos) << f;
}

} // namespace
