// Generics: names and codes, the generic for a catalogue, insertion and removal with the fix-ups
// of the current generic, the objects and their headings, the default catalogue from the
// [Scene] keys, setting and rebuilding a generic from the catalogue, the choice queries and the
// height that objects take from their generic.
#include "engine/model/scene/generic.h"
#include "tests/engine/model/scene/finish_scene_fixture.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/dico_build.h"
#include "tests/support/test_folder.h"

#include "engine/base/dico.h"
#include "engine/base/list.h"
#include "engine/base/module.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_list.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "engine/model/estimate/estimate_headings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using finishtest::Items;
using finishtest::Shorts;

namespace {

class Generics : public finishtest::DemoFinishesScene {
  protected:
    void SetUp() override {
        DemoFinishesScene::SetUp();
        if (HasFatalFailure()) return;
        s->currentGeneric = -1;
    }

    GENERIC* G(int i) { return static_cast<GENERIC*>(s->UseMember(kMemberGenerics)->UseItem(i)); }
    int Count() { return s->UseMember(kMemberGenerics)->count; }
    VLIST* Clusters() {
        return reinterpret_cast<VLIST*>(s->UseMember(kMemberGenericChoiceClusters));
    }
    std::vector<GENERICCHOICE> ChoiceItems(int g) {
        int32_t n = 0;
        auto* p = static_cast<GENERICCHOICE*>(Clusters()->UseCluster(g, &n));
        return p ? std::vector<GENERICCHOICE>(p, p + n) : std::vector<GENERICCHOICE>{};
    }
    std::string Name(int g) {
        char name[64];
        EXPECT_EQ(s->GetGenericName(g, name), 1);
        return name;
    }
    std::string Code(int g) {
        char name[32], code[kGenericCodeRoom];
        s->BuildGenericNameAndCode(g, name, code);
        return code;
    }
    // A generic on a catalogue with a model (no finish lines given); its index.
    int Add(const char* catalogue, int model, int at = -1) {
        EXPECT_EQ(s->InsertGeneric(at, "", catalogue, model, nullptr, nullptr, nullptr, nullptr),
                  1);
        return at < 0 ? Count() - 1 : at;
    }
    int Object(int generic, int heading = -1) {
        const int r = AddTestObject(s, 1000 + s->GetObjectNb());
        s->UseObject(r)->generic = int16_t(generic);
        s->UseObject(r)->heading = int16_t(heading);
        return r;
    }
    int Heading(int generic) {
        HEADING h;
        std::memset(&h, 0, sizeof h);
        std::snprintf(h.name, sizeof h.name, "H%d", generic);
        h.topics[0] = -1;
        h.generic = generic;
        EXPECT_EQ(s->UseMember(kMemberHeadings)->AddItem(&h), 1);
        return s->UseMember(kMemberHeadings)->count - 1;
    }
    void SetBlockChoiceHeight(int choice, int height) {
        auto* rec = static_cast<uint8_t*>(c_->UseList(kCatListBlockChoices)->UseItem(choice));
        finishtest::Put16(rec, 117, height);
    }
    // A block finish type of kind 7 (heights) with two choices of the given heights.
    void HeightType(int h1, int h2) {
        hc1_ = BlockChoice("HA");
        hc2_ = BlockChoice("HB");
        SetBlockChoiceHeight(hc1_, h1);
        SetBlockChoiceHeight(hc2_, h2);
        ht_ = BlockType({int16_t(hc1_), int16_t(hc2_)}, 7);
    }

