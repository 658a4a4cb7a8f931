// Edits of one placed object: lines within a heading, sizes with their limits and the front
// cuts of plan articles, moves with dependants, duplicates, parametric placement, attribute
// pasting, estimate and price flags, and catalogue checks. Rebuilds are seen in what the
// objects' plan and 3D entries hold.
#include "../scene/finish_scene_fixture.h"
#include "../scene/scene_test_util.h"

#include "engine/geometry/geomath.h"
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/picking.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/heap.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using geom::kPi;

std::string RecordBytes(const OBJECT* o) {
    return std::string(reinterpret_cast<const char*>(o), sizeof(OBJECT));
}

int CountWithState(const SCENE* s, uint32_t bits) {
    int n = 0;
    for (int r = 0; r < s->GetObjectNb(); ++r)
        if (s->UseObject(r)->state & bits) ++n;
    return n;
}

// The plan extent of an object's entry: xmin, ymin, xmax, ymax of every slot of its outlines.
RECT2D PlanExtent(const SCENE* s, int rank) {
    RECT2D r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    INDEX d{0, 0};
    const auto* prims = static_cast<const DRAWPRIM*>(s->store2D.layer0.UseCluster(&d, rank));
    for (int i = 0; prims && i < d.count; ++i) {
        if (prims[i].type != primkind::kPolygon && prims[i].type != primkind::kPolyline) continue;
        int32_t n = 0;
        const auto* p = static_cast<const POINT2D*>(s->store2D.points0.UseCluster(d.first + i, &n));
        for (int k = 0; p && k < n; ++k) {
            r.xmin = std::min(r.xmin, p[k].x);
            r.ymin = std::min(r.ymin, p[k].y);
            r.xmax = std::max(r.xmax, p[k].x);
            r.ymax = std::max(r.ymax, p[k].y);
        }
    }
    return r;
}

void SetDefaults(SCENE* s) {
    s->wallThickness = 200;
    s->wallHeight = 2500;
    s->textSize = 150;
    s->arrowSize = 160;
    s->coteTextSize = 170;
    s->coteSymbolSize = 40;
    s->zoomCentre[0][0] = 3000;
    s->zoomCentre[0][1] = 2000;
}

// Scenes of system objects built by the production builders.
class ObjectEdits : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        SetDefaults(s);
    }
    int Put(uint8_t kind, int32_t x, int32_t y) {
        const POINT3D a{x, y, 0, 0}, b{x + 1000, y, 0, 0};
        return orvex::PutSystemObject(s, kind, &a, &b, 0, -1, -1, 0);
    }
    OBJECT* O(int rank) { return s->UseObject(rank); }
};

// ---- line within the heading ----

class HeadingLines : public SceneTest {
  protected:
    // Objects 0..4 in heading 3 with lines 1..5, object 5 in heading 4 with line 3, object 6
    // in heading 3 without a line.
    void SetUp() override {
        SceneTest::SetUp();
        for (int i = 0; i < 7; ++i)
            ASSERT_EQ(AddTestObject(s, 10 + i), i);
        MakeLines();
    }
    void MakeLines() {
        for (int i = 0; i < 5; ++i) {
            s->UseObject(i)->heading = 3;
            s->UseObject(i)->line = int16_t(i + 1);
        }
        s->UseObject(5)->heading = 4;
        s->UseObject(5)->line = 3;
        s->UseObject(6)->heading = 3;
        s->UseObject(6)->line = -1;
    }
    std::vector<int> Lines() const {
        std::vector<int> out;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            out.push_back(s->UseObject(i)->line);
        return out;
    }
};

TEST_F(HeadingLines, OtherLinesOfTheHeadingMakeRoom) {
    struct Case {
        int rank, to;
        std::vector<int> lines;
    };
    const Case cases[] = {
        // From line 5 to line 2: 2, 3, 4 become 3, 4, 5.
        {4, 2, {1, 3, 4, 5, 2, 3, -1}},
        // From line 2 to line 5: 3, 4, 5 become 2, 3, 4.
        {1, 5, {1, 5, 2, 3, 4, 3, -1}},
        // To its own line: nothing moves.
        {2, 3, {1, 2, 3, 4, 5, 3, -1}},
        // An object without a line comes in at line 2: the lines from 2 on move down.
        {6, 2, {1, 3, 4, 5, 6, 3, 2}},
    };
    for (const Case& c : cases) {
        MakeLines();
        EXPECT_EQ(orvex::SetObjectHeadingRank(s, c.rank, c.to), 1) << c.rank << " to " << c.to;
        EXPECT_EQ(Lines(), c.lines) << c.rank << " to " << c.to;
    }
}

