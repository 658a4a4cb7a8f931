// The scene information, path, heading and supplier exports called in-process on the default
// session, whose scene is a new scene of the demo installation filled by the engine's own
// placing from the demo catalogue.
#include "engine/api/exports/scene_headings.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_shapes.h"

#include "engine/api/session.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/tables/suplist.h"
#include "engine/model/tables/tmem.h"
#include "engine/base/layerset.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/user/ui_driver.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::ui::EventKind;

constexpr int32_t kNoSession = 0x7FFF0101; // an id that names no live session

// Fixture for calling the exports in-process with session id 0, the default session. SetUp builds
// a fresh scene and hangs it in that session, so an export called with 0 works on the same object
// that a test reads through s. A test can therefore write through an export and check the field,
// or change the field and read it back through an export.
class SceneInfoExports : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so the failure
        // has to be asked for here before the demo files are used.
        if (HasFatalFailure()) return;
        ASSERT_NE(LoadWhole("DEMO"), nullptr);
        formerSeparator_ = SYSTEM_UseDecSep()[0];
        // Forced to a point so that expected texts such as "12.50" do not depend on the separator
        // set before the test. The former one is read first because TearDown puts it back.
        SYSTEM_SetDecSep('.');
        orvex::ResetSceneLookupCaches();
        ini_ = copy_.EngineIni();
        ASSERT_EQ(tables_.Load(platform::EnginePath(copy_.Path("veltura.cfg")).c_str(), ini_.c_str()),
                  1);
        suppliers_.Create();
        ASSERT_EQ(suppliers_.Load(platform::EnginePath(copy_.Path("veltura.sup")).c_str()), 1);
        // Zeroed raw memory on which New then builds the scene, so it is released by Destroy
        // followed by free and never by delete. If New fails, TearDown still frees it, while
        // session_ is still null and the session's own scene is left untouched.
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(s->New(ini_.c_str(), &tables_), 1);
        s->SetConfig(ini_.c_str(), &tables_, &suppliers_);
        session_ = SDK_DefaultSession();
        // Kept before the swap, since the default session outlives the test and must get its own
        // scene back.
        formerScene_ = session_->scene;
        session_->scene = s;
        platform::ui::ClearEvents();
    }
    // GoogleTest runs TearDown even when SetUp stopped at a failed ASSERT, hence the null checks.
    // The session gets its former scene back before the test scene is freed, so it never points at
    // released memory, and the supplier list goes after the scene that was given its address.
    void TearDown() override {
        if (session_) session_->scene = formerScene_;
        if (s) {
            s->Destroy();
            std::free(s);
        }
        s = nullptr;
        suppliers_.Destroy();
        for (const std::string& f : files_)
            std::filesystem::remove(f);
        orvex::ResetSceneLookupCaches();
        SYSTEM_SetDecSep(formerSeparator_);
        platform::ui::ClearEvents();
        DemoSpool::TearDown();
    }

    // Places an article of a demo catalogue as a user puts it; its rank (the top object of
    // what the placing added), -1 when it was refused.
    int Place(const char* reference, int32_t x, const char* catalogue = "DEMO") {
        OBJECT o;
        if (o.InitFromReference(catalogue, reference, 0, s->unitRank) != 1) return -1;
        o.pos = POINT3D{x, 0, 0, 0};
        o.host = o.parent = -1;
        // Placing appends at the end, so the count taken beforehand is the rank of the first
        // object added. In an empty scene the first unit gets rank 0 and its constituents the
        // ranks after it.
        const int before = s->GetObjectNb();
        if (orvex::PutCatalogObject(s, &o, -1, -1, 0) <= 0) return -1;
        return before;
    }
    // A heading record of that name; its index.
    int AddHeading(const char* name) {
        // The record is zeroed as a whole, then the links that use -1 for none are set, because a
        // 0 left in them would be a valid index. The new heading is last, so its index is the
        // count less one.
        HEADING h;
        std::memset(&h, 0, sizeof h);
        std::snprintf(h.name, sizeof h.name, "%s", name);
        for (int8_t& t : h.topics)
            t = -1;
        h.generic = -1;
        h.type = 1;
        EXPECT_TRUE(s->UseMember(kMemberHeadings)->AddItem(&h));
        return s->UseMember(kMemberHeadings)->count - 1;
    }
    OBJECT* At(int rank) { return s->UseObject(rank); }
    std::string Info(int id) {
        // The starting text shows up a call that returns 1 without writing: an unknown id must
        // come back as an empty text, not as "unchanged". The call is expected to return 1 for
        // whatever id is passed, known or not.
        char text[300] = "unchanged";
        EXPECT_EQ(SS0003(0, id, text, sizeof text), 1);
        return text;
    }
    // Notes the file for removal in TearDown. A name that is never created may be noted too, since
    // std::filesystem::remove just returns false for a missing file.
    std::string Path(const std::string& name) {
        const std::string p = copy_.Path(name);
        files_.push_back(p);
        return p;
    }

    SCENE* s = nullptr;
    IDATA* session_ = nullptr;
    SCENE* formerScene_ = nullptr;
    std::string ini_;
    TMEM tables_;
    SUPLIST suppliers_;
    std::vector<std::string> files_;
    char formerSeparator_ = '.';
};

// ---- the session and its scene ----

