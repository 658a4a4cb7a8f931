// Placing path articles along the scene's paths: worktop pieces and the way each meets its
// neighbours, free ends and the side overhang, the front-overhang question and its kept answer,
// mitred and whole linear articles, tiles, and the path store left as it was found.
#include "../scene/finish_scene_fixture.h"
#include "../scene/scene_test_util.h"
#include "engine/geometry/geomath.h"
#include "engine/base/hooks.h"
#include "engine/base/vlist.h"
#include "engine/model/edit/auto_contour.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/place_along.h"
#include "engine/model/edit/worktop_pieces.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/model/scene/scene2d.h"
#include "tests/support/elevation_frame.h"
#include "tests/support/real_entries.h"
#include "engine/geometry/contour.h"
#include "platform/user/dialog.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::ui::DialogScript;
using platform::ui::EventKind;

using geom::kPi;

POINT3D P(int32_t x, int32_t y, int32_t z = 900, int kind = 0) {
    return POINT3D{x, y, z, int16_t(kind)};
}

// A path article's piece as the tests read it: its front line in scene coordinates.
struct Front {
    POINT2D end0, end1;
};

class PlaceAlong : public finishtest::DemoFinishesScene {
  protected:
    void SetUp() override {
        DemoFinishesScene::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetFrontOverhangAnswer();
        orvex::ForgetToldBareRuns();
        platform::ui::ClearEvents();
        worktop_ = WorktopBlock(0, "PT0");
        corner_ = WorktopBlock(2, "PT2");
        // A corner piece is as deep as its diagonal makes it.
        UseBlock(corner_)->flags |= 0x0008;
        UseBlock(corner_)->maxDepth = 3000;
        cornice_ = Block(0);
        Element(cornice_, "CORN", 0, 1000, 50, 80);
        UseBlock(cornice_)->kind = OBJTYPE_LINEAR;
        UseBlock(cornice_)->subKind = 1;
        UseBlock(cornice_)->maxWidth = 20000;
        plinth_ = Block(0);
        Element(plinth_, "PLINTH", 0, 1000, 20, 100);
        UseBlock(plinth_)->kind = OBJTYPE_LINEAR;
        UseBlock(plinth_)->subKind = 0;
        UseBlock(plinth_)->maxWidth = 20000;
        tile_ = Block(0);
        Element(tile_, "TILE", 0, 300, 300, 10);
        UseBlock(tile_)->kind = OBJTYPE_TILE;
        SyncCalls();
    }
    void TearDown() override {
        orvex::ResetFrontOverhangAnswer();
        orvex::ForgetToldBareRuns();
        platform::ui::ClearEvents();
        DemoFinishesScene::TearDown();
    }
    // New blocks need their (empty) call clusters.
    void SyncCalls() {
        VLIST* calls = c_->UseVList(kCatListComponents);
        while (calls->clusters.count < c_->UseList(kCatListBlocks)->count)
            ASSERT_EQ(calls->AddCluster(nullptr, 0), 1);
    }
    // A worktop block of an end-block sub-kind, any length up to 4 m (variable width), 600
    // deep.
    int WorktopBlock(int subKind, const char* reference) {
        const int b = Block(0x0004);
        Element(b, reference, 0, 3000, 600, 38);
        BLOCK* block = UseBlock(b);
        block->kind = OBJTYPE_PLANARTICLE;
        block->subKind = uint8_t(subKind);
        block->minWidth = 1;
        block->maxWidth = 4000;
        block->minDepth = 1;
        block->maxDepth = 1500;
        block->dimensionCodes[2] = 0; // front overhang
        block->dimensionCodes[3] = 0; // side overhang
        return b;
    }
    void SetOverhangs(int block, int front, int side) {
        UseBlock(block)->dimensionCodes[2] = int16_t(front);
        UseBlock(block)->dimensionCodes[3] = int16_t(side);
    }
    OBJECT Article(int block) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, block, 0, 0, 0), 1);
        o.pos = POINT3D{0, 0, 900, 0};
        o.angle = 0;
        o.host = o.parent = -1;
        return o;
    }
    // Puts the points into path 0 (a new scene's one blank path).
    void Path(const std::vector<POINT3D>& points, int32_t path = 0) {
        while (s->NbPath() <= path)
            ASSERT_EQ(s->NewPath() >= 0, true);
        ASSERT_EQ(s->SetPathPoints(path, points.data(), int(points.size())), 1);
    }
    std::vector<POINT3D> PathPoints(int32_t path) {
        std::vector<POINT3D> out;
        for (int i = 0; i < s->PathNbPoint(path); ++i) {
            POINT3D p{};
            s->GetPointInPath(path, &p, i);
            out.push_back(p);
        }
        return out;
    }
    // The laid pieces in the order they were inserted.
    std::vector<OBJECT*> Pieces() {
        std::vector<OBJECT*> out;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            OBJECT* o = s->UseObject(r);
            if (!(o->state & kObjComponent)) out.push_back(o);
        }
        return out;
    }
    static Front SceneFront(OBJECT* o) {
        Front f{};
        POINT2D in[2] = {o->frontCut[0], o->frontCut[1]}, out[2];
        o->LocalToScenePoints2D(in, 2, out);
        f.end0 = out[0];
        f.end1 = out[1];
        return f;
    }
    // A base unit standing from (x, y) to (x + w, y + d), 900 high; its rank. Its plan entry is
    // put once the scene is built.
    int UnitAt(int32_t x, int32_t y, int32_t w, int32_t d) {
        const int r = AddTestObject(s, 1000 + s->GetObjectNb());
        OBJECT* o = s->UseObject(r);
        o->kind = OBJTYPE_STANDARD;
        o->pos = POINT3D{x, y, 0, 0};
        o->size = POINT3D{w, d, 900, 0};
        o->mmPerUnit = 1.0;
        return r;
    }
    int DialogCount() {
        int n = 0;
        for (const auto& e : platform::ui::Events())
            if (e.kind == EventKind::ModalDialog && e.name == "Dlg_Int2") ++n;
        return n;
    }
    int worktop_ = -1, corner_ = -1, cornice_ = -1, plinth_ = -1, tile_ = -1;
};

void ExpectNear(const POINT2D& got, int32_t x, int32_t y, const std::string& what) {
    EXPECT_NEAR(+got.x, x, 1) << what;
    EXPECT_NEAR(+got.y, y, 1) << what;
}

// ---- worktops: end cut kinds ----

