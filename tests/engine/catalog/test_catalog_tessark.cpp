// Conversion of the finishes to the Tessark layout: the models' side, the families' side and
// the preparation of catalogues built on "#BASEQIR".
#include "test_catalog_finish_builder.h"
#include "test_catalog_support.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_tessark.h"
#include "engine/catalog/catalog_families.h"
#include "platform/kernel/heap.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Every byte a catalogue holds in its record and in the items of its fixed lists.
std::string Snapshot(const CATALOG* c) {
    // The record is copied raw, so padding and any address it holds count as well. Two snapshots
    // are therefore comparable for one and the same catalogue object, not for two catalogues built
    // alike.
    std::string out(reinterpret_cast<const char*>(c), sizeof(CATALOG));
    for (int n = 0; n < kCatalogFixedLists; ++n) {
        const LIST* l = c->UseList(n);
        // A list that is absent or has no items adds nothing. The byte count below is widened to
        // size_t before the multiplication, so a long list can't overflow a narrower product.
        if (l && l->UseItems())
            out.append(static_cast<const char*>(l->UseItems()),
                       size_t(l->count) * size_t(l->itemSize));
    }
    return out;
}

// Fixture giving each test its own folder, an empty catalogue and a builder aimed at it. The
// builder works through a plain pointer, so a test that replaces cat_ must set b_.c again before
// building anything.
class Tessark : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = Slash(testsupport::MakeTestFolder("tessark"));
        UseCatalogueFolder(folder_);
        // The message box log is shared by the whole process, and the tests count its entries, so
        // it has to start empty.
        orvex::ClearMessageBoxLog();
        cat_ = NewCatalogue();
        b_.c = cat_.get();
    }
    void TearDown() override {
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        ResetSpool();
    }
    // A base catalogue with sample model finish types of kinds 1 and 2 and sample block finish
    // types of kinds 15 and 16, saved in the catalogue folder under a title.
    void SaveBase(const char* title) {
        // The base is a catalogue separate from cat_. The code under test meets it through the
        // saved file, which is found by the title stored in cat_.
        CatalogPtr base = NewCatalogue();
        FinishBuilder f{base.get()};
        f.ModelType("Façade", 1, FTF_SAMPLE, {int16_t(f.ModelChoice("F1"))});
        f.ModelType("Caisson", 2, FTF_SAMPLE, {int16_t(f.ModelChoice("C1"))});
        f.BlockType("Bois", 15, FTF_SAMPLE, {int16_t(f.BlockChoice("B1"))});
        f.BlockType("Coloris", 16, FTF_SAMPLE, {int16_t(f.BlockChoice("K1"))});
        // The title is the file's name without its extension, so "#BASE" gives "#BASE.cat" in
        // folder_. A failed ASSERT returns from this helper, not from the test that called it.
        ASSERT_EQ(base->Save((folder_ + title + ".cat").c_str()), 1);
    }
    // The copy is unbounded: the title and its terminating zero must fit in baseTitle.
    void BaseTitle(const char* title) { std::strcpy(cat_->baseTitle, title); }
    std::string Path() { return folder_ + "mine.cat"; }
    std::vector<std::pair<std::string, std::string>> Boxes() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : orvex::MessageBoxLog())
            out.emplace_back(b.caption, b.text);
        return out;
    }
    // Reads the kind of every finish type in a list, in rank order. The kind is byte 30 of the
    // record, and the flags tested elsewhere are in byte 31.
    std::vector<int> Kinds(int list) {
        std::vector<int> out;
        for (int t = 0; t < cat_->UseList(list)->count; ++t)
            out.push_back(static_cast<const uint8_t*>(cat_->UseItem(list, t))[30]);
        return out;
    }
    // The name is at the very start of the record and ends with a zero, so the item's address can
    // be read as a string.
    std::string TypeName(int list, int rank) {
        return static_cast<const char*>(cat_->UseItem(list, rank));
    }
    std::string folder_;
    CatalogPtr cat_;
    FinishBuilder b_{};
};

