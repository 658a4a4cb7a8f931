// Object comments and descriptions: comment slots and keyed values, the window round trip,
// the user's description against the catalogue's, finish lines, own finishes and the built
// description.
#include "engine/model/estimate/estimate_lines.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "tests/engine/model/scene/finish_fixture.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/dico_build.h"
#include "tests/support/test_folder.h"

#include "engine/base/dico.h"
#include "engine/base/module.h"
#include "platform/kernel/paths.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The four lists an object's own finishes are read into (model types and choices, block types
// and choices), freed with them.
struct FinishLists {
    LSSHORT l[4];
    FinishLists() {
        for (LSSHORT& x : l)
            x.Create(kLsShortStep, 2);
    }
    ~FinishLists() {
        for (LSSHORT& x : l)
            x.Destroy();
    }
    FinishLists(const FinishLists&) = delete;
    FinishLists& operator=(const FinishLists&) = delete;
    LSSHORT& operator[](int i) { return l[i]; }
};

std::string Text(const LIST& l) {
    const char* b = static_cast<const char*>(l.UseItems());
    if (!b || l.count <= 0) return std::string();
    EXPECT_EQ(b[l.count - 1], '\0') << "texts end with their NUL";
    return std::string(b, strnlen(b, size_t(l.count)));
}

OBJECT Plain(const char* name) {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    std::strncpy(o.name, name, sizeof o.name - 1);
    o.host = o.parent = -1;
    o.generic = o.heading = -1;
    o.model = -1;
    for (int k = 0; k < 16; ++k)
        o.modelChoices[k] = o.blockChoices[k] = -1;
    o.quantity = 100;
    o.mmPerUnit = 1;
    return o;
}

int AddObject(SCENE* s, OBJECT o) {
    return AppendTestRecord(s, o, 1000);
}

class ObjectComments : public SceneTest {
  protected:
    std::string Built(int rank, unsigned short parts, const char* start = "") {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        if (*start) text.AddString(start);
        EXPECT_EQ(s->GetObjectBuiltDescription(rank, &text, parts), 1);
        std::string out = Text(text);
        text.Destroy();
        return out;
    }
    std::string Slot(int rank, unsigned char slot, const char* key = "") {
        LIST text;
        text.Create(kLsCharStep, 1);
        EXPECT_TRUE(s->GetObjectCustomInfo(rank, slot, key, &text));
        std::string out = Text(text);
        text.Destroy();
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Slots and keyed values

TEST_F(ObjectComments, SlotsAreSeparateAndEmptyReadsEmpty) {
    const int rank = AddObject(s, Plain("Meuble"));
    EXPECT_STREQ(s->UseObjectComment(rank, kCommentFitter), "");
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentFitter, "Groupe A\r\nposer en premier"));
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentCustomer, "Livrer mardi"));
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentXml, "<a>1</a>"));
    EXPECT_EQ(Slot(rank, kCommentFitter), "Groupe A\r\nposer en premier");
    EXPECT_EQ(Slot(rank, kCommentCustomer), "Livrer mardi");
    EXPECT_EQ(Slot(rank, kCommentSupplier), "");
    EXPECT_EQ(Slot(rank, kCommentXml), "<a>1</a>");
    // An empty text is stored as a single NUL.
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentCustomer, ""));
    int32_t n = -1;
    ASSERT_NE(s->UseObjectExtraData(rank, kCommentCustomer, &n), nullptr);
    EXPECT_EQ(n, 1);
    // Appending keeps the NUL of each text.
    LIST text;
    text.Create(kLsCharStep, 1);
    s->GetObjectComment(rank, kCommentXml, &text);
    EXPECT_EQ(text.count, 9);
    text.Destroy();
}