TEST_F(PlaceAlong, RightAngleCornersButtOrRunThroughAndOtherTurnsAreMitred) {
    struct Case {
        const char* name;
        std::vector<POINT3D> path;
        int first0, second1; // far end of the first piece, near end of the second
    };
    const Case cases[] = {
        // Clockwise (seen from above): the longer covers the corner (kind 3, which reaches on
        // past it), the other stops against it (kind 4); with equal lengths the earlier covers.
        {"clockwise, equal", {P(0, 0), P(0, 2000), P(2000, 2000)}, 3, 4},
        {"clockwise, first longer", {P(0, 0), P(0, 2500), P(1500, 2500)}, 3, 4},
        {"clockwise, second longer", {P(0, 0), P(0, 1500), P(2500, 1500)}, 4, 3},
        // Counter-clockwise: both mitred.
        {"counter-clockwise", {P(0, 0), P(2000, 0), P(2000, 2000)}, 2, 2},
        // Any other angle: mitred.
        {"135 degrees", {P(0, 0), P(2000, 0), P(3000, 1000)}, 2, 2},
        // Straight on.
        {"straight", {P(0, 0), P(1000, 0), P(2500, 0)}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        s = NewTestScene();
        platform::ui::ClearEvents();
        Path(c.path);
        const OBJECT a = Article(worktop_);
        EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 2);
        const auto pieces = Pieces();
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(+pieces[0]->endCut[0], c.first0);
        EXPECT_EQ(+pieces[1]->endCut[1], c.second1);
        // The run's own ends.
        EXPECT_EQ(+pieces[0]->endCut[1], 0);
        EXPECT_EQ(+pieces[1]->endCut[0], 0);
        for (OBJECT* o : pieces) {
            EXPECT_TRUE(o->state & kObjAlongPath);
            EXPECT_FALSE(o->state & kObjReversed);
            EXPECT_EQ(+o->kind, OBJTYPE_PLANARTICLE);
            EXPECT_EQ(+o->subKind, 0);
        }
    }
}

TEST_F(PlaceAlong, EachPieceKnowsItsAngleEndAnglesAndFrontLine) {
    // Clockwise corner: the first piece's far end is cut at 3pi/4 from its front.
    Path({P(0, 0), P(0, 2000), P(2000, 2000)});
    const OBJECT a = Article(worktop_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 2);
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    // The piece faces back along its segment.
    EXPECT_NEAR(+pieces[0]->angle, 3 * kPi / 2, 1e-9);
    EXPECT_NEAR(+pieces[1]->angle, kPi, 1e-9);
    EXPECT_NEAR(pieces[0]->cutAngle[0], 3 * kPi / 4, 1e-9);
    EXPECT_NEAR(pieces[0]->cutAngle[1], kPi, 1e-9);
    EXPECT_NEAR(pieces[1]->cutAngle[1], 5 * kPi / 4, 1e-9);
    EXPECT_NEAR(pieces[1]->cutAngle[0], kPi, 1e-9);
    // Front line: end 0 at the segment's far point, end 1 at its near point.
    const Front f0 = SceneFront(pieces[0]), f1 = SceneFront(pieces[1]);
    ExpectNear(f0.end0, 0, 2000, "first piece, end 0");
    ExpectNear(f0.end1, 0, 0, "first piece, end 1");
    ExpectNear(f1.end0, 2000, 2000, "second piece, end 0");
    ExpectNear(f1.end1, 0, 2000, "second piece, end 1");
    // No returns: both return vectors are empty.
    for (OBJECT* o : pieces)
        for (int e = 0; e < 2; ++e) {
            EXPECT_EQ(+o->ends[e].x, 0);
            EXPECT_EQ(+o->ends[e].y, 0);
        }
}

TEST_F(PlaceAlong, ShortPlainSegmentsAndPointsOnTopOfEachOtherGetNoPiece) {
    // 99 mm: no piece; 100 mm: a piece. A repeated point is dropped.
    Path({P(0, 0), P(1000, 0), P(1000, 0), P(1000, 99), P(3000, 99)});
    const OBJECT a = Article(worktop_);
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 2);
    FreeTestScene(s);
    s = NewTestScene();
    Path({P(0, 0), P(1000, 0), P(1000, 100), P(3000, 100)});
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 3);
}

TEST_F(PlaceAlong, SuccessiveCornerSegmentsGetNoCutWhereTheRulesSayNothing) {
    // plain, 45-degree corner, 45-degree corner, plain: where two corner segments meet, no rule
    // applies and neither end takes a value left over from another piece.
    Path({P(0, 0), P(1000, 0, 900, 2), P(1500, 500, 900, 2), P(1500, 1000), P(1500, 3000)});
    const OBJECT a = Article(worktop_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 4);
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(+pieces[0]->endCut[0], 6) << "plain before a corner segment";
    EXPECT_EQ(+pieces[1]->endCut[1], 5) << "corner segment after a plain one";
    EXPECT_EQ(+pieces[1]->endCut[0], 0) << "corner segment before a corner segment";
    EXPECT_EQ(+pieces[2]->endCut[1], 0) << "corner segment after a corner segment";
    EXPECT_EQ(+pieces[2]->endCut[0], 5) << "corner segment before a plain one";
    EXPECT_EQ(+pieces[3]->endCut[1], 6) << "plain after a corner segment";
    EXPECT_EQ(+pieces[1]->subKind, 2) << "corner pieces come from the corner block";
    EXPECT_EQ(+pieces[2]->subKind, 2);
    EXPECT_EQ(+pieces[0]->subKind, 0);
}

TEST_F(PlaceAlong, ASegmentWithoutAnEndBlockOfItsKindIsSkipped) {
    // No block of sub-kind 2 in this category: the corner segment gets no piece.
    UseBlock(corner_)->subKind = 0;
    Path({P(0, 0), P(1000, 0, 900, 2), P(1500, 500), P(1500, 3000)});
    const OBJECT a = Article(worktop_);
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 2);
}

