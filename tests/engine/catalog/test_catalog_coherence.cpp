// User scripts, the standard numbering level and the coherence checks: counts, dangling
// components, the working form and 3D calls of missing drawings.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace cattest;

namespace {

class UserScripts : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        cat_ = Category("C", "C");
        Block(cat_, "Base", 0x001C, -1, "BASE");
        Element(cat_, 0, "B40", 0, 400, 580, 720);
        Element(cat_, 0, "B60", 0, 600, 580, 720);
        Element(cat_, 0, "B80", 0, 800, 580, 720);
        Block(cat_, "Door", 0x001C, -1, "DOOR");
        Element(cat_, 1, "D1", 0, 600, 20, 700);
    }
    int cat_ = 0;
};

} // namespace

TEST_F(UserScripts, SameScriptsShareOneBlock) {
    EXPECT_EQ(c()->GetUserScriptCategory(), -1);
    int created = -1;
    const int e = c()->GetUserScriptElement(1, "BASE  DOOR", &created);
    ASSERT_GE(e, 0);
    EXPECT_EQ(created, 1);
    const int category = c()->GetUserScriptCategory();
    ASSERT_GE(category, 0);
    char name[64] = {};
    c()->GetItemName(name, kCatListCategories, category, 0, 0, sizeof name);
    EXPECT_STREQ(name, "@User scripts");
    const int blocks = c()->UseList(kCatListBlocks)->count;
    const int elements = c()->UseList(kCatListElements)->count;

    // Blanks and case do not make another script; the element nearest in size is chosen.
    struct Case {
        int given;
        const char* script;
        int index; // in the user-script block
    } cases[] = {{1, "base door", 1}, {0, "\tBASE\r\n door  ", 0}, {2, " Base Door", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        created = -1;
        const int got = c()->GetUserScriptElement(k.given, k.script, &created);
        EXPECT_EQ(created, 0);
        EXPECT_EQ(got, e - 1 + k.index);
    }
    EXPECT_EQ(c()->UseList(kCatListBlocks)->count, blocks);
    EXPECT_EQ(c()->UseList(kCatListElements)->count, elements);

    // Another script makes another block in the same category.
    EXPECT_GE(c()->GetUserScriptElement(1, "BASE", &created), 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(c()->UseList(kCatListBlocks)->count, blocks + 1);
    EXPECT_EQ(c()->GetUserScriptCategory(), category);
    EXPECT_EQ(c()->GetUserScriptElement(99999, "BASE", &created), -1);
}

TEST_F(UserScripts, NumberingLevels) {
    EXPECT_EQ(c()->SetStandardNumberingLevel(2), 1);
    EXPECT_EQ(int(c()->numberingLevel), 20000);
    // Coming down unnumbers what belongs to the levels given up.
    const int texture = c()->AddItemInCluster(4, std::string(512, '\0').data())
                            ? c()->UseList(kCatListTextures)->count - 1
                            : -1;
    ASSERT_GE(texture, 0);
    const CATFIELD* f = CATALOG::FindField(kCatListTextures, kCellEntityNumber);
    ASSERT_NE(f, nullptr);
    auto* item = static_cast<uint8_t*>(c()->UseList(kCatListTextures)->UseItem(texture));
    Put16(item, f->offset, 20005);
    EXPECT_EQ(c()->SetStandardNumberingLevel(1), 1);
    EXPECT_EQ(Get16(item, f->offset), 0);
    EXPECT_EQ(int(c()->numberingLevel), 10000);
    Put16(item, f->offset, 10004);
    EXPECT_EQ(c()->UnnumberEntities(0), 1);
    EXPECT_EQ(Get16(item, f->offset), 0);
    EXPECT_EQ(int(c()->numberingLevel), 10000);
    EXPECT_EQ(c()->SetStandardNumberingLevel(9), 0);
}

// A component whose block or element is gone makes the counts check fail without changing
// anything; only the explicit repair removes it.
TEST_F(UserScripts, DanglingComponentsAreReportedThenRepaired) {
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    uint8_t k[256] = {};
    struct Case {
        int category, rank, element;
        int dangling;
    } cases[] = {{cat_, 0, 0, 0}, {cat_, 0, 2, 0}, {cat_, 0, 3, 1},
                 {cat_, 9, 0, 1}, {-1, -1, -1, 0}, {7, 0, 0, 1}};
    for (const Case& x : cases) {
        Put16(k, 31, x.category), Put16(k, 33, x.rank), Put16(k, 35, x.element);
        EXPECT_EQ(c()->DanglingComponent(k), x.dangling) << x.category << "/" << x.rank;
    }
    Put16(k, 31, cat_), Put16(k, 33, 1), Put16(k, 35, 0);
    ASSERT_EQ(c()->AddItemInCluster(17, k, 0), 1);
    ASSERT_EQ(c()->AddItemInCluster(17, k, 0), 1);
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    Put16(k, 35, 5);
    ASSERT_EQ(c()->AddItemInCluster(17, k, 0), 1);
    EXPECT_EQ(c()->CheckClusterCounts(), 0);
    EXPECT_EQ(c()->UseVList(kCatListComponents)->GetClusterNb(0, 0),
              3); // the check changed nothing
    EXPECT_EQ(c()->RemoveDanglingComponents(), 1);
    EXPECT_EQ(c()->UseVList(kCatListComponents)->GetClusterNb(0, 0), 2);
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    EXPECT_EQ(c()->CheckClusterLists(), 1);
}

// ---------------------------------------------------------------------------------------
// The working form

namespace {

// Two models with three model finish types (the second a handle type) and three model choices
// (the handle first); two families with a block finish type each and one block choice each;
// then the working form.
class WorkingForm : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        ModelChoice(true);
        ModelChoice(false);
        ModelChoice(false);
        ModelType(1, {1});
        ModelType(5, {0}); // a handle kind
        ModelType(1, {2});
        Owner(24, {0, 1});
        Owner(24, {2});
        const int a = Choice("A"), b = Choice("B");
        FinishType({int16_t(a)});
        FinishType({int16_t(b)});
        Owner(44, {0});
        Owner(44, {1});
        ASSERT_EQ(c()->SetUnflat(1), 1);
        ASSERT_EQ(c()->IsUnflatForm(), 1);
    }
    void ModelChoice(bool handle) {
        std::vector<uint8_t> rec(size_t(c()->UseList(kCatListModelChoices)->itemSize), 0);
        std::strcpy(reinterpret_cast<char*>(rec.data()), handle ? "Bouton" : "Chêne");
        Put16(rec.data(), 40, handle ? 0x8000 : 0);
        ASSERT_EQ(c()->AddItemInCluster(32, rec.data(), 0), 1);
    }
    void ModelType(uint8_t kind, const std::vector<int16_t>& choices) {
        uint8_t rec[32] = {};
        std::strcpy(reinterpret_cast<char*>(rec), "type");
        rec[30] = kind;
        LIST ranks;
        ranks.Create(8, 2);
        for (int16_t r : choices)
            ranks.AddItem(&r);
        EXPECT_EQ(c()->InsertItemInCluster(29, rec, nullptr, &ranks, nullptr, 0, -1), 1);
        ranks.Destroy();
    }
    // A model (24) or a family (44) owning finish types.
    void Owner(int list, const std::vector<int16_t>& types) {
        std::vector<uint8_t> rec(size_t(c()->UseList(list)->itemSize), 0);
        std::strcpy(reinterpret_cast<char*>(rec.data()), list == 24 ? "Modèle" : "Famille");
        if (list == 24)
            for (int at = 62; at < 78; at += 2)
                Put16(rec.data(), at, -1);
        LIST ranks;
        ranks.Create(8, 2);
        for (int16_t r : types)
            ranks.AddItem(&r);
        EXPECT_EQ(c()->InsertItemInCluster(list, rec.data(), nullptr, nullptr, &ranks, 0, -1), 1);
        ranks.Destroy();
    }

  public:
    int16_t& Entry(int index, int cluster, int i) {
        return *static_cast<int16_t*>(c()->UseVList(index)->UseItemInCluster(cluster, i));
    }
    void Drop(int index, int cluster, int i) {
        ASSERT_EQ(c()->UseVList(index)->RemoveItemInCluster(cluster, i), 1);
    }
    void Offer(int index, int cluster, int16_t value, int at) {
        ASSERT_EQ(c()->UseVList(index)->InsertItemsInCluster(&value, 1, cluster, at), 1);
    }
};

} // namespace