TEST_F(Tessark, ModelsKeepTheFirstFinishTypeOfEachKind) {
    SaveBase("#BASE");
    BaseTitle("#BASE");
    // The builder returns the rank of the new type. The model refers to its types by these ranks,
    // narrowed to 16 bits.
    const int a = b_.ModelType("Façade A", 1, 0, {int16_t(b_.ModelChoice("A1"))});
    const int c = b_.ModelType("Façade B", 1, 0, {int16_t(b_.ModelChoice("B1"))});
    // Two finishes are given on purpose: the base has a "Caisson" of kind 2 with a single one, so
    // the count of 2 checked later proves that the model's own type was kept and not swapped for
    // the sample.
    const int d = b_.ModelType("Caisson", 2, 0,
                               {int16_t(b_.ModelChoice("D1")), int16_t(b_.ModelChoice("D2"))});
    b_.Model("M", {int16_t(a), int16_t(c), int16_t(d)});
    cat_->SetModelsReadyForTessarkFormat(Path().c_str());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].first, "Succès");
    EXPECT_EQ(Boxes()[0].second, "Les finitions de modèle sont bien au format Tessark");
    // The model keeps "Façade A" and "Caisson", each with its own finishes; the base's samples
    // follow as standard entities.
    LSSHORT own;
    own.Create(8, 2);
    // Three types went in, of kinds 1, 1 and 2. "Façade B" is the second of kind 1 and drops out,
    // which leaves two.
    ASSERT_EQ(cat_->GetOwnerFinishTypes(29, 0, &own), 2);
    int16_t first, second;
    own.GetItem(&first, 0, 0);
    own.GetItem(&second, 1, 0);
    own.Destroy();
    EXPECT_EQ(TypeName(29, first), "Façade A");
    EXPECT_EQ(TypeName(29, second), "Caisson");
    EXPECT_EQ(cat_->UseVList(kCatListModelFinishTypeChoices)->GetClusterNb(second, 0), 2);
    // The test's own types were created with flags 0, so the two standard ones can only come from
    // the base's "Façade" and "Caisson".
    int standard = 0;
    for (int t = 0; t < cat_->UseList(kCatListModelFinishTypes)->count; ++t)
        if (static_cast<const uint8_t*>(cat_->UseItem(kCatListModelFinishTypes, t))[31] &
            FTF_STANDARD)
            ++standard;
    EXPECT_EQ(standard, 2);
    EXPECT_EQ(cat_->ModelFinishTypesAreConsistent(), 1);
    EXPECT_EQ(cat_->IsCoherent(), 1);
}

TEST_F(Tessark, StopsLeaveTheCatalogueByteIdentical) {
    SaveBase("#BASE");
    // One way for a conversion to stop. Both sides are filled in for every case, but a single
    // conversion runs, chosen by side.
    struct Case {
        const char* what;
        const char* base;
        int modelKind, blockKind;
        const char* blockName;
        int side; // 29 models, 18 families
        const char* caption;
        const char* text;
    };
    // The third case depends on spelling: "bois coloris secondaire" at kind 0 stops the
    // conversion, while "Bois Coloris secondaire" at kind 0 is converted in the next test.
    const Case cases[] = {
        {"model kind 0", "#BASE", 0, 1, "X", 29, "Traitement impossible !",
         "Le type de l'option de modèle \"Sans\" est à 0 !"},
        {"missing base, models", "#NONE", 1, 1, "X", 29, "Traitement impossible !",
         "Impossible de charger le catalogue de base \"#NONE\" !"},
        {"block kind 0 in small letters", "#BASE", 1, 0, "bois coloris secondaire", 18,
         "Traitement impossible !",
         "Le type de l'option de famille \"bois coloris secondaire\" est à 0 !"},
        {"missing base, families", "#NONE", 1, 2, "X", 18, "Traitement impossible !",
         "Impossible de charger le catalogue de base \"#NONE\" !"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cat_ = NewCatalogue();
        b_.c = cat_.get();
        orvex::ClearMessageBoxLog();
        BaseTitle(k.base);
        const int m = b_.ModelType("Sans", k.modelKind, 0, {int16_t(b_.ModelChoice("A"))});
        b_.Model("M", {int16_t(m)});
        // A kind that would be renumbered before the stop, then the one that stops.
        b_.BlockType("Premier", 1, 0, {int16_t(b_.BlockChoice("P"))});
        b_.BlockType(k.blockName, k.blockKind, 0, {int16_t(b_.BlockChoice("Q"))});
        // Taken after the last change made by the test, so any difference found later comes from
        // the conversion.
        const std::string before = Snapshot(cat_.get());
        if (k.side == 29)
            cat_->SetModelsReadyForTessarkFormat(Path().c_str());
        else
            cat_->SetFamiliesReadyForTessarkFormat(Path().c_str());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].first, k.caption);
        EXPECT_EQ(Boxes()[0].second, k.text);
        EXPECT_EQ(Snapshot(cat_.get()), before);
    }
}