TEST_F(PlaceAlong, ReturnsAreSkippedAndTheirNeighboursKnowThem) {
    struct Case {
        const char* name;
        std::vector<POINT3D> path;
        int pieces;
        std::vector<std::pair<int, int>> cuts; // per piece: end 0, end 1
    };
    const Case cases[] = {
        // A return that starts the path: the next piece's near end is 9.
        {"return first", {P(0, 600, 900, 3), P(0, 0), P(2000, 0)}, 1, {{0, 9}}},
        // A return that ends the path: the piece before it has 9 at its far end.
        {"return last", {P(0, 0), P(2000, 0, 900, 3), P(2000, 600)}, 1, {{9, 0}}},
        // A return between two runs: 7 or 8 by the side the point beyond lies on.
        {"return between",
         {P(0, 0), P(2000, 0, 900, 3), P(2000, -100), P(4000, -100)},
         2,
         {{8, 0}, {0, 7}}},
        {"return between, other side",
         {P(0, 0), P(2000, 0, 900, 3), P(2000, 100), P(4000, 100)},
         2,
         {{7, 0}, {0, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        s = NewTestScene();
        Path(c.path);
        const OBJECT a = Article(worktop_);
        EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), c.pieces);
        const auto pieces = Pieces();
        ASSERT_EQ(pieces.size(), c.cuts.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(+pieces[i]->endCut[0], c.cuts[i].first) << i;
            EXPECT_EQ(+pieces[i]->endCut[1], c.cuts[i].second) << i;
        }
    }
}

TEST_F(PlaceAlong, ReturnVectorsGoToThePiecesBesideAReturn) {
    // Return at the end, 600 long, turning left of the run.
    Path({P(0, 0), P(2000, 0, 900, 3), P(2000, 600)});
    const OBJECT a = Article(worktop_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    const OBJECT* o = Pieces()[0];
    EXPECT_EQ(+o->ends[0].x, 0) << "next side first";
    EXPECT_EQ(+o->ends[0].y, 600);
    EXPECT_EQ(+o->ends[1].x, 0);
    EXPECT_EQ(+o->ends[1].y, 0);

    // Return at the start, seen from the run: it comes from 600 to the left.
    FreeTestScene(s);
    s = NewTestScene();
    Path({P(0, 600, 900, 3), P(0, 0), P(2000, 0)});
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    o = Pieces()[0];
    EXPECT_EQ(+o->ends[1].x, 0);
    EXPECT_EQ(+o->ends[1].y, -600);
    EXPECT_EQ(+o->ends[0].y, 0);
}

TEST_F(PlaceAlong, AReturnAtAnEndStandsAtItsOwnOverhang) {
    // Side overhang 30, no front overhang: a side return (kind 3) moves 30 out along the run.
    SetOverhangs(worktop_, 0, 30);
    Path({P(0, 0), P(2000, 0, 900, 3), P(2000, 600)});
    const OBJECT a = Article(worktop_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    Front f = SceneFront(Pieces()[0]);
    ExpectNear(f.end0, 2030, 0, "the run reaches the moved return");
    ExpectNear(f.end1, -30, 0, "the plain start takes the side overhang");
}

TEST_F(PlaceAlong, PlainAndFreeSegmentsMeetingAtARightAngle) {
    // With an end block for free ends, plain segments with nothing behind become free: a wall
    // behind the first segment, beyond the pieces' depth (600) but within an end block's depth
    // plus 300 mm, keeps it plain; the second is free.
    struct Case {
        const char* name;
        int32_t wallEnd;       // the wall runs along x = -750 from y = -500 to here
        int firstCut, secondCut; // the kinds of the two ends at the corner
    };
    const Case cases[] = {
        // Different kinds, no wall across either piece's reach past the corner: the plain one
        // covers the corner (kind 3), the free segment stops against it (kind 4).
        {"the wall behind the first segment only", 1500, 3, 4},
        // The wall runs on across the free piece's reach past the corner, cutting it back,
        // while nothing stands across the plain one's (it would run on past the free piece's
        // back): the free piece covers the corner.
        {"the wall across the free piece's reach", 2500, 4, 3},
    };
    WorktopBlock(1, "PT1");
    SyncCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        s = NewTestScene();
        const POINT3D w0{-750, -500, 0, 0}, w1{-750, c.wallEnd, 0, 0};
        ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &w0, &w1, 0, 100, 2500, 0), 0);
        const int walls = s->GetObjectNb();
        Path({P(0, 0), P(0, 2000), P(2000, 2000)});
        const OBJECT a = Article(worktop_);
        ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 2);
        const OBJECT* first = s->UseObject(walls);
        const OBJECT* second = s->UseObject(walls + 1);
        EXPECT_EQ(+first->subKind, 0);
        EXPECT_EQ(+second->subKind, 1) << "a free segment takes the block for free ends";
        EXPECT_EQ(+first->endCut[0], c.firstCut);
        EXPECT_EQ(+second->endCut[1], c.secondCut);
    }
}

TEST_F(PlaceAlong, AFreePieceIsMadeAgainAtTheDepthOfTheBlockForFreeEnds) {
    // Free ends only come 400 deep, plain pieces 600. A wall 650 behind the first segment keeps
    // it plain (within 400 + 300 mm) without touching its 600-deep piece; the second segment
    // has nothing behind it and is free. Where the wall runs on across the free piece's reach
    // past the corner, the free piece covers the corner, cut back by the wall, and the first
    // stops at the corner; where it does not, the free piece butts against the first, which
    // runs through it by its own depth (not twice: nothing stands across its end to cut it
    // back).
    const int freeBlock = Block(0x0004);
    Element(freeBlock, "PT1", 0, 3000, 400, 38);
    BLOCK* b = UseBlock(freeBlock);
    b->kind = OBJTYPE_PLANARTICLE;
    b->subKind = 1;
    b->minWidth = 1;
    b->maxWidth = 4000;
    SyncCalls();
    struct Case {
        const char* name;
        int32_t wallEnd;     // the wall runs along x = -650 from y = -500 to here
        int32_t plainLength; // 2000 along the segment, plus the reach on past the corner
        int freeCut;         // the free piece's end at the corner
        int32_t freeLength;  // 2000 along its segment, plus the reach on past the corner
    };
    const Case cases[] = {
        {"the wall behind the whole run", 2500, 2000, 3, 2000 + 650},
        {"the wall behind the first segment only", 1500, 2000 + 600, 4, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        s = NewTestScene();
        const POINT3D w0{-650, -500, 0, 0}, w1{-650, c.wallEnd, 0, 0};
        ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &w0, &w1, 0, 100, 2500, 0), 0);
        const int walls = s->GetObjectNb();
        Path({P(0, 0), P(0, 2000), P(2000, 2000)});
        const OBJECT a = Article(worktop_);
        ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 2)
            << "a free piece made at the plain depth finds no element of its block";
        const OBJECT* plain = s->UseObject(walls);
        const OBJECT* freePiece = s->UseObject(walls + 1);
        EXPECT_EQ(+plain->subKind, 0);
        EXPECT_EQ(+plain->size.x, c.plainLength);
        EXPECT_EQ(+plain->size.y, 600);
        EXPECT_EQ(+freePiece->subKind, 1);
        EXPECT_EQ(+freePiece->endCut[1], c.freeCut);
        EXPECT_EQ(+freePiece->size.x, c.freeLength);
        EXPECT_EQ(+freePiece->size.y, 400);
        EXPECT_EQ(+freePiece->pos.x, 2000);
        EXPECT_EQ(+freePiece->pos.y, 2400);
    }
}

