// Articles set into a worktop rest on it by their rim, whichever worktop it is; what the
// catalogue does not set into a worktop keeps its altitude, even when the collisions leave it
// alone and its height crosses the worktop. The articles are those of a small category of their
// own made through the catalogue's editing calls, not the demo's sink and hob.
#include "../scene/finish_scene_fixture.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/set_in_articles.h"

#include "engine/model/scene/object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint16_t kOutOfCollisions = 0x2000;

class SetInArticles : public finishtest::DemoFinishesScene {
  protected:
    void SetUp() override {
        DemoFinishesScene::SetUp();
        if (HasFatalFailure()) return;
        worktopBlock_ = Block(0, "WT");
        BLOCK* b = UseBlock(worktopBlock_);
        b->kind = OBJTYPE_PLANARTICLE;
        b->subKind = 0;
        Element(worktopBlock_, "WT300", 0, 3000, 600, 40);
    }
    // An article of a block of its own, standing on (0) or hanging from (1) its altitude.
    OBJECT Article(uint16_t flags, int altitudeType, int32_t altitude, int height,
                   const char* code) {
        const int block = Block(flags, code);
        UseBlock(block)->installation = uint8_t(altitudeType);
        Element(block, code, 0, 600, 500, height);
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, block, 0, 0, 0), 1);
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        o.kind = OBJTYPE_STANDARD;
        o.altitudeType = uint8_t(altitudeType);
        o.pos = POINT3D{1000, 50, altitude, 0};
        o.size.z = height;
        return o;
    }
    int32_t Top(int rank) {
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(rank, &top, &bottom);
        return top;
    }
    int worktopBlock_ = -1;
};

TEST_F(SetInArticles, OnlyWhatTheCatalogueSetsIntoTheWorktopMovesOntoIt) {
    // The worktop: 40 thick, its top at 860, over x 0 to 3000 and y 0 to 600.
    OBJECT w;
    ASSERT_EQ(w.InitFromCatalog("DEMO", cat_, worktopBlock_, 0, 0, 0), 1);
    w.host = w.parent = -1;
    w.neighbour[0] = w.neighbour[1] = -1;
    w.pos = POINT3D{0, 0, 820, 0};
    w.size = POINT3D{3000, 600, 40, 0};
    w.altitudeType = 0;
    struct Case {
        const char* name;
        uint16_t flags;
        int altitudeType;
        int32_t altitude, height;
        int32_t top; // after the worktop's set-in articles were put on it
    };
    const Case cases[] = {
        // Hanging from its top at 858, sunk 2 under the worktop's top: it comes up to rest on
        // it by its 2 mm rim.
        {"a sink left out of the collisions, hanging from its top", kOutOfCollisions, 1, 858, 200,
         862},
        // Standing on the floor, its top 10 into the worktop's thickness: the catalogue does
        // not set it into anything.
        {"a dishwasher left out of the collisions, standing", kOutOfCollisions, 0, 0, 850, 850},
        {"a tall unit left out of the collisions", kOutOfCollisions, 0, 0, 2100, 2100},
        {"a hood left out of the collisions, hanging over the worktop", kOutOfCollisions, 1, 1700,
         300, 1700},
        // The collisions push it: nothing sets it into the worktop.
        {"a sink the collisions push", 0, 1, 858, 200, 858},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        s = NewTestScene();
        const int worktop = AppendTestRecord(s, w, 100);
        const int article =
            AppendTestRecord(s, Article(c.flags, c.altitudeType, c.altitude, c.height, "ART"), 200);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        ASSERT_EQ(Top(worktop), 860);
        orvex::SetInArticlesOnWorktops(s, 0);
        EXPECT_EQ(Top(article), c.top);
    }
}

} // namespace