TEST_F(Tessark, FamilyKindsAreRenumberedAndBlocksGetFamilies) {
    SaveBase("#BASE");
    BaseTitle("#BASE");
    // Kind 1 is expected to become 15, and the text after "@" to become the family's code, "CHE".
    const int wood = b_.BlockType("Bois@CHE", 1, 0, {int16_t(b_.BlockChoice("W"))});
    // Kind 0 normally stops the families' side. This exact name is the exception and is expected
    // to get kind 16.
    const int second =
        b_.BlockType("Bois Coloris secondaire", 0, 0, {int16_t(b_.BlockChoice("S"))});
    const int third = b_.BlockType("Teinte", 3, 0, {int16_t(b_.BlockChoice("T"))});
    // Also kind 0, but flagged standard, and the conversion still succeeds: the stop on kind 0
    // does not apply to it.
    const int standard = b_.BlockType("Std", 0, FTF_STANDARD, {int16_t(b_.BlockChoice("Z"))});
    uint8_t category[35] = "Cuisine";
    ASSERT_EQ(cat_->InsertItemInCluster(5, category, 0, 0), 1);
    // Appends a block to the first category. Its eight finish type slots are filled from the front
    // and the rest set to -1. Inserting at the current cluster size makes block ranks follow the
    // order of the calls, which the family check below relies on.
    auto block = [&](const char* name, std::vector<int> types) {
        BLOCK b;
        b.Init();
        for (size_t k = 0; k < 8; ++k)
            b.finishTypes[k] = int16_t(k < types.size() ? types[k] : -1);
        char rec[32] = {};
        std::strcpy(rec, name);
        EXPECT_EQ(
            D2041(cat_.get(), rec, &b, nullptr, 0, cat_->GetClusterSize(kCatListBlocks, 0, 0)), 1);
    };
    block("Bas", {wood, second});
    block("Haut", {wood, second});
    block("Colonne", {third});
    cat_->SetFamiliesReadyForTessarkFormat(Path().c_str());
    const std::vector<int> kinds = Kinds(18);
    (void)standard;
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().second, "Les finitions de famille sont bien au format Tessark")
        << Boxes().back().second;
    // Blocks of one set of finish types share one family, named after the first, coded from
    // the first "@" of a finish type's name.
    ASSERT_EQ(cat_->UseList(kCatListFamilies)->count, 2);
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListFamilies, 0)), "Bas");
    // The family's code starts at byte 31 of its record, after the name.
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListFamilies, 0)) + 31, "CHE");
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListFamilies, 1)), "Colonne");
    std::vector<int> families;
    for (int b = 0; b < 3; ++b) {
        BLOCK rec;
        ASSERT_EQ(cat_->GetBlock(&rec, b, 0), 1);
        families.push_back(rec.family);
    }
    // "Bas" and "Haut" have the same pair of types and share family 0; "Colonne" has another type
    // and gets family 1.
    EXPECT_EQ(families, (std::vector<int>{0, 0, 1}));
    // The families' finish types now have the renumbered kinds, the base's samples standard.
    std::vector<int> familyKinds;
    LSSHORT own;
    own.Create(8, 2);
    cat_->GetOwnerFinishTypes(18, 0, &own);
    for (int i = 0; i < own.count; ++i) {
        int16_t t;
        own.GetItem(&t, i, 0);
        familyKinds.push_back(
            static_cast<const uint8_t*>(cat_->UseItem(kCatListBlockFinishTypes, t))[30]);
    }
    own.Destroy();
    EXPECT_EQ(familyKinds, (std::vector<int>{15, 16}));
    EXPECT_EQ(cat_->IsCoherent(), 1);
}

TEST_F(Tessark, ThePreparationOnlyTouchesItsOwnBase) {
    SaveBase("#BASEQIR");
    const int m = b_.ModelType("Façade", 1, 0, {int16_t(b_.ModelChoice("A"))});
    b_.Model("M", {int16_t(m)});
    // Another base: nothing at all.
    BaseTitle("#OTHER");
    std::string before = Snapshot(cat_.get());
    cat_->PrepareForTessarkModels(Path().c_str());
    EXPECT_EQ(Snapshot(cat_.get()), before);
    EXPECT_TRUE(Boxes().empty());
    // Its base missing: nothing either, and error 2005 with the base's path.
    BaseTitle("#baseqir");
    std::remove((folder_ + "#BASEQIR.cat").c_str());
    before = Snapshot(cat_.get());
    cat_->PrepareForTessarkModels(Path().c_str());
    EXPECT_EQ(Snapshot(cat_.get()), before);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].second.find("#baseqir.cat"), std::string::npos) << Boxes()[0].second;
}