TEST_F(HeadingLines, HostedObjectsAndLinesListedWithTheirParentKeepTheirLine) {
    const std::vector<int> before = Lines();
    s->UseObject(4)->host = 0;
    EXPECT_EQ(orvex::SetObjectHeadingRank(s, 4, 2), 0);
    EXPECT_EQ(Lines(), before);
    s->UseObject(4)->host = -1;
    s->UseObject(4)->compFlags = 0x10;
    EXPECT_EQ(orvex::SetObjectHeadingRank(s, 4, 2), 0);
    EXPECT_EQ(Lines(), before);
}

// ---- sizes ----

TEST_F(ObjectEdits, TheSameSizeReturnsAtOnceAndRebuildsNothing) {
    const int t = Put(OBJTYPE_TEXT, 0, 0);
    ASSERT_EQ(t, 0);
    const std::string before = RecordBytes(O(t));
    const std::vector<int32_t> drawn = realentries::PlanEntryContents(s, t);
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(realentries::AddMarker(s, t), 1);
    const std::vector<int32_t> plan = realentries::PlanEntryContents(s, t),
                               space = realentries::Entry3DContents(s, t);
    POINT3D same = O(t)->size;
    same.flags = uint16_t(same.flags ^ 0x0101); // flag bytes play no part in the comparison
    EXPECT_EQ(orvex::SetObjectDim(s, t, &same), 1);
    EXPECT_EQ(realentries::PlanEntryContents(s, t), plan) << "nothing rebuilt";
    EXPECT_EQ(realentries::Entry3DContents(s, t), space);
    EXPECT_EQ(RecordBytes(O(t)), before);

    POINT3D other = O(t)->size;
    other.x += 300;
    EXPECT_EQ(orvex::SetObjectDim(s, t, &other), 1);
    EXPECT_EQ(+O(t)->size.x, +other.x);
    // A text without words is drawn from its height alone: only the marker's going shows it.
    EXPECT_FALSE(realentries::HasMarker(s, t)) << "a new size is drawn";
    EXPECT_EQ(realentries::PlanEntryContents(s, t), drawn);
}

TEST_F(ObjectEdits, AWallTakesItsNewHeightAsItsEndHeight) {
    const int w = Put(OBJTYPE_WALL, 0, 0);
    ASSERT_GE(w, 0);
    POINT3D size = O(w)->size;
    size.z = 2700;
    EXPECT_EQ(orvex::SetObjectDim(s, w, &size), 1);
    EXPECT_EQ(+O(w)->wallHeight, 2700);
}

// Catalogue articles: sizes within the block's limits, plan articles and their front cuts.
class CatalogEdits : public finishtest::DemoFinishesScene {
  protected:
    void SetUp() override {
        DemoFinishesScene::SetUp();
        if (HasFatalFailure()) return;
        SetDefaults(s);
        // Width 300 to 900 by steps of 100; depth and height fixed.
        unit_ = Block(0x0004);
        BLOCK* b = UseBlock(unit_);
        b->minWidth = 300;
        b->maxWidth = 900;
        b->widthStep = 100;
        Element(unit_, "EDUNIT", 0, 600, 580, 720);
        // A worktop: free width and depth.
        top_ = Block(0x0004 | 0x0008);
        b = UseBlock(top_);
        b->kind = OBJTYPE_PLANARTICLE;
        b->minWidth = 100;
        b->maxWidth = 5000;
        b->minDepth = 100;
        b->maxDepth = 2000;
        Element(top_, "EDTOP", 0, 600, 600, 40);
    }
    OBJECT Article(int block, int32_t x, int32_t y, int32_t z) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, block, 0, 0, 0), 1);
        o.pos = POINT3D{x, y, z, 0};
        o.angle = 0;
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        return o;
    }
    // A wall record along +y through x (its thickness on one side of that line).
    int AppendWall(int32_t x) {
        OBJECT w;
        w.InitAsKind(OBJTYPE_WALL, 0);
        w.size = {4000, 200, 2500, 0};
        w.pos = {x, -2000, 0, 0};
        w.angle = kPi / 2;
        w.wallHeight = 2500;
        w.mmPerUnit = 1;
        w.host = w.parent = -1;
        w.neighbour[0] = w.neighbour[1] = -1;
        return AppendTestRecord(s, w, 900);
    }
    // The unit block drawn with a demo base cabinet's plan and 3D drawings, so that its
    // articles get entries of their own size.
    void DrawUnitLikeADemoCabinet() {
        OBJECT demo;
        ASSERT_EQ(demo.InitFromReference("DEMO", "MB1P045", 0, 0), 1);
        ASSERT_GE(+demo.drawing2D, 0);
        ASSERT_GE(+demo.drawing3D, 0);
        BLOCK* b = UseBlock(unit_);
        b->drawing2D = int16_t(demo.drawing2D);
        b->drawing3D = int16_t(demo.drawing3D);
    }
    int unit_ = -1, top_ = -1;
};

