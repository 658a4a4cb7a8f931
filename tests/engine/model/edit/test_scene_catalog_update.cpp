// Loading a scene against the catalogues (missing catalogues and articles, objects of one
// article checked once, the pass over every object, the inactive-catalogue warning) and the
// moves of objects to a successor catalogue, each tried first on a throw-away copy.
//
// The catalogues: DEMO loaded whole (with an extra model in memory that its file lacks), DEMOB
// a copy of DEMO's file (every article of DEMO, without that model), DEMO2 a catalogue of other
// articles, and names of catalogues that are not in the folder.
#include "tests/engine/model/scene/finish_fixture.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/test_folder.h"

#include "engine/base/file.h"
#include "engine/base/resources/dialogs.h"
#include "engine/base/hooks.h"
#include "engine/base/msg.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/edit/scene_catalog_update.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "engine/model/estimate/object_prices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The button results of a Win32 message box, as the hook has to return them.
constexpr int kIdYes = 6, kIdNo = 7, kIdCancel = 2;

// The low four bits of `style` give the set of buttons and the next four the icon; the tests mask
// them with 0xF and 0xF0.
struct Box {
    std::string text, caption;
    unsigned style = 0;
    std::string info; // the information window's text while the box was shown
};

// Every box the engine shows, answered from a queue (else its first button).
std::vector<Box> g_boxes;
// Taken from the front, one for each box that offers a choice. A box with a single OK button takes
// none.
std::deque<int> g_answers;
// Zero unless a test sets it. While it is set, AnswerBox reads the window at the moment a box
// appears, so it must go back to zero before the window is destroyed.
HWND g_info = 0;

// Stands in for the message box: it records the box, then picks the result. With the queue
// {kIdYes, kIdCancel} the first question gets 6, the second 2, and a third would fall back to the
// default.
int AnswerBox(const char* text, const char* caption, unsigned style) {
    char info[128] = {};
    if (g_info) GetWindowTextA(g_info, info, sizeof info);
    // Recorded before an answer is chosen, so boxes that use no answer are counted too. Null text
    // or caption becomes an empty string, as std::string cannot be built from null.
    g_boxes.push_back(Box{text ? text : "", caption ? caption : "", style, info});
    // Returning here without touching the queue keeps a plain notice between two questions from
    // using up the answer meant for the second.
    if ((style & 0xF) == orvex::kMbOk) return orvex::kIdOk;
    // With the queue empty, an OK/Cancel box gets OK and other choices get Yes. A test that needs
    // No or Cancel must queue it.
    if (g_answers.empty()) return (style & 0xF) == orvex::kMbOkCancel ? orvex::kIdOk : kIdYes;
    const int a = g_answers.front();
    g_answers.pop_front();
    return a;
}

// Expected texts come from the string table, as the engine's own do, so the tests follow a change
// of wording.
std::string Str(int id) {
    char text[512] = {};
    orvex::LoadResourceString(0, id, text, sizeof text);
    return text;
}

// The text of a resource string with its one "%s" replaced.
std::string Formatted(int id, const std::string& argument) {
    // "%s" is two characters, hence the 2 in the replace. A string without a placeholder comes
    // back unchanged and the argument is dropped.
    std::string t = Str(id);
    const size_t at = t.find("%s");
    if (at != std::string::npos) t.replace(at, 2, argument);
    return t;
}

// Gives each test a scene `s` on a private copy of the catalogue folder, with message boxes
// answered by AnswerBox. Tests fill `s`, then either send it through a file with Reloaded or call
// the catalogue functions on it directly.
class CatalogUpdate : public finishtest::DemoFinishes {
  protected:
    void SetUp() override {
        DemoFinishes::SetUp();
        if (HasFatalFailure()) return;
        std::error_code ec;
        // A copy of the file and not of the loaded catalogue, so what a test adds to DEMO in
        // memory is absent from DEMOB.
        fs::copy_file(copy_.Path("DEMO.CAT"), copy_.Path("DEMOB.CAT"), ec);
        ASSERT_FALSE(ec) << ec.message();
        // Lookups remembered from an earlier test could answer for names whose files differ in
        // this folder.
        orvex::ResetSceneLookupCaches();
        platform::ui::Reset();
        g_boxes.clear();
        g_answers.clear();
        // Installed before the scene is created, so that a box shown from there on is recorded and
        // does not wait for a user.
        orvex::SetMessageBoxHook(&AnswerBox);
        ini_ = copy_.EngineIni();
        s = Record();
        ASSERT_EQ(s->New(ini_.c_str(), nullptr), 1);
    }
    void TearDown() override {
        // The scenes go first, while the catalogues and the hook they were used with are still in
        // place.
        records_.Clear();
        // Without this, boxes of later tests in the same program would still end up in this file's
        // queue.
        orvex::SetMessageBoxHook(nullptr);
        g_info = 0;
        g_boxes.clear();
        g_answers.clear();
        platform::ui::Reset();
        // The reset drops the engine's dialogs too; later tests of the program ask through them.
        orvex::RegisterEngineDialogs();
        orvex::ResetSceneLookupCaches();
        DemoFinishes::TearDown();
    }

    // `records_` owns the scene. The pointer holds until TearDown clears the records, and tests do
    // not delete it.
    SCENE* Record() { return records_.Make(); }
    // An article of a catalogue; `catalog` renames it (a catalogue that may not exist).
    OBJECT Article(const char* reference, const char* from = "DEMO",
                   const char* catalog = nullptr) {
        OBJECT o;
        // Resolved against the real catalogue `from` even when the object is renamed afterwards.
        // An object of "GONE" therefore starts with valid drawing ranks, and a -1 after loading is
        // the work of the load.
        EXPECT_EQ(o.InitFromReference(from, reference, 0, s->unitRank), 1) << reference;
        EXPECT_NE(o.state & kObjCatalogued, 0u);
        // Stored as a scene file may hold it, folders and all.
        if (catalog) {
            // The field has a fixed width and is filled up with zeros. A name as long as the field
            // has no ending zero, and a longer one is cut.
            std::memset(o.catalog, 0, sizeof o.catalog);
            std::memcpy(o.catalog, catalog, std::min(sizeof o.catalog, std::strlen(catalog)));
        }
        // -1 for host, parent and both neighbours means no link to another object.
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        return o;
    }
    // Returns the rank of the new object, which the tests use with At and as a parent or
    // neighbour.
    int Add(const OBJECT& o) { return AppendTestRecord(s, o, 100); }
    int AddArticle(const char* reference, const char* catalog = nullptr) {
        return Add(Article(reference, "DEMO", catalog));
    }
    // A wall joined at both ends to the given orders. The 0.5 cut angles show which end the load
    // resets, and the ranks 3, 4 and 5 are filler that it must replace by -1.
    int AddWall(int32_t neighbour0, int32_t neighbour1) {
        OBJECT w = SystemTestObject(OBJTYPE_WALL, 0, 0, 3000, 200);
        w.state |= kObjJoinable;
        w.neighbour[0] = neighbour0;
        w.neighbour[1] = neighbour1;
        w.cutAngle[0] = w.cutAngle[1] = 0.5;
        w.drawing2D = 3;
        w.drawing3D = 4;
        w.family = 5;
        return Add(w);
    }
    // Gives the stored record and not a copy, so tests can write through it. Take it again after
    // objects are added or removed, as the list may have moved.
    OBJECT& At(SCENE* scene, int rank) { return *scene->UseObject(rank); }

