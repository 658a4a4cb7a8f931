// The scene information, path, heading and supplier exports called in-process on the default
// session, whose scene is a new scene of the demo installation filled by the engine's own
// placing from the demo catalogue.
#include "engine/api/exports/scene_headings.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_shapes.h"

#include "engine/api/session.h"
#include "engine/api/suplist.h"
#include "engine/api/tmem.h"
#include "engine/base/layerset.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/scene/generic.h"
#include "engine/scene/heading.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/user/ui_driver.h"
#include "tests/engine/scene/demo_spool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::ui::EventKind;

constexpr int32_t kNoSession = 0x7FFF0101; // an id that names no live session

class SceneInfoExports : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(LoadWhole("DEMO"), nullptr);
        formerSeparator_ = SYSTEM_UseDecSep()[0];
        SYSTEM_SetDecSep('.');
        orvex::ResetSceneLookupCaches();
        ini_ = copy_.EngineIni();
        ASSERT_EQ(tables_.Load(platform::EnginePath(copy_.Path("veltura.cfg")).c_str(), ini_.c_str()),
                  1);
        suppliers_.Create();
        ASSERT_EQ(suppliers_.Load(platform::EnginePath(copy_.Path("veltura.sup")).c_str()), 1);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(s->New(ini_.c_str(), &tables_), 1);
        s->SetConfig(ini_.c_str(), &tables_, &suppliers_);
        session_ = SDK_DefaultSession();
        formerScene_ = session_->scene;
        session_->scene = s;
        platform::ui::ClearEvents();
    }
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
        const int before = s->GetObjectNb();
        if (s->PutCatalogObject(&o, -1, -1, 0) <= 0) return -1;
        return before;
    }
    // A heading record of that name; its index.
    int AddHeading(const char* name) {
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
        char text[300] = "unchanged";
        EXPECT_EQ(SS0003(0, id, text, sizeof text), 1);
        return text;
    }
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SS0004(0, 8, c.value), 1);
        EXPECT_EQ(planFlags() & c.set, c.set);
        EXPECT_EQ(planFlags() & c.clear, 0u);
        EXPECT_EQ(Info(8), c.read);
    }
    const uint32_t elevation = s->drawFlags[1], perspective = s->drawFlags[2];
    EXPECT_EQ(SS0004(0, 8, "3"), 1);
    EXPECT_EQ(s->drawFlags[1], elevation) << "the other views keep theirs";
    EXPECT_EQ(s->drawFlags[2], perspective);
}

TEST_F(SceneInfoExports, ReadOnlyAndUnknownIds) {
    const std::string unit = Info(2);
    EXPECT_FALSE(unit.empty());
    for (int id : {2, 3, 4, 7, 17, 18, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(SS0004(0, id, "5"), 0) << "nothing is written";
    }
    EXPECT_EQ(Info(2), unit);
    EXPECT_EQ(Info(18), "");
    EXPECT_EQ(Info(-5), "");
    ASSERT_EQ(s->SetFileName("C:\\Projets\\cuisine.scn"), 1);
    char expected[300] = {};
    s->GetFileName(expected, sizeof expected);
    EXPECT_EQ(Info(17), expected);
    EXPECT_NE(Info(17).find("cuisine.scn"), std::string::npos);
    char small[4] = {};
    EXPECT_EQ(SS0003(0, 17, small, sizeof small), 1);
    EXPECT_EQ(std::string(small), std::string(expected).substr(0, 3)) << "cut to the size";
}

TEST_F(SceneInfoExports, LengthsInTheScenesUnit) {
    const int six = SS0005(0, "600");
    EXPECT_GT(six, 0);
    EXPECT_EQ(SS0005(0, "1200"), 2 * six);
    char text[128];
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(SS0006(0, six, text), 1);
    EXPECT_LT(std::strlen(text), 64u);
    for (size_t i = 64; i < sizeof text; ++i)
        ASSERT_EQ(text[i], 'x') << "no more than 64 bytes are written";
    EXPECT_EQ(SS0005(0, text), six) << "the text reads back";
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
    char small[5] = {};
    ASSERT_EQ(SS0001(0, "Client @Base.CustomerName()", small, sizeof small), 1);
    EXPECT_STREQ(small, "Clie");
    EXPECT_EQ(SS0002(0, "@Base.CustomerFirstName()", "Claire"), 1);
    EXPECT_STREQ(s->customer.firstName, "Claire");
}

// ---- paths ----

TEST_F(SceneInfoExports, PathsOfANewSceneAddedAndCleared) {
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
    char small[6] = {};
    ASSERT_EQ(SS2002(0, 1, small, sizeof small), 1);
    EXPECT_STREQ(small, "0,0,0");
    EXPECT_EQ(SS2005(0), 1);
    EXPECT_EQ(SS2000(0), 0);
    EXPECT_EQ(SS2006(0), -1);
    EXPECT_EQ(s->NbPath(), 1) << "a scene always keeps one path";
}

TEST_F(SceneInfoExports, RemovingAPathKeepsTheActivePath) {
    ASSERT_EQ(SS2003(0, 0, "0,0,0,0"), 1);
    ASSERT_EQ(SS2001(0, "1,1,1,0"), 1);
    ASSERT_EQ(SS2001(0, "2,2,2,0"), 1);
    ASSERT_EQ(SS2007(0, 2), 1);
    EXPECT_EQ(SS2006(0), 2);
    EXPECT_EQ(SS2007(0, 3), 0);
    EXPECT_EQ(SS2007(0, -1), 0);
    EXPECT_EQ(SS2006(0), 2);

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

} // namespace