TEST_F(CatalogEdits, ASizeOutsideTheElementLimitsIsRefusedAndChangesNothing) {
    DrawUnitLikeADemoCabinet();
    OBJECT a = Article(unit_, 1000, 1000, 0);
    const int r = orvex::AddObject(s, &a);
    ASSERT_EQ(r, 0);
    const std::string before = RecordBytes(s->UseObject(r));
    ASSERT_EQ(PlanExtent(s, r).xmax - PlanExtent(s, r).xmin, 600);
    ASSERT_EQ(realentries::AddMarker(s, r), 1);
    const std::vector<int32_t> plan = realentries::PlanEntryContents(s, r),
                               space = realentries::Entry3DContents(s, r);
    const POINT3D refused[] = {
        {650, 580, 720, 0},  // not on a step
        {1000, 580, 720, 0}, // above the maximum
        {200, 580, 720, 0},  // below the minimum
        {600, 600, 720, 0},  // a fixed depth changed
    };
    for (const POINT3D& size : refused) {
        EXPECT_EQ(orvex::SetObjectDim(s, r, &size), 0) << size.x << " x " << size.y;
        EXPECT_EQ(RecordBytes(s->UseObject(r)), before) << size.x << " x " << size.y;
    }
    EXPECT_EQ(realentries::PlanEntryContents(s, r), plan) << "nothing rebuilt";
    EXPECT_EQ(realentries::Entry3DContents(s, r), space);
    const POINT3D taken{800, 580, 720, 0};
    EXPECT_EQ(orvex::SetObjectDim(s, r, &taken), 1);
    EXPECT_EQ(+s->UseObject(r)->size.x, 800);
    EXPECT_FALSE(realentries::HasMarker(s, r)) << "the new size is rebuilt";
    const RECT2D extent = PlanExtent(s, r);
    EXPECT_EQ(extent.xmin, 1000);
    EXPECT_EQ(extent.xmax, 1800) << "drawn 800 wide from its place";
}

class FrontCuts : public CatalogEdits {
  protected:
    // The worktop at (1000, 1000, 850), with its front cut points set apart; walls may be put
    // on either side before the scene is built.
    void Make(bool growsOnFreeSide, bool left, bool right) {
        OBJECT t = Article(top_, 1000, 1000, 850);
        if (growsOnFreeSide) t.state |= 0x200;
        t.frontCut[0] = {0, 600};
        t.frontCut[1] = {600, 600};
        top = AppendTestRecord(s, t, 500);
        ASSERT_EQ(top, 0);
        OBJECT* o = s->UseObject(top);
        dW = o->ObjectToSceneUnit(800) - o->ObjectToSceneUnit(600);
        dD = o->ObjectToSceneUnit(700) - o->ObjectToSceneUnit(600);
        // The probes: 10 inside the depth, dW beyond either side.
        const int32_t w = o->ObjectToSceneUnit(600), d = o->ObjectToSceneUnit(600);
        const POINT2D local[4] = {{-dW, 10}, {-dW, d - 10}, {w + dW, 10}, {w + dW, d - 10}};
        o->LocalToScenePoints2D(local, 4, probes);
        // Two walls around each probed x, one on each side of it, so that one holds it
        // whichever side a wall's thickness lies.
        if (left) {
            AppendWall(probes[0].x - 100);
            AppendWall(probes[0].x + 100);
        }
        if (right) {
            AppendWall(probes[2].x - 100);
            AppendWall(probes[2].x + 100);
        }
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        int32_t topAltitude = 0;
        s->UseObject(top)->GetTopBottom(&topAltitude, nullptr);
        for (int i = 0; i < 4; ++i) {
            const POINT3D p{probes[i].x, probes[i].y, topAltitude, 0};
            const bool found = orvex::GetObjectAtPoint3D(s, &p, top, -1) >= 0;
            ASSERT_EQ(found, i < 2 ? left : right) << "probe " << i;
        }
    }
    int Resize() {
        const POINT3D size{800, 700, 40, 0};
        return orvex::SetObjectDim(s, top, &size);
    }
    int top = -1;
    int32_t dW = 0, dD = 0;
    POINT2D probes[4];
};