// A run no slab holds, even without a corner to cover, is cut into the fewest pieces the slabs
// allow, meeting straight on, each joint at its even share of the run: a 4.2 m wall is common
// and the slabs stop at 4 m here (2 m in the second case). Each piece lies along its stretch of
// the run, the next path is laid too, and nothing is told.
TEST_F(PlaceAlong, ARunLongerThanTheLongestSlabIsJointedIntoTheFewestPieces) {
    struct Case {
        const char* name;
        int32_t longest, length;
        std::vector<int32_t> joints; // along the run, mm from its start
    };
    const Case cases[] = {{"4200 on slabs of 4000", 4000, 4200, {2100}},
                          {"6500 on slabs of 4000", 4000, 6500, {3250}},
                          {"9000 on slabs of 4000", 4000, 9000, {3000, 6000}},
                          {"3500 on slabs of 2000", 2000, 3500, {1750}},
                          {"4000 on slabs of 4000: one piece", 4000, 4000, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        s = NewTestScene();
        orvex::ClearMessageBoxLog();
        UseBlock(worktop_)->maxWidth = int16_t(c.longest);
        Path({P(0, 0), P(c.length, 0)}, 0);
        Path({P(10000, 0), P(11000, 0)}, 1);
        const OBJECT a = Article(worktop_);
        EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), int(c.joints.size()) + 2);
        const auto pieces = Pieces();
        ASSERT_EQ(pieces.size(), c.joints.size() + 2);
        std::vector<int32_t> ends = {0};
        ends.insert(ends.end(), c.joints.begin(), c.joints.end());
        ends.push_back(c.length);
        for (size_t k = 0; k + 1 < ends.size(); ++k) {
            SCOPED_TRACE("piece " + std::to_string(k));
            const Front f = SceneFront(pieces[k]);
            ExpectNear(f.end1, ends[k], 0, "near end");
            ExpectNear(f.end0, ends[k + 1], 0, "far end");
            EXPECT_LE(+pieces[k]->size.x, c.longest);
            // Straight on at a joint, the run's own ends uncut.
            EXPECT_EQ(+pieces[k]->endCut[1], k == 0 ? 0 : 1);
            EXPECT_EQ(+pieces[k]->endCut[0], k + 2 == ends.size() ? 0 : 1);
        }
        const Front other = SceneFront(pieces.back());
        ExpectNear(other.end1, 10000, 0, "the next path's piece");
        EXPECT_TRUE(orvex::MessageBoxLog().empty());
    }
}

// A sink the length of the run leaves nowhere for a joint: that run alone stays bare, every
// other run is laid, and the designer is told of each bare run once. Laid again (the desktop lays
// every worktop again after each drop) nothing more is told while the same runs stay bare; a run
// left bare anew is told; once forgotten, all are told again.
TEST_F(PlaceAlong, ARunNoJointFitsStaysBareTheOthersAreLaidAndItIsToldOnce) {
    UseBlock(worktop_)->maxWidth = 2000;
    // An article set into the worktop along nearly all of a 3.5 m run, and one along a 3 m run.
    std::vector<int> setIns;
    auto setIn = [&](int32_t x, int32_t y, int32_t w) {
        const int r = AddTestObject(s, 5000 + s->GetObjectNb());
        setIns.push_back(r);
        OBJECT* o = s->UseObject(r);
        o->kind = OBJTYPE_STANDARD;
        o->state |= kObjCatalogued;
        o->blockFlags |= 0x2000; // kept out of the collisions
        o->altitudeType = 1;
        o->pos = POINT3D{x, y, 910, 0};
        o->size = POINT3D{w, 400, 40, 0};
        o->mmPerUnit = 1.0;
        // Its plan entry, once the scene is built.
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        for (const int k : setIns)
            ASSERT_EQ(realentries::PutBoxPlanEntry(s, k), 1);
    };
    setIn(200, 100, 3100);
    Path({P(0, 0), P(3500, 0)}, 0);
    Path({P(10000, 0), P(11000, 0)}, 1);
    Path({P(20000, 0), P(23000, 0)}, 2);
    const OBJECT a = Article(worktop_);
    auto piecesLaid = [&] {
        std::vector<OBJECT*> out;
        for (OBJECT* o : Pieces())
            if (o->kind == OBJTYPE_PLANARTICLE) out.push_back(o);
        return out;
    };
    auto told = [] {
        std::vector<std::string> out;
        for (const orvex::MessageBoxRecord& m : orvex::MessageBoxLog())
            if (m.text.find("plan de travail") != std::string::npos) out.push_back(m.text);
        return out;
    };
    auto removePieces = [&] {
        for (int r = s->GetObjectNb() - 1; r >= 0; --r)
            if (s->UseObject(r)->kind == OBJTYPE_PLANARTICLE) s->RemoveObject(r);
    };
    orvex::ClearMessageBoxLog();
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 3);
    // The 3 m run jointed in two, the 1 m one whole; the 3.5 m one bare.
    std::vector<OBJECT*> pieces = piecesLaid();
    ASSERT_EQ(pieces.size(), 3u);
    ExpectNear(SceneFront(pieces[0]).end1, 10000, 0, "the 1 m run");
    ExpectNear(SceneFront(pieces[1]).end1, 20000, 0, "the 3 m run's first piece");
    ExpectNear(SceneFront(pieces[2]).end0, 23000, 0, "the 3 m run's second piece");
    std::vector<std::string> texts = told();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("3500 mm"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("2000 mm"), std::string::npos) << texts[0];

    // Laid again as after a drop: the same run bare, nothing told.
    orvex::ClearMessageBoxLog();
    removePieces();
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 3);
    EXPECT_EQ(piecesLaid().size(), 3u);
    EXPECT_TRUE(told().empty());

    // A sink along the 3 m run too: that run is told, the first is not again.
    setIn(20200, 100, 2600);
    orvex::ClearMessageBoxLog();
    removePieces();
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    EXPECT_EQ(piecesLaid().size(), 1u);
    texts = told();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("3000 mm"), std::string::npos) << texts[0];

    // Forgotten: both told again, one message each.
    orvex::ForgetToldBareRuns();
    orvex::ClearMessageBoxLog();
    removePieces();
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    EXPECT_EQ(told().size(), 2u);

    // The path alone: its segment bare, the answer 0, nothing laid.
    orvex::ClearMessageBoxLog();
    removePieces();
    EXPECT_EQ(orvex::PutWorktopsOnPath(s, &a, 0, 0, 0), 0);
    EXPECT_TRUE(piecesLaid().empty());
}