TEST_F(SceneInfoExports, WithoutSceneOrSessionEveryExportFailsAndChangesNothing) {
    char text[64] = "kept";
    for (int32_t id : {0, kNoSession}) {
        SCOPED_TRACE(id);
        // Id 0 names the default session, which here loses its scene; the second pass names no
        // session at all. Only the session's pointer is cleared: s still holds the scene, and
        // TearDown frees it from there.
        if (id == 0) session_->scene = nullptr;
        EXPECT_EQ(SS0001(id, "a", text, sizeof text), 0);
        EXPECT_EQ(SS0002(id, "@Base.CustomerName()", "x"), 0);
        EXPECT_EQ(SS0003(id, 0, text, sizeof text), 0);
        EXPECT_EQ(SS0004(id, 0, "1"), 0);
        EXPECT_EQ(SS0005(id, "600"), 0);
        EXPECT_EQ(SS0006(id, 600, text), 0);
        EXPECT_EQ(SS0007(id, 1, "k", text, sizeof text), 0);
        EXPECT_EQ(SS0008(id, 1, "k", "v"), 0);
        EXPECT_EQ(SS0009(id), 0);
        EXPECT_EQ(SS0010(id, "layers.lay", "A"), 0);
        // Calls that return an object id or a path rank answer -1 on failure, because 0 is a valid
        // path rank and would be ambiguous. Counts and success codes answer 0.
        EXPECT_EQ(SS0011(id, 0), -1);
        EXPECT_EQ(SS0012(id), 0);
        EXPECT_EQ(SS1000(id), 0);
        EXPECT_EQ(SS1001(id, 0), 0);
        EXPECT_EQ(SS1002(id, "DEMO"), 0);
        EXPECT_EQ(SS1003(id, 0, text, sizeof text), 0);
        EXPECT_EQ(SS1004(id, 0, "DEMO"), 0);
        EXPECT_EQ(SS2000(id), 0);
        EXPECT_EQ(SS2001(id, "0,0,0,0"), 0);
        EXPECT_EQ(SS2002(id, 0, text, sizeof text), 0);
        EXPECT_EQ(SS2003(id, 0, "0,0,0,0"), 0);
        EXPECT_EQ(SS2004(id, 0), 0);
        EXPECT_EQ(SS2005(id), 0);
        EXPECT_EQ(SS2006(id), -1);
        EXPECT_EQ(SS2007(id, 0), 0);
        EXPECT_EQ(SH0000(id, -3, 0), 0);
        EXPECT_EQ(SH0001(id, -3, 0, 0), -1);
        EXPECT_EQ(SH0002(id, -3, 0, 0), 0);
        EXPECT_EQ(SH1000(id, -3, 0), 0);
        EXPECT_EQ(SH1001(id, -3, 0, 0), -1);
        EXPECT_EQ(SH1002(id, -3, 0, 0), 0);
        EXPECT_EQ(SH0003(id, -1, 0, text, sizeof text), 0);
        EXPECT_EQ(SH0004(id, -1, 0, "5"), 0);
        EXPECT_EQ(SSP000(id, "VELTURA", -1, 0), 0);
        EXPECT_EQ(SSP001(id, "VELTURA", -1, 0, 0), -1);
        EXPECT_STREQ(text, "kept");
    }
}

// The scene is in place in this test, so each refusal comes from the null argument or, in one
// call, from a buffer size of 0, which leaves no room even for the terminator.
TEST_F(SceneInfoExports, NullBuffersAndTextsAreRefused) {
    EXPECT_EQ(SS0001(0, "a", nullptr, 10), 0);
    char text[8] = "kept";
    EXPECT_EQ(SS0001(0, "a", text, 0), 0);
    EXPECT_EQ(SS0003(0, 0, nullptr, 10), 0);
    EXPECT_EQ(SS0004(0, 0, nullptr), 0);
    EXPECT_EQ(SS0005(0, nullptr), 0);
    EXPECT_EQ(SS0006(0, 600, nullptr), 0);
    EXPECT_EQ(SS0007(0, 1, "k", nullptr, 10), 0);
    EXPECT_EQ(SS1002(0, nullptr), 0);
    EXPECT_EQ(SS1003(0, 0, nullptr, 10), 0);
    EXPECT_EQ(SS2002(0, 0, nullptr, 10), 0);
    EXPECT_EQ(SH0003(0, -1, 0, nullptr, 10), 0);
    EXPECT_EQ(SH0004(0, -1, 0, nullptr), 0);
    EXPECT_EQ(SSP000(0, nullptr, -1, 0), 0);
    EXPECT_STREQ(text, "kept");
}

// ---- scene information ----

TEST_F(SceneInfoExports, AutomaticDimensionsAreWrittenAndReadBack) {
    EXPECT_EQ(SS0004(0, 0, "1"), 1) << "1 when written";
    EXPECT_EQ(Info(0), "1");
    EXPECT_TRUE(s->options1 & kSceneAutoDim2D);
    EXPECT_EQ(SS0004(0, 1, "yes"), 1);
    EXPECT_EQ(Info(1), "0") << "any text but \"1\" clears";
    EXPECT_EQ(SS0004(0, 0, "0"), 1);
    EXPECT_EQ(Info(0), "0");
}

TEST_F(SceneInfoExports, DrawingSurfaceOfThePlanSetsItsDisplayFlags) {
    // Reads four bytes straight from the scene by offset. The offset is odd, so the value is
    // copied with memcpy instead of being read through a misaligned uint32_t pointer. A change in
    // the layout of SCENE ahead of this place must be followed here.
    auto planFlags = [&] {
        uint32_t w = 0;
        std::memcpy(&w, reinterpret_cast<const char*>(s) + 685, sizeof w);
        return w;
    };
    struct Case {
        const char* value;
        uint32_t set, clear;
        const char* read;
    } cases[] = {
        {"1", 0x4 | 0x1, 0x20000, "1"},
        {"2", 0x1, 0x4 | 0x20000, "2"},
        {"3", 0x20000 | 0x1, 0x4, "3"},
        {"0", 0, 0x20000 | 0x4 | 0x1, "0"},
    };
    // The order of the cases matters, as each starts from the flags the one before it left. "1"
    // sets 0x4, so "2" has a bit to clear; "3" sets 0x20000, so "0" has both that bit and 0x1 to
    // clear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SS0004(0, 8, c.value), 1);
        EXPECT_EQ(planFlags() & c.set, c.set);
        EXPECT_EQ(planFlags() & c.clear, 0u);
        EXPECT_EQ(Info(8), c.read);
    }
    // Taken after the loop, when the surface is "0", so the write of "3" really changes the plan's
    // flags while these two are compared.
    const uint32_t elevation = s->drawFlags[1], perspective = s->drawFlags[2];
    EXPECT_EQ(SS0004(0, 8, "3"), 1);
    // The unary plus passes a copy of the value. The macro takes its arguments by reference, which
    // C++ does not allow for a bit-field and compilers refuse for a packed field.
    EXPECT_EQ(+s->drawFlags[1], elevation) << "the other views keep theirs";
    EXPECT_EQ(+s->drawFlags[2], perspective);
}