TEST_F(FrontCuts, WithoutTheFreeSideFlagTheSecondEndGrows) {
    Make(false, true, false);
    EXPECT_EQ(Resize(), 1);
    const OBJECT* o = s->UseObject(top);
    EXPECT_EQ(+o->frontCut[0].x, 0);
    EXPECT_EQ(+o->frontCut[1].x, 600 + dW);
    EXPECT_EQ(+o->frontCut[0].y, 600 + dD);
    EXPECT_EQ(+o->frontCut[1].y, 600 + dD);
}

// A piece put by hand with a wall where either end would grow is not pushed into a wall: it
// keeps its size and place, and the designer is told.
TEST_F(FrontCuts, APieceWithNoRoomAtEitherEndKeepsItsSize) {
    Make(false, true, true);
    if (HasFatalFailure()) return;
    const POINT3D size = s->UseObject(top)->size, at = s->UseObject(top)->pos;
    orvex::ClearMessageBoxLog();
    EXPECT_EQ(Resize(), 0);
    const OBJECT* o = s->UseObject(top);
    EXPECT_EQ(+o->size.x, +size.x);
    EXPECT_EQ(+o->size.y, +size.y);
    EXPECT_EQ(+o->pos.x, +at.x);
    EXPECT_EQ(+o->pos.y, +at.y);
    EXPECT_EQ(orvex::MessageBoxLog().size(), 1u) << "the designer is told";
}

TEST_F(FrontCuts, TheFreeSideGrows) {
    struct Case {
        bool left, right;
        int32_t x0, x1; // in units of dW added
    };
    const Case cases[] = {
        {false, false, 0, 1}, // both free: the right end grows
        {true, false, 0, 1},  // the left taken: the right end grows
        {false, true, -1, 0}, // the right taken: the left end grows
        {true, true, 0, 0},   // both taken: only the depth changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left ? "left" : "") + (c.right ? "right" : ""));
        FreeTestScene(s);
        s = NewTestScene();
        SetDefaults(s);
        Make(true, c.left, c.right);
        if (HasFatalFailure()) return;
        EXPECT_EQ(Resize(), 1);
        // The laid piece is cut again around its new front line, which stays where the resize
        // put it in the scene: compared there, since the piece moves to its new box.
        OBJECT* o = s->UseObject(top);
        POINT2D front[2] = {o->frontCut[0], o->frontCut[1]};
        o->LocalToScenePoints2D(front, 2, front);
        EXPECT_EQ(+front[0].x, 1000 + c.x0 * dW);
        EXPECT_EQ(+front[1].x, 1000 + 600 + c.x1 * dW);
        EXPECT_EQ(+front[0].y, 1000 + 600 + dD);
        EXPECT_EQ(+front[1].y, 1000 + 600 + dD);
    }
}

// ---- moves ----

TEST_F(ObjectEdits, InElevationAnAnnotationTakesOnlyItsPlaceItsAngleAboutYAndItsSide) {
    s->viewMode = 1;
    const int a = Put(OBJTYPE_ARROW, 0, 0);
    ASSERT_EQ(a, 0);
    OBJECT* o = O(a);
    o->angle = 0.3;
    o->angleX = 0.2;
    o->altitudeType = 0;
    const POINT3D to{4000, 300, 1200, 0x0102};
    EXPECT_EQ(orvex::MoveObject(s, a, 1, &to, 1.5, 0.9, 0.4, 1, 0), 1);
    o = O(a);
    EXPECT_EQ(+o->pos.x, 4000);
    EXPECT_EQ(+o->pos.y, 300);
    EXPECT_EQ(+o->pos.z, 1200) << "the given altitude, whatever the flag says";
    EXPECT_EQ(+o->pos.flags, 0x0102) << "all 14 bytes";
    EXPECT_DOUBLE_EQ(+o->angleY, 0.4);
    EXPECT_TRUE(o->state & kObjReversed);
    EXPECT_DOUBLE_EQ(+o->angle, 0.3);
    EXPECT_DOUBLE_EQ(+o->angleX, 0.2);
    EXPECT_EQ(+o->altitudeType, 0);
}