    // The scene saved and read back through the update; its result in *code.
    SCENE* Reloaded(int interactive, int* code, HWND info = 0) {
        // The same file name is used on each call, so a second call in one test overwrites the
        // first one's file. `s` itself is not reloaded; the result is a new scene.
        const std::string path = copy_.Path("scene.scn");
        EXPECT_EQ(s->WriteFile(path.c_str()), 0);
        SCENE* t = Record();
        *code = orvex::LoadAndUpdate(t, path.c_str(), info, interactive);
        return t;
    }
    // Counts boxes whose whole text matches the formatted string, so a question about another
    // catalogue does not count.
    int Boxes(int id, const std::string& argument) const {
        int n = 0;
        for (const Box& b : g_boxes)
            n += b.text == Formatted(id, argument);
        return n;
    }
    int CountIn(SCENE* scene, const char* catalog) {
        int n = 0;
        for (int r = 0; r < scene->GetObjectNb(); ++r)
            n += scene->UseObject(r)->IsInCatalog(catalog);
        return n;
    }
    // The raw bytes of one member list, count times item size. Comparing them before and after a
    // call catches a change in any field. A list without storage gives an empty string.
    std::string ListBytes(const SCENE* scene, int n) const {
        const LIST* l = scene->UseMember(n);
        const char* p = static_cast<const char*>(l->UseItems());
        return p ? std::string(p, size_t(l->count) * size_t(l->itemSize)) : std::string();
    }
    // The catalogue list of the folder, with the activity of two records set.
    void LoadCatalogList(uint8_t demoActive, uint8_t demo2Active) {
        // This is the program-wide list, reloaded here from the test folder. In the flags the
        // tests pass, 0x01 is active, 0 is not active, and 0x04 added to 0x01 is disabled.
        LSCATINFO* list = LSCATINFO_Use();
        ASSERT_EQ(list->LoadFromFolder(copy_.Folder().c_str()), 1);
        Info("DEMO")->flags77 = demoActive;
        Info("DEMO2")->flags77 = demo2Active;
    }
    // Gives the record inside the shared list, so writing its flags changes what the engine sees.
    // LoadCatalogList has to run first, or the file will not be found.
    CATINFO* Info(const char* file) {
        LSCATINFO* list = LSCATINFO_Use();
        const int i = list->FindFile(file);
        EXPECT_GE(i, 0) << file;
        return static_cast<CATINFO*>(list->UseItem(i));
    }
    // One line of the warning, in the form "name (FILE)". Both fields have a fixed width and may
    // lack an ending zero, so strnlen limits the read to the field.
    static std::string Line(const CATINFO* rec) {
        return std::string(rec->name, strnlen(rec->name, sizeof rec->name)) + " (" +
               std::string(rec->fileName, strnlen(rec->fileName, sizeof rec->fileName)) + ")";
    }

    std::string ini_;
    // Owned by `records_`, like the scenes Reloaded returns.
    SCENE* s = nullptr;
    TestSceneRecords records_;
};

// ---------------------------------------------------------------------------------------
// Missing catalogues and articles

TEST_F(CatalogUpdate, TwentyObjectsOfAMissingCatalogueAskOnceAndYesRemovesThemAll) {
    // An article that resolves, put before the missing ones. It must survive the removal and keep
    // rank 0.
    AddArticle("MH1P030");
    // Two references alternate under the one missing catalogue, so a question asked per reference
    // would show as two boxes.
    for (int i = 0; i < 20; ++i)
        AddArticle(i % 2 ? "MH1P040" : "MB1P060", "GONE");
    AddWall(-1, -1);
    g_answers = {kIdYes};
    // Starts at -1 so that a result left unset cannot pass for the 0 expected below.
    int code = -1;
    SCENE* t = Reloaded(1, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Boxes(810, "GONE"), 1) << "one question for the catalogue";
    const Box* asked = nullptr;
    // The box is looked up again to check its buttons: Cancel must be on offer beside Yes and No.
    for (const Box& b : g_boxes)
        if (b.text == Formatted(810, "GONE")) asked = &b;
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->style & 0xF, orvex::kMbYesNoCancel);
    // Of 22 objects the 20 missing ones go, so the wall moves from rank 21 to rank 1.
    ASSERT_EQ(t->GetObjectNb(), 2);
    EXPECT_EQ(CountIn(t, "GONE"), 0);
    EXPECT_TRUE(At(t, 0).IsInCatalog("DEMO"));
    EXPECT_EQ(+At(t, 1).kind, OBJTYPE_WALL);
}

TEST_F(CatalogUpdate, NoKeepsTheObjectsOfAMissingCatalogueUnresolved) {
    for (int i = 0; i < 3; ++i)
        AddArticle("MH1P040", "GONE");
    g_answers = {kIdNo};
    int code = -1;
    SCENE* t = Reloaded(1, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Boxes(810, "GONE"), 1);
    ASSERT_EQ(t->GetObjectNb(), 3);
    for (int r = 0; r < 3; ++r) {
        // Article resolved these ranks against DEMO before the rename, so -1 shows that the load
        // has unset them.
        EXPECT_EQ(+At(t, r).drawing2D, -1) << r;
        EXPECT_EQ(+At(t, r).drawing3D, -1) << r;
        EXPECT_EQ(At(t, r).state & kObjWorkMark, 0u) << "the work mark is cleared at the end";
    }
}