TEST_F(SceneInfoExports, ReadOnlyAndUnknownIds) {
    const std::string unit = Info(2);
    EXPECT_FALSE(unit.empty());
    // 18 is the session's switch for a view's own writes (the scene editing exports' tests).
    for (int id : {2, 3, 4, 7, 17, 19, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(SS0004(0, id, "5"), 0) << "nothing is written";
    }
    EXPECT_EQ(Info(2), unit);
    EXPECT_EQ(Info(19), "");
    EXPECT_EQ(Info(-5), "");
    ASSERT_EQ(s->SetFileName("C:\\Projets\\cuisine.scn"), 1);
    // The expected text comes from the scene's own getter, so the test does not depend on the form
    // in which the path is kept. The search for the file name below makes sure that the two do not
    // agree merely by both being empty.
    char expected[300] = {};
    s->GetFileName(expected, sizeof expected);
    EXPECT_EQ(Info(17), expected);
    EXPECT_NE(Info(17).find("cuisine.scn"), std::string::npos);
    // Four bytes hold three characters and the terminator; a text that does not fit is cut and
    // still counts as a success.
    char small[4] = {};
    EXPECT_EQ(SS0003(0, 17, small, sizeof small), 1);
    EXPECT_EQ(std::string(small), std::string(expected).substr(0, 3)) << "cut to the size";
}

TEST_F(SceneInfoExports, LengthsInTheScenesUnit) {
    // The scene's unit decides the number returned, so the test checks proportion instead of a
    // fixed value: 1200 must give exactly twice what 600 gives.
    const int six = SS0005(0, "600");
    EXPECT_GT(six, 0);
    EXPECT_EQ(SS0005(0, "1200"), 2 * six);
    // SS0006 takes no buffer size, so its callers rely on a limit of 64 bytes, terminator
    // included. The buffer is twice that and filled with 'x', which makes a write past the limit
    // visible.
    char text[128];
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(SS0006(0, six, text), 1);
    EXPECT_LT(std::strlen(text), 64u);
    for (size_t i = 64; i < sizeof text; ++i)
        ASSERT_EQ(text[i], 'x') << "no more than 64 bytes are written";
    EXPECT_EQ(SS0005(0, text), six) << "the text reads back";
    // Emptied just before the two unreadable texts, so a message box found afterwards could only
    // come from them.
    platform::ui::ClearEvents();
    EXPECT_EQ(SS0005(0, ""), 0);
    EXPECT_EQ(SS0005(0, "abc"), 0);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::MessageBox), nullptr) << "no message box";
}

TEST_F(SceneInfoExports, KeywordTextsAreExpandedAndSet) {
    std::snprintf(s->customer.name, sizeof s->customer.name, "Martin");
    char text[64] = {};
    ASSERT_EQ(SS0001(0, "Client @Base.CustomerName()", text, sizeof text), 1);
    EXPECT_STREQ(text, "Client Martin");
    // Expansion comes before the cut: five bytes keep the first four characters of the expanded
    // text and the terminator.
    char small[5] = {};
    ASSERT_EQ(SS0001(0, "Client @Base.CustomerName()", small, sizeof small), 1);
    EXPECT_STREQ(small, "Clie");
    EXPECT_EQ(SS0002(0, "@Base.CustomerFirstName()", "Claire"), 1);
    EXPECT_STREQ(s->customer.firstName, "Claire");
    EXPECT_EQ(SS0002(0, "@Base.BillbookLineCode(12)", "X"), 0) << "no such billbook line";
    EXPECT_EQ(SS0002(0, "@Base.BillbookLineCode(1)", "X"), 1);
}

// ---- comment and custom texts ----