TEST_F(ObjectEdits, SwitchingToHangingMovesWhatItCarriesDownByItsHeight) {
    const int body = Put(OBJTYPE_TEXT, 0, 0);
    const int carried = Put(OBJTYPE_TEXT, 200, 0);
    const int apart = Put(OBJTYPE_TEXT, 5000, 0);
    ASSERT_EQ(apart, 2);
    O(body)->size.z = 700;
    O(body)->pos.z = 0;
    O(carried)->host = O(body)->order;
    // A link is told to the tally, as the engine's own writers tell it.
    orvex::TallyObjectChangedAt(s, carried);
    O(carried)->pos.z = 100;
    const int32_t height = O(body)->ObjectToSceneUnit(700);
    const POINT3D bodyAt = O(body)->pos, carriedAt = O(carried)->pos, apartAt = O(apart)->pos;

    const POINT3D to{bodyAt.x + 500, bodyAt.y, 900, 0};
    EXPECT_EQ(orvex::MoveObject(s, body, ALTITUDETYPE_UNDER, &to, O(body)->angle, 0, 0, 0, 1), 1);
    EXPECT_EQ(+O(body)->pos.x, bodyAt.x + 500);
    EXPECT_EQ(+O(body)->pos.z, 900) << "the object takes the given altitude";
    EXPECT_EQ(+O(body)->altitudeType, +ALTITUDETYPE_UNDER);
    EXPECT_EQ(+O(carried)->pos.x, carriedAt.x + 500);
    EXPECT_EQ(+O(carried)->pos.z, 100 + 900 - height) << "what it carries follows its body";
    EXPECT_EQ(+O(apart)->pos.x, apartAt.x);
    EXPECT_EQ(CountWithState(s, kObjWorkMark), 0);

    // Back to standing on the same altitude: the body goes up by its height again.
    EXPECT_EQ(orvex::MoveObject(s, body, ALTITUDETYPE_ON, &to, O(body)->angle, 0, 0, 0, 1), 1);
    EXPECT_EQ(+O(body)->pos.z, 900);
    EXPECT_EQ(+O(carried)->pos.z, 100 + 900);
}

TEST_F(ObjectEdits, MovingKeepsTheOwnAltitudeUnlessTheGivenOneIsAsked) {
    const int t = Put(OBJTYPE_TEXT, 0, 0);
    O(t)->pos.z = 250;
    const POINT3D to{700, 800, 5000, 0};
    EXPECT_EQ(orvex::MoveObject(s, t, O(t)->altitudeType, &to, 0.5, 0, 0, 0, 0), 1);
    EXPECT_EQ(+O(t)->pos.x, 700);
    EXPECT_EQ(+O(t)->pos.y, 800);
    EXPECT_EQ(+O(t)->pos.z, 250);
    EXPECT_DOUBLE_EQ(+O(t)->angle, 0.5);

    EXPECT_EQ(orvex::MoveObjectByDistance(s, t, kPi / 2, 1000), 1);
    EXPECT_EQ(+O(t)->pos.x, 700);
    EXPECT_EQ(+O(t)->pos.y, 1800);
    EXPECT_EQ(+O(t)->pos.z, 250);
    EXPECT_DOUBLE_EQ(+O(t)->angle, 0.5) << "its own angles and form kept";
}

TEST_F(ObjectEdits, AnOpeningThatFindsNoWallThereStaysWhereItWas) {
    const int d = AddTestObject(s, 40);
    OBJECT* o = O(d);
    o->kind = OBJTYPE_DOOR;
    o->size = {900, 200, 2000, 0};
    o->pos = {100, 200, 0, 0};
    o->mmPerUnit = 1;
    o->neighbour[0] = o->neighbour[1] = -1;
    const std::string before = RecordBytes(o);
    const POINT3D to{3000, 3000, 0, 0};
    EXPECT_EQ(orvex::MoveObjectToPos(s, d, &to), 0);
    EXPECT_EQ(RecordBytes(O(d)), before);
}

// ---- duplicates ----