TEST_F(ObjectComments, KeyedValuesAreAddedChangedAndRemoved) {
    const int rank = AddObject(s, Plain("Meuble"));
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentXml, "début\r\n"));
    ASSERT_TRUE(s->SetObjectCustomInfo(rank, kCommentXml, "pose", "murale"));
    EXPECT_EQ(Slot(rank, kCommentXml, "pose"), "murale");
    ASSERT_TRUE(s->SetObjectCustomInfo(rank, kCommentXml, "pose", "au sol"));
    EXPECT_EQ(Slot(rank, kCommentXml, "pose"), "au sol");
    EXPECT_EQ(Slot(rank, kCommentXml), "début\r\n<pose>au sol</pose>\r\n");
    EXPECT_EQ(Slot(rank, kCommentXml, "absent"), "");
    // An empty value takes the tag pair away.
    ASSERT_TRUE(s->SetObjectCustomInfo(rank, kCommentXml, "pose", ""));
    EXPECT_EQ(Slot(rank, kCommentXml), "début\r\n");
    // An empty key replaces the whole slot.
    ASSERT_TRUE(s->SetObjectCustomInfo(rank, kCommentXml, "", "<x>y</x>"));
    EXPECT_EQ(Slot(rank, kCommentXml), "<x>y</x>");
    EXPECT_EQ(Slot(rank, kCommentXml, "x"), "y");
}

TEST_F(ObjectComments, UnknownObjectsStoreNothing) {
    EXPECT_EQ(s->SetObjectComment(5, kCommentCustomer, "x"), 0);
    EXPECT_STREQ(s->UseObjectComment(5, kCommentCustomer), "");
    EXPECT_EQ(s->SetObjectCustomInfo(5, kCommentCustomer, "k", "v"), 0);
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    EXPECT_EQ(s->GetObjectBuiltDescription(5, &text, kDescName), 0);
    text.Destroy();
}

TEST_F(ObjectComments, WindowRoundTrip) {
    const int rank = AddObject(s, Plain("Meuble"));
    HWND edit = CreateWindowA("EDIT", "", 0, 0, 0, 100, 20, 0, 0, 0, nullptr);
    ASSERT_NE(edit, HWND(0));
    SendMessageA(edit, WM_SETTEXT, 0, "Ligne 1\r\nLigne 2");
    ASSERT_TRUE(s->SetObjectCommentFromWindow(rank, kCommentSupplier, edit));
    EXPECT_EQ(Slot(rank, kCommentSupplier), "Ligne 1\r\nLigne 2");
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentSupplier, "Autre"));
    EXPECT_EQ(s->ShowObjectComment(rank, kCommentSupplier, edit), 1);
    char back[64] = {0};
    SendMessageA(edit, WM_GETTEXT, sizeof back, back);
    EXPECT_STREQ(back, "Autre");
    DestroyWindow(edit);
    EXPECT_EQ(s->ShowObjectComment(rank, kCommentSupplier, 0), 0);
    EXPECT_EQ(s->SetObjectCommentFromWindow(rank, kCommentSupplier, 0), 0);
}

// ---------------------------------------------------------------------------------------
// Built descriptions

TEST_F(ObjectComments, BuiltDescriptionParts) {
    const int rank = AddObject(s, Plain("Meuble bas"));
    // Without any description, the name stands for it once.
    EXPECT_EQ(Built(rank, kDescUserCatalogOrName | kDescName), "Meuble bas");
    EXPECT_EQ(Built(rank, kDescUserOrCatalog | kDescName), "Meuble bas");
    // A customer comment alone starts with a line break.
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentCustomer, "Poignées noires"));
    EXPECT_EQ(Built(rank, kDescCustomerComment), "\r\nPoignées noires");
    // The user's description, then the name, then the comment; trailing blanks go.
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentDescription, "Mon meuble   "));
    EXPECT_EQ(Built(rank, kDescUserOrCatalog | kDescName | kDescCustomerComment),
              "Mon meuble   \r\nMeuble bas\r\nPoignées noires");
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentCustomer, "fin   "));
    EXPECT_EQ(Built(rank, kDescUserCatalogOrName), "Mon meuble");
    // Appended to a text, or after clearing it.
    EXPECT_EQ(Built(rank, kDescName, "Avant"), "Avant\r\nMeuble bas");
    EXPECT_EQ(Built(rank, kDescClear | kDescName, "Avant"), "Meuble bas");
}

// ---------------------------------------------------------------------------------------
// Catalogued objects: the description against the catalogue's, finish lines