// ---- worktops: the ends of a run ----

TEST_F(PlaceAlong, AFreeEndTakesTheSideOverhangAClosedPathNone) {
    SetOverhangs(worktop_, 0, 30);
    const OBJECT a = Article(worktop_);
    Path({P(0, 0), P(2000, 0)});
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    Front f = SceneFront(Pieces()[0]);
    ExpectNear(f.end1, -30, 0, "start moved back");
    ExpectNear(f.end0, 2030, 0, "end moved on");

    FreeTestScene(s);
    s = NewTestScene();
    Path({P(0, 0), P(2000, 0), P(2000, 2000), P(0, 2000), P(0, 0)});
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 4);
    const auto pieces = Pieces();
    f = SceneFront(pieces[0]);
    ExpectNear(f.end1, 0, 0, "closed: the first point stays");
    f = SceneFront(pieces[3]);
    ExpectNear(f.end0, 0, 0, "closed: the last point stays");
    // Clockwise closed square (x then y): corners mitred, except the path's own start.
    EXPECT_EQ(+pieces[0]->endCut[1], 0);
    EXPECT_EQ(+pieces[3]->endCut[0], 0);
    EXPECT_EQ(+pieces[0]->endCut[0], 2);
    EXPECT_EQ(+pieces[1]->endCut[1], 2);
}

TEST_F(PlaceAlong, AnEndNextToAnObjectKeepsItsPlace) {
    SetOverhangs(worktop_, 0, 200);
    // A wall 150 mm beyond the run's end, across the line the probe follows 100 mm to the left.
    const POINT3D w0{2150, -1000, 0, 0}, w1{2150, 1000, 0, 0};
    ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &w0, &w1, 0, 100, 2500, 0), 0);
    const int walls = s->GetObjectNb();
    Path({P(0, 0), P(2000, 0)});
    const OBJECT a = Article(worktop_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    ASSERT_EQ(s->GetObjectNb(), walls + 1);
    const Front f = SceneFront(s->UseObject(walls));
    ExpectNear(f.end0, 2000, 0, "the end next to the wall stays");
    ExpectNear(f.end1, -200, 0, "the free start moves by the side overhang");
}

// A run of one segment whose whole front another unit stands against (a narrow unit left alone
// in a corner, the other leg's end unit across its front), kept by the contour as all that unit
// has, takes no front overhang: it would lie on that unit's top. Anything less keeps the
// overhang: the front half faced only (the contour drops nothing), nothing in front. With units
// beside both its ends the unit is not alone: the contour drops its faced front, the run of the
// units beside it turning over it.
TEST_F(PlaceAlong, ALoneUnitsFrontWithAUnitAcrossItTakesNoFrontOverhang) {
    struct Box {
        int32_t x, y, w, d;
    };
    struct Case {
        const char* what;
        std::vector<Box> others; // beside the lone unit, x 0 to 2000, y -600 to 0
        bool overhang;
        bool kept = true; // the front kept by the contour
    } const cases[] = {
        {"a unit across the whole front", {{-300, 0, 2600, 600}}, false},
        {"nothing in front", {}, true},
        {"a unit across half the front", {{1200, 0, 1100, 600}}, true},
        {"units beside both its ends",
         {{-300, 0, 2600, 600}, {-600, -600, 600, 600}, {2000, -600, 600, 600}},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeTestScene(s);
        s = NewTestScene();
        std::vector<int> units;
        for (const Box& b : c.others)
            units.push_back(UnitAt(b.x, b.y, b.w, b.d));
        const int lone = UnitAt(0, -600, 2000, 600);
        units.push_back(lone);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        for (const int u : units)
            ASSERT_EQ(realentries::PutBoxPlanEntry(s, u), 1);
        // The lone unit's front, the units' top: the contour that drops covered and faced edges.
        LIST edges;
        edges.Create(15, int(sizeof(CONTOUREDGE)));
        const CONTOUREDGE front{P(2000, 0, 900), P(0, 0, 900), lone, 1};
        ASSERT_TRUE(edges.AddItem(&front));
        ASSERT_EQ(orvex::BuildAutomaticContour(s, 0, 0, 4, INT32_MIN, INT32_MAX, &edges, 1), 1);
        edges.Destroy();
        ASSERT_EQ(s->NbPath(), 1);
        if (!c.kept) {
            EXPECT_EQ(s->PathNbPoint(0), 0);
            continue;
        }
        ASSERT_EQ(s->PathNbPoint(0), 2);
        const int before = s->GetObjectNb();
        const OBJECT a = Article(worktop_);
        ASSERT_EQ(orvex::PutWorktopsOnPath(s, &a, 0, 50, 0), 1);
        ASSERT_GT(s->GetObjectNb(), before);
        const Front f = SceneFront(s->UseObject(before));
        EXPECT_EQ(+f.end0.y, c.overhang ? 50 : 0);
        EXPECT_EQ(+f.end1.y, c.overhang ? 50 : 0);
    }
}

// ---- free segments ----

TEST_F(PlaceAlong, PlainSegmentsWithoutAWallBehindBecomeFree) {
    const int freeBlock = WorktopBlock(1, "PT1");
    SyncCalls();
    const OBJECT a = Article(worktop_);
    const POINT3D w0{0, 300, 0, 0}, w1{1500, 300, 0, 0};
    ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &w0, &w1, 0, 100, 2500, 0), 0);
    std::vector<POINT3D> pts = {P(0, 0), P(2000, 0), P(2000, -2000), P(2000, -2000)};
    orvex::MarkFreePathEnds(s, &a, pts.data(), 3);
    EXPECT_EQ(+pts[0].flags & 0xFF, 0) << "the wall lies behind the first segment";
    EXPECT_EQ(+pts[1].flags & 0xFF, 1) << "nothing behind the second";

    // Without an end block for free ends nothing is marked.
    UseBlock(freeBlock)->subKind = 0;
    pts = {P(0, 0), P(2000, 0), P(2000, -2000)};
    orvex::MarkFreePathEnds(s, &a, pts.data(), 3);
    EXPECT_EQ(+pts[1].flags & 0xFF, 0);
}