TEST_F(ObjectEdits, DuplicatingATextKeepsItsAngleAboutZAndCopiesItsData) {
    const int t = Put(OBJTYPE_TEXT, 0, 0);
    ASSERT_EQ(t, 0);
    O(t)->size.y = 0;
    O(t)->angle = 0.3;
    O(t)->angleX = 0.1;
    O(t)->state |= kObjActive;
    ASSERT_EQ(s->SetObjectComment(t, 3, "note"), 1);
    const std::string source = RecordBytes(O(t));

    const POINT3D to{5000, 6000, 250, 0};
    const int c = orvex::DuplicateObject(s, t, &to, 1.2, 0.7, 0.4, 1, 0);
    ASSERT_EQ(c, 1);
    const OBJECT* copy = O(c);
    EXPECT_EQ(+copy->pos.x, 5000);
    EXPECT_EQ(+copy->pos.y, 6000);
    EXPECT_EQ(+copy->pos.z, 250) << "a flat annotation always takes the given altitude";
    EXPECT_DOUBLE_EQ(+copy->angle, 0.3);
    EXPECT_DOUBLE_EQ(+copy->angleX, 0.1);
    EXPECT_DOUBLE_EQ(+copy->angleY, 0.4);
    EXPECT_TRUE(copy->state & kObjReversed);
    EXPECT_FALSE(copy->state & kObjActive) << "one active object at most";
    EXPECT_NE(+copy->id, +O(t)->id);
    ASSERT_NE(s->UseObjectComment(c, 3), nullptr);
    EXPECT_STREQ(s->UseObjectComment(c, 3), "note");
    EXPECT_EQ(RecordBytes(O(t)), source) << "the source is left as it was";
    EXPECT_EQ(CountWithState(s, kObjWorkMark), 0);
}

TEST_F(ObjectEdits, AFailedDuplicateAddsNothing) {
    const int t = Put(OBJTYPE_TEXT, 0, 0);
    O(t)->size.y = 0;
    const std::string objects = ListBytes(kMemberObjects);
    const std::vector<int32_t> plan = realentries::PlanEntryContents(s, t);
    const POINT3D to{5000, 6000, 0, 0};
    // Memory runs out from each allocation of the duplicate in turn (the copy's record, its
    // data, its drawing) until the duplicate no longer needs that many.
    int failures = 0;
    for (int skip = 0;; ++skip) {
        SCOPED_TRACE(skip);
        ASSERT_LT(skip, 100000) << "the duplicate never got through";
        platform::HeapInjectFailures(skip, -1);
        const int r = orvex::DuplicateObject(s, t, &to, 0, 0, 0, 0, 1);
        platform::HeapClearFailures();
        if (r >= 0) {
            EXPECT_EQ(r, 1);
            break;
        }
        ++failures;
        EXPECT_EQ(s->GetObjectNb(), 1);
        EXPECT_EQ(ListBytes(kMemberObjects), objects);
        EXPECT_EQ(s->UseMember(kMemberExtraKeyClusters)->count, 1);
        EXPECT_EQ(s->store2D.GetEntryNb(), 1);
        EXPECT_EQ(realentries::PlanEntryContents(s, t), plan)
            << "the source's drawing is untouched";
        if (HasFailure()) break;
    }
    EXPECT_GT(failures, 0);
}

TEST_F(CatalogEdits, DuplicatingACabinetTakesTheNewAngleAboutZOnly) {
    DrawUnitLikeADemoCabinet();
    OBJECT a = Article(unit_, 1000, 1000, 0);
    a.angle = 0.2;
    const int r = orvex::AddObject(s, &a);
    ASSERT_EQ(r, 0);
    const POINT3D to{3000, 500, 400, 0};
    const int c = orvex::DuplicateObject(s, r, &to, 1.0, 0.7, 0.4, 0, 0);
    ASSERT_EQ(c, 1);
    const OBJECT* copy = s->UseObject(c);
    EXPECT_EQ(+copy->pos.x, 3000);
    EXPECT_EQ(+copy->pos.y, 500);
    EXPECT_EQ(+copy->pos.z, 0) << "its own altitude unless the given one is asked";
    EXPECT_DOUBLE_EQ(+copy->angle, 1.0);
    EXPECT_DOUBLE_EQ(+copy->angleX, 0.0);
    EXPECT_DOUBLE_EQ(+copy->angleY, 0.0);
    EXPECT_EQ(std::string(copy->reference, 6), "EDUNIT");
    EXPECT_EQ(+s->UseObject(r)->pos.x, 1000) << "the source stays";
    EXPECT_DOUBLE_EQ(+s->UseObject(r)->angle, 0.2);
    for (int i = 0; i < s->GetObjectNb(); ++i)
        EXPECT_FALSE(s->UseObject(i)->state & kObjWorkMark) << i;

    const int g = orvex::DuplicateObject(s, r, &to, 0.0, 0, 0, 1, 1);
    ASSERT_EQ(g, 2);
    EXPECT_EQ(+s->UseObject(g)->pos.z, 400);
    EXPECT_TRUE(s->UseObject(g)->state & kObjReversed);
    // Pasted, then drawn again in its reversed form: its entry is what the reversed record
    // draws, not what the same record unreversed draws.
    const std::vector<int32_t> drawn = realentries::PlanEntryContents(s, g);
    s->UseObject(g)->state &= ~kObjReversed;
    ASSERT_EQ(orvex::UpdateObject(s, g, 0), g);
    const std::vector<int32_t> unreversed = realentries::PlanEntryContents(s, g);
    s->UseObject(g)->state |= kObjReversed;
    ASSERT_EQ(orvex::UpdateObject(s, g, 0), g);
    EXPECT_EQ(drawn, realentries::PlanEntryContents(s, g));
    EXPECT_NE(drawn, unreversed);
}