TEST_F(WorkingForm, ACoherentWorkingForm) {
    EXPECT_EQ(c()->GetHandleNb(), 1);
    EXPECT_EQ(c()->CheckWorkingForm(), 1);
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    EXPECT_EQ(c()->IsCoherent(), 1);
    // An edit through the groups keeps it so: a new finish of the last model finish type.
    ASSERT_EQ(c()->InsertDefaultGroupItem(32, 2, 1), 1);
    EXPECT_EQ(c()->UseList(kCatListModelChoices)->count, 4);
    EXPECT_EQ(c()->CheckWorkingForm(), 1);
    EXPECT_EQ(c()->IsCoherent(), 1);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
}

TEST_F(WorkingForm, BrokenWorkingForms) {
    struct Case {
        const char* what;
        void (*breakIt)(WorkingForm*);
    } cases[] = {
        {"model finish types out of model order",
         [](WorkingForm* t) { std::swap(t->Entry(26, 0, 0), t->Entry(26, 0, 1)); }},
        {"a model finish type in no model", [](WorkingForm* t) { t->Drop(26, 1, 0); }},
        {"a model finish type in two models", [](WorkingForm* t) { t->Offer(26, 1, 0, 0); }},
        {"a model choice in no finish type", [](WorkingForm* t) { t->Drop(31, 2, 0); }},
        {"a handle under a finish type of another kind",
         [](WorkingForm* t) {
             t->Drop(31, 1, 0);
             t->Offer(31, 0, 0, 0);
         }},
        {"a finish under a handle type",
         [](WorkingForm* t) {
             t->Drop(31, 2, 0);
             t->Offer(31, 1, 2, 1);
         }},
        {"block finish types out of family order",
         [](WorkingForm* t) { std::swap(t->Entry(46, 0, 0), t->Entry(46, 1, 0)); }},
        {"a block finish type in no family", [](WorkingForm* t) { t->Drop(46, 1, 0); }},
        {"a block choice offered twice", [](WorkingForm* t) { t->Offer(20, 0, 1, 1); }},
        {"a block choice in no finish type", [](WorkingForm* t) { t->Drop(20, 1, 0); }},
        {"block choices out of order",
         [](WorkingForm* t) { std::swap(t->Entry(20, 0, 0), t->Entry(20, 1, 0)); }},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(x.what);
        TearDown();
        SetUp();
        ASSERT_EQ(c()->CheckWorkingForm(), 1);
        x.breakIt(this);
        EXPECT_EQ(c()->CheckClusterLists(), 1) << "the clusters themselves are sound";
        EXPECT_EQ(c()->CheckWorkingForm(), 0);
        EXPECT_EQ(c()->CheckClusterCounts(), 0);
        EXPECT_EQ(c()->IsCoherent(), 0);
        // Outside the working form these lists are not held to it.
        c()->catalogFlags &= ~CATFLAG_UNFLAT_DONE;
        EXPECT_EQ(c()->CheckClusterCounts(), 1);
    }
}