class CommentFinishes : public finishtest::DemoFinishes {
  protected:
    void SetUp() override {
        DemoFinishes::SetUp();
        if (HasFatalFailure()) return;
        s = NewTestScene();
        white = ModelChoice("WHITE");
        none = ModelChoice("aucune");
        fronts = ModelType("Fronts", {int16_t(white), int16_t(none)});
        handles = ModelType("Handles", {int16_t(white), int16_t(none)});
        model = Model("M1", 7, {int16_t(fronts), int16_t(handles)});
        red = BlockChoice("R");
        blank = BlockChoice("___");
        colour = BlockType({int16_t(red), int16_t(blank)});
        block = Block(0, "BK", colour, 0, -1);
        Element(block, "UNIT", 0, 600, 560, 720);
        OBJECT o = Object(block, 0);
        o.blockFlags |= 0x0002 | 0x0040;
        o.model = int16_t(model);
        o.modelChoices[0] = int16_t(white);
        o.modelChoices[1] = int16_t(none);
        o.blockChoices[0] = int16_t(red);
        o.heading = o.generic = -1;
        rank = AddObject(s, o);
    }
    void TearDown() override {
        FreeTestScene(s);
        DemoFinishes::TearDown();
    }
    void SetDescription(const char* text) {
        LSCHAR t;
        t.Create(kLsCharStep, 1);
        t.AddString(text);
        EXPECT_EQ(c_->SetItemText(&t, kCatListBlocks, s->UseObject(rank)->block, kCellDescription),
                  1);
        t.Destroy();
    }
    std::string Description(unsigned short parts) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        EXPECT_EQ(s->GetObjectBuiltDescription(rank, &text, parts), 1);
        std::string out = Text(text);
        text.Destroy();
        return out;
    }
    SCENE* s = nullptr;
    int white = -1, none = -1, fronts = -1, handles = -1, model = -1, red = -1, blank = -1;
    int colour = -1, block = -1, rank = -1;
};

TEST_F(CommentFinishes, CatalogueDescriptionIsNotStoredAsTheUsers) {
    SetDescription("Largeur @L");
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentDescription, "Largeur 600"));
    EXPECT_STREQ(s->UseObjectComment(rank, kCommentDescription), "");
    // So a later catalogue change shows through.
    SetDescription("Meuble de @L");
    EXPECT_EQ(Description(kDescUserOrCatalog), "Meuble de 600");
    // A text of the user's own is kept.
    ASSERT_TRUE(s->SetObjectComment(rank, kCommentDescription, "Largeur 600 !"));
    EXPECT_STREQ(s->UseObjectComment(rank, kCommentDescription), "Largeur 600 !");
    EXPECT_EQ(Description(kDescUserOrCatalog), "Largeur 600 !");
}

TEST_F(CommentFinishes, OwnFinishesLeaveOutNoneChoices) {
    int16_t m = 0;
    FinishLists lists;
    ASSERT_EQ(s->GetObjectOwnFinishes(rank, &m, &lists[0], &lists[1], &lists[2], &lists[3]), 1);
    EXPECT_EQ(m, model);          // no generic gives the model
    ASSERT_EQ(lists[1].count, 1); // "aucune" is not listed
    int16_t choice = -1;
    lists[1].GetItem(&choice, 0, 0);
    EXPECT_EQ(choice, white);
    ASSERT_EQ(lists[3].count, 1);
    lists[3].GetItem(&choice, 0, 0);
    EXPECT_EQ(choice, red);

    // A block choice coded "___" is none either.
    s->UseObject(rank)->blockChoices[0] = int16_t(blank);
    ASSERT_EQ(s->GetObjectOwnFinishes(rank, &m, &lists[0], &lists[1], &lists[2], &lists[3]), 1);
    EXPECT_EQ(lists[3].count, 0);
}

TEST_F(CommentFinishes, FinishLinesNameTypeChoiceAndCode) {
    LIST text;
    text.Create(kLsCharStep, 1);
    ASSERT_TRUE(s->AddObjectFinishLine(rank, 1, fronts, white, &text));
    ASSERT_TRUE(s->AddObjectFinishLine(rank, 2, colour, red, &text));
    ASSERT_TRUE(s->AddObjectFinishLine(rank, 0, -1, model, &text));
    EXPECT_EQ(std::string(static_cast<const char*>(text.UseItems()), size_t(text.count)),
              "Fronts : WHITE (WHITE)\r\ntype : R (R)\r\nModèle : M1 (M1)");
    text.Destroy();
    // Without a generic of its own heading the object lists all its finishes.
    EXPECT_EQ(Description(kDescFinishes),
              "Modèle : M1 (M1)\r\nFronts : WHITE (WHITE)\r\nHandles : aucune (aucune)\r\n"
              "type : R (R)");
}

} // namespace

