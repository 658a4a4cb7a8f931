// Object records filled from a catalogue before they enter the scene: the scene's defaults (wall
// pens and brushes, the new-object mark) and the three ways to name the catalogue item.
#include "finish_scene_fixture.h"
#include "scene_test_util.h"

#include "engine/geometry/geomath.h"
#include "engine/catalog/catalog_records.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using geom::kPi;

using ObjectEdits = SceneTest;

// A catalogue with one unit block, 300 to 900 wide by steps of 100, holding "EDUNIT".
class CatalogEdits : public finishtest::DemoFinishesScene {
  protected:
    void SetUp() override {
        DemoFinishesScene::SetUp();
        if (HasFatalFailure()) return;
        unit_ = Block(0x0004);
        BLOCK* b = UseBlock(unit_);
        b->minWidth = 300;
        b->maxWidth = 900;
        b->widthStep = 100;
        Element(unit_, "EDUNIT", 0, 600, 580, 720);
    }
    int unit_ = -1;
};

TEST_F(ObjectEdits, SceneDefaultsGiveWallsTheirPensAndMarkNewObjects) {
    for (int i = 0; i < 8; ++i) {
        std::memset(&s->wallPens[i], 0x10 + i, sizeof(SPEN));
        std::memset(&s->wallBrushes[i], 0x40 + i, sizeof(SBRUSH));
    }
    OBJECT wall;
    wall.InitAsKind(OBJTYPE_WALL, 0);
    s->ApplyObjectSceneDefaults(&wall);
    EXPECT_EQ(std::memcmp(wall.pens, s->wallPens, sizeof wall.pens), 0);
    EXPECT_EQ(std::memcmp(wall.brushes, s->wallBrushes, sizeof wall.brushes), 0);
    EXPECT_EQ(wall.flags2 & 0x100, 0x100u);

    OBJECT text;
    text.InitAsKind(OBJTYPE_TEXT, 0);
    const std::string pens(reinterpret_cast<const char*>(text.pens), sizeof text.pens);
    s->options1 |= 0x2;
    s->ApplyObjectSceneDefaults(&text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.pens), sizeof text.pens), pens);
    EXPECT_EQ(text.flags2 & 0x100, 0u) << "the scene turns the mark off";
}

TEST_F(CatalogEdits, InitialisationFromTheCatalogue) {
    OBJECT o;
    EXPECT_EQ(s->InitObjectFromCatalog(&o, "DEMO", int16_t(cat_), int16_t(unit_), 0), 1);
    EXPECT_EQ(std::string(o.reference, 6), "EDUNIT");
    EXPECT_EQ(o.flags2 & 0x100, 0x100u) << "scene defaults applied";
    OBJECT none;
    std::memset(&none, 0, sizeof none);
    EXPECT_EQ(s->InitObjectFromCatalog(&none, "NOSUCHCAT", int16_t(cat_), int16_t(unit_), 0), 0);
    EXPECT_EQ(none.flags2 & 0x100, 0u) << "no defaults on failure";

    // By element rank: the catalogue's own ranks, open when asked.
    const int rank = o.element;
    OBJECT byRank;
    EXPECT_EQ(s->InitObjectFromCatalogRank(&byRank, "DEMO", rank, 1), 1);
    EXPECT_EQ(+byRank.element, rank);
    EXPECT_TRUE(byRank.state & kObjOpen);
    EXPECT_EQ(s->InitObjectFromCatalogRank(&byRank, "NOSUCHCAT", 0, 0), 0);
    EXPECT_EQ(s->InitObjectFromCatalogRank(&byRank, "DEMO", -1, 0), 0);
    EXPECT_EQ(s->InitObjectFromCatalogRank(&byRank, "DEMO", 1 << 20, 0), 0);

    // By reference, with sizes, position and an angle in degrees.
    OBJECT byRef;
    EXPECT_EQ(s->InitObjectFromReference(&byRef, "DEMO", "EDUNIT", 0, 700, -1, -1, 100, 200, 300, 0,
                                         90.0, 0),
              1);
    EXPECT_EQ(+byRef.size.x, 700);
    EXPECT_EQ(+byRef.size.y, 580);
    EXPECT_EQ(+byRef.pos.x, 100);
    EXPECT_NEAR(+byRef.angle, kPi / 2, 1e-12);
    EXPECT_EQ(byRef.flags2 & 0x100, 0x100u);
    EXPECT_EQ(
        s->InitObjectFromReference(&byRef, "DEMO", "NO_SUCH_REF", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0),
        0);
}

} // namespace