TEST_F(SceneInfoExports, KeyedValuesOfTheCustomText) {
    auto text = [&](int i) { return std::string(s->UseText(i)); };
    ASSERT_EQ(s->SetText(0, "Commentaire"), 1);
    // Kind 1 is the custom text, kept as tagged pairs that each end with a line break, and kind 0
    // is the comment. The comment is filled beforehand so that a write landing in the wrong text
    // would be noticed.
    ASSERT_EQ(SS0008(0, 1, "k", "v"), 1);
    EXPECT_EQ(text(1), "<k>v</k>\r\n");
    char value[64] = "x";
    ASSERT_EQ(SS0007(0, 1, "k", value, sizeof value), 1);
    EXPECT_STREQ(value, "v");
    ASSERT_EQ(SS0007(0, 1, "missing", value, sizeof value), 1);
    EXPECT_STREQ(value, "") << "a missing key reads empty";
    ASSERT_EQ(SS0007(0, 1, "", value, sizeof value), 1);
    EXPECT_STREQ(value, "<k>v</k>\r\n") << "an empty key is the whole text";
    // Writing a key that exists replaces its pair. The removal further down proves it: had the
    // second write added another pair, taking one away would not leave the text empty.
    ASSERT_EQ(SS0008(0, 1, "k", "long value"), 1);
    char small[5] = {};
    ASSERT_EQ(SS0007(0, 1, "k", small, sizeof small), 1);
    EXPECT_STREQ(small, "long") << "cut to the size";
    ASSERT_EQ(SS0008(0, 1, "k", ""), 1);
    EXPECT_EQ(text(1), "") << "an empty value takes the pair away";
    EXPECT_EQ(text(0), "Commentaire") << "never text 0";

    // With an empty key the value replaces the whole text instead of a pair in it. When reading, a
    // null key works like an empty one.
    ASSERT_EQ(SS0008(0, 0, "", "Nouveau"), 1);
    EXPECT_EQ(text(0), "Nouveau");
    ASSERT_EQ(SS0007(0, 0, nullptr, value, sizeof value), 1);
    EXPECT_STREQ(value, "Nouveau");
    for (int kind : {2, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(SS0008(0, kind, "k", "v"), 0);
        EXPECT_EQ(SS0007(0, kind, "k", value, sizeof value), 0);
    }
    EXPECT_EQ(text(0), "Nouveau");
    EXPECT_EQ(text(1), "");
}

TEST_F(SceneInfoExports, KeyedValuesStayInsideDamagedTexts) {
    // Texts as a file may bring them: tags left open, closing tags alone, nested pairs.
    struct Case {
        const char* text;
        const char* key;
        const char* read;
    } cases[] = {
        {"<k>", "k", ""},
        {"</k>", "k", ""},
        {"<k><k>v</k>", "k", "v"},
        {"</k><k>v", "k", ""},
        {"<k>a</k><k>b</k>", "k", "a"},
        {"<>x</>", "", "<>x</>"},
    };
    // The value read lies between the first closing tag and the nearest opening tag before it.
    // "<k><k>v</k>" thus gives "v" and "<k>a</k><k>b</k>" gives "a", while "</k><k>v" gives
    // nothing because no closing tag follows the opening one. An empty key never looks for "<>"
    // and returns the text as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(s->SetText(1, c.text), 1);
        char value[64] = "x";
        ASSERT_EQ(SS0007(0, 1, c.key, value, sizeof value), 1);
        EXPECT_STREQ(value, c.read);
        ASSERT_EQ(SS0008(0, 1, "k", "w"), 1);
        ASSERT_EQ(SS0007(0, 1, "k", value, sizeof value), 1);
        EXPECT_STREQ(value, "w") << "the value written reads back";
        ASSERT_EQ(SS0008(0, 1, "k", ""), 1);
        // Writing and then removing a pair may leave remnants in a damaged text, but it must not
        // grow by more than 12 characters over what it started with.
        EXPECT_LE(std::strlen(s->UseText(1)), std::strlen(c.text) + 12);
    }
}

// ---- paths ----