// ---- the front overhang ----

TEST_F(PlaceAlong, TheFrontOverhangIsAskedForTheFirstWorktopOfACatalogueOnly) {
    SetOverhangs(worktop_, 20, 0);
    const OBJECT a = Article(worktop_);
    Path({P(0, 0), P(2000, 0)});
    std::string caption, label;
    platform::ui::QueueDialogScript(
        "Dlg_Int2", DialogScript()
                        .Call([&](HWND d) {
                            char text[256] = "";
                            GetWindowTextA(d, text, sizeof text);
                            caption = text;
                            GetDlgItemTextA(d, 200, text, sizeof text);
                            label = text;
                            GetDlgItemTextA(d, 100, text, sizeof text);
                            EXPECT_STREQ(text, "20") << "the article's own overhang is proposed";
                        })
                        .Type(100, "40")
                        .PressButton(IDOK));
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    EXPECT_EQ(DialogCount(), 1);
    EXPECT_EQ(caption, "Tests");
    EXPECT_EQ(label, "Débord frontal :");
    // The path was offset by the answer: the front line moved 40 off the path.
    Front f = SceneFront(Pieces()[0]);
    EXPECT_EQ(std::abs(+f.end0.y), 40);
    EXPECT_EQ(+f.end0.y, +f.end1.y);

    // A second worktop of the same catalogue: no question, the article's own value.
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    EXPECT_EQ(DialogCount(), 1);
    f = SceneFront(Pieces()[1]);
    EXPECT_EQ(std::abs(+f.end0.y), 20);
}

TEST_F(PlaceAlong, TheKeptAnswerIsProposedWhileTheDefaultIsUnchanged) {
    const OBJECT a = Article(worktop_);
    auto ask = [&](int32_t value, const char* typed) {
        std::string shown;
        DialogScript script;
        script.Call([&](HWND d) {
            char text[64] = "";
            GetDlgItemTextA(d, 100, text, sizeof text);
            shown = text;
        });
        if (typed) script.Type(100, typed);
        script.PressButton(IDOK);
        platform::ui::QueueDialogScript("Dlg_Int2", script);
        EXPECT_EQ(orvex::AskFrontOverhang(s, &a, &value), 1);
        return std::make_pair(shown, value);
    };
    EXPECT_EQ(ask(20, "35"), std::make_pair(std::string("20"), 35));
    // Same catalogue, same default: the last answer is proposed and kept when accepted.
    EXPECT_EQ(ask(20, nullptr), std::make_pair(std::string("35"), 35));
    // Another default: it is proposed instead, and the new answer kept.
    EXPECT_EQ(ask(25, "60"), std::make_pair(std::string("25"), 60));
    EXPECT_EQ(ask(25, nullptr), std::make_pair(std::string("60"), 60));
    // Another catalogue starts from the default it brings.
    OBJECT other = a;
    std::memset(other.catalog, 0, sizeof other.catalog);
    std::memcpy(other.catalog, "OTHER", 5);
    int32_t v = 25;
    platform::ui::QueueDialogScript("Dlg_Int2", DialogScript().PressButton(IDOK));
    EXPECT_EQ(orvex::AskFrontOverhang(s, &other, &v), 1);
    EXPECT_EQ(v, 25);
    // Reset forgets the answer.
    orvex::ResetFrontOverhangAnswer();
    EXPECT_EQ(ask(25, nullptr), std::make_pair(std::string("25"), 25));
    // Bad input: nothing asked.
    EXPECT_EQ(orvex::AskFrontOverhang(s, nullptr, &v), 0);
    EXPECT_EQ(orvex::AskFrontOverhang(s, &a, nullptr), 0);
}

TEST_F(PlaceAlong, PlacedArticlesOfTheCatalogueStopTheQuestionOthersDoNot) {
    const OBJECT a = Article(worktop_);
    int32_t v = 10;
    // A deleted object, a constituent and an object of another catalogue do not count.
    AddTestObject(s, 1, kObjDeleted, "DEMO");
    AddTestObject(s, 2, kObjComponent, "DEMO");
    AddTestObject(s, 3, 0, "OTHER");
    platform::ui::QueueDialogScript("Dlg_Int2", DialogScript().PressButton(IDOK));
    EXPECT_EQ(orvex::AskFrontOverhang(s, &a, &v), 1);
    // A placed article of the catalogue, its name in another case.
    AddTestObject(s, 4, 0, "demo");
    EXPECT_EQ(orvex::AskFrontOverhang(s, &a, &v), 0);
    EXPECT_EQ(v, 10);
}

// ---- linear articles ----

TEST_F(PlaceAlong, AMitredCorniceAlongAnOpenPathGivesOnePiecePerSegment) {
    Path({P(0, 0), P(2000, 0), P(2000, 1500)});
    const auto before = PathPoints(0);
    const int paths = s->NbPath();
    const OBJECT a = Article(cornice_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 2);
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(+pieces[0]->size.x, 2000);
    EXPECT_EQ(+pieces[1]->size.x, 1500);
    EXPECT_NEAR(+pieces[0]->angle, 0, 1e-9);
    EXPECT_NEAR(+pieces[1]->angle, kPi / 2, 1e-9);
    // Outer ends square, inner ends mitred.
    EXPECT_NEAR(pieces[0]->cutAngle[0], kPi, 1e-9);
    EXPECT_EQ(+pieces[0]->endCut[0], 0);
    EXPECT_NEAR(pieces[1]->cutAngle[1], kPi, 1e-9);
    EXPECT_EQ(+pieces[1]->endCut[1], 0);
    EXPECT_NEAR(pieces[0]->cutAngle[1], 5 * kPi / 4, 1e-9);
    EXPECT_EQ(+pieces[0]->endCut[1], 2);
    EXPECT_NEAR(pieces[1]->cutAngle[0], 3 * kPi / 4, 1e-9);
    EXPECT_EQ(+pieces[1]->endCut[0], 2);
    // The temporary paths are gone and the store is as it was.
    EXPECT_EQ(s->NbPath(), paths);
    const auto after = PathPoints(0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(+after[i].x, +before[i].x);
        EXPECT_EQ(+after[i].y, +before[i].y);
    }
}