// ---- pasting attributes ----

class AttributePaste : public SceneTest {
  protected:
    // 0 text, 1 text selected, 2 text, 3 arrow selected, 4 a constituent text of 0.
    void Make() {
        FreeTestScene(s);
        s = NewTestScene();
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(AddTestObject(s, 30 + i), i);
        for (int i = 0; i < 5; ++i) {
            s->UseObject(i)->kind = OBJTYPE_TEXT;
            s->UseObject(i)->quantity = 100;
            s->UseObject(i)->layer = 1;
        }
        s->UseObject(3)->kind = OBJTYPE_ARROW;
        s->UseObject(1)->state |= kObjSelected;
        s->UseObject(3)->state |= kObjSelected;
        s->UseObject(0)->state |= kObjHasConstituents;
        s->UseObject(4)->state |= kObjComponent;
        s->UseObject(4)->parent = 0;
        std::memset(&source, 0, sizeof source);
        source.quantity = 500;
        source.layer = 7;
    }
    std::string Pasted() const {
        std::string out;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            out += s->UseObject(i)->quantity == 500 ? '1' : '0';
        return out;
    }
    OBJECT source;
};

TEST_F(AttributePaste, TheScopeNamesTheObjectsThatTakeTheAttributes) {
    struct Case {
        int scope;
        uint32_t what;
        std::string pasted;
    };
    const Case cases[] = {
        {0, 0x2000, "10001"},           // the object and its constituents
        {1, 0x2000, "11000"},           // the selected objects like it, itself included
        {2, 0x2000 | 0x20000, "10101"}, // like it in quantity and layer too (1 differs)
        {3, 0x2000, "11101"},           // every object like it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        Make();
        if (HasFatalFailure()) return;
        s->UseObject(1)->layer = 2;
        const int cleared = orvex::PasteObjectAttrib(s, 0, &source, c.scope, c.what, 0);
        EXPECT_EQ(Pasted(), c.pasted);
        EXPECT_EQ(cleared, int(std::count(c.pasted.begin(), c.pasted.end(), '1')))
            << "the result is the number of marks cleared";
        EXPECT_FALSE(s->UseObject(0)->state & kObjSelected) << "its selection is put back";
        EXPECT_EQ(CountWithState(s, kObjWorkMark), 0);
        if (c.what & 0x20000) {
            EXPECT_EQ(+s->UseObject(0)->layer, 7);
        }
    }
}

// ---- parametric placement ----

TEST_F(ObjectEdits, ParametricPlacementDefaultsAndChanges) {
    s->room = {4000, 3000, 2500, 0};
    const int t = Put(OBJTYPE_TEXT, 0, 0);
    O(t)->pos = {1000, 500, 300, 0};
    const POINT3D size = O(t)->size;
    VPOINT3D vs, vp;
    ASSERT_EQ(orvex::GetObjectParametricPlacement(s, t, &vs, &vp), 1);
    EXPECT_EQ(vs.GetOffset(0), +size.x);
    EXPECT_EQ(vs.GetOffset(1), +size.y);
    EXPECT_EQ(vs.GetOffset(2), +size.z);
    EXPECT_EQ(vp.GetOffset(0), 1000 + 2000) << "relative to the room centre";
    EXPECT_EQ(vp.GetOffset(1), 500 + 1500);
    EXPECT_EQ(vp.GetOffset(2), 300);

    // Giving back the defaults stores nothing.
    POINT3D newSize{};
    EXPECT_EQ(orvex::SetObjectParametricPlacement(s, t, &vs, &vp, &newSize), 1);
    VPOINT3D empty;
    std::memset(&empty, 0, sizeof empty);
    empty.Init();
    EXPECT_EQ(std::memcmp(&O(t)->vSize, &empty, sizeof empty), 0);
    EXPECT_EQ(std::memcmp(&O(t)->vPos, &empty, sizeof empty), 0);
    EXPECT_EQ(+newSize.x, +size.x);

    // A new position is applied against the room; a new size comes back to the caller.
    vp.SetOffset(0, 3500);
    vs.SetOffset(0, size.x + 100);
    EXPECT_EQ(orvex::SetObjectParametricPlacement(s, t, &vs, &vp, &newSize), 1);
    EXPECT_EQ(+O(t)->pos.x, 1500);
    EXPECT_EQ(+O(t)->pos.y, 500);
    EXPECT_EQ(+newSize.x, size.x + 100);
    EXPECT_EQ(+O(t)->size.x, +size.x) << "the caller applies the size";
    VPOINT3D back;
    ASSERT_EQ(orvex::GetObjectParametricPlacement(s, t, nullptr, &back), 1);
    EXPECT_EQ(back.GetOffset(0), 3500);
}