TEST_F(CatalogUpdate, NotInteractiveAMissingCatalogueAsksNothingAndKeepsTheObjects) {
    for (int i = 0; i < 20; ++i)
        AddArticle("MH1P030", "GONE");
    // A catalogue name that would leave the catalogues folder counts as missing.
    AddArticle("MH1P030", "..\\DEMO");
    AddArticle("MH1P030", "C:DEMO");
    // Sets the spool's mode to 0. The call returns the mode that was in force before it, which is
    // how the last line of the test reads the mode back.
    LCSSM1(0);
    int code = -1;
    SCENE* t = Reloaded(0, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(g_boxes.empty());
    // The 20 objects of "GONE" and the two whose names point outside the folder are all still
    // there.
    ASSERT_EQ(t->GetObjectNb(), 22);
    for (int r = 0; r < 22; ++r) {
        // The drawing ranks of the record, at their file offsets.
        const auto* bytes = reinterpret_cast<const uint8_t*>(t->UseObject(r));
        int16_t d2 = 0, d3 = 0;
        // Read at fixed byte offsets and not through the fields, so a shift in the record's layout
        // would show here as well. memcpy avoids trouble with alignment.
        std::memcpy(&d2, bytes + 274, 2);
        std::memcpy(&d3, bytes + 276, 2);
        EXPECT_EQ(d2, -1) << r;
        EXPECT_EQ(d3, -1) << r;
        EXPECT_EQ(At(t, r).state & kObjDeleted, 0u) << r;
    }
    EXPECT_EQ(LCSSM1(0), 0) << "the spool's mode is put back";
}

TEST_F(CatalogUpdate, InteractiveNamesThatLeaveTheFolderAreAskedAboutAsMissing) {
    AddArticle("MH1P030", "..\\DEMO");
    g_answers = {kIdYes};
    int code = -1;
    SCENE* t = Reloaded(1, &code);
    EXPECT_EQ(code, 0);
    // The question shows the name exactly as the object stores it, folder part included.
    EXPECT_EQ(Boxes(810, "..\\DEMO"), 1);
    // The scene held that one object, so Yes leaves it empty.
    EXPECT_EQ(t->GetObjectNb(), 0);
}

TEST_F(CatalogUpdate, ADamagedCatalogueShowsNoBoxWhenNotInteractive) {
    // The file exists, so this is not a missing catalogue: 64 bytes of 'x' are found and then fail
    // to read as one.
    testsupport::WriteHostFile(copy_.Path("BROKEN.CAT"), std::string(64, 'x'));
    AddArticle("MH1P030", "BROKEN");
    AddArticle("MH1P030", "BROKEN");
    int code = -1;
    SCENE* t = Reloaded(0, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(g_boxes.empty()) << "the spool is silent while nobody is there";
    ASSERT_EQ(t->GetObjectNb(), 2);
    // One field is checked on each object; a catalogue that cannot be read leaves its objects
    // unresolved like a missing one.
    EXPECT_EQ(+At(t, 0).drawing2D, -1);
    EXPECT_EQ(+At(t, 1).drawing3D, -1);
}

TEST_F(CatalogUpdate, CancelEndsWith2011AfterTheObjectsAlreadyDeletedAreRemoved) {
    const int a = AddArticle("MH1P030");
    AddArticle("MH1P030", "FIRST");
    AddArticle("MH1P040", "FIRST");
    AddArticle("MH1P030", "SECOND");
    AddArticle("MH1P040", "SECOND");
    // An article after the cancelled question: never reconciled.
    OBJECT late = Article("MH1P060");
    // Values a check against the catalogue would overwrite. If they are still there after the
    // load, the pass stopped before this object.
    late.drawing3D = 77;
    late.block = 4444;
    Add(late);
    (void)a;
    LoadCatalogList(0, 0); // inactive catalogues: no warning after a cancel
    // Yes applies to FIRST and Cancel to SECOND, in the order the objects come up.
    g_answers = {kIdYes, kIdCancel};
    int code = -1;
    SCENE* t = Reloaded(1, &code);
    EXPECT_EQ(code, ERR_USERBREAK);
    EXPECT_EQ(Boxes(810, "FIRST"), 1);
    EXPECT_EQ(Boxes(810, "SECOND"), 1);
    // rfind with position 0 returns 0 only if the text starts with the given string, so this
    // rejects boxes that open with the warning's heading.
    for (const Box& b : g_boxes)
        EXPECT_NE(b.text.rfind(Str(383), 0), 0u) << "no inactive-catalogue warning";
    // Six objects less the two of FIRST. Cancel does not undo the removal already agreed to, and
    // it leaves the two of SECOND in place.
    ASSERT_EQ(t->GetObjectNb(), 4);
    EXPECT_EQ(CountIn(t, "FIRST"), 0);
    EXPECT_EQ(CountIn(t, "SECOND"), 2);
    // Rank 5 before the load, rank 3 after the two objects in front of it have gone.
    const OBJECT& kept = At(t, 3);
    EXPECT_EQ(std::string(kept.reference), "MH1P060");
    EXPECT_EQ(+kept.drawing3D, 77);
    EXPECT_EQ(+kept.block, 4444);
    for (int r = 0; r < t->GetObjectNb(); ++r)
        EXPECT_EQ(At(t, r).state & kObjWorkMark, 0u) << r;
}

TEST_F(CatalogUpdate, AMissingArticleIsAskedAboutOncePerReference) {
    // Adds an object whose catalogue exists but whose reference does not.
    auto gone = [&](const char* reference) {
        OBJECT o = Article("MH1P030");
        // Cleared first because the new name can be shorter: "GONE_A" written over "MH1P030" would
        // otherwise read "GONE_A0".
        std::memset(o.reference, 0, sizeof o.reference);
        std::memcpy(o.reference, reference, std::strlen(reference));
        return Add(o);
    };
    gone("GONE_A");
    gone("GONE_B");
    gone("GONE_A");
    AddArticle("MH1P040");
    // Yes is for GONE_A and No for GONE_B. The third object repeats GONE_A and must follow the
    // first answer without a box.
    g_answers = {kIdYes, kIdNo};
    int code = -1;
    SCENE* t = Reloaded(1, &code);
    EXPECT_EQ(code, 0);
    int asked = 0;
    for (const Box& b : g_boxes) {
        // Other boxes may appear during the load and are passed over. The text names the
        // catalogue, so the caption has to tell the two questions apart.
        if (b.text != Formatted(809, "DEMO")) continue;
        EXPECT_EQ(b.caption, asked == 0 ? "GONE_A" : "GONE_B") << "the reference is the title";
        EXPECT_EQ(b.style & 0xF, orvex::kMbYesNo);
        ++asked;
    }
    EXPECT_EQ(asked, 2);
    // Both GONE_A objects are gone, which leaves GONE_B at rank 0 and the good article at rank 1.
    ASSERT_EQ(t->GetObjectNb(), 2);
    EXPECT_EQ(std::string(At(t, 0).reference), "GONE_B");
    EXPECT_EQ(+At(t, 0).drawing2D, -1);
    EXPECT_EQ(+At(t, 0).drawing3D, -1);
    EXPECT_EQ(std::string(At(t, 1).reference), "MH1P040");
    EXPECT_NE(+At(t, 1).drawing2D, -1);
}

TEST_F(CatalogUpdate, NotInteractiveAMissingArticleIsKeptUnresolved) {
    OBJECT o = Article("MH1P030");
    // Seven bytes are the six letters and the ending zero, enough to cut off the old reference.
    std::memcpy(o.reference, "GONE_A", 7);
    Add(o);
    // The same record twice, so the path that recognises an article already looked up also has to
    // leave the object unresolved.
    Add(o);
    int code = -1;
    SCENE* t = Reloaded(0, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(g_boxes.empty());
    ASSERT_EQ(t->GetObjectNb(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(+At(t, r).drawing2D, -1) << r;
        EXPECT_EQ(+At(t, r).drawing3D, -1) << r;
    }
}

// ---------------------------------------------------------------------------------------
// Objects of one article, and the pass over every object

TEST_F(CatalogUpdate, TheSecondObjectOfAnArticleTakesTheFirstOnesResolvedFields) {
    // The check leaves an object's kind as it is: a kind that changes shows a copy.
    OBJECT first = Article("MH1P030");
    // Used as a marker. The first object carries PLAN and the others STANDARD, so an object that
    // ends up as PLAN has been filled from the first one.
    first.kind = OBJTYPE_PLAN;
    Add(first);
    OBJECT second = Article("MH1P030", "DEMO", "demo"); // case ignored
    second.kind = OBJTYPE_STANDARD;
    // Wrong on purpose, here and in the next fields, so that equal values after the load cannot be
    // left over from the record.
    second.block = 999;
    second.element = 888;
    second.drawing3D = 55;
    second.family = 44;
    // A choice that belongs to the object itself, and so the one bit that must not be copied from
    // the first object.
    second.blockFlags |= kObjBlockQuantityByUser;
    Add(second);
    // One way for an object to differ from the first so that it may not take its fields. `why` is
    // printed if the check fails.
    struct Unlike {
        const char* why;
        void (*change)(OBJECT*);
    };
    // These objects get ranks 2 and 3 in this order, which is why the loop at the end uses `r - 2`
    // as the index.
    const Unlike unlike[] = {
        {"other element flags", [](OBJECT* o) { o->eltFlags ^= kObjEltLeft; }},
        {"no resolved plan drawing", [](OBJECT* o) { o->drawing2D = -1; }},
    };
    for (const Unlike& u : unlike) {
        OBJECT o = Article("MH1P030");
        o.kind = OBJTYPE_STANDARD;
        u.change(&o);
        Add(o);
    }
    int code = -1;
    SCENE* t = Reloaded(0, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(t->GetObjectNb(), 4);
    const OBJECT& a = At(t, 0);
    const OBJECT& b = At(t, 1);
    EXPECT_EQ(+b.kind, OBJTYPE_PLAN) << "taken, not checked";
    EXPECT_EQ(+b.block, +a.block);
    EXPECT_EQ(+b.element, +a.element);
    EXPECT_EQ(+b.category, +a.category);
    EXPECT_EQ(+b.drawing2D, +a.drawing2D);
    EXPECT_EQ(+b.drawing3D, +a.drawing3D);
    EXPECT_EQ(+b.family, +a.family);
    // The quantity bit is masked out on both sides, as the second object has it and need not share
    // it with the first.
    EXPECT_EQ(b.blockFlags & ~kObjBlockQuantityByUser, a.blockFlags & ~kObjBlockQuantityByUser);
    EXPECT_NE(b.blockFlags & kObjBlockQuantityByUser, 0) << "its own bit 0x800 stays";
    for (int r = 2; r < 4; ++r)
        EXPECT_EQ(+At(t, r).kind, OBJTYPE_STANDARD) << unlike[r - 2].why << ": checked itself";
}

TEST_F(CatalogUpdate, EveryObjectIsBroughtInStepOnTheWay) {
    OBJECT priced = Article("MH1P030");
    // The price checks below mean something only for an article that is priced, so this is settled
    // first.
    ASSERT_NE(priced.blockFlags & kObjBlockPriced, 0);
    // A coefficient of 0 must become 1 on loading, and the gross price, set to 0 below, must be
    // worked out.
    priced.defaultCoef = 0.0;
    priced.bottomCoef = 1.0;
    priced.pointValue = 1.0;
    priced.price = 200.0;
    priced.grossPrice = 0.0;
    // Two marks that the load has to take off again.
    priced.flags3 |= 0x2000;
    priced.flags2 |= 0x40000;
    Add(priced);
    // The scene will hold three objects, so neighbour 57 points at nothing while 0 is the priced
    // article. One end must be reset and the other left alone.
    const int wall = AddWall(57, 0); // one end names no object of the scene
    OBJECT text = SystemTestObject(OBJTYPE_TEXT, 0, 0, 100, 100);
    // Filler drawing ranks, as on the wall: a text has no article to take them from.
    text.drawing2D = 1;
    text.drawing3D = 2;
    text.family = 3;
    Add(text);
    int code = -1;
    SCENE* t = Reloaded(0, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(t->GetObjectNb(), 3);
    const OBJECT& p = At(t, 0);
    EXPECT_EQ(+p.defaultCoef, 1.0);
    // The loaded object is priced once more on a copy. If the load left it in step, the gross
    // price comes out the same.
    OBJECT expected = p;
    orvex::CalcObjectRefAndBrutPrices(t, &expected);
    EXPECT_DOUBLE_EQ(+p.grossPrice, +expected.grossPrice);
    // Guards against the comparison above passing because both prices are 0.
    EXPECT_NE(+p.grossPrice, 0.0);
    EXPECT_EQ(p.flags3 & 0x2000, 0u);
    EXPECT_EQ(p.flags2 & 0x40000, 0u) << "the moved mark goes at the next load";

    const OBJECT& w = At(t, wall);
    EXPECT_EQ(+w.neighbour[0], -1);
    EXPECT_EQ(+w.cutAngle[0], 0.0);
    EXPECT_EQ(+w.neighbour[1], 0) << "an order below the object count stays";
    EXPECT_EQ(+w.cutAngle[1], 0.5);
    // The wall and the text are system objects, so their drawing and family ranks must all be
    // unset.
    for (int r : {wall, 2}) {
        EXPECT_EQ(+At(t, r).drawing2D, -1) << r;
        EXPECT_EQ(+At(t, r).drawing3D, -1) << r;
        EXPECT_EQ(+At(t, r).family, -1) << r;
    }
}

// Two parts alike except for one bit, both without a heading under a parent with heading 2. The
// part that counts must take the 2, and the part out of the estimate must keep -1.
TEST_F(CatalogUpdate, APricedObjectWithoutHeadingGetsOneUnlessOutOfTheEstimate) {
    OBJECT parent = Article("MH1P030");
    parent.state |= kObjHasConstituents;
    parent.heading = 2;
    const int p = Add(parent);
    auto part = [&](uint32_t flags2) {
        OBJECT c = Article("CAISSON");
        // Headings concern priced objects here, so the part must be one.
        EXPECT_NE(c.blockFlags & kObjBlockPriced, 0);
        c.state |= kObjComponent;
        c.compFlags |= 0x0010; // priced with its parent: its heading is the parent's
        c.parent = p;
        c.heading = -1;
        c.flags2 |= flags2;
        return Add(c);
    };
    const int in = part(0);
    // Bit 0x2 in `flags2` is the single difference from the part above.
    const int out = part(0x2);
    int code = -1;
    SCENE* t = Reloaded(0, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(+At(t, in).heading, 2);
    EXPECT_EQ(+At(t, out).heading, -1) << "out of the estimate";
}

TEST_F(CatalogUpdate, AFailedReadIsReturnedAsItIs) {
    // Sets a known mode, so that the last line can tell whether a load that ended early still
    // restored it.
    LCSSM1(0);
    SCENE* t = Record();
    EXPECT_EQ(orvex::LoadAndUpdate(t, copy_.Path("none.scn").c_str(), 0, 0), ERR_OPEN);
    // The length is passed explicitly, so exactly four bytes are written: a file that opens but
    // holds no scene.
    testsupport::WriteHostFile(copy_.Path("bad.scn"), std::string("\x01\x02\x03\x04", 4));
    SCENE* u = Record();
    // Interactive this time, and still without a box: the error goes back to the caller as the
    // return value.
    EXPECT_EQ(orvex::LoadAndUpdate(u, copy_.Path("bad.scn").c_str(), 0, 1), ERR_DATA);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(LCSSM1(0), 0);
}

TEST_F(CatalogUpdate, TheInformationWindowShowsTheCheckAndIsClearedAfter) {
    AddArticle("MH1P030", "GONE");
    // Begins with a text of its own, so both the message during the check and the empty text
    // afterwards have to come from the load.
    HWND info = CreateWindowExA(0, "STATIC", "before", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(info, HWND(0));
    // From here on AnswerBox stores the window's text with each box, which shows what the user
    // would see behind the question.
    g_info = info;
    g_answers = {kIdNo};
    int code = -1;
    Reloaded(1, &code, info);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(Boxes(810, "GONE"), 1);
    for (const Box& b : g_boxes) {
        if (b.text == Formatted(810, "GONE")) {
            EXPECT_EQ(b.info, Str(357));
        }
    }
    // Filled beforehand, so that an empty result has to come from the window.
    char text[64] = "x";
    GetWindowTextA(info, text, sizeof text);
    EXPECT_STREQ(text, "");
    // Cleared before the window is destroyed, so that no later box reads a handle that is gone.
    g_info = 0;
    DestroyWindow(info);
}

// ---------------------------------------------------------------------------------------
// Inactive catalogues

TEST_F(CatalogUpdate, TwoInactiveCataloguesGiveOneWarningWithTwoLines) {
    // Three objects of one catalogue, two of the other and a wall with none: the warning must list
    // catalogues, not objects.
    for (int i = 0; i < 3; ++i)
        AddArticle("MH1P030");
    for (int i = 0; i < 2; ++i)
        Add(Article("NFOUR", "DEMO2"));
    AddWall(-1, -1);
    // Both states count as inactive: DEMO lacks the active bit, and DEMO2 has it together with the
    // disabled bit.
    LoadCatalogList(0, 0x04 | 0x01); // one not active, one disabled
    orvex::WarnInactiveCatalogs(s);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, Str(383) + "\n" + Line(Info("DEMO")) + "\n" + Line(Info("DEMO2")));
    EXPECT_EQ(g_boxes[0].caption, Str(215));
    // The mask 0xF0 picks out the icon part of the style.
    EXPECT_EQ(g_boxes[0].style & 0xF0, orvex::kMbIconWarning);

    // The same after an interactive load.
    g_boxes.clear();
    int code = -1;
    // The catalogue list set above is still in force, so the load has to find the same two
    // inactive catalogues.
    Reloaded(1, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text.rfind(Str(383), 0), 0u);
}

TEST_F(CatalogUpdate, ActiveExemptAndUnlistedCataloguesAreNotWarnedAbout) {
    AddArticle("MH1P030");
    Add(Article("NFOUR", "DEMO2"));
    // Stored on an object but absent from the folder's list, so there is no record to say whether
    // it is active.
    AddArticle("MH1P030", "UNLISTED");
    // DEMO is active. DEMO2 is not, and is kept out of the warning by the bit set on the next
    // line.
    LoadCatalogList(0x01, 0);
    Info("DEMO2")->flags63 |= 0x04; // not to be reported
    orvex::WarnInactiveCatalogs(s);
    EXPECT_TRUE(g_boxes.empty());

    // Taking away that one bit brings the warning back, which shows that it alone had silenced
    // DEMO2.
    Info("DEMO2")->flags63 = 0;
    orvex::WarnInactiveCatalogs(s);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, Str(383) + "\n" + Line(Info("DEMO2")));

    // Not interactive: no warning.
    g_boxes.clear();
    int code = -1;
    Reloaded(0, &code);
    EXPECT_TRUE(g_boxes.empty());
}

// ---------------------------------------------------------------------------------------
// Successor catalogues

TEST_F(CatalogUpdate, IsCatalogUsedIgnoresCaseAndObjectsDeletedForUndo) {
    AddArticle("MH1P030");
    const int gone = AddArticle("MH1P030", "OLDCAT");
    EXPECT_EQ(orvex::IsCatalogUsed(s, "demo"), 1);
    EXPECT_EQ(orvex::IsCatalogUsed(s, "OldCat"), 1);
    EXPECT_EQ(orvex::IsCatalogUsed(s, "DEMO2"), 0);
    EXPECT_EQ(orvex::IsCatalogUsed(s, nullptr), 0);
    // Set directly on the record: the object stays in the list at its rank, but must no longer
    // count as a use of its catalogue.
    At(s, gone).state |= kObjDeleted;
    EXPECT_EQ(orvex::IsCatalogUsed(s, "OLDCAT"), 0);
}

// Each try is checked twice, by its result and by the scene's bytes. The object and generic lists
// are compared whole, so a single field left changed by the trial would fail.
TEST_F(CatalogUpdate, TheTryWorksOnACopyAndLeavesTheSceneAsItWas) {
    AddArticle("MH1P030");
    const int r = AddArticle("MH1P040");
    ASSERT_GE(s->AppendGeneric("DEMO"), 0);
    // Ties the object to the generic just added, so the try has one to deal with in its copy.
    At(s, r).generic = 0;
    const std::string objects = ListBytes(s, kMemberObjects);
    const std::string generics = ListBytes(s, kMemberGenerics);
    // 0 means the move would succeed. 2 is given when the article is not in the new catalogue,
    // when the catalogue does not exist, and for a rank outside the scene, as in the last line.
    EXPECT_EQ(orvex::TryObjectCatalogSubstitution(s, r, "DEMOB"), 0);
    EXPECT_EQ(orvex::TryObjectCatalogSubstitution(s, r, "DEMO2"), 2);
    EXPECT_EQ(orvex::TryObjectCatalogSubstitution(s, r, "NOWHERE"), 2) << "nothing to move to";
    EXPECT_EQ(ListBytes(s, kMemberObjects), objects);
    EXPECT_EQ(ListBytes(s, kMemberGenerics), generics);
    EXPECT_EQ(orvex::TryObjectCatalogSubstitution(s, 99, "DEMOB"), 2);
}

TEST_F(CatalogUpdate, TheTryJudgesItsOwnObjectWhenAnEarlierOneCarriesTheWorkMark) {
    // An earlier marked object goes into the copy too; DEMOB lacks it.
    OBJECT marked = Article("NFOUR", "DEMO2");
    marked.state |= kObjWorkMark;
    Add(marked);
    const int r = AddArticle("MH1P030");
    // DEMOB holds MH1P030 but not NFOUR. A try that judged the first marked object it met would
    // return 2 here.
    EXPECT_EQ(orvex::TryObjectCatalogSubstitution(s, r, "DEMOB"), 0);
    // The mark set by the test is still there, and the try leaves none of its own on the object it
    // judged.
    EXPECT_NE(At(s, 0).state & kObjWorkMark, 0u) << "another object's mark is not touched";
    EXPECT_EQ(At(s, r).state & kObjWorkMark, 0u);
}

TEST_F(CatalogUpdate, ACleanMoveTakesTheObjectAndItsConstituentsToTheNewCatalogue) {
    ASSERT_GE(s->AppendGeneric("DEMO"), 0);
    OBJECT parent = Article("MH1P030");
    parent.state |= kObjHasConstituents;
    parent.generic = 0;
    // An earlier successor and both refusal marks, all of which a successful move must clear.
    std::memcpy(parent.successor, "OTHER", 5);
    parent.flags2 |= 0x80000 | 0x100000;
    const int p = Add(parent);
    OBJECT part = Article("CAISSON");
    part.state |= kObjComponent;
    // The part hangs on the parent by rank. The move below names only the catalogue, and the two
    // must not end up in different ones.
    part.parent = p;
    part.callIndex = 0;
    const int c = Add(part);
    // An object of a third catalogue, which the move must leave alone.
    const int other = Add(Article("NFOUR", "DEMO2"));

    orvex::SubstituteCatalog(s, "DEMO", "DEMOB");
    EXPECT_TRUE(At(s, p).IsInCatalog("DEMOB"));
    EXPECT_TRUE(At(s, c).IsInCatalog("DEMOB")) << "its constituent follows";
    EXPECT_TRUE(At(s, other).IsInCatalog("DEMO2"));
    // The three bits are compared together: 0x40000 for moved must be set, and the refusal marks
    // 0x80000 and 0x100000 must be off.
    EXPECT_EQ(At(s, p).flags2 & (0x40000 | 0x80000 | 0x100000), 0x40000u);
    EXPECT_EQ(At(s, p).successor[0], 0);
    EXPECT_EQ(std::string(At(s, p).reference), "MH1P030");
    EXPECT_EQ(std::string(At(s, c).reference), "CAISSON");
    EXPECT_EQ(orvex::IsCatalogUsed(s, "DEMO"), 0);
    // Run over whatever generics are left, as their number is not fixed here.
    for (int g = 0; g < s->UseMember(kMemberGenerics)->count; ++g)
        EXPECT_STRNE(s->GetGenericCatalogName(g), "DEMO") << "the old catalogue's generic went";
}

TEST_F(CatalogUpdate, AMoveThatWouldLoseTheArticleIsRecordedNotMade) {
    ASSERT_GE(s->AppendGeneric("DEMO"), 0);
    OBJECT parent = Article("MH1P030");
    parent.state |= kObjHasConstituents;
    parent.generic = 0;
    const int p = Add(parent);
    OBJECT part = Article("CAISSON");
    // A constituent whose parent cannot move. It has to stay with the parent and carry the same
    // mark.
    part.state |= kObjComponent;
    part.parent = p;
    const int c = Add(part);
    const std::string before = ListBytes(s, kMemberObjects);

    orvex::SubstituteCatalog(s, "DEMO", "DEMO2");
    EXPECT_TRUE(At(s, p).IsInCatalog("DEMO"));
    EXPECT_TRUE(At(s, c).IsInCatalog("DEMO"));
    // The name is compared over its first five characters, because the field has a fixed width.
    EXPECT_EQ(std::string(At(s, p).successor, 5), "DEMO2");
    // 0x100000 records that the new catalogue lacks the article. 0x80000, checked below, stands
    // for changed finishes and must stay off.
    EXPECT_NE(At(s, p).flags2 & 0x100000, 0u);
    EXPECT_NE(At(s, c).flags2 & 0x100000, 0u) << "and on its constituents";
    EXPECT_EQ(At(s, p).flags2 & 0x80000, 0u);
    const auto* g = static_cast<const GENERIC*>(s->UseMember(kMemberGenerics)->UseItem(0));
    ASSERT_NE(g, nullptr);
    // Objects still use the generic, so it is marked and not removed; the count below stays at 1.
    EXPECT_NE(g->flags & kGenericRemoveUnused, 0) << "to go once no object uses it";
    EXPECT_EQ(s->UseMember(kMemberGenerics)->count, 1);

    // A catalogue that is not there lacks the article as well.
    orvex::SubstituteCatalog(s, "DEMO", "NOWHERE");
    EXPECT_TRUE(At(s, p).IsInCatalog("DEMO"));
    // A later refusal replaces the successor recorded by the one before it.
    EXPECT_EQ(std::string(At(s, p).successor, 7), "NOWHERE");
    (void)before;
}

TEST_F(CatalogUpdate, AMoveThatWouldChangeTheFinishesIsRecordedNotMade) {
    // A model of DEMO in memory that the file, and so DEMOB, does not hold.
    const int model = Model("ZZ", 9, {});
    OBJECT o = Article("MH1P030");
    // Without finish parts the model would make no difference and the move would go through, so
    // the test would prove nothing.
    ASSERT_NE(o.blockFlags & 0x0242, 0) << "an article with finish parts";
    o.model = int16_t(model);
    const int r = Add(o);
    // Same catalogue, but no model of its own. It must move although the other object stays, as
    // each object is judged separately.
    const int plain = AddArticle("MH1P040");

    orvex::SubstituteCatalog(s, "DEMO", "DEMOB");
    EXPECT_TRUE(At(s, r).IsInCatalog("DEMO"));
    EXPECT_EQ(std::string(At(s, r).successor, 5), "DEMOB");
    // The refusal is for the finishes and not for a lost article, so of the two marks just this
    // one may be set.
    EXPECT_NE(At(s, r).flags2 & 0x80000, 0u);
    EXPECT_EQ(At(s, r).flags2 & 0x100000, 0u);
    EXPECT_TRUE(At(s, plain).IsInCatalog("DEMOB"));

    // The successor is tried again on each move; once the finishes fit, the object goes.
    EXPECT_EQ(orvex::MoveObjectsToSuccessorCatalogs(s), 0);
    EXPECT_TRUE(At(s, r).IsInCatalog("DEMO"));
    // Dropping the model that DEMOB does not have removes the obstacle, so the next try counts one
    // move and clears the recorded successor.
    At(s, r).model = -1;
    EXPECT_EQ(orvex::MoveObjectsToSuccessorCatalogs(s), 1);
    EXPECT_TRUE(At(s, r).IsInCatalog("DEMOB"));
    EXPECT_EQ(At(s, r).flags2 & (0x40000 | 0x80000 | 0x100000), 0x40000u);
    EXPECT_EQ(At(s, r).successor[0], 0);
    EXPECT_EQ(orvex::MoveObjectsToSuccessorCatalogs(s), 0) << "nothing names a successor any more";
}

TEST_F(CatalogUpdate, MovesToSuccessorsCountOnlyTopObjectsThatMove) {
    // Adds an article of DEMO that already names a successor, as an earlier refused move would
    // have left it.
    auto withSuccessor = [&](const char* reference, const char* successor, uint32_t state) {
        OBJECT o = Article(reference);
        o.state |= state;
        OBJECT_StoreCatalogName(o.successor, successor);
        return Add(o);
    };
    // Four cases with one expected move: the successor holds the article, the successor lacks it,
    // the object is deleted, and no successor is named.
    const int moves = withSuccessor("MH1P030", "DEMOB", 0);
    const int lacks = withSuccessor("MH1P040", "DEMO2", 0);
    const int deleted = withSuccessor("MH1P050", "DEMOB", kObjDeleted);
    const int none = AddArticle("MH1P060");
    EXPECT_EQ(orvex::MoveObjectsToSuccessorCatalogs(s), 1);
    EXPECT_TRUE(At(s, moves).IsInCatalog("DEMOB"));
    EXPECT_TRUE(At(s, lacks).IsInCatalog("DEMO"));
    // A refused object keeps its successor, so it can be tried again later.
    EXPECT_EQ(std::string(At(s, lacks).successor, 5), "DEMO2");
    EXPECT_TRUE(At(s, deleted).IsInCatalog("DEMO"));
    EXPECT_TRUE(At(s, none).IsInCatalog("DEMO"));
}

TEST_F(CatalogUpdate, SubstitutingOneObjectWithANewReference) {
    // A reference its old catalogue does not know, replaced by one the new one holds.
    OBJECT o = Article("MH1P030");
    std::memset(o.reference, 0, sizeof o.reference);
    std::memcpy(o.reference, "OLD_REF", 7);
    const int r = Add(o);
    // The last argument 1 makes this a test, yet the scene passed in is changed all the same, as
    // the next lines show. What a test leaves out is the moved mark.
    EXPECT_EQ(orvex::SubstituteObjectCatalog(s, r, "DEMOB", "MH1P030", 1), 0);
    EXPECT_TRUE(At(s, r).IsInCatalog("DEMOB"));
    EXPECT_EQ(std::string(At(s, r).reference), "MH1P030");
    EXPECT_EQ(At(s, r).flags2 & 0x40000, 0u) << "a test marks nothing";

    const int q = AddArticle("MH1P030");
    // The same call with 0 and no new reference: the object keeps its own and receives the moved
    // mark.
    EXPECT_EQ(orvex::SubstituteObjectCatalog(s, q, "DEMOB", nullptr, 0), 0);
    EXPECT_NE(At(s, q).flags2 & 0x40000, 0u);
    EXPECT_EQ(orvex::SubstituteObjectCatalog(s, q, "DEMO2", "NO_SUCH", 1), 2);
    // No object has rank 99, which gives the same result as an article that is not there.
    EXPECT_EQ(orvex::SubstituteObjectCatalog(s, 99, "DEMOB", nullptr, 1), 2);
}

// A reversed article's put position is its position moved back by its turned drawing point.
// Drawing points, positions and angles at the 32-bit edges, as a damaged file may hold them:
// what no saved scene holds is refused as damaged by Load and LoadAndUpdate alike; what loads
// gives exact positions, never wrapped sums.
TEST_F(CatalogUpdate, FarDrawingPointsOfAReversedArticleAreRefusedOrExact) {
    constexpr double kPi = M_PI;
    OBJECT o = Article("MB2P060");
    o.pos = POINT3D{1000, 500, 0, 0};
    // A quarter turn, so that together with the drawing angles below the x and y of the drawing
    // point get mixed.
    o.angle = kPi / 2;
    const int r = Add(o);
    // Set before saving, as the put position differs from the stored position for a reversed
    // article.
    At(s, r).state |= kObjReversed;
    const std::string path = copy_.Path("kitchen.scn");
    ASSERT_EQ(s->WriteFile(path.c_str()), 0);
    const std::string good = testsupport::ReadHostFile(path);
    // The object's place in the file: the fixed part before the texts, the bytes of the texts,
    // then 1051 bytes for each object in front of it.
    const size_t record = 17701 + size_t(s->UseMember(kMemberTexts)->count) + size_t(r) * 1051;
    // Confirms the computed place by finding the reference there. If the layout changed, the
    // patches below would otherwise hit unrelated bytes.
    ASSERT_EQ(good.compare(record + offsetof(OBJECT, reference), 7, "MB2P060"), 0);
    // Overwrites one field of the saved object. The file holds the record as it is in memory, so
    // offsetof gives the place within it, and memcpy copes with any alignment.
    const auto put = [&](std::string& b, size_t field, const auto& v) {
        std::memcpy(b.data() + record + field, &v, sizeof v);
    };
    // The bound is 268435456. A turned drawing point adds at most its |x| plus |y|, twice the
    // bound, and the position adds one more: 805306368, which still fits in 32 bits.
    constexpr int32_t kBound = 1 << 28, kMin = INT32_MIN, kMax = INT32_MAX;
    // One damaged variant per row. `code` is the result expected from Load and LoadAndUpdate
    // alike, with 0 for a scene that must be accepted.
    const struct {
        const char* what;
        int32_t x, y;      // the drawing point
        double angle;      // the drawing angle
        int32_t posX;      // the position's x
        int code;
    } cases[] = {
        {"the damaged kitchen: 12 bytes", -2147483000, 0, kPi, 1000, ERR_DATA},
        {"drawing point at both ends", kMax, kMin, 0.0, 1000, ERR_DATA},
        {"drawing point just beyond the bound", kBound + 1, 0, kPi, 1000, ERR_DATA},
        {"drawing point below the bound", 0, -kBound - 1, kPi, 1000, ERR_DATA},
        {"position at the lowest value", 600, 0, kPi, kMin, ERR_DATA},
        {"drawing point and position on the bound", kBound, -kBound, kPi / 4, kBound, 0},
        {"far negative drawing point within the bound", -kBound, kBound, 3 * kPi / 2, -kBound, 0},
        {"a wild but finite drawing angle", 600, 0, 1e300, 1000, 0},
        {"a drawing angle that is no number", 600, 0, std::nan(""), 1000, ERR_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from the good bytes, so the damage of one case does not carry over to the
        // next.
        std::string b = good;
        put(b, offsetof(OBJECT, drawPoint), c.x);
        // y lies four bytes after x in the drawing point.
        put(b, offsetof(OBJECT, drawPoint) + 4, c.y);
        put(b, offsetof(OBJECT, drawAngle), c.angle);
        put(b, offsetof(OBJECT, pos), c.posX);
        const std::string damaged = copy_.Path("damaged.scn");
        testsupport::WriteHostFile(damaged, b);
        SCENE* loaded = Record();
        EXPECT_EQ(loaded->Load(damaged.c_str()), c.code);
        SCENE* updated = Record();
        EXPECT_EQ(orvex::LoadAndUpdate(updated, damaged.c_str(), 0, 0), c.code);
        // A refused file leaves no object to look at.
        if (c.code != 0) continue;
        for (SCENE* t : {loaded, updated}) {
            OBJECT& m = At(t, r);
            ASSERT_NE(m.state & kObjReversed, 0u);
            // The update may take the drawing point from the catalogue again.
            int32_t d[2] = {};
            double da = 0;
            // The expected position is worked out from the point the object reports, since the
            // updated scene may no longer hold the one written into the file.
            m.GetDrawingPoint(d, &da);
            if (t == loaded) {
                EXPECT_EQ(d[0], c.x);
                EXPECT_EQ(d[1], c.y);
            }
            POINT3D p{};
            double a = 0;
            m.GetPutPos(0, &p, &a);
            // Worked out wide: the position less the drawing point turned by the object's
            // angle less the drawing angle.
            const double turn = m.angle - da;
            // In the row with both on the bound, the turn is pi/2 less pi/4. The drawing point
            // (268435456, -268435456) then turns to about (379625062, 0), so x should come out
            // near -111189606.
            const double ex = double(m.pos.x) - (d[0] * std::cos(turn) - d[1] * std::sin(turn));
            const double ey = double(m.pos.y) - (d[0] * std::sin(turn) + d[1] * std::cos(turn));
            EXPECT_EQ(+m.pos.x, c.posX);
            // One unit is allowed for rounding to whole coordinates; a sum that wrapped would be
            // off by about 4294967296.
            EXPECT_NEAR(p.x, ex, 1.0);
            EXPECT_NEAR(p.y, ey, 1.0);
            POINT3D centre{};
            m.GetCenter3D(&centre);
            // The centre depends on the article's size as well, so it is only held to within
            // 1073741824 of the put position, still far less than a wrapped sum would give.
            EXPECT_LT(std::abs(double(centre.x) - ex), 4.0 * kBound);
            EXPECT_LT(std::abs(double(centre.y) - ey), 4.0 * kBound);
        }
    }
}

} // namespace