TEST_F(PlaceAlong, OffsetMitredPiecesStandOnTheOffsetPathAndKeepTheDrawnLengths) {
    Path({P(0, 0), P(2000, 0), P(2000, 1500)});
    SetOverhangs(cornice_, 30, 30);
    const OBJECT a = Article(cornice_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 2);
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(+pieces[0]->size.x, 2000) << "the length of the segment as drawn";
    EXPECT_EQ(+pieces[1]->size.x, 1500);
    EXPECT_EQ(std::abs(+pieces[0]->pos.y), 30) << "the piece starts on the offset path";
    EXPECT_EQ(std::abs(+pieces[1]->pos.x - 2000), 30);
}

TEST_F(PlaceAlong, AMitredCorniceAlongAClosedSquareIsMitredAtEveryEnd) {
    Path({P(0, 0), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 0)});
    const OBJECT a = Article(cornice_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 4);
    for (OBJECT* o : Pieces()) {
        EXPECT_EQ(+o->size.x, 1000);
        for (int e = 0; e < 2; ++e) {
            EXPECT_EQ(+o->endCut[e], 2) << e;
            // A right-angle mitre: the cut line lies at 45 degrees to the piece.
            const double line = std::fmod(o->cutAngle[e], kPi);
            EXPECT_TRUE(std::fabs(line - kPi / 4) < 1e-9 || std::fabs(line - 3 * kPi / 4) < 1e-9)
                << o->cutAngle[e];
        }
    }
}

TEST_F(PlaceAlong, MitredPiecesOutsideTheSizeLimitsAreLeftOut) {
    UseBlock(cornice_)->maxWidth = 1800;
    Path({P(0, 0), P(2000, 0), P(2000, 1500)});
    const OBJECT a = Article(cornice_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    EXPECT_EQ(+Pieces()[0]->size.x, 1500);
}

TEST_F(PlaceAlong, AnyOtherLinearArticleIsOneObjectAlongTheWholePath) {
    Path({P(0, 0), P(2000, 0), P(2000, 1500)});
    const auto before = PathPoints(0);
    SetOverhangs(plinth_, 30, 30);
    const OBJECT a = Article(plinth_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    // Offset while placing, put back afterwards.
    const auto after = PathPoints(0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(+after[i].x, +before[i].x);
        EXPECT_EQ(+after[i].y, +before[i].y);
    }
    int32_t n = 0;
    const auto* own = static_cast<const POINT3D*>(s->UseObjectExtraData(0, 0, &n));
    ASSERT_EQ(n, 3) << "the object follows the path";
    EXPECT_NE(+own[0].y, 0) << "the object's path is the offset one";
}

TEST_F(PlaceAlong, SegmentsOfKind4TakeTheLinearArticlesSecondOffset) {
    // First value 0: the path stays; second value 50: only the kind-4 segment moves.
    Path({P(0, 0), P(2000, 0, 900, 4), P(2000, 1500)});
    SetOverhangs(plinth_, 0, 50);
    const OBJECT a = Article(plinth_);
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1);
    int32_t n = 0;
    const auto* own = static_cast<const POINT3D*>(s->UseObjectExtraData(0, 0, &n));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(+own[0].x, 0);
    EXPECT_EQ(+own[0].y, 0);
    EXPECT_EQ(std::abs(+own[2].x - 2000), 50) << "the kind-4 segment moved across";
    EXPECT_EQ(+own[1].x, +own[2].x);
    // The scene's path is as it was.
    EXPECT_EQ(PathPoints(0)[2].x, 2000);
}

// ---- tiles ----

TEST_F(PlaceAlong, ATileWithFlag4IsOneObjectAtItsOwnPosition) {
    Path({P(0, 0, 0), P(1200, 0, 0), P(1200, 900, 0), P(0, 900, 0), P(0, 0, 0)});
    OBJECT a = Article(tile_);
    a.pos = POINT3D{400, 300, 0, 0};
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0x4), 1);
    EXPECT_EQ(+s->UseObject(0)->pos.x, 400);
    EXPECT_EQ(+s->UseObject(0)->pos.y, 300);
}

TEST_F(PlaceAlong, TilesFillTheGridOfThePath) {
    Path({P(0, 0, 0), P(1200, 0, 0), P(1200, 900, 0), P(0, 900, 0), P(0, 0, 0)});
    OBJECT a = Article(tile_);
    a.pos = POINT3D{0, 0, 0, 0};
    const int added = orvex::PutObjectOnPathes(s, &a, -1, -1, 0);
    EXPECT_EQ(added, 4 * 3);
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        EXPECT_EQ(s->UseObject(r)->pos.x % 300, 0);
        EXPECT_EQ(s->UseObject(r)->pos.y % 300, 0);
    }
}

TEST_F(PlaceAlong, ATileFromThePathsFirstEdgeTakesItsPlaceAndDirection) {
    const std::vector<POINT3D> square = {P(500, 500, 0), P(500, 1400, 0), P(-700, 1400, 0),
                                         P(-700, 500, 0), P(500, 500, 0)};
    Path(square);
    POINT2D size{};
    POINT3D first{};
    double angle = 0, slope = 0;
    int level = 0;
    ASSERT_EQ(POINT3D::Polygon_GetBoxPlacement(square.data(), int(square.size()), &size, &first,
                                               &angle, &slope, &level),
              1);
    ASSERT_EQ(level, 1);
    OBJECT a = Article(tile_);
    a.pos = POINT3D{9999, 9999, 120, 0};
    a.angle = 1.0;
    a.state |= kObjPlacedFromPath | kObjSelected;
    ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0x4), 1);
    const OBJECT* t = s->UseObject(0);
    EXPECT_EQ(+t->pos.x, +first.x);
    EXPECT_EQ(+t->pos.y, +first.y);
    EXPECT_EQ(+t->pos.z, 120) << "a level polygon leaves the altitude";
    EXPECT_NEAR(+t->angle, angle, 1e-9);
    EXPECT_FALSE(t->state & kObjSelected);
}