    int ht_ = -1, hc1_ = -1, hc2_ = -1;
};

// ---- names, codes and the generic for a catalogue ----

TEST_F(Generics, NamesNumberGenericsOfTheSameCatalogueAndModel) {
    const int ta = ModelType("fronts", {int16_t(ModelChoice("F1"))});
    const int ma = Model("MODA", 7, {int16_t(ta)});
    const int mb = Model("MODB", 8, {int16_t(ta)});
    Add("DEMO", ma);
    Add("DEMO", ma);
    Add("DEMO", mb);
    Add("DEMO2", ma); // same rank on another catalogue: no number
    EXPECT_EQ(Name(0), "MODA");
    EXPECT_EQ(Code(0), "MODA");
    EXPECT_EQ(Name(1), "MODA 2");
    EXPECT_EQ(Code(1), "MODA 2");
    EXPECT_EQ(Name(2), "MODB");
    EXPECT_EQ(Code(2), "MODB");
    EXPECT_EQ(+G(0)->modelNumber, 7);
    EXPECT_STREQ(G(0)->modelCode, "MODA");
    EXPECT_EQ(std::string(G(3)->name), "");

    // Without model: the catalogue's name and code; a third model-less one is numbered 3.
    Add("DEMO", -1);
    Add("DEMO", -1);
    char own[64] = {};
    c_->GetCatalogName(own, 1, sizeof own);
    EXPECT_EQ(Name(4), own);
    EXPECT_EQ(Code(4), std::string(c_->code, strnlen(c_->code, sizeof c_->code)));
    EXPECT_EQ(Name(5), std::string(own) + " 2");

    // An own name wins; the built name given back (case ignored) empties it again.
    EXPECT_EQ(s->SetGenericName(1, "Kitchen"), 1);
    EXPECT_EQ(Name(1), "Kitchen");
    EXPECT_EQ(s->SetGenericName(1, "moda 2"), 1);
    EXPECT_EQ(G(1)->name[0], 0);
    EXPECT_EQ(s->SetGenericName(1, "A name much longer than thirty characters"), 1);
    EXPECT_EQ(Name(1), "A name much longer than thirty");
    EXPECT_EQ(s->SetGenericName(9, "x"), 0);
    char name[64] = "unchanged";
    EXPECT_EQ(s->GetGenericName(-1, name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(Generics, MissingCatalogueNamesTheGenericAfterItsCatalogueName) {
    const int g = s->AppendGeneric("NOSUCH");
    ASSERT_EQ(g, 0);
    EXPECT_STREQ(s->GetGenericCatalogName(0), "NOSUCH");
    EXPECT_EQ(Name(0), "NOSUCH");
    EXPECT_EQ(Code(0), "");
    EXPECT_EQ(+G(0)->model, -1);
    EXPECT_EQ(s->GetGenericCatalogName(1), nullptr);
    EXPECT_EQ(s->SetGeneric(0, nullptr, nullptr, -1, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(s->RebuildGenericFromCodes(0), 0);
    char types[64], finishes[64];
    EXPECT_EQ(s->GetGenericFinishesConfig(0, types, finishes), 0);
}

// The n-th generic of one catalogue and model is numbered in its name and its code alike,
// an empty code included: a catalogue the spool cannot give has no code, so the second generic
// on it reads " 2", as the name reads "NOSUCH 2".
TEST_F(Generics, AnEmptyBuiltCodeIsNumberedToo) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(s->AppendGeneric("NOSUCH"), i);
    const struct {
        int generic;
        const char *name, *code;
    } cases[] = {{0, "NOSUCH", ""}, {1, "NOSUCH 2", " 2"}, {2, "NOSUCH 3", " 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generic);
        EXPECT_EQ(Name(c.generic), c.name);
        EXPECT_EQ(Code(c.generic), c.code);
    }
}

TEST_F(Generics, CataloguesAreLookedForInTheCataloguesFolderOnly) {
    const std::string outside = testsupport::MakeTestFolder("gen41out");
    std::filesystem::copy_file(copy_.Path("DEMO2.CAT"), outside + "/ELSE.CAT");
    // A path gives the catalogue of its last part, in the catalogues folder.
    EXPECT_EQ(s->AppendGeneric((outside + "/DEMO2").c_str()), 0);
    EXPECT_STREQ(s->GetGenericCatalogName(0), "DEMO2");
    EXPECT_NE(G(0)->catalogCode[0], 0);
    // A catalogue outside that folder is never opened through a path.
    EXPECT_EQ(s->AppendGeneric((outside + "/ELSE.CAT").c_str()), 1);
    EXPECT_EQ(G(1)->catalogCode[0], 0);
    EXPECT_EQ(s->AppendGeneric(".."), 2);
    EXPECT_EQ(G(2)->catalogCode[0], 0);
    s->RemoveGenericsOfMissingCatalogs();
    EXPECT_EQ(Count(), 1);
    std::filesystem::remove_all(outside);
}

TEST_F(Generics, DamagedRecordsGiveBoundedTextsAndNoModel) {
    Add("DEMO", -1);
    Add("DEMO", -1);
    std::memset(G(0), 0xFF, sizeof(GENERIC)); // no NUL anywhere, model 0xFFFF (-1)
    std::memset(G(1), 'A', sizeof(GENERIC));  // texts without NUL, model 0x4141
    char name[64], code[kGenericCodeRoom];
    for (int g : {0, 1}) {
        EXPECT_EQ(s->GetGenericName(g, name), 1);
        EXPECT_LT(std::strlen(name), 31u);
        s->BuildGenericNameAndCode(g, name, code);
        EXPECT_LT(std::strlen(name), 31u);
        EXPECT_LT(std::strlen(code), size_t(kGenericCodeRoom));
        EXPECT_EQ(s->RebuildGenericFromCodes(g), 0);
        EXPECT_EQ(s->GetGenericModelChoice(g, nullptr, 0), -1);
    }
    // A model rank out of the catalogue gives no model.
    ASSERT_EQ(s->SetGeneric(1, "", "DEMO", 0x4141, nullptr, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(+G(1)->model, -1);
    EXPECT_EQ(+G(1)->modelNumber, -1);
    EXPECT_EQ(s->FindGenericForCatalog("DEMO", 0x4141), 1);
    // Objects naming generics that do not exist.
    const int o = Object(40);
    s->UseObject(o)->blockFlags4 = 0x1000;
    s->ApplyGenericHeightToObject(o);
    s->DeleteGeneric(0);
    EXPECT_EQ(+s->UseObject(o)->generic, 39);
}

TEST_F(Generics, InsertionThatCannotGrowChangesNothing) {
    Add("DEMO", -1);
    s->currentGeneric = 0;
    const int o = Object(0);
    // Insert at 0 with every allocation refused until the lists must grow.
    int refused = 0;
    for (int attempt = 0; attempt < 200 && !refused; ++attempt) {
        const int before = Count();
        const int current = s->currentGeneric;
        const int generic = s->UseObject(o)->generic;
        platform::HeapInjectFailures(0, 1000);
        const int done = s->InsertGeneric(0, "", "NOSUCH", -1, nullptr, nullptr, nullptr, nullptr);
        platform::HeapClearFailures();
        if (done) continue;
        ++refused;
        EXPECT_EQ(Count(), before);
        EXPECT_EQ(Clusters()->clusters.count, before);
        EXPECT_EQ(+s->currentGeneric, current);
        EXPECT_EQ(+s->UseObject(o)->generic, generic);
    }
    EXPECT_GT(refused, 0);
}

TEST_F(Generics, FindGenericForCatalogPrefersModelThenDefaultThenLast) {
    for (int i = 0; i < 4; ++i)
        Add(i == 3 ? "DEMO2" : "DEMO", -1);
    G(0)->model = 1;
    G(1)->model = 3;
    G(2)->model = 3;
    G(3)->model = 3;
    s->SetDefaultGeneric(0);
    EXPECT_EQ(s->FindGenericForCatalog("DEMO", 3), 2);
    EXPECT_EQ(s->FindGenericForCatalog("demo", 3), 2); // case ignored
    EXPECT_EQ(s->FindGenericForCatalog("DEMO", 5), 0); // the default
    EXPECT_EQ(s->FindGenericForCatalog("DEMO", -1), 0);
    G(0)->flags = 0;
    EXPECT_EQ(s->FindGenericForCatalog("DEMO", 5), 2); // the last
    EXPECT_EQ(s->FindGenericForCatalog("DEMO2", 1), 3);
    EXPECT_EQ(s->FindGenericForCatalog("OTHER", 3), -1);
    EXPECT_EQ(s->FindGenericForCatalog(nullptr, 3), -1);
}

TEST_F(Generics, DefaultGenericIsOnePerCatalogue) {
    const int a = s->AppendGeneric("DEMO");
    const int b = s->AppendGeneric("DEMO");
    const int other = s->AppendGeneric("DEMO2");
    EXPECT_EQ(+G(a)->flags & kGenericDefault, 0);
    EXPECT_NE(+G(b)->flags & kGenericDefault, 0);
    EXPECT_NE(+G(other)->flags & kGenericDefault, 0);
    s->SetDefaultGeneric(a);
    EXPECT_NE(+G(a)->flags & kGenericDefault, 0);
    EXPECT_EQ(+G(b)->flags & kGenericDefault, 0);
    EXPECT_NE(+G(other)->flags & kGenericDefault, 0);
    EXPECT_EQ(+s->currentGeneric, 0);
    // A new generic has key 0 (not yet carried to objects) and no model.
    EXPECT_EQ(+G(a)->key, 0);
    EXPECT_EQ(+G(a)->modelNumber, -1);
}

// ---- inserting and deleting ----

TEST_F(Generics, InsertingShiftsCurrentObjectsAndTheirHeadings) {
    Add("DEMO", -1);
    Add("DEMO2", -1);
    s->currentGeneric = 1;
    const int h0 = Heading(0), h1 = Heading(1), h2 = Heading(2);
    const int o0 = Object(0, h0), o1 = Object(1, h1), none = Object(-1, -1);
    ASSERT_EQ(Add("DEMO", -1, 0), 0);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Clusters()->clusters.count, 3);
    EXPECT_EQ(+s->currentGeneric, 2);
    EXPECT_EQ(+s->UseObject(o0)->generic, 1);
    EXPECT_EQ(+s->UseObject(o1)->generic, 2);
    EXPECT_EQ(+s->UseObject(none)->generic, -1);
    EXPECT_EQ(+s->UseObject(o0)->heading, h1);
    EXPECT_EQ(+s->UseObject(o1)->heading, h2);
    EXPECT_EQ(+s->UseObject(none)->heading, -1);
    // The headings keep their own generics.
    EXPECT_EQ(static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(h0))->generic, 0);
    EXPECT_STREQ(s->GetGenericCatalogName(2), "DEMO2");

    // Inserting after the last reference changes none; with no current generic it stays -1.
    Add("DEMO", -1, 3);
    EXPECT_EQ(+s->currentGeneric, 2);
    EXPECT_EQ(+s->UseObject(o1)->generic, 2);
    s->currentGeneric = -1;
    Add("DEMO", -1, 0);
    EXPECT_EQ(+s->currentGeneric, -1);
    // An index past the end appends.
    Add("DEMO", -1, 99);
    EXPECT_EQ(Count(), 6);
}

TEST_F(Generics, DeletingFixesTheCurrentGeneric) {
    struct Case {
        int count, current, deleted, expected;
    } cases[] = {
        {3, 2, 2, -1}, // the last, current: none
        {3, 0, 0, 0},  // generic 0 of three, current: stays 0 (the former generic 1)
        {3, 2, 0, 1},  // after the deleted one: down by one
        {3, 0, 2, 0},  // before: unchanged
        {1, 0, 0, -1}, // the only one
        {2, 1, 5, 1},  // out of range: nothing
    };
    for (const Case& k : cases) {
        FreeTestScene(s);
        s = NewTestScene();
        for (int i = 0; i < k.count; ++i)
            Add("DEMO", -1);
        s->currentGeneric = k.current;
        s->DeleteGeneric(k.deleted);
        EXPECT_EQ(+s->currentGeneric, k.expected)
            << k.count << " " << k.current << " " << k.deleted;
        EXPECT_EQ(Clusters()->clusters.count, Count());
    }
}

TEST_F(Generics, DeletingFixesObjectsAndTheirHeadings) {
    for (int i = 0; i < 4; ++i)
        Add(i % 2 ? "DEMO2" : "DEMO", -1);
    const int h0 = Heading(0), h1 = Heading(1), h2 = Heading(2), h3 = Heading(3);
    const int of0 = Object(0, h0), of1 = Object(1, h1), of2 = Object(2, h2), of3 = Object(3, h3);
    (void)h2;
    s->DeleteGeneric(1);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(+s->UseObject(of0)->generic, 0);
    EXPECT_EQ(+s->UseObject(of0)->heading, h0);
    // The objects of the removed generic follow none and take their best heading.
    EXPECT_EQ(+s->UseObject(of1)->generic, -1);
    EXPECT_EQ(+s->UseObject(of1)->heading, orvex::GetBestHeadingForObject(s, s->UseObject(of1)));
    EXPECT_EQ(+s->UseObject(of2)->generic, 1);
    EXPECT_EQ(+s->UseObject(of2)->heading, h1);
    EXPECT_EQ(+s->UseObject(of3)->generic, 2);
    EXPECT_EQ(+s->UseObject(of3)->heading, h2);

    // Deleting the last: its objects follow none.
    s->DeleteGeneric(2);
    EXPECT_EQ(+s->UseObject(of3)->generic, -1);
    EXPECT_EQ(+s->UseObject(of3)->heading, orvex::GetBestHeadingForObject(s, s->UseObject(of3)));
    EXPECT_EQ(+s->UseObject(of2)->generic, 1);
}

TEST_F(Generics, UsedGenericsAndRemovalOfUnusedOnes) {
    Add("DEMO", -1);
    Add("DEMO2", -1);
    Add("DEMO2", -1);
    Add("NOSUCH", -1);
    Add("NOSUCH", -1);
    const int o = Object(1);
    Object(4);
    EXPECT_EQ(s->IsGenericUsed(1), 1);
    EXPECT_EQ(s->IsGenericUsed(0), 0);
    EXPECT_EQ(s->IsGenericUsed(-1), 0);

    // Flagged ones go without a catalogue name; the used one stays even when flagged.
    G(0)->flags |= kGenericRemoveUnused;
    G(1)->flags |= kGenericRemoveUnused;
    s->RemoveUnusedGenerics(nullptr);
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(+s->UseObject(o)->generic, 0);
    EXPECT_STREQ(s->GetGenericCatalogName(1), "DEMO2");
    // By catalogue name, case ignored.
    s->RemoveUnusedGenerics("demo2");
    ASSERT_EQ(Count(), 3);
    EXPECT_STREQ(s->GetGenericCatalogName(0), "DEMO2");
    // Missing catalogues: the unused generic goes, the used one stays.
    s->RemoveGenericsOfMissingCatalogs();
    ASSERT_EQ(Count(), 2);
    EXPECT_STREQ(s->GetGenericCatalogName(1), "NOSUCH");
    EXPECT_EQ(s->UseObject(o + 1)->generic, 1);
}

TEST_F(Generics, GenericsOfListedObjectsInOrderOfFirstAppearance) {
    for (int i = 0; i < 3; ++i)
        Add("DEMO", -1);
    const int a = Object(2), b = Object(-1), c = Object(0), d = Object(2);
    LSRANKNB objects;
    std::memset(&objects, 0, sizeof objects);
    objects.Create(8, sizeof(RANKNB));
    for (int r : {a, b, c, d, 77}) {
        RANKNB e{};
        e.rank = int16_t(r);
        objects.AddItem(&e);
    }
    LSSHORT out = Shorts({5});
    EXPECT_EQ(s->GetGenericsForObjects(&objects, &out), 1);
    EXPECT_EQ(Items(out), (std::vector<int16_t>{2, 0}));
    out.Destroy();
    objects.Destroy();
}

// ---- default catalogue ----

// An engine dictionary of the first fifteen languages (USA is rank 14) on a drive of its own;
// the engine goes back to no dictionary afterwards.
class LanguagesDictionary {
  public:
    LanguagesDictionary() : dir_(testsupport::MakeTestFolder("gen41dico")) {
        platform::SetDriveRoot('P', dir_);
        orvex::SetEngineModuleFolder("P:\\");
        DICO d;
        testsupport::Build(d,
                           {"Ident", "FRA", "ENG", "DEU", "NLD", "ITA", "ESP", "SVE", "NOR", "CZE",
                            "POL", "DEN", "FIN", "POR", "USA"},
                           {{"324", "Aucun", "Nothing"}});
        EXPECT_EQ(d.Save("P:\\dico.lng"), 1);
        d.Destroy();
        orvex::DicoShutdown();
        orvex::DicoStartup();
    }
    ~LanguagesDictionary() {
        orvex::DicoShutdown();
        orvex::DicoStartup();
        orvex::SetEngineModuleFolder(nullptr);
        platform::SetDriveRoot('P', "");
        std::filesystem::remove_all(dir_);
    }
    LanguagesDictionary(const LanguagesDictionary&) = delete;
    LanguagesDictionary& operator=(const LanguagesDictionary&) = delete;

  private:
    std::string dir_;
};

class GenericDefaults : public Generics {
  protected:
    void SetUp() override {
        Generics::SetUp();
        if (HasFatalFailure()) return;
        folder_ = testsupport::MakeTestFolder("generic");
        ini_ = folder_ + "/engine.ini";
        dictionary_ = std::make_unique<LanguagesDictionary>();
        language_ = DICO_SetCurLang(1);
        ASSERT_EQ(DICO_GetCurLang(), 1);
        list_ = LSCATINFO_Use()->count;
    }
    void TearDown() override {
        DICO_SetCurLang(language_);
        dictionary_.reset();
        std::filesystem::remove_all(folder_);
        Generics::TearDown();
    }
    std::unique_ptr<LanguagesDictionary> dictionary_;
    void Key(const char* key, const char* value) {
        ASSERT_TRUE(WritePrivateProfileStringA("Scene", key, value, ini_.c_str()));
    }
    std::string Default(int topic) {
        GENERIC g;
        std::memset(&g, 0xAB, sizeof g);
        SCENE::GetDefaultCatalogName(&g, ini_.c_str(), topic);
        EXPECT_EQ(strnlen(g.catalogName, sizeof g.catalogName) < sizeof g.catalogName, true);
        return g.catalogName;
    }
    void CopyCatalogue(const std::string& to) {
        std::filesystem::copy_file(copy_.Path("DEMO.CAT"), copy_.Path(to),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    std::string folder_, ini_;
    int language_ = 0;
    int list_ = 0;
};

TEST_F(GenericDefaults, TopicKeyThenCurrentCatalogThenLanguage) {
    Key("CurrentCatalog", "DEMO2");
    Key("CurrentCatalog_3", "DEMO");
    EXPECT_EQ(Default(3), "DEMO");
    EXPECT_EQ(Default(4), "DEMO2");
    Key("CurrentCatalog_3", "NOSUCH"); // missing file: the general key
    EXPECT_EQ(Default(3), "DEMO2");
    // Names are plain names in the catalogues folder, never paths.
    const std::string outside = folder_ + "/OUT.CAT";
    std::filesystem::copy_file(copy_.Path("DEMO.CAT"), outside);
    Key("CurrentCatalog_3", outside.c_str());
    EXPECT_EQ(Default(3), "DEMO2");
    // A path names the catalogue of that name in the catalogues folder.
    Key("CurrentCatalog_3", "..\\..\\DEMO");
    EXPECT_EQ(Default(3), "DEMO");
    Key("CurrentCatalog_3", "C:\\elsewhere\\DEMO.CAT");
    EXPECT_EQ(Default(3), "DEMO.CAT");
    Key("CurrentCatalog_3", "..");
    EXPECT_EQ(Default(3), "DEMO2");
}

TEST_F(GenericDefaults, LanguageCatalogueWhenNoKeyNamesOne) {
    CopyCatalogue("@na.cat");
    CopyCatalogue("@k2uk.cat");
    CopyCatalogue("@k2.cat");
    DICO_SetCurLang(14);
    EXPECT_EQ(Default(1), "@na");
    DICO_SetCurLang(2);
    EXPECT_EQ(Default(1), "@k2uk");
    DICO_SetCurLang(1);
    EXPECT_EQ(Default(1), "@k2");

    // A new generic of the scene is made there (no key and no current catalogue).
    DICO_SetCurLang(14);
    s->SetConfig(ini_.c_str(), nullptr, nullptr);
    EXPECT_EQ(s->AppendDefaultGeneric(), 0);
    EXPECT_STREQ(s->GetGenericCatalogName(0), "@na");
    EXPECT_EQ(+s->currentGeneric, 0);
    EXPECT_STREQ(G(0)->catalogCode, c_->code); // the catalogue was found and read
    s->SetConfig(nullptr, nullptr, nullptr);
}

TEST_F(GenericDefaults, CatalogueListWhenTheLanguageCatalogueIsMissing) {
    LSCATINFO* list = LSCATINFO_Use();
    auto add = [&](const char* file) {
        CATINFO info;
        std::memset(&info, 0, sizeof info);
        std::memcpy(info.fileName, file, std::min(sizeof info.fileName, std::strlen(file)));
        ASSERT_EQ(list->AddItem(&info), 1);
    };
    list->Clear();
    EXPECT_EQ(Default(1), "@k2"); // empty list: the language's name stays
    add("NOSUCH");
    add("DEMO");
    add("DEMO2");
    EXPECT_EQ(Default(1), "DEMO"); // the first with a finishes configuration
    list->Clear();
    add("NOSUCH");
    add("OTHER");
    EXPECT_EQ(Default(1), "OTHER"); // none has one: the last stays
    list->Clear();
}

TEST_F(GenericDefaults, CurrentCatalogIsWrittenUnderBothKeysAndCut) {
    GENERIC g;
    std::memset(&g, 0, sizeof g);
    std::strcpy(g.catalogName, "DEMO2");
    SCENE::WriteCurrentCatalog(&g, ini_.c_str(), 5);
    char value[100] = {};
    GetPrivateProfileStringA("Scene", "CurrentCatalog_5", "", value, sizeof value, ini_.c_str());
    EXPECT_STREQ(value, "DEMO2");
    GetPrivateProfileStringA("Scene", "CurrentCatalog", "", value, sizeof value, ini_.c_str());
    EXPECT_STREQ(value, "DEMO2");
    EXPECT_EQ(Default(5), "DEMO2");

    // A long name in the catalogue list fills the field to 75 characters and its NUL.
    LSCATINFO* list = LSCATINFO_Use();
    list->Clear();
    std::filesystem::remove(ini_);
    DICO_SetCurLang(1);
    CATINFO info;
    std::memset(&info, 0, sizeof info);
    std::memset(info.fileName, 'Z', sizeof info.fileName);
    list->AddItem(&info);
    EXPECT_EQ(Default(1), std::string(sizeof info.fileName, 'Z'));
    list->Clear();
}

// ---- setting a generic, heights ----

TEST_F(Generics, SettingBuildsTheRecordAndItsChoiceItems) {
    const int f1 = ModelChoice("F1"), f2 = ModelChoice("F2");
    const int fronts = ModelType("fronts", {int16_t(f1), int16_t(f2)}, 3);
    const int m = Model("MODA", 4, {int16_t(fronts)});
    const int b1 = BlockChoice("B1");
    const int blocks = BlockType({int16_t(b1)}, 2);
    LSSHORT mo = Shorts({int16_t(fronts)}), mc = Shorts({int16_t(f2)});
    LSSHORT bo = Shorts({int16_t(blocks)}), bc = Shorts({int16_t(b1)});
    ASSERT_EQ(s->InsertGeneric(-1, "Mine", "DEMO", m, &mo, &mc, &bo, &bc), 1);
    const GENERIC* g = G(0);
    EXPECT_STREQ(g->name, "Mine");
    EXPECT_EQ(+g->model, m);
    EXPECT_STREQ(g->modelCode, "MODA");
    EXPECT_EQ(+g->modelNumber, 4);
    EXPECT_STREQ(g->catalogCode, c_->code);
    EXPECT_EQ(+g->catalogByte, reinterpret_cast<const uint8_t*>(c_)[71]);
    EXPECT_NE(+g->flags & kGenericCatalogLoaded, 0);
    EXPECT_EQ(+g->height, 0);
    const std::vector<GENERICCHOICE> items = ChoiceItems(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(+items[0].origin, kGenericChoiceModel);
    EXPECT_EQ(+items[0].finishType, fronts);
    EXPECT_EQ(+items[0].choice, f2);
    EXPECT_STREQ(items[0].code, "F2");
    EXPECT_EQ(+items[0].kind, 3);
    EXPECT_EQ(+items[1].origin, kGenericChoiceBlock);
    EXPECT_EQ(+items[1].choice, b1);
    EXPECT_STREQ(items[1].code, "B1");
    EXPECT_EQ(+items[1].kind, 2);

    // The key and the default flag survive a new setting; a null name keeps the stored one.
    G(0)->key = 12;
    s->SetDefaultGeneric(0);
    LSSHORT none = Shorts({-1});
    ASSERT_EQ(s->SetGeneric(0, nullptr, nullptr, m, &mo, nullptr, &bo, &none, 0), 1);
    EXPECT_EQ(+G(0)->key, 12);
    EXPECT_NE(+G(0)->flags & kGenericDefault, 0);
    EXPECT_STREQ(G(0)->name, "Mine");
    EXPECT_EQ(+ChoiceItems(0)[0].choice, -1); // no choice list: unset
    EXPECT_STREQ(ChoiceItems(0)[0].code, "");

    // The four lists come back by origin.
    short model = -2;
    LSSHORT a = Shorts(), b = Shorts(), c = Shorts({9}), d = Shorts();
    ASSERT_EQ(s->SetGeneric(0, nullptr, nullptr, m, &mo, &mc, &bo, &bc, 0), 1);
    EXPECT_EQ(s->GetGenericFinishes(0, &model, &a, &b, &c, &d), 1);
    EXPECT_EQ(model, m);
    EXPECT_EQ(Items(a), (std::vector<int16_t>{int16_t(fronts)}));
    EXPECT_EQ(Items(b), (std::vector<int16_t>{int16_t(f2)}));
    EXPECT_EQ(Items(c), (std::vector<int16_t>{int16_t(blocks)}));
    EXPECT_EQ(Items(d), (std::vector<int16_t>{int16_t(b1)}));
    EXPECT_EQ(s->GetGenericFinishes(1, &model, &a, &b, &c, &d), 0);
    for (LSSHORT* l : {&mo, &mc, &bo, &bc, &none, &a, &b, &c, &d})
        l->Destroy();
}

TEST_F(Generics, WithoutBlockLinesTheConfigurableBlockFinishTypesAreTaken) {
    const int b1 = BlockChoice("B1");
    const int t = BlockType({int16_t(b1)}, 4);
    auto* rec = static_cast<uint8_t*>(c_->UseList(kCatListBlockFinishTypes)->UseItem(t));
    rec[31] |= 0x01;
    BlockType({}, 4); // configurable but without finish: left out
    static_cast<uint8_t*>(c_->UseList(kCatListBlockFinishTypes)->UseItem(t + 1))[31] |= 0x01;
    LSSHORT expected = Shorts();
    c_->GetConfigurableBlockFinishTypes(&expected, 0);
    ASSERT_EQ(s->AppendGeneric("DEMO"), 0);
    std::vector<int16_t> types;
    for (const GENERICCHOICE& item : ChoiceItems(0)) {
        EXPECT_EQ(item.origin, kGenericChoiceBlock);
        EXPECT_EQ(item.choice, -1);
        types.push_back(item.finishType);
    }
    EXPECT_EQ(types, Items(expected));
    EXPECT_NE(std::find(types.begin(), types.end(), int16_t(t)), types.end());
    EXPECT_EQ(std::find(types.begin(), types.end(), int16_t(t + 1)), types.end());
    expected.Destroy();
}

TEST_F(Generics, HeightChoiceGivesTheGenericItsHeightAndObjectsFollowIt) {
    HeightType(720, 900);
    LSSHORT bo = Shorts({int16_t(ht_)}), bc = Shorts({int16_t(hc1_)});
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", -1, nullptr, nullptr, &bo, &bc), 1);
    EXPECT_EQ(+G(0)->height, 720);
    EXPECT_NE(+G(0)->flags & kGenericHeightFromBlock, 0);
    Add("DEMO", -1);

    const int follows = Object(0), fixed = Object(0), other = Object(1), pinned = Object(0);
    for (int r : {follows, fixed, other, pinned}) {
        s->UseObject(r)->blockFlags4 = 0x1000; // follows its generic's height
        s->UseObject(r)->pos.z = 100;
    }
    s->UseObject(pinned)->blockFlags4 = 0x1001; // never follows
    // Setting the object's generic applies the height at once.
    EXPECT_EQ(s->SetObjectGeneric(follows, 0, 0), 1);
    EXPECT_EQ(+s->UseObject(follows)->genericHeight, 720);
    EXPECT_EQ(+s->UseObject(follows)->pos.z, 820);
    EXPECT_EQ(+s->UseObject(fixed)->pos.z, 100);
    EXPECT_EQ(+s->UseObject(follows)->state & kObjWorkMark, 0u);

    // Without apply heights the objects stay; with it they follow the new height.
    LSSHORT bc2 = Shorts({int16_t(hc2_)});
    ASSERT_EQ(s->SetGeneric(0, nullptr, nullptr, -1, nullptr, nullptr, &bo, &bc2, 0), 1);
    EXPECT_EQ(+G(0)->height, 900);
    EXPECT_EQ(+s->UseObject(follows)->pos.z, 820);
    ASSERT_EQ(s->SetGeneric(0, nullptr, nullptr, -1, nullptr, nullptr, &bo, &bc, 0), 1);
    ASSERT_EQ(s->SetGeneric(0, nullptr, nullptr, -1, nullptr, nullptr, &bo, &bc2, 1), 1);
    EXPECT_EQ(+s->UseObject(follows)->genericHeight, 900);
    EXPECT_EQ(+s->UseObject(follows)->pos.z, 1000);
    EXPECT_EQ(+s->UseObject(fixed)->genericHeight, 900);
    EXPECT_EQ(+s->UseObject(fixed)->pos.z, 1000);
    EXPECT_EQ(+s->UseObject(other)->pos.z, 100);
    EXPECT_EQ(+s->UseObject(pinned)->pos.z, 100);
    EXPECT_EQ(+s->UseObject(pinned)->genericHeight, 0);

    // An unset height choice: no height, no flag; objects go back by the change.
    LSSHORT unset = Shorts({-1});
    ASSERT_EQ(s->SetGeneric(0, nullptr, nullptr, -1, nullptr, nullptr, &bo, &unset, 1), 1);
    EXPECT_EQ(+G(0)->height, 0);
    EXPECT_EQ(+G(0)->flags & kGenericHeightFromBlock, 0);
    EXPECT_EQ(+s->UseObject(follows)->pos.z, 100);
    for (LSSHORT* l : {&bo, &bc, &bc2, &unset})
        l->Destroy();
}

TEST_F(Generics, ObjectGenericGivesTheHeadingThatSuitsIt) {
    Add("DEMO", -1);
    const int r = Object(-1, -1);
    EXPECT_EQ(s->SetObjectGeneric(r, 0, 1), 1);
    EXPECT_EQ(+s->UseObject(r)->generic, 0);
    EXPECT_EQ(+s->UseObject(r)->heading, orvex::GetBestHeadingForObject(s, s->UseObject(r)));
    EXPECT_EQ(s->SetObjectGeneric(99, 0, 1), 0);
    s->ApplyGenericHeightToObject(99); // nothing, no crash
}

// ---- rebuilding, copies, queries ----

TEST_F(Generics, RebuildFindsModelAndChoicesAgainByCode) {
    const int f1 = ModelChoice("F1"), f2 = ModelChoice("F2");
    const int fronts = ModelType("fronts", {int16_t(f1), int16_t(f2)});
    const int m = Model("MODA", 4, {int16_t(fronts)});
    LSSHORT mo = Shorts({int16_t(fronts)}), mc = Shorts({int16_t(f2)});
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", m, &mo, &mc, nullptr, nullptr), 1);
    G(0)->key = 3;
    // Stale ranks: the codes lead back to the right model and choice.
    G(0)->model = int16_t(m == 0 ? 1 : 0);
    auto* item = static_cast<GENERICCHOICE*>(Clusters()->UseItemInCluster(0, 0));
    ASSERT_NE(item, nullptr);
    item->choice = int16_t(f1);
    EXPECT_EQ(s->RebuildGenericFromCodes(0), 1);
    EXPECT_EQ(+G(0)->model, m);
    EXPECT_EQ(+G(0)->key, 3);
    ASSERT_GE(ChoiceItems(0).size(), 1u);
    EXPECT_EQ(+ChoiceItems(0)[0].choice, f2);
    // A code no longer in the catalogue leaves its line unset.
    item = static_cast<GENERICCHOICE*>(Clusters()->UseItemInCluster(0, 0));
    std::strcpy(item->code, "GONE");
    EXPECT_EQ(s->RebuildGenericFromCodes(0), 1);
    EXPECT_EQ(+ChoiceItems(0)[0].choice, -1);
    // A model-less generic stays model-less.
    Add("DEMO", -1);
    EXPECT_EQ(s->RebuildGenericFromCodes(1), 1);
    EXPECT_EQ(+G(1)->model, -1);
    // Refreshing does nothing while the load state matches; it rebuilds when it does not.
    G(0)->flags &= uint16_t(~kGenericCatalogLoaded);
    s->RefreshGenericIfReloaded(0);
    EXPECT_NE(+G(0)->flags & kGenericCatalogLoaded, 0);
    s->RebuildAllGenerics();
    EXPECT_EQ(Count(), 2);
    mo.Destroy();
    mc.Destroy();
}

TEST_F(Generics, CopyToAnotherSceneReusesAnEqualGeneric) {
    const int b1 = BlockChoice("B1");
    const int t = BlockType({int16_t(b1)});
    LSSHORT bo = Shorts({int16_t(t)}), bc = Shorts({int16_t(b1)});
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", -1, nullptr, nullptr, &bo, &bc), 1);
    SCENE* other = NewTestScene();
    other->AppendGeneric("DEMO2");
    EXPECT_EQ(s->CopyGenericTo(0, other), 1);
    EXPECT_EQ(s->CopyGenericTo(0, other), 1); // equal now: no second copy
    EXPECT_EQ(other->UseMember(kMemberGenerics)->count, 2);
    EXPECT_EQ(std::memcmp(other->UseMember(kMemberGenerics)->UseItem(1), G(0), sizeof(GENERIC)), 0);
    auto* theirs = reinterpret_cast<VLIST*>(other->UseMember(kMemberGenericChoiceClusters));
    EXPECT_EQ(theirs->GetClusterNb(1, 0), 1);
    // A choice item that differs makes a new copy.
    static_cast<GENERICCHOICE*>(Clusters()->UseItemInCluster(0, 0))->choice = -1;
    EXPECT_EQ(s->CopyGenericTo(0, other), 2);
    EXPECT_EQ(s->CopyGenericTo(5, other), -1);
    EXPECT_EQ(s->CopyGenericTo(0, nullptr), -1);
    FreeTestScene(other);
    bo.Destroy();
    bc.Destroy();
}

TEST_F(Generics, ChoiceQueries) {
    const int f1 = ModelChoice("F1"), f2 = ModelChoice("F2");
    const int fronts = ModelType("fronts", {int16_t(f1), int16_t(f2)}, 3);
    const int m = Model("MODA", 4, {int16_t(fronts)});
    const int b1 = BlockChoice("B1"), b2 = BlockChoice("b2");
    const int tops = BlockType({int16_t(b1), int16_t(b2)}, 6);
    const int tops2 = BlockType({int16_t(b1), int16_t(b2)}, 6);
    LSSHORT mo = Shorts({int16_t(fronts)}), mc = Shorts({int16_t(f1)});
    LSSHORT bo = Shorts({int16_t(tops)}), bc = Shorts({int16_t(b2)});
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", m, &mo, &mc, &bo, &bc), 1);

    EXPECT_EQ(s->GetGenericModelChoice(0, nullptr, fronts), f1);
    EXPECT_EQ(s->GetGenericModelChoice(0, nullptr, tops), -1);
    EXPECT_EQ(s->GetGenericModelChoice(3, nullptr, fronts), -1);
    EXPECT_EQ(s->GetGenericBlockChoice(0, nullptr, tops, 0, 0), b2);
    // By kind the choice is found again by code in the given finish type.
    EXPECT_EQ(s->GetGenericBlockChoice(0, nullptr, tops2, 6, 0), b2);
    EXPECT_EQ(s->GetGenericBlockChoice(0, nullptr, tops2, 0, 0), -1);
    EXPECT_EQ(s->GetGenericBlockChoice(0, nullptr, tops, 5, 1), -1);

    EXPECT_EQ(s->HasGenericChoice(0, 1, -1, nullptr, -1), 1);
    EXPECT_EQ(s->HasGenericChoice(0, 2, b2, "B2", 6), 1); // code case ignored
    EXPECT_EQ(s->HasGenericChoice(0, 2, b1, nullptr, -1), 0);
    EXPECT_EQ(s->HasGenericChoice(0, 1, -1, "B2", -1), 0);
    EXPECT_EQ(s->HasGenericChoice(0, 3, -1, nullptr, 3), 1);
    EXPECT_EQ(s->HasGenericChoice(0, 3, -1, nullptr, 9), 0);
    EXPECT_EQ(s->HasGenericChoice(7, 3, -1, nullptr, -1), 0);

    // Used: a model item by rank among the object's model choices, a block item by rank or code.
    const std::vector<GENERICCHOICE> items = ChoiceItems(0);
    const int o = Object(0);
    for (int k = 0; k < kObjectChoiceCount; ++k) {
        s->UseObject(o)->modelChoices[k] = -1;
        s->UseObject(o)->blockChoices[k] = -1;
    }
    EXPECT_EQ(s->IsGenericChoiceUsed(0, &items[0]), 0);
    EXPECT_EQ(s->IsGenericChoiceUsed(0, &items[1]), 0);
    s->UseObject(o)->modelChoices[3] = int16_t(f1);
    EXPECT_EQ(s->IsGenericChoiceUsed(0, &items[0]), 1);
    EXPECT_EQ(s->IsGenericChoiceUsed(1, &items[0]), 0);
    const int b2copy = BlockChoice("B2"); // another rank with the same code
    s->UseObject(o)->blockChoices[2] = int16_t(b2copy);
    EXPECT_EQ(s->IsGenericChoiceUsed(0, &items[1]), 1);
    s->UseObject(o)->blockChoices[2] = int16_t(b1);
    EXPECT_EQ(s->IsGenericChoiceUsed(0, &items[1]), 0);
    for (LSSHORT* l : {&mo, &mc, &bo, &bc})
        l->Destroy();
}

TEST_F(Generics, FinishesConfigurationTextsAndCompleteness) {
    const int f1 = ModelChoice("F1"), f2 = ModelChoice("F2");
    const int fronts = ModelType("fronts", {int16_t(f1), int16_t(f2)});
    const int m = Model("MODA", 4, {int16_t(fronts)});
    LSSHORT mo = Shorts({int16_t(fronts)}), mc = Shorts({int16_t(f2)});
    LSSHORT bo = Shorts(), bc = Shorts();
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", m, &mo, &mc, &bo, &bc), 1);
    std::vector<char> types(32768), finishes(32768);
    ASSERT_EQ(s->GetGenericFinishesConfig(0, types.data(), finishes.data()), 1);
    // The model line, then the model finish type with its finish at index 1.
    EXPECT_EQ(std::string(types.data()), "-1," + std::to_string(10000 + fronts));
    EXPECT_EQ(std::string(finishes.data()), std::to_string(m) + ",1");
    EXPECT_EQ(s->GetGenericFinishesConfig(4, types.data(), finishes.data()), 0);
    EXPECT_STREQ(types.data(), "");

    int reason = -1;
    LSSHORT unset = Shorts({-1});
    LIST records;
    LSSHORT ranks = Shorts();
    std::memset(&records, 0, sizeof records);
    records.Create(8, 128);
    c_->GetUserModels(&records, &ranks);
    const bool userModels = ranks.count > 0;
    records.Destroy();
    ranks.Destroy();
    EXPECT_EQ(FINISHCONFIG_CheckComplete("DEMO", m, &mc, &bc, &reason), 1);
    EXPECT_EQ(FINISHCONFIG_CheckComplete("DEMO", m, &mc, &unset, &reason), 0);
    EXPECT_EQ(reason, 2);
    if (userModels) {
        EXPECT_EQ(FINISHCONFIG_CheckComplete("DEMO", m, &unset, &bc, &reason), 0);
        EXPECT_EQ(reason, 1);
        EXPECT_EQ(FINISHCONFIG_CheckComplete("DEMO", -1, &mc, &bc, &reason), 0);
        EXPECT_EQ(reason, 0);
    }
    EXPECT_EQ(FINISHCONFIG_CheckComplete("NOSUCH", -1, &unset, &unset, &reason), 1);
    for (LSSHORT* l : {&mo, &mc, &bo, &bc, &unset})
        l->Destroy();
}

TEST_F(Generics, ModelUrlGivesWebAddressesOnly) {
    const int m = Model("MODA", 4, {});
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", m, nullptr, nullptr, nullptr, nullptr), 1);
    auto script = [&](const char* text) {
        LSCHAR t;
        std::memset(&t, 0, sizeof t);
        t.Create(kLsCharStep, 1);
        t.AddString(text);
        EXPECT_EQ(c_->SetItemText(&t, kCatListModels, m, kCellScript), 1);
        t.Destroy();
    };
    char url[300];
    script("@url(\"https://example.com/m?c=%code\")");
    EXPECT_EQ(SCENE::GetGenericModelUrl(G(0), 14, url, sizeof url), 1);
    EXPECT_STREQ(url, "https://example.com/m?c=MODA");
    EXPECT_EQ(SCENE::GetGenericModelUrl(G(0), 14, url, 10), 1); // cut to the room given
    EXPECT_STREQ(url, "https://e");
    for (const char* refused : {"@url(\"file:///etc/passwd\")", "@url(\"docs/%code.pdf\")",
                                "@url(\"javascript:alert(1)\")"}) {
        script(refused);
        EXPECT_EQ(SCENE::GetGenericModelUrl(G(0), 14, url, sizeof url), 0) << refused;
        EXPECT_STREQ(url, "");
    }
    Add("DEMO", -1);
    EXPECT_EQ(SCENE::GetGenericModelUrl(G(1), 14, url, sizeof url), 0); // no model
    EXPECT_EQ(SCENE::GetGenericModelUrl(nullptr, 14, url, sizeof url), 0);
}

TEST_F(Generics, GroupedLinesMapOntoTheComponentsGeneric) {
    const int f1 = ModelChoice("F1");
    const int fronts = ModelType("fronts", {int16_t(f1)});
    const int m = Model("MODA", 4, {int16_t(fronts)});
    LSSHORT mo = Shorts({int16_t(fronts)}), mc = Shorts({int16_t(f1)});
    LSSHORT bo = Shorts(), bc = Shorts();
    // Generic 0 on DEMO without model and one line; generic 1 on DEMO2 with a model, one line.
    LSSHORT one = Shorts({int16_t(fronts)});
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", -1, &one, nullptr, &bo, &bc), 1);
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO2", -1, nullptr, nullptr, &bo, &bc), 1);
    G(1)->model = int16_t(m);
    GENERICCHOICE extra{};
    extra.origin = kGenericChoiceModel;
    extra.choice = -1;
    Clusters()->AddItemInCluster(&extra, 1);
    Clusters()->AddItemInCluster(&extra, 1);
    // An object of generic 0 with a constituent of generic 1 on another catalogue.
    const int parent = Object(0);
    s->UseObject(parent)->blockFlags4 = 0x0008;
    OBJECT part = *s->UseObject(parent);
    std::memset(part.catalog, 0, sizeof part.catalog);
    std::memcpy(part.catalog, "DEMO2", 5);
    part.generic = 1;
    part.parent = s->UseObject(parent)->order;
    part.state |= kObjComponent;
    part.id = 0;
    ASSERT_GE(AppendTestRecord(s, part, 5000), 0);

    int g = 0, line = 0;
    // Not grouped: the pair as it stands.
    EXPECT_EQ(s->ResolveGroupedGenericLine(&g, &line), 1);
    line = 2;
    EXPECT_EQ(s->ResolveGroupedGenericLine(&g, &line), 0);
    s->options1 |= kSceneGroupHeadings;
    if (s->GetComponentsGeneric(0) != 1) GTEST_SKIP() << "constituent list not built here";
    g = 0, line = -1;
    EXPECT_EQ(s->ResolveGroupedGenericLine(&g, &line), 1);
    EXPECT_EQ(g, 1); // generic 0 has no model: the components' generic
    g = 0, line = 2; // beyond generic 0's one line: line 1 of generic 1
    EXPECT_EQ(s->ResolveGroupedGenericLine(&g, &line), 1);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(line, 1);
    g = 0, line = 3; // still beyond generic 1's two lines: nothing written back
    EXPECT_EQ(s->ResolveGroupedGenericLine(&g, &line), 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(line, 3);
    for (LSSHORT* l : {&mo, &mc, &bo, &bc, &one})
        l->Destroy();
}

} // namespace