namespace {

// A generic of the demo catalogue with the fixture's model, its fronts line on WHITE and its
// colour line on R, and a heading referring to it.
class HeadingTexts : public CommentFinishes {
  protected:
    void SetUp() override {
        CommentFinishes::SetUp();
        if (HasFatalFailure()) return;
        GENERIC g;
        std::memset(&g, 0, sizeof g);
        std::strcpy(g.catalogName, "DEMO");
        g.model = int16_t(model);
        g.key = -1;
        ASSERT_TRUE(s->UseMember(kMemberGenerics)->AddItem(&g));
        GENERICCHOICE items[2];
        std::memset(items, 0, sizeof items);
        items[0].finishType = int16_t(fronts);
        items[0].choice = int16_t(white);
        std::strcpy(items[0].code, "WHITE");
        items[0].origin = kGenericChoiceModel;
        items[1].finishType = int16_t(colour);
        items[1].choice = int16_t(red);
        std::strcpy(items[1].code, "R");
        items[1].origin = kGenericChoiceBlock;
        auto* v = reinterpret_cast<VLIST*>(s->UseMember(kMemberGenericChoiceClusters));
        ASSERT_TRUE(v->AddCluster(items, 2));
        HEADING h;
        std::memset(&h, 0, sizeof h);
        std::strcpy(h.name, "Cuisine");
        h.generic = 0;
        ASSERT_TRUE(s->UseMember(kMemberHeadings)->AddItem(&h));
        OBJECT* o = s->UseObject(rank);
        o->heading = 0;
        o->generic = 0;
    }
    std::string Generic(int line, int keyword) {
        char out[64];
        std::memset(out, 0x5A, sizeof out);
        orvex::GetHeadingGenericText(s, 0, line, keyword, out);
        return out;
    }
};

TEST_F(HeadingTexts, GenericKeywordTexts) {
    EXPECT_EQ(Generic(-1, 4205), "M1");
    EXPECT_EQ(Generic(-1, 4206), "M1");
    EXPECT_EQ(Generic(0, 4208), "Fronts");
    EXPECT_EQ(Generic(0, 4209), "WHITE");
    EXPECT_EQ(Generic(1, 4208), "type");
    EXPECT_EQ(Generic(1, 4210), "R");
    // A choice no object of the generic uses says nothing.
    s->UseObject(rank)->blockChoices[0] = int16_t(blank);
    EXPECT_EQ(Generic(1, 4209), "");
    // Lines beyond the generic's, unknown keywords and headings without generic: nothing.
    EXPECT_EQ(Generic(2, 4208), "");
    EXPECT_EQ(Generic(0, 4207), "");
    char out[64] = "x";
    orvex::GetHeadingGenericText(s, 3, 0, 4205, out);
    EXPECT_STREQ(out, "");
}

TEST_F(HeadingTexts, OwnFinishesLeaveWhatTheGenericGives) {
    int16_t m = 0;
    FinishLists lists;
    // Finish types without flags keep their lines even when the generic gives the choice.
    ASSERT_EQ(s->GetObjectOwnFinishes(rank, &m, &lists[0], &lists[1], &lists[2], &lists[3]), 1);
    EXPECT_EQ(m, -1); // the generic gives the model
    EXPECT_EQ(lists[1].count, 1);
    EXPECT_EQ(lists[3].count, 1);
    // Flagged 0x02 they leave them to the generic.
    static_cast<OPTION*>(c_->UseList(kCatListModelFinishTypes)->UseItem(fronts))->flags = 0x02;
    static_cast<OPTION*>(c_->UseList(kCatListBlockFinishTypes)->UseItem(colour))->flags = 0x02;
    ASSERT_EQ(s->GetObjectOwnFinishes(rank, &m, &lists[0], &lists[1], &lists[2], &lists[3]), 1);
    EXPECT_EQ(lists[1].count, 0); // WHITE comes from the generic, "aucune" is none
    EXPECT_EQ(lists[3].count, 0); // R as well
    EXPECT_EQ(Description(kDescFinishes), "");
    // A finish type flagged 0x20 is never listed.
    static_cast<OPTION*>(c_->UseList(kCatListModelFinishTypes)->UseItem(fronts))->flags = 0x20;
    s->UseObject(rank)->generic = -1; // and the generic no longer counts
    ASSERT_EQ(s->GetObjectOwnFinishes(rank, &m, &lists[0], &lists[1], &lists[2], &lists[3]), 1);
    EXPECT_EQ(m, model);
    EXPECT_EQ(lists[1].count, 0);
    EXPECT_EQ(lists[3].count, 1);
    // An object of another generic lists all it has.
    EXPECT_EQ(Description(kDescFinishes),
              "Modèle : M1 (M1)\r\nFronts : WHITE (WHITE)\r\nHandles : aucune (aucune)\r\n"
              "type : R (R)");
}

TEST_F(HeadingTexts, HeadingDescriptionListsModelAndChoices) {
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    EXPECT_EQ(orvex::GetHeadingDescription(s, 0, &text), 1);
    EXPECT_EQ(Text(text), "Modèle : M1\r\nFronts : WHITE\r\ntype   : R");
    text.Clear();
    // With a model description: an empty line, the text broken at 78 and a blank line.
    LSCHAR model;
    model.Create(kLsCharStep, 1);
    model.AddString("Façades laquées\r\nPoignées en inox");
    ASSERT_EQ(c_->SetItemText(&model, kCatListModels, this->model, kCellDescription), 1);
    model.Destroy();
    orvex::GetHeadingModelDescriptionLines(s, 0, 2, 2, &text);
    EXPECT_EQ(Text(text), "Poignées en inox");
    text.Clear();
    orvex::GetHeadingDescription(s, 0, &text);
    EXPECT_EQ(Text(text), "Modèle : M1\r\n\r\nFaçades laquées\r\nPoignées en inox\r\n\r\n"
                          "Fronts : WHITE\r\ntype   : R");
    // Unknown headings say nothing.
    text.Clear();
    EXPECT_EQ(orvex::GetHeadingDescription(s, 4, &text), 1);
    EXPECT_EQ(Text(text), "");
    text.Destroy();
}

} // namespace