// Tiles laid in an elevation: the camera looks along +y at the wall face y = 1000.
TEST_F(PlaceAlong, TilesOfAWallFaceLaidInElevationComeOutAsTheCameraSeesThem) {
    // The same 1200 x 900 face drawn both ways: its normal toward the camera, or away from it
    // (toward the depth of the elevation).
    const std::vector<POINT3D> facing = {P(0, 1000, 0), P(1200, 1000, 0), P(1200, 1000, 900),
                                         P(0, 1000, 900), P(0, 1000, 0)};
    const std::vector<POINT3D> away = {P(0, 1000, 0), P(0, 1000, 900), P(1200, 1000, 900),
                                       P(1200, 1000, 0), P(0, 1000, 0)};
    struct Tile {
        int32_t x, y, z;
        double angle;
    };
    auto lay = [&](const std::vector<POINT3D>& path, bool elevation, uint32_t state) {
        FreeTestScene(s);
        s = NewTestScene();
        if (elevation) {
            s->viewMode = 1;
            SetAxisElevation(s->store3D.elevation, 4000, 1000, 2500);
        }
        Path(path);
        OBJECT a = Article(tile_);
        a.pos = POINT3D{0, 1000, 0, 0};
        a.state |= state;
        EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 12);
        std::vector<Tile> out;
        for (OBJECT* t : Pieces())
            out.push_back({t->pos.x, t->pos.y, t->pos.z, t->angle});
        return out;
    };
    auto text = [](const std::vector<Tile>& tiles) {
        std::string out;
        for (const Tile& t : tiles)
            out += "(" + std::to_string(t.x) + ", " + std::to_string(t.y) + ", " +
                   std::to_string(t.z) + ", " + std::to_string(t.angle) + ") ";
        return out;
    };

    // Seen from the camera the face is filled from its lower left corner: four columns of
    // three tiles, the tiles' own x along the face.
    const std::vector<Tile> seen = lay(away, true, 0);
    ASSERT_EQ(seen.size(), 12u);
    std::vector<Tile> expected;
    for (int32_t x = 0; x < 1200; x += 300)
        for (int32_t z = 0; z < 900; z += 300)
            expected.push_back({x, 1000, z, 0.0});
    EXPECT_EQ(text(seen), text(expected));
    // The face drawn toward the camera is turned round first and gives the same tiles.
    EXPECT_EQ(text(lay(facing, true, 0)), text(expected));
    // In plan nothing is turned: the face drawn toward the camera is filled from the other
    // side, its cells running back from x = 1200.
    const std::vector<Tile> plan = lay(facing, false, 0);
    ASSERT_EQ(plan.size(), 12u);
    EXPECT_NE(text(plan), text(expected));
    EXPECT_EQ(+plan[0].x, 1200);

    // A tile placed from the path's first edge takes the box of the turned face's first edge:
    // the face's first point (its lower left corner) and the box's slope, level here, so that
    // the tiles are those of the camera's grid whichever way the face was drawn.
    for (const auto* path : {&away, &facing}) {
        SCOPED_TRACE(path == &away ? "first edge, drawn away" : "first edge, drawn toward");
        EXPECT_EQ(text(lay(*path, true, kObjPlacedFromPath)), text(expected));
    }
}

// ---- paths ----

TEST_F(PlaceAlong, PathsInsideAnotherAndPathsUnderTwoPointsAreNotUsed) {
    // Path 0 the outer square, path 1 inside it, path 2 one point only.
    Path({P(0, 0), P(3000, 0), P(3000, 3000), P(0, 3000), P(0, 0)}, 0);
    Path({P(1000, 1000), P(2000, 1000), P(2000, 2000), P(1000, 2000), P(1000, 1000)}, 1);
    Path({P(5000, 5000)}, 2);
    const OBJECT a = Article(plinth_);
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, -1, 0), 1) << "only the outer path";
    // Naming the inner path puts the article along the outer one.
    EXPECT_EQ(orvex::PutObjectOnPathes(s, &a, -1, 1, 0), 1);
    int32_t n = 0;
    const auto* own = static_cast<const POINT3D*>(s->UseObjectExtraData(1, 0, &n));
    ASSERT_GE(n, 5);
    EXPECT_EQ(+own[1].x, 3000);
    EXPECT_EQ(orvex::PutObjectOnPathes(s, nullptr, -1, -1, 0), 0);
}

TEST_F(PlaceAlong, TheAltitudeComesFromThePathWhenAskedOrBuiltForAnOutline) {
    struct Case {
        const char* name;
        int altitudeSource;
        int16_t pathFlags; // -1: a drawn path
        bool elevation;
        std::vector<POINT3D> path;
        int32_t z;
        int altitudeType;
    };
    const Case cases[] = {
        {"drawn path, no source", -1, -1, false, {P(0, 0, 1400), P(2000, 0, 1400)}, 0, 1},
        {"altitude source", 0, -1, false, {P(0, 0, 1400), P(2000, 0, 1400)}, 1400, 0},
        {"built for an outline", -1, 0x10, false, {P(0, 0, 1400), P(2000, 0, 1400)}, 1400, 0},
        {"built, hanging", -1, 0x11, false, {P(0, 0, 2100), P(2000, 0, 2100)}, 2100, 1},
        // In an elevation a sloping path sets the article on it.
        {"elevation, sloping", -1, -1, true, {P(0, 0, 1400), P(2000, 0, 1600)}, 0, 0},
        {"elevation, level", -1, -1, true, {P(0, 0, 1400), P(2000, 0, 1400)}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        s = NewTestScene();
        if (c.pathFlags >= 0) {
            ASSERT_EQ(s->NewPathWithFlags(c.pathFlags, 0), 1);
        }
        if (c.elevation) s->store3D.flags |= kStoreParallel;
        Path(c.path);
        OBJECT a = Article(plinth_);
        a.pos.z = 0;
        a.altitudeType = 1;
        ASSERT_EQ(orvex::PutObjectOnPathes(s, &a, c.altitudeSource, -1, 0), 1);
        EXPECT_EQ(+s->UseObject(0)->pos.z, +c.z);
        EXPECT_EQ(+s->UseObject(0)->altitudeType, c.altitudeType);
    }
}

TEST_F(PlaceAlong, PutCatalogObjectComesHereWhenAskedToPlaceAlongPaths) {
    Path({P(0, 0), P(2000, 0), P(2000, 1500)});
    const OBJECT a = Article(cornice_);
    EXPECT_EQ(orvex::PutCatalogObject(s, &a, -1, -1, 0x1), 2);
}

} // namespace