TEST_F(Tessark, ThePreparationRenumbersAndRunsTheModelsSide) {
    SaveBase("#BASEQIR");
    BaseTitle("#BASEQIR");
    const int m = b_.ModelType("Façade", 1, 0, {int16_t(b_.ModelChoice("A"))});
    b_.ModelType("Ancien", 10, 0, {});
    b_.Model("M", {int16_t(m)});
    // Not a sample, so it must be gone afterwards: the loop over the block finish types accepts
    // nothing without the sample flag.
    b_.BlockType("Bois", 15, 0, {int16_t(b_.BlockChoice("B"))});
    // Three families without finish types, one more than the two expected after the preparation.
    for (const char* name : {"F1", "F2", "F3"}) {
        uint8_t rec[128] = {};
        std::strcpy(reinterpret_cast<char*>(rec), name);
        LSSHORT none;
        none.Create(8, 2);
        ASSERT_EQ(CTF1(cat_.get(), rec, &none), 1);
        none.Destroy();
    }
    // Texture numbers from the first numbered 153 on become 0.
    for (int number : {5, 153, 7}) {
        uint8_t texture[58] = {};
        std::snprintf(reinterpret_cast<char*>(texture), 25, "T%d", number);
        // The number is a 16-bit value at byte 52 of the 58-byte texture record.
        PutShort(texture, 52, int16_t(number));
        ASSERT_EQ(cat_->AddItemInCluster(4, texture), 1);
    }
    cat_->PrepareForTessarkModels(Path().c_str());
    std::vector<int> numbers;
    for (int t = 0; t < cat_->UseList(kCatListTextures)->count; ++t)
        numbers.push_back(GetShort(cat_->UseItem(kCatListTextures, t), 52));
    // Position decides, not size: 5 stands before 153 and stays, while 7 is smaller than 153 but
    // follows it and becomes 0.
    EXPECT_EQ(numbers, (std::vector<int>{5, 0, 0}));
    EXPECT_EQ(cat_->UseList(kCatListFamilies)->count, 2) << "families down to two";
    // The block side holds the base's samples only.
    for (int t = 0; t < cat_->UseList(kCatListBlockFinishTypes)->count; ++t)
        EXPECT_TRUE(static_cast<const uint8_t*>(cat_->UseItem(kCatListBlockFinishTypes, t))[31] &
                    FTF_SAMPLE)
            << t;
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().first, "Succès");
    EXPECT_EQ(cat_->ModelFinishTypesAreConsistent(), 1);
}

} // namespace

namespace {

// Memory running out anywhere in the models' side: either the conversion is whole, or the
// catalogue is untouched and the user is told not to save it.
TEST_F(Tessark, AFailedModelsSideLeavesTheCatalogueAsItWas) {
    SaveBase("#BASE");
    int failures = 0;
    // Each pass moves the point of failure further into the conversion. The step of 7 samples 58
    // points from 0 to 399 instead of trying them all.
    for (int skip = 0; skip < 400; skip += 7) {
        SCOPED_TRACE(skip);
        cat_ = NewCatalogue();
        b_.c = cat_.get();
        BaseTitle("#BASE");
        const int a = b_.ModelType("Façade", 1, 0, {int16_t(b_.ModelChoice("A1"))});
        const int d = b_.ModelType("Caisson", 2, 0, {int16_t(b_.ModelChoice("D1"))});
        b_.Model("M", {int16_t(a), int16_t(d)});
        const std::string before = Snapshot(cat_.get());
        orvex::ClearMessageBoxLog();
        // Failures are switched on after the catalogue, the snapshot and the log are ready, and
        // off again before anything is checked, so that the conversion alone runs short of memory.
        platform::HeapInjectFailures(skip, 1000000);
        cat_->SetModelsReadyForTessarkFormat(Path().c_str());
        platform::HeapClearFailures();
        ASSERT_FALSE(Boxes().empty());
        // The last message tells the two permitted outcomes apart: success requires consistent
        // finish types, anything else an unchanged catalogue.
        if (Boxes().back().first == "Succès") {
            EXPECT_EQ(cat_->ModelFinishTypesAreConsistent(), 1);
            continue;
        }
        ++failures;
        EXPECT_EQ(Snapshot(cat_.get()), before) << Boxes().back().second;
        platform::ui::Reset();
    }
    // Without at least one failed pass, the check for an unchanged catalogue would never have run
    // and the test would prove nothing about it.
    EXPECT_GT(failures, 0);
}

} // namespace