// A 3D call of a drawing that does not exist is told for each primitive, naming the drawing
// that holds it, and changes neither the result nor the catalogue.
TEST_F(UserScripts, PollutedThreeDCallsAreToldOnly) {
    ASSERT_EQ(c()->Add3DDrawing("Caisson"), 1);
    ASSERT_EQ(c()->Add3DDrawing("Porte"), 1);
    const int base = c()->UseList(kCatListDrawings3D)->count - 2;
    auto call = [&](int drawing, int value) {
        ASSERT_EQ(c()->Build3DPrimitive(base + drawing, primkind::kCall3D, value, 0, -1, nullptr,
                                        nullptr, nullptr, 0),
                  1);
    };
    call(0, base + 1); // a drawing that exists
    call(1, -1);       // no drawing
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());

    call(1, 77);
    call(0, -2);
    call(1, base + 2); // just past the last drawing
    const int primitives = c()->UseList(kCatListPrimitives3D)->count;
    EXPECT_EQ(c()->CheckClusterCounts(), 1);
    EXPECT_EQ(c()->IsCoherent(), 1);
    EXPECT_EQ(c()->UseList(kCatListPrimitives3D)->count, primitives);
    EXPECT_EQ(
        c()->Get3DCallIndex(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), base + 1, 1)),
        77);
    struct Seen {
        std::string text;
        int times;
    } expected[] = {{"Caisson : n° " + std::to_string(base), 1},
                    {"Porte : n° " + std::to_string(base + 1), 2}};
    const auto boxes = orvex::MessageBoxLog();
    // Two checks (the counts, then the whole coherence), each telling of three calls.
    ASSERT_EQ(boxes.size(), 6u);
    for (const Seen& s : expected) {
        int n = 0;
        for (const auto& b : boxes)
            if (b.text == s.text) {
                ++n;
                EXPECT_EQ(b.caption, "3D pollué !");
                EXPECT_EQ(b.style, orvex::kMbOk);
            }
        EXPECT_EQ(n, 2 * s.times) << s.text;
    }
    // A failing count check still tells of them.
    orvex::ClearMessageBoxLog();
    uint8_t name[32] = {};
    ASSERT_EQ(c()->UseList(kCatListBlockNames)->AddItem(name), 1);
    EXPECT_EQ(c()->CheckClusterCounts(), 0);
    EXPECT_EQ(orvex::MessageBoxLog().size(), 3u);
}