// ---- estimate and price flags ----

class PriceFlags : public SceneTest {
  protected:
    // A priced parent with a priced constituent, a title constituent and an unpriced one.
    void SetUp() override {
        SceneTest::SetUp();
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(AddTestObject(s, 20 + i), i);
        s->UseObject(0)->blockFlags = kObjBlockPriced;
        s->UseObject(0)->state |= kObjHasConstituents;
        for (int i = 1; i < 4; ++i) {
            s->UseObject(i)->state |= kObjComponent;
            s->UseObject(i)->parent = 0;
        }
        s->UseObject(1)->blockFlags = kObjBlockPriced;
        s->UseObject(2)->blockFlags = kObjBlockPriced | 0x0020;
        s->UseObject(3)->blockFlags = 0;
        s->UseObject(4)->blockFlags = kObjBlockPriced; // not one of them
    }
    uint32_t F(int r) const { return s->UseObject(r)->flags2; }
};

TEST_F(PriceFlags, APricedObjectAndItsPricedConstituentsChangeTogether) {
    EXPECT_EQ(orvex::SetObjectOutOfPrice(s, 0, 1), 1);
    EXPECT_EQ(F(0) & 0x4, 0x4u);
    EXPECT_EQ(F(1) & 0x4, 0x4u);
    EXPECT_EQ(F(2) & 0x4, 0u) << "a title line is left out";
    EXPECT_EQ(F(3) & 0x4, 0u) << "an unpriced constituent is left out";
    EXPECT_EQ(F(4) & 0x4, 0u);
    EXPECT_EQ(orvex::SetObjectOutOfPrice(s, 0, 1), 0) << "already so";
    EXPECT_EQ(orvex::SetObjectOutOfEstimate(s, 0, 1), 1);
    EXPECT_EQ(F(0) & 0x6, 0x6u);
    EXPECT_EQ(F(1) & 0x2, 0x2u);
    EXPECT_EQ(orvex::SetObjectOutOfPrice(s, 0, 0), 1);
    EXPECT_EQ(F(0) & 0x6, 0x2u);
    EXPECT_EQ(F(1) & 0x6, 0x2u);
}

TEST_F(PriceFlags, AnUnpricedObjectIsLeftAlone) {
    EXPECT_EQ(orvex::SetObjectOutOfPrice(s, 3, 1), 0);
    EXPECT_EQ(orvex::SetObjectFlag64(s, 3, 0x2, 1), 0);
    EXPECT_EQ(F(3), 0u);
}

TEST_F(CatalogEdits, CatalogueItemCheck) {
    const int r = AppendTestRecord(s, Article(unit_, 0, 0, 0), 700);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(orvex::CheckObjectCatalogItem(s, r), 0);

    // A stored script that the block does not hold (any more) makes the item gone.
    const char script[] = "X=1;Y=2";
    ASSERT_EQ(s->SetObjectExtraData(r, 8, script, int(sizeof script)), 1);
    EXPECT_EQ(orvex::CheckObjectCatalogItem(s, r), 2);
    ASSERT_EQ(s->SetObjectExtraData(r, 8, "X", 2), 1);
    EXPECT_EQ(orvex::CheckObjectCatalogItem(s, r), 0) << "a one-character script is not compared";

    OBJECT* o = s->UseObject(r);
    std::memset(o->reference, 0, sizeof o->reference);
    std::memcpy(o->reference, "GONE_REF", 8);
    EXPECT_EQ(orvex::CheckObjectCatalogItem(s, r), 2);
    std::memset(o->catalog, 0, sizeof o->catalog);
    std::memcpy(o->catalog, "NOSUCHCAT", 9);
    EXPECT_EQ(orvex::CheckObjectCatalogItem(s, r), 1);
}

} // namespace