TEST_F(SceneInfoExports, PathsOfANewSceneAddedAndCleared) {
    // The count is 0 although the scene does hold a path: a single path without points is reported
    // as none. Once a second path exists the empty one is counted too, so adding one path takes
    // the count from 0 to 2.
    EXPECT_EQ(SS2000(0), 0) << "a new scene holds one empty path";
    EXPECT_EQ(SS2006(0), -1);
    ASSERT_EQ(SS2001(0, "0,0,0,0;1000,0,0,0;1000,500,0,2"), 1);
    EXPECT_EQ(SS2000(0), 2) << "the empty path 0 stays";
    char text[256] = {};
    ASSERT_EQ(SS2002(0, 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "0,0,0,0;1000,0,0,0;1000,500,0,2");
    ASSERT_EQ(SS2002(0, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "") << "the empty path";
    EXPECT_EQ(SS2002(0, 2, text, sizeof text), 0);
    EXPECT_EQ(SS2002(0, -1, text, sizeof text), 0);
    ASSERT_EQ(SS2003(0, 0, "5,6,7,1"), 1);
    ASSERT_EQ(SS2002(0, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "5,6,7,1");
    EXPECT_EQ(SS2003(0, 2, "5,6,7,1"), 0);
    // Six bytes keep "0,0,0", three of the four numbers of the first point. The cut can fall
    // inside a point, so a caller that wants to write the path back needs a buffer large enough
    // for all of it.
    char small[6] = {};
    ASSERT_EQ(SS2002(0, 1, small, sizeof small), 1);
    EXPECT_STREQ(small, "0,0,0");
    EXPECT_EQ(SS2005(0), 1);
    EXPECT_EQ(SS2000(0), 0);
    EXPECT_EQ(SS2006(0), -1);
    EXPECT_EQ(s->NbPath(), 1) << "a scene always keeps one path";
}

TEST_F(SceneInfoExports, RemovingAPathKeepsTheActivePath) {
    // Filling the empty path 0 first makes the three paths tell themselves apart by their points:
    // 0,0,0,0 at rank 0, then 1,1,1,0 and 2,2,2,0. The text read later then shows which path is
    // active, not just its rank.
    ASSERT_EQ(SS2003(0, 0, "0,0,0,0"), 1);
    ASSERT_EQ(SS2001(0, "1,1,1,0"), 1);
    ASSERT_EQ(SS2001(0, "2,2,2,0"), 1);
    ASSERT_EQ(SS2007(0, 2), 1);
    EXPECT_EQ(SS2006(0), 2);
    EXPECT_EQ(SS2007(0, 3), 0);
    EXPECT_EQ(SS2007(0, -1), 0);
    EXPECT_EQ(SS2006(0), 2);

    // The active path is at rank 2 and one before it goes, so its rank must drop to 1. If the rank
    // stayed at 2 it would point past the last of the two remaining paths.
    ASSERT_EQ(SS2004(0, 0), 1);
    EXPECT_EQ(SS2000(0), 2);
    EXPECT_EQ(SS2006(0), 1) << "the same path, now rank 1";
    char text[64] = {};
    ASSERT_EQ(SS2002(0, SS2006(0), text, sizeof text), 1);
    EXPECT_STREQ(text, "2,2,2,0");

    EXPECT_EQ(SS2004(0, 5), 0) << "a rank out of range removes nothing";
    EXPECT_EQ(SS2000(0), 2);

    ASSERT_EQ(SS2004(0, 1), 1) << "the active last path";
    EXPECT_EQ(SS2006(0), 0) << "the path before it becomes active";
    ASSERT_EQ(SS2002(0, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "1,1,1,0");

    ASSERT_EQ(SS2004(0, 0), 1) << "the only path";
    EXPECT_EQ(s->NbPath(), 1) << "an empty one takes its place";
    EXPECT_EQ(SS2000(0), 0);
    EXPECT_EQ(SS2006(0), -1);
}

// The counterpart of the case above: paths removed behind the active one must not shift its rank,
// even when it ends up as the only path. That path has a point, so the active rank reads 0 and not
// -1.
TEST_F(SceneInfoExports, ActivePathAfterRemovingAPathAfterIt) {
    ASSERT_EQ(SS2003(0, 0, "0,0,0,0"), 1);
    ASSERT_EQ(SS2001(0, "1,1,1,0"), 1);
    ASSERT_EQ(SS2001(0, "2,2,2,0"), 1);
    ASSERT_EQ(SS2007(0, 0), 1);
    ASSERT_EQ(SS2004(0, 2), 1);
    EXPECT_EQ(SS2006(0), 0);
    ASSERT_EQ(SS2004(0, 1), 1);
    EXPECT_EQ(SS2006(0), 0);
}


// ---- generics, script, prices ----

TEST_F(SceneInfoExports, GenericsAppendedInsertedAndDeletedOnlyWhenUnused) {
    EXPECT_EQ(SS1000(0), 0) << "a new scene has no generic";
    ASSERT_EQ(SS1002(0, "DEMO"), 1);
    EXPECT_EQ(SS1000(0), 1);
    EXPECT_EQ(+s->currentGeneric, 0) << "the first generic becomes current";
    const int unit = Place("MB1P060", 0);
    ASSERT_GE(unit, 0);
    ASSERT_EQ(+At(unit)->generic, 0);

    // Deleting a generic still in use would leave the object linked to a record that is gone, so
    // the call refuses and changes neither the list nor the link.
    EXPECT_EQ(SS1001(0, 0), 0) << "an object uses it";
    EXPECT_EQ(SS1000(0), 1);
    EXPECT_EQ(+At(unit)->generic, 0);

    // Inserting at 0 pushes the generic in use to rank 1. The object's link and the current
    // generic are both ranks, so both must move with it or they would silently point to the new
    // record.
    ASSERT_EQ(SS1004(0, 0, "DEMO"), 1);
    EXPECT_EQ(SS1000(0), 2);
    EXPECT_EQ(+At(unit)->generic, 1) << "the links of later generics move up";
    EXPECT_EQ(+s->currentGeneric, 1);
    ASSERT_EQ(SS1004(0, -1, "DEMO"), 1) << "-1 appends";
    // There are three generics at this point, so rank 3 is just past the last one and means the
    // end of the list.
    ASSERT_EQ(SS1004(0, 3, "DEMO"), 1) << "the count appends";
    EXPECT_EQ(SS1000(0), 4);
    for (int bad : {5, -2}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SS1004(0, bad, "DEMO"), 0);
        EXPECT_EQ(SS1001(0, bad), 0);
    }
    // With four generics, rank 4 is a valid place to insert but there is nothing there to delete.
    EXPECT_EQ(SS1001(0, 4), 0);
    EXPECT_EQ(SS1000(0), 4);

    // Rank 0 is now the inserted generic, which no object uses, so it can go. The unit's link
    // falls from 1 back to 0 and follows its own generic.
    ASSERT_EQ(SS1001(0, 0), 1) << "unused";
    EXPECT_EQ(SS1000(0), 3);
    EXPECT_EQ(+At(unit)->generic, 0) << "and the links move down again";
    EXPECT_EQ(SS1002(0, ""), 0);
}

TEST_F(SceneInfoExports, ScriptOfTheCataloguedObjects) {
    ASSERT_GE(Place("MB1P060", 0), 0);
    ASSERT_GE(Place("MH1P060", 0), 0);
    char text[1024] = {};
    ASSERT_EQ(SS1003(0, 0, text, sizeof text), 1);
    const std::string script = text;
    // The reference is looked for together with its opening parenthesis, so the bare name
    // somewhere in the text would not pass. The order of the two articles is not checked.
    EXPECT_NE(script.find("MB1P060("), std::string::npos) << script;
    EXPECT_NE(script.find("MH1P060("), std::string::npos) << script;
    char small[8] = {};
    ASSERT_EQ(SS1003(0, 0, small, sizeof small), 1);
    EXPECT_EQ(std::string(small), script.substr(0, 7));
}

TEST_F(SceneInfoExports, PricesAreUpdated) {
    const int unit = Place("MB1P060", 0);
    ASSERT_GE(unit, 0);
    const double price = At(unit)->price;
    // Cleared so that the price can only come back through the update, which must find again the
    // price the placing gave.
    At(unit)->price = 0;
    EXPECT_EQ(SS0012(0), 1);
    EXPECT_DOUBLE_EQ(+At(unit)->price, price);
}

// ---- countable objects ----

TEST_F(SceneInfoExports, CountableObjectsInRankOrder) {
    const int a = Place("MB1P060", 0);
    const int b = Place("MH1P060", 0);
    const int c = Place("MB1P045", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    // The units' constituents were put removed by choice: only the three units count.
    ASSERT_EQ(SS0009(0), 3);
    EXPECT_EQ(SS0011(0, 0), +At(a)->id);
    EXPECT_EQ(SS0011(0, 1), +At(b)->id);
    EXPECT_EQ(SS0011(0, 2), +At(c)->id);
    EXPECT_EQ(SS0011(0, 3), -1);
    EXPECT_EQ(SS0011(0, -1), -1);

    // Copied now because it is the value expected at index 1 each time the second unit drops out
    // of the count.
    const int32_t cId = At(c)->id;
    // The index passed to SS0011 runs over countable objects only and is not a rank: without the
    // second unit, index 1 gives the third one.
    s->MarkObjectDeleted(b);
    EXPECT_EQ(SS0009(0), 2) << "deleted";
    EXPECT_EQ(SS0011(0, 1), cId);
    s->UndeleteObject(b);
    struct Case {
        const char* what;
        // Replaces the object's second flags as a whole, so a case tests exactly these bits, while
        // the block flags are added to those the object already has.
        uint32_t flags2;
        uint16_t blockFlags;
        bool counts;
    } cases[] = {
        {"out of the count", 0x400, 0, false},
        {"absent", 0x40, 0, false},
        {"low byte 63", 0x3F, 0, true},
        {"title line", 0, 0x20, false},
        {"other second flags", 0x10000, 0, true},
    };
    // The values close in on the bits that matter: 0x40 alone takes the object out, while 0x3F,
    // the six bits below it all set, leaves it counted. Both fields are restored after each case,
    // so no case inherits from another.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT& o = *At(b);
        const uint32_t flags2 = o.flags2;
        const uint16_t blockFlags = o.blockFlags;
        o.flags2 = k.flags2;
        o.blockFlags = uint16_t(o.blockFlags | k.blockFlags);
        EXPECT_EQ(SS0009(0), k.counts ? 3 : 2);
        EXPECT_EQ(SS0011(0, 1), k.counts ? +At(b)->id : cId);
        o.flags2 = flags2;
        o.blockFlags = blockFlags;
    }
}

// ---- layer sets ----

class SceneLayerSets : public SceneInfoExports {
  protected:
    // A layers file with the set "Cuisine" in its first group, its records marked by `mark`.
    std::string WriteLayers(uint8_t mark) {
        // Builds a set of three layer records over three levels and saves it. The mark goes into
        // the last byte set by hand in each record, so a test can tell records that came from this
        // file from those the scene already had.
        LIST levels;
        levels.Create(8, int(sizeof(STRITEM)));
        for (int n : {0, 1, 2}) {
            STRITEM item{};
            item.Set(("L" + std::to_string(n)).c_str(), n);
            levels.AddItem(&item);
        }
        LAYERSETS sets;
        EXPECT_EQ(sets.Create(&levels), 1);
        LIST records;
        records.Create(8, kLayerRecordSize);
        for (int n : {0, 1, 2}) {
            uint8_t r[kLayerRecordSize];
            LAYERREC_Init(r, n);
            r[255] = mark;
            records.AddItem(r);
        }
        EXPECT_EQ(sets.AddSet("Cuisine", &records, 0), 1);
        // The engine gets the path in its own form, while the host form is noted by Path for the
        // removal.
        const std::string file = platform::EnginePath(Path("layers.lay"));
        EXPECT_EQ(sets.Save(file.c_str()), 1);
        // The sets go first because they were created on the list of levels, which has to outlive
        // them.
        sets.Destroy();
        records.Destroy();
        levels.Destroy();
        return file;
    }
    // Copies a view's whole table as bytes, so two states can be compared in one step, zero bytes
    // included. The tables of the three views are consecutive members, which is why the view is
    // added to the first one; a table without items gives an empty string.
    std::string Table(int view) {
        const LIST* t = s->UseMember(kMemberLayers2D + view);
        const char* b = static_cast<const char*>(t->UseItems());
        return b ? std::string(b, size_t(t->count) * size_t(t->itemSize)) : std::string();
    }
};

TEST_F(SceneLayerSets, ASetOfTheFileFillsTheThreeLayerTables) {
    ASSERT_GE(Place("MB1P060", 0), 0);
    const std::string file = WriteLayers(0xA5);
    // Checked first because byte 255 of a record is read below, which is only valid if the table's
    // items are as large as the file's records.
    ASSERT_EQ(+s->UseMember(kMemberLayers2D)->itemSize, kLayerRecordSize);
    EXPECT_EQ(SS0010(0, file.c_str(), "CUISINE"), 1) << "case ignored";
    for (int view = 0; view < 3; ++view) {
        SCOPED_TRACE(view);
        const LIST* t = s->UseMember(kMemberLayers2D + view);
        ASSERT_EQ(t->count, 3);
        EXPECT_EQ(static_cast<const uint8_t*>(t->UseItem(2))[255], 0xA5);
    }
}

TEST_F(SceneLayerSets, AMissingSetOrFileLeavesTheLayersAsTheyWere) {
    const int unit = Place("MB1P060", 0);
    ASSERT_GE(unit, 0);
    const std::string file = WriteLayers(0xA5);
    const std::string before[3] = {Table(0), Table(1), Table(2)};
    uint8_t applied[3];
    std::memcpy(applied, +At(unit)->layerFlags, sizeof applied);
    std::memset(At(unit)->layerFlags, 0x7F, sizeof applied); // out of step with the tables
    // The result tells whether the file could be read, not whether the set was in it. A caller
    // cannot take 1 as a sign that the layers changed.
    EXPECT_EQ(SS0010(0, file.c_str(), "Salon"), 1) << "the file was read";
    for (int view = 0; view < 3; ++view) {
        EXPECT_EQ(Table(view), before[view]) << view;
        EXPECT_EQ(+At(unit)->layerFlags[view], applied[view]) << "the layers were applied again";
    }
    const std::string missing = platform::EnginePath(Path("missing.lay"));
    EXPECT_EQ(SS0010(0, missing.c_str(), "Cuisine"), 0);
    EXPECT_EQ(SS0010(0, "", "Cuisine"), 0);
    const std::string damaged = Path("damaged.lay");
    // Forty bytes of the same value are no layers file. The call must refuse it before touching
    // any table, which the last loop checks.
    testsupport::WriteHostFile(damaged, std::string(40, '\x7f'));
    EXPECT_EQ(SS0010(0, platform::EnginePath(damaged).c_str(), "Cuisine"), 0);
    for (int view = 0; view < 3; ++view)
        EXPECT_EQ(Table(view), before[view]) << view;
}

// ---- headings and suppliers ----

TEST_F(SceneInfoExports, ObjectListsOfAllObjectsAndOfTheCataloguedOnes) {
    const int a = Place("MB1P060", 0);
    ASSERT_GE(a, 0);
    // Counts the unit together with its constituents. List -2 gives this same number after the
    // wall is added, so constituents belong to the catalogued objects too.
    const int all = s->GetObjectNb();
    OBJECT wall;
    std::memset(&wall, 0, sizeof wall);
    orvex::InitSystemObject(s, &wall, OBJTYPE_WALL);
    ASSERT_GE(orvex::AddObject(s, &wall), 0);
    EXPECT_EQ(SH0000(0, -3, 0), all + 1);
    EXPECT_EQ(SH0000(0, -4, 0), all + 1) << "-3 or less";
    EXPECT_EQ(SH0000(0, -2, 0), all) << "the wall is no catalogued object";
    // Only the unit itself is marked, and its constituents stay listed: the total falls from all +
    // 1 to all.
    s->MarkObjectDeleted(a);
    EXPECT_EQ(SH0000(0, -3, 0), all) << "every object not deleted";
    EXPECT_EQ(SH0001(0, -3, 0, 0), +At(a + 1)->id) << "in rank order, the deleted unit left out";
    // The unit was at rank 0 of a new scene, so with it gone list index i is the object of rank i
    // + 1. The last index, all - 1, is therefore the wall, at rank all.
    EXPECT_EQ(SH0001(0, -3, 0, all - 1), +At(all)->id);
    EXPECT_EQ(SH0001(0, -3, 0, all), -1);
    EXPECT_EQ(SH0001(0, -3, 0, -1), -1);
    EXPECT_EQ(SH0002(0, -3, 0, 0), 1);
    EXPECT_EQ(SH0002(0, -3, 0, all), 0);
}

TEST_F(SceneInfoExports, FactorizedListsMergeIdenticalObjects) {
    const int h = AddHeading("Meubles");
    const int a = Place("MB1P060", 0);
    const int b = Place("MB1P060", 0);
    const int c = Place("MH1P060", 0);
    for (int r : {a, b, c})
        orvex::SetObjectHeading(s, r, h);
    EXPECT_EQ(SH0000(0, h, 0), 3);
    ASSERT_EQ(SH0000(0, h, 1), 2);
    int merged = 0;
    // The order of the merged lines is not assumed. The line with quantity 2 must give the id of
    // the unit placed first, and the quantities must add up to 3, the count of the unmerged list.
    for (int e = 0; e < 2; ++e) {
        const int n = SH0002(0, h, 1, e);
        merged += n;
        if (n == 2) {
            EXPECT_EQ(SH0001(0, h, 1, e), +At(a)->id) << "the first of the identical";
        }
    }
    EXPECT_EQ(merged, 3);
    EXPECT_EQ(SH0000(0, h + 1, 0), 0) << "a heading past the last one";
    EXPECT_EQ(SH0001(0, h + 1, 0, 0), -1);
    EXPECT_EQ(SH0000(0, -1, 0), 3) << "all headings";
}

TEST_F(SceneInfoExports, ParentListCountsACabinetOnceForTwoOfItsConstituents) {
    const int h = AddHeading("Caissons");
    const int other = AddHeading("Autres");
    const int unit = Place("MB1P060", 0);
    ASSERT_GE(unit, 0);
    ASSERT_GE(s->GetObjectNb(), unit + 3) << "the unit has its constituents";
    // The cabinet goes into another heading, so it can only appear in this heading's parent list
    // by way of its constituents.
    orvex::SetObjectHeading(s, unit, other);
    std::vector<int> parts;
    // Its carcass and its plinth, the plinth (absent from the unit's form) made present.
    for (int r = unit + 1; r < s->GetObjectNb() && parts.size() < 2; ++r) {
        // Made present before the flags are tested, so a part is not passed over merely for being
        // absent.
        s->SetObjectPresent(r, 1);
        s->UseObject(r)->flags2 &= ~kObj2Absent;
        if (At(r)->flags2 & 0x4C0) continue; // a part not drawn in this unit's form
        orvex::SetObjectHeading(s, r, h);
        parts.push_back(r);
    }
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(SH0000(0, h, 0), 2) << "both constituents are in the heading";
    // Two constituents lead to the same cabinet, which must give one line with quantity 1, not two
    // lines and not quantity 2.
    EXPECT_EQ(SH1000(0, h, 0), 1);
    EXPECT_EQ(SH1001(0, h, 0, 0), +At(unit)->id);
    EXPECT_EQ(SH1002(0, h, 0, 0), 1);
    EXPECT_EQ(SH1001(0, h, 0, 1), -1);
    EXPECT_EQ(SH1002(0, h, 0, 1), 0);
    EXPECT_EQ(SH1000(0, other + 1, 0), 0);
}

TEST_F(SceneInfoExports, HeadingDiscounts) {
    const int h = AddHeading("Meubles");
    const int unit = Place("EVIER", 0); // priced on its own, without a model
    ASSERT_GE(unit, 0);
    orvex::SetObjectHeading(s, unit, h);
    // Heading -1 stands for the scene itself, and id 1 reads its discount amount, written with two
    // decimals. Id 0, used below, is the percentage.
    s->discountAmount = 12.5;
    char text[32] = {};
    ASSERT_EQ(SH0003(0, -1, 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "12.50");

    // A percentage set is held by the heading: the unit's line keeps its price, and the
    // heading's net (with VAT, the form a new scene rounds on) loses it once, to the cent.
    s->discountAmount = 0;
    OBJECT* o = At(unit);
    ASSERT_EQ(orvex::UpdateObjectPrice(s, o, 1), 1);
    // Asks for a single result of the price call and passes null for those not needed. Called
    // again after each discount, it shows whether the object's own line was touched.
    auto linePrice = [&] {
        double v = 0;
        orvex::GetObjectPrice(s, o, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, &v, s->priceDecimals, 1, 1);
        return v;
    };
    auto headingNet = [&] {
        double t[kTotalSlots] = {};
        orvex::ComputeTotalsBySlot(s, h, t, s->priceDecimals, 1);
        return t[kTotalNetIncl];
    };
    // A precondition: the net read by headingNet includes VAT, and the comparisons to the cent
    // hold for the total the scene rounds on.
    ASSERT_NE(s->options1 & kSceneRoundWithVAT, 0u);
    const double line = linePrice();
    // With a price of 0 every discounted net would be 0 as well and the comparisons below would
    // prove nothing.
    ASSERT_GT(line, 0);
    // A comma is accepted although the separator was set to a point, and the value reads back as
    // "10.50".
    ASSERT_EQ(SH0004(0, h, 0, "10,5"), 1);
    ASSERT_EQ(SH0003(0, h, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "10.50");
    EXPECT_DOUBLE_EQ(orvex::GetHeadingOwnDiscountPercent(s, h), 10.5);
    EXPECT_EQ(+o->adjustFlags[2], 0) << "the line carries no copy of it";
    EXPECT_DOUBLE_EQ(linePrice(), line);
    // The tolerance is half a cent, the most that rounding to the cent can add or take away. A
    // line of 100.00 would give 89.50 here.
    EXPECT_NEAR(headingNet(), line * (1 - 0.105), 0.005);
    // A further discount takes the place of the first.
    ASSERT_EQ(SH0004(0, h, 0, "2.25"), 1);
    // For a line of 100.00 the net must now be 97.75. Had the second discount been applied on top
    // of the first, it would be about 87.49.
    EXPECT_NEAR(headingNet(), line * (1 - 0.0225), 0.005);
    EXPECT_DOUBLE_EQ(linePrice(), line);
    ASSERT_EQ(SH0003(0, h, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "2.25");
    const double again = headingNet();

    for (const char* bad : {"abc", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SH0004(0, h, 0, bad), 0);
    }
    EXPECT_EQ(SH0004(0, h, 2, "5"), 0) << "an unknown id";
    EXPECT_EQ(SH0004(0, h + 1, 0, "5"), 0) << "a heading out of range";
    EXPECT_EQ(SH0004(0, -2, 0, "5"), 0);
    EXPECT_DOUBLE_EQ(headingNet(), again) << "a refused write changes nothing";
    EXPECT_DOUBLE_EQ(linePrice(), line);

    std::strcpy(text, "kept");
    // Reading returns 1 here even though nothing is written, whereas writing to the same heading
    // returns 0. A caller that needs to know the difference has to fill the buffer with a known
    // text first.
    EXPECT_EQ(SH0003(0, h + 1, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "kept") << "a heading out of range leaves the buffer";
    EXPECT_EQ(SH0003(0, h, 7, text, sizeof text), 1);
    EXPECT_STREQ(text, "") << "an unknown id writes an empty text";
}

TEST_F(SceneInfoExports, SupplierListsCountTheObjectsOfTheSuppliersCatalogues) {
    const int a = Place("MB1P060", 0);
    const int b = Place("MH1P060", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(SSP000(0, "VELTURA", -1, 0), 2);
    EXPECT_EQ(SSP000(0, "veltura", -1, 0), 2) << "case ignored";
    EXPECT_EQ(SSP001(0, "VELTURA", -1, 0, 0), +At(a)->id);
    EXPECT_EQ(SSP001(0, "VELTURA", -1, 0, 1), +At(b)->id);
    EXPECT_EQ(SSP001(0, "VELTURA", -1, 0, 2), -1);
    EXPECT_EQ(SSP000(0, "ELECTRA", -1, 0), 0) << "another supplier's catalogue";
    EXPECT_EQ(SSP000(0, "NOBODY", -1, 0), 0);

    // A counted object that records its supplier.
    OBJECT open;
    std::memset(&open, 0, sizeof open);
    orvex::InitCountedObject(s, &open, 500);
    open.blockFlags |= kObjBlockPriced;
    std::memset(open.modelChoices, 0, sizeof open.modelChoices);
    // The seven characters are copied without a terminator; the field was zeroed just before, so
    // the text still ends properly.
    std::memcpy(open.modelChoices, "VELTURA", 7); // the supplier's code as its text
    const int c = orvex::AddObject(s, &open);
    ASSERT_GE(c, 0);
    // This object was not placed from a catalogue, so it is counted through the supplier code it
    // records.
    EXPECT_EQ(SSP000(0, "VELTURA", -1, 0), 3);
    EXPECT_EQ(SSP000(0, "ELECTRA", -1, 0), 0);

    // The flag takes the second unit out, from 3 to 2. It is cleared again before the next unit is
    // placed, which is why the count then reaches 4.
    At(b)->flags2 |= 0x4; // not to be ordered
    EXPECT_EQ(SSP000(0, "VELTURA", -1, 0), 2);
    At(b)->flags2 &= ~0x4u;
    const int d = Place("MB1P060", 0);
    ASSERT_GE(d, 0);
    EXPECT_EQ(SSP000(0, "VELTURA", -1, 0), 4);
    // Of the four objects only the first and the last unit are identical. They share a line, and
    // the second unit and the counted object keep one each, which makes 3.
    EXPECT_EQ(SSP000(0, "VELTURA", -1, 1), 3) << "the two identical units merge";
}

} // namespace