namespace {

// An engine dictionary on its own drive for the life of the object (French keys, English
// strings); the engine goes back to no dictionary afterwards.
class EnglishDictionary {
  public:
    EnglishDictionary() : dir_(testsupport::MakeTestFolder("lines40dico")) {
        platform::SetDriveRoot('Q', dir_);
        orvex::SetEngineModuleFolder("Q:\\");
        DICO d;
        testsupport::Build(d, {"Ident", "FRA", "ENG"},
                           {{"324", "Aucun", "Nothing"}, {"325", "Aucune", "Nothing"}});
        EXPECT_EQ(d.Save("Q:\\dico.lng"), 1);
        d.Destroy();
        orvex::DicoShutdown();
        orvex::DicoStartup();
    }
    ~EnglishDictionary() {
        orvex::DicoShutdown();
        orvex::DicoStartup();
        orvex::SetEngineModuleFolder(nullptr);
        platform::SetDriveRoot('Q', "");
        std::filesystem::remove_all(dir_);
    }

  private:
    std::string dir_;
};

TEST_F(CommentFinishes, NoneWordsFollowTheLanguage) {
    EnglishDictionary dictionary;
    const int nothing = ModelChoice("Nothing");
    s->UseObject(rank)->modelChoices[1] = int16_t(nothing);
    auto listed = [&]() {
        int16_t m = 0;
        LSSHORT choices;
        choices.Create(kLsShortStep, 2);
        s->GetObjectOwnFinishes(rank, &m, nullptr, &choices, nullptr, nullptr);
        const int n = choices.count;
        choices.Destroy();
        return n;
    };
    ASSERT_EQ(DICO_SetCurLang(1) >= 0, true);
    EXPECT_EQ(listed(), 2); // in French "Nothing" is a choice like any other
    DICO_SetCurLang(2);
    EXPECT_EQ(listed(), 1); // in English it is the none choice
    DICO_SetCurLang(1);
    EXPECT_EQ(listed(), 2);
}

} // namespace
