// Object paths: the copy of a path an object keeps (extra data key 0), how it is given,
// compared, clipped and prepared for building, the plan outlines, the objects sharing a path
// and the finishes kept as text around saving.
#include "../scene/path_store_scene.h"
#include "../scene/point_lists.h"
#include "../scene/scene_test_util.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_update.h"
#include "tests/support/real_entries.h"
#include "engine/base/file.h"
#include "engine/base/hooks.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "platform/user/ui_driver.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ui::EventKind;

// Every object made here is 600 wide, 300 deep and 40 high unless a test changes it. Later
// expectations rest on these numbers: a linear placed at x 1000 ends at 1600, and outline corners
// fall on 0, 600 and plus or minus 300.
OBJECT PathObject(int kind, int32_t x = 0, int32_t y = 0) {
    OBJECT o = SystemTestObject(kind, x, y, 600, 300);
    o.size.z = 40;
    return o;
}

// Rebuilds are detected indirectly. A test puts a mark in the object's plan entry, makes a call
// and looks whether the mark survived, so a stored path and a rebuilt drawing can be checked apart
// from each other.
class ObjectPaths : public PathStoreScene {
  protected:
    // The recorded user-interface events live outside the fixture, so they are cleared on both
    // sides of a test; otherwise Boxes() would count message boxes raised by an earlier one.
    void SetUp() override {
        PathStoreScene::SetUp();
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        platform::ui::ClearEvents();
        PathStoreScene::TearDown();
    }
    // Adds and builds. Add alone leaves the object without a plan entry, and Mark needs one, so
    // tests that watch for a rebuild start from here.
    int Put(const OBJECT& o) {
        const int rank = Add(o);
        EXPECT_EQ(orvex::UpdateObject(s, rank, 0), rank);
        return rank;
    }
    int Boxes() const {
        int n = 0;
        for (const auto& e : platform::ui::Events())
            n += e.kind == EventKind::MessageBox;
        return n;
    }
    // Each scene path is one cluster, so the path added last has the index count - 1. Call it
    // straight after AddPath; with no path in the scene it gives -1, the index the tests pass when
    // they hand over their own points.
    int32_t LastPath() const {
        return reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters))->clusters.count - 1;
    }
    // A mark put in an object's plan entry, which no build makes: a rebuild takes it away.
    void Mark(int rank) { ASSERT_EQ(realentries::AddEndMark(s, rank), 1); }
    bool Marked(int rank) const { return realentries::HasEndMark(s, rank); }
};

// ---- copies of the path ----

TEST_F(ObjectPaths, ALinearGivenAnEmptyScenePathTakesThePathOfItsCuts) {
    OBJECT linear = PathObject(OBJTYPE_LINEAR, 1000, 2000);
    linear.subKind = 2;
    linear.pos.z = 720;
    const int rank = Add(linear);
    // A null list together with an index means "take that path of the scene". Path 0 has no points
    // here, so the run comes from the object itself: from its position (1000, 2000, 720) along its
    // 600 width to (1600, 2000).
    ASSERT_EQ(orvex::SetObjectPathFromPoints(s, rank, nullptr, 0), 1);
    const auto p = Stored(rank);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(+p[0].x, 1000);
    EXPECT_EQ(+p[0].y, 2000);
    EXPECT_EQ(+p[0].z, 720);
    EXPECT_EQ(+p[1].x, 1600) << "the run is as long as the article";
    EXPECT_EQ(+p[1].y, 2000);

    // A plan article of kind 5 has no such fallback: nothing is stored.
    const int plan = Add(PathObject(OBJTYPE_PLANARTICLE));
    EXPECT_EQ(orvex::SetObjectPathFromPoints(s, plan, nullptr, 0), 0);
    EXPECT_TRUE(Stored(plan).empty());
    // No object has rank 42 in this scene, so the call must return 0 rather than reach past the
    // object list.
    EXPECT_EQ(orvex::SetObjectPathFromPoints(s, 42, nullptr, 0), 0);
}

TEST_F(ObjectPaths, ASlopingPathAsksWhetherItShouldBeLevel) {
    // The two near-limit cases bracket the rule. A rise of 20 over 1000 is about one degree and
    // still asks; a rise of 1000 over 20 is about 89 degrees and counts as upright, so it does
    // not.
    struct Case {
        const char* what;
        std::vector<POINT3D> points;
        int viewMode;
        bool asked;
    };
    // Rising toward +y, toward -y and toward -x (normals with negative plan parts), the
    // same drawn the other way round (normal pointing down), upright and level.
    const std::vector<Case> cases = {
        {"rising toward +y",
         {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 1000, 500, 0}, {0, 1000, 500, 0}},
         0,
         true},
        {"rising toward -y",
         {{0, 0, 500, 0}, {1000, 0, 500, 0}, {1000, 1000, 0, 0}, {0, 1000, 0, 0}},
         0,
         true},
        {"rising toward -x",
         {{0, 0, 500, 0}, {1000, 0, 0, 0}, {1000, 1000, 0, 0}, {0, 1000, 500, 0}},
         0,
         true},
        {"normal down",
         {{0, 1000, 500, 0}, {1000, 1000, 500, 0}, {1000, 0, 0, 0}, {0, 0, 0, 0}},
         0,
         true},
        {"barely sloping",
         {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 1000, 20, 0}, {0, 1000, 20, 0}},
         0,
         true},
        {"nearly upright",
         {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 20, 1000, 0}, {0, 20, 1000, 0}},
         0,
         false},
        {"upright", {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 0, 800, 0}, {0, 0, 800, 0}}, 0, false},
        {"level", Square(0, 0, 1000, 300), 0, false},
        {"in elevation",
         {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 1000, 500, 0}, {0, 1000, 500, 0}},
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->viewMode = c.viewMode;
        // Both answers are tried on every case. Where no question is expected the answer plays no
        // part, and both rounds must store the points unchanged.
        for (const int answer : {orvex::kIdNo, orvex::kIdYes}) {
            platform::ui::ClearEvents();
            const int rank = Add(PathObject(OBJTYPE_PLANARTICLE));
            // An answer is queued only where a box is expected, so none is left waiting for a
            // later case.
            if (c.asked) platform::ui::QueueMessageBoxAnswer(answer);
            // The list and the object are made anew for each answer, so the second round starts
            // from the original slope even if the first one levelled its list.
            PointList given(c.points);
            ASSERT_EQ(orvex::SetObjectPathFromPoints(s, rank, &given, -1), 1);
            EXPECT_EQ(Boxes(), c.asked ? 1 : 0);
            const auto p = Stored(rank);
            ASSERT_EQ(p.size(), c.points.size());
            if (c.asked && answer == orvex::kIdYes) {
                // The level is that of the first point, not the lowest or the average. For "rising
                // toward -y" the z values are 500, 500, 0, 0, and all four must end at 500.
                for (const POINT3D& q : p)
                    EXPECT_EQ(+q.z, +c.points[0].z) << "every point takes the first one's z";
            } else {
                EXPECT_TRUE(SamePoints(p, c.points)) << "the path is stored as it is";
            }
            if (c.asked) {
                const platform::ui::Event* box = platform::ui::LastEvent(EventKind::MessageBox);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->text, "Le gabarit doit-il être horizontal ?");
            }
        }
    }
    s->viewMode = 0;
}

TEST_F(ObjectPaths, AnObjectThatHadAPathIsRebuiltOnANewOne) {
    const int rank = Put(PathObject(OBJTYPE_PLANNINGAREA));
    PointList first(Square(0, 0, 1000));
    // The mark goes in before the first path is stored and must outlive that call. It is still
    // there for the second call, which finds a path already kept and therefore rebuilds.
    Mark(rank);
    ASSERT_EQ(orvex::SetObjectPathFromPoints(s, rank, &first, -1), 1);
    EXPECT_TRUE(Marked(rank)) << "no path before: no rebuild";
    PointList second(Square(0, 0, 2000));
    ASSERT_EQ(orvex::SetObjectPathFromPoints(s, rank, &second, -1), 1);
    EXPECT_FALSE(Marked(rank)) << "rebuilt";
    EXPECT_GT(+s->store2D.layer0.GetClusterNb(rank, 0), 0);
    EXPECT_TRUE(SamePoints(Stored(rank), second.Points()));

    // A failing rebuild makes the result 0 after the path was stored: an object beyond the
    // entries of the stores cannot be built.
    const int unbuilt = Add(PathObject(OBJTYPE_PLANNINGAREA));
    // Entries are built in rank order without gaps. The store holds entries only up to the rank
    // before "unbuilt", so "beyond" is one rank too far and building it would leave a hole.
    const int beyond = Add(PathObject(OBJTYPE_PLANNINGAREA));
    ASSERT_EQ(+s->store2D.GetEntryNb(), unbuilt);
    // The object needs an earlier path, since without one no rebuild is tried and the failure
    // would not show.
    Store(beyond, Square(0, 0, 1000));
    PointList third(Square(0, 0, 3000));
    EXPECT_EQ(orvex::SetObjectPathFromPoints(s, beyond, &third, -1), 0);
    EXPECT_TRUE(SamePoints(Stored(beyond), third.Points()));
    EXPECT_EQ(+s->store2D.GetEntryNb(), unbuilt) << "nothing built out of step";
}

TEST_F(ObjectPaths, ScenePathsAreTakenAsTheyAre) {
    const auto square = Square(100, 100, 800, 50);
    ASSERT_EQ(s->AddPath(nullptr, square.data(), 4), 1);
    const int rank = Add(PathObject(OBJTYPE_PLAN));
    // The null list selects the scene path by its index; the points arrive with their own z of 50,
    // not the object's altitude.
    ASSERT_EQ(orvex::SetObjectPathFromPoints(s, rank, nullptr, LastPath()), 1);
    EXPECT_TRUE(SamePoints(Stored(rank), square));
}

TEST_F(ObjectPaths, AWallSeenInElevationTakesTheHeightOfItsPath) {
    OBJECT wall = PathObject(OBJTYPE_WALL);
    wall.pos.z = 100;
    wall.size.z = 2500;
    wall.wallHeight = 2500;
    const int rank = Put(wall);
    s->viewMode = 1;
    // The height is taken over only by the wall whose id the elevation names, so this must be set
    // before the path is given.
    s->elevationFromId = s->UseObject(rank)->id;
    // The top is uneven on purpose: 2200 at one end and 1900 at the other. The highest point
    // decides, so the height is 2200 - 100 = 2100, and size.z and wallHeight must both follow.
    PointList given({{0, 0, 100, 0}, {3000, 0, 100, 0}, {3000, 0, 2200, 0}, {0, 0, 1900, 0}});
    Mark(rank);
    ASSERT_EQ(orvex::SetObjectPathFromPoints(s, rank, &given, -1), 1);
    EXPECT_EQ(+s->UseObject(rank)->size.z, 2100) << "highest z less the bottom altitude";
    EXPECT_EQ(+s->UseObject(rank)->wallHeight, 2100);
    EXPECT_EQ(+s->elevationFromId, +s->UseObject(rank)->id);
    EXPECT_FALSE(Marked(rank)) << "a wall is always rebuilt";

    // Another wall than the one the elevation was set from keeps its height.
    const int other = Put(wall);
    // The elevation still names the first wall, so the same points leave this one at 2500.
    ASSERT_EQ(orvex::SetObjectPathFromPoints(s, other, &given, -1), 1);
    EXPECT_EQ(+s->UseObject(other)->size.z, 2500);
    s->viewMode = 0;
}

// ---- comparing before storing ----

TEST_F(ObjectPaths, TheSamePointsWithoutForceRebuildNothing) {
    const int rank = Put(PathObject(OBJTYPE_PLANNINGAREA));
    const auto square = Square(0, 0, 1000);
    Store(rank, square);
    Mark(rank);
    // The last argument is the force flag. With 0 the given points are compared with the stored
    // ones, and equal points return 1 without touching the drawing.
    EXPECT_EQ(orvex::SetObjectPathIfChanged(s, rank, square.data(), 4, 0), 1);
    EXPECT_TRUE(Marked(rank)) << "nothing changed, nothing rebuilt";

    EXPECT_EQ(orvex::SetObjectPathIfChanged(s, rank, square.data(), 4, 1), 1);
    EXPECT_FALSE(Marked(rank)) << "forced";

    // A change in z alone, or in the flag word, is a change.
    for (int what = 0; what < 3; ++what) {
        // Each round starts from the stored square and changes one thing: the z of one point, the
        // flag word of one point, or the number of points, 3 instead of 4.
        auto changed = square;
        if (what == 0) changed[2].z = 1;
        if (what == 1) changed[3].SetProps(kPoint3DSelected);
        if (what == 2) changed.pop_back();
        // The previous rebuild took the mark away, so it is put back before each round.
        Mark(rank);
        EXPECT_EQ(orvex::SetObjectPathIfChanged(s, rank, changed.data(), int(changed.size()), 0),
                  1);
        EXPECT_FALSE(Marked(rank)) << what;
        EXPECT_TRUE(SamePoints(Stored(rank), changed)) << what;
        // Puts the original square back, so that the next round differs from the stored path by
        // its own change alone.
        Store(rank, square);
    }
    EXPECT_EQ(orvex::SetObjectPathIfChanged(s, rank, nullptr, 4, 0), 0);
    EXPECT_EQ(orvex::SetObjectPathIfChanged(s, 77, square.data(), 4, 0), 0);
}

// ---- clipping ----

TEST_F(ObjectPaths, ClippingKeepsTheOverlapAtTheFirstPointsAltitude) {
    const int none = Add(PathObject(OBJTYPE_PLAN));
    // The window covers x 500 to 1500 and y -500 to 500. Against a square from 0 to 1000 the
    // overlap is x 500 to 1000 and y 0 to 500, which are the bounds checked below.
    const POINT2D window[4] = {{500, -500}, {1500, -500}, {1500, 500}, {500, 500}};
    EXPECT_EQ(orvex::ClipObjectPath(s, none, window, 4), 1) << "no path: nothing to do";
    EXPECT_TRUE(Stored(none).empty());

    const int rank = Add(PathObject(OBJTYPE_PLAN));
    Store(rank, Square(0, 0, 1000, 90));
    EXPECT_NE(orvex::ClipObjectPath(s, rank, window, 4), 0);
    const auto p = Stored(rank);
    // Only a minimum is asked for, so a result that repeats its first point at the end passes as
    // well.
    ASSERT_GE(p.size(), 4u);
    for (const POINT3D& q : p) {
        EXPECT_GE(+q.x, 500);
        EXPECT_LE(+q.x, 1000);
        EXPECT_GE(+q.y, 0);
        EXPECT_LE(+q.y, 500);
        EXPECT_EQ(+q.z, 90);
    }

    // Disjoint: the path stays.
    const POINT2D far[4] = {{5000, 5000}, {6000, 5000}, {6000, 6000}, {5000, 6000}};
    const auto before = Stored(rank);
    orvex::ClipObjectPath(s, rank, far, 4);
    EXPECT_TRUE(SamePoints(Stored(rank), before));
}

// ---- sharing a path ----

TEST_F(ObjectPaths, ATileSharingItsPathIsPutAgainAlongTheNewPath) {
    const auto square = Square(0, 0, 1000);
    // The three tiles share a path because their stored points are equal; each keeps its own copy.
    // Changing one of them therefore has to find the others by comparing points.
    int tiles[3];
    for (int& t : tiles) {
        t = Add(PathObject(OBJTYPE_TILE));
        Store(t, square);
    }
    const int apart = Add(PathObject(OBJTYPE_TILE));
    Store(apart, Square(5000, 0, 1000));
    const auto bigger = Square(0, 0, 2000);
    ASSERT_EQ(s->AddPath(nullptr, bigger.data(), 4), 1);

    // The path is applied to the middle tile only, yet all three old tiles must be deleted, those
    // before and after it included. The tile whose square lies elsewhere stays.
    orvex::ApplyPathToObject(s, tiles[1], LastPath());
    for (const int t : tiles)
        EXPECT_TRUE(s->UseObject(t)->state & kObjDeleted) << t;
    EXPECT_FALSE(s->UseObject(apart)->state & kObjDeleted);

    // Without any path there is nothing to put it along: nothing is removed.
    OBJECT lone = PathObject(OBJTYPE_TILE);
    const int keep = Add(lone);
    Store(keep, Square(9000, 0, 100));
    // Index 999 names no path. The call has to find that out before it deletes anything, or the
    // tile would be lost with nothing put in its place.
    EXPECT_EQ(orvex::ApplyPathToObject(s, keep, 999), 0);
    EXPECT_FALSE(s->UseObject(keep)->state & kObjDeleted);
}

// ---- the path prepared for building ----

TEST_F(ObjectPaths, BuildPointsOfAPlanArticleAreClosedAndClockwise) {
    const int none = Add(PathObject(OBJTYPE_PLAN));
    PlanList plan;
    PointList space;
    // An object without a path is no failure: the result is 1 and both lists come back empty, so
    // callers must look at the count.
    EXPECT_EQ(orvex::GetObjectPathPoints(s, none, 0, &plan, &space), 1);
    EXPECT_EQ(+plan.count, 0);
    EXPECT_EQ(+space.count, 0);

    // Counterclockwise and open, level at 300.
    const int rank = Add(PathObject(OBJTYPE_PLAN));
    // Four open points become five, the first repeated at the end. The z of 300 shared by all of
    // them gives way to the 900 passed in.
    Store(rank, Square(0, 0, 1000, 300));
    ASSERT_EQ(orvex::GetObjectPathPoints(s, rank, 900, &plan, &space), 1);
    const auto p = plan.Points();
    const auto q = space.Points();
    ASSERT_EQ(p.size(), 5u);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(+p.front().x, +p.back().x);
    EXPECT_EQ(+p.front().y, +p.back().y);
    EXPECT_TRUE(POINT2D::Polygon_IsClockwise(p.data(), 5));
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(+q[i].x, +p[i].x) << "the level 3D list is reversed with the plan";
        EXPECT_EQ(+q[i].y, +p[i].y);
        EXPECT_EQ(+q[i].z, 900) << "a level path takes the given z";
    }

    // A linear keeps its run open; a sloping run keeps its own z.
    const int linear = Add(PathObject(OBJTYPE_LINEAR));
    // Only the last point is raised, so the run is not level and the 900 passed in is ignored: the
    // heights stay 0 and 400. Three points in, three out, with no closing point.
    Store(linear, {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 1000, 400, 0}});
    PlanList lp;
    PointList lq;
    ASSERT_EQ(orvex::GetObjectPathPoints(s, linear, 900, &lp, &lq), 1);
    ASSERT_EQ(lq.count, 3);
    EXPECT_EQ(+lq.Points()[2].z, 400);
    EXPECT_EQ(+lq.Points()[0].z, 0);
}

TEST_F(ObjectPaths, APlanArticleStartsWithTheEdgeNearestItsAngle) {
    OBJECT o = PathObject(OBJTYPE_PLANARTICLE);
    o.angle = M_PI / 2;
    const int rank = Add(o);
    // Clockwise: (0,0) (0,1000) (2000,1000) (2000,0).
    Store(rank, {{0, 0, 0, 0}, {0, 1000, 0, 0}, {2000, 1000, 0, 0}, {2000, 0, 0, 0}, {0, 0, 0, 0}});
    PlanList plan;
    PointList space;
    ASSERT_EQ(orvex::GetObjectPathPoints(s, rank, 50, &plan, &space), 1);
    const auto p = plan.Points();
    ASSERT_EQ(p.size(), 5u);
    // When the starting edge moves, the closing point has to move with it, or the outline would no
    // longer end where it begins.
    EXPECT_EQ(+p[0].x, +p[4].x);
    EXPECT_EQ(+p[0].y, +p[4].y);
    EXPECT_EQ(+p[0].x, +p[1].x) << "the first edge runs along y, as the article's angle";
    ASSERT_EQ(space.count, 5);
    for (const POINT3D& q : space.Points())
        EXPECT_EQ(+q.z, 50);
}

TEST_F(ObjectPaths, AnUprightPlanGivesARectangleOfItsHeight) {
    OBJECT o = PathObject(OBJTYPE_PLAN);
    o.size.z = 250;
    const int rank = Add(o);
    // Seen in plan this face is a single line from (0,0) to (300,400), whose length is 500. The
    // rectangle's other side is the object's 250, not the 800 the path itself rises.
    Store(rank, {{0, 0, 0, 0}, {300, 400, 0, 0}, {300, 400, 800, 0}, {0, 0, 800, 0}});
    PlanList plan;
    PointList space;
    ASSERT_EQ(orvex::GetObjectPathPoints(s, rank, 0, &plan, &space), 1);
    const auto p = plan.Points();
    ASSERT_EQ(p.size(), 4u);
    // The result is four points without a closing one: the side from point 0 to point 3 is the
    // width, from 0 to 1 the height. Whole-number coordinates on a slanted line round, hence the
    // tolerance of 1.5.
    const double w = std::hypot(double(p[3].x) - p[0].x, double(p[3].y) - p[0].y);
    const double h = std::hypot(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y);
    EXPECT_NEAR(w, 500, 1.5) << "the diagonal of the plan box";
    EXPECT_NEAR(h, 250, 1.5) << "the object's height";
}

// ---- plan outlines ----

TEST_F(ObjectPaths, OutlineIn3DStandsAtTheBottomAltitude) {
    OBJECT o = PathObject(OBJTYPE_STANDARD, 0, 0);
    o.pos.z = 850;
    // The position marks the top of an object of this altitude type, so its bottom lies at 850 -
    // 700 = 150, with or without the footprint.
    o.altitudeType = ALTITUDETYPE_UNDER;
    o.size.z = 700;
    const int rank = Add(o);
    for (const int footprint : {0, 1}) {
        PointList out;
        ASSERT_EQ(orvex::GetObjectOutline3D(s, rank, &out, footprint), 1);
        ASSERT_EQ(out.count, 5);
        for (const POINT3D& q : out.Points())
            EXPECT_EQ(+q.z, 150) << footprint;
    }
}

TEST_F(ObjectPaths, AWorktopOfSubKindTwoTakesItsMiddlePointAsFrontCuts) {
    OBJECT o = PathObject(OBJTYPE_PLANARTICLE, 0, 0);
    o.subKind = 2;
    const int rank = Add(o);
    ASSERT_EQ(orvex::SetObjectPathFromOutline(s, rank), 1);
    const auto p = Stored(rank);
    ASSERT_EQ(p.size(), 5u);
    const OBJECT* w = s->UseObject(rank);
    // The middle of the five outline points is the corner opposite the first. The second cut holds
    // the same two numbers swapped: a corner (600, 300) would give (600, 300) and (300, 600).
    const POINT2D a = w->frontCut[0], b = w->frontCut[1];
    EXPECT_EQ(+a.x, +b.y);
    EXPECT_EQ(+a.y, +b.x);
    EXPECT_TRUE((a.x == 0 || a.x == 600) && (a.y == 0 || a.y == 300 || a.y == -300))
        << a.x << "," << a.y << ": a corner in the object's own frame";
    EXPECT_FALSE(a.x == 0 && a.y == 0) << "the middle point, not the first";

    // With the footprint flag the front cuts are left alone.
    OBJECT f = o;
    f.state |= 0x200;
    // Values no outline corner of this object could produce, so any overwriting would show. The
    // path itself is still stored with its five points.
    f.frontCut[0] = {7, 8};
    const int other = Add(f);
    ASSERT_EQ(orvex::SetObjectPathFromOutline(s, other), 1);
    EXPECT_EQ(+s->UseObject(other)->frontCut[0].x, 7);
    EXPECT_EQ(Stored(other).size(), 5u);
}

// ---- finishes as text ----

TEST_F(ObjectPaths, FinishesTextIsKeptWhenItCannotBeBuilt) {
    OBJECT o = PathObject(OBJTYPE_STANDARD);
    // Names a catalogue that is not loaded, so the finishes cannot be turned into text again and
    // the text already under key 7 is all there is to keep.
    std::memcpy(o.catalog, "NOPE", 4);
    o.blockFlags = 0x40;
    const int rank = Add(o);
    const char loaded[] = "12!A:1!";
    // The size includes the terminating zero: 7 characters and the zero make 8 bytes. The
    // comparison below uses the same length, so a lost zero would fail it.
    ASSERT_EQ(s->SetObjectExtraData(rank, 7, loaded, int(sizeof loaded)), 1);
    EXPECT_EQ(s->StoreObjectsFinishesText(), 1);
    int32_t n = 0;
    const char* kept = static_cast<const char*>(s->UseObjectExtraData(rank, 7, &n));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept, size_t(n)), std::string(loaded, sizeof loaded))
        << "no catalogue: the text it was loaded with stays";

    // A text without its terminating zero (a damaged file) is read within its length.
    const char cut[3] = {'1', '!', 'x'};
    // Three bytes with no zero among them. The stored length is the only limit, and reading on to
    // a terminator would run past the data.
    ASSERT_EQ(s->SetObjectExtraData(rank, 7, cut, 3), 1);
    EXPECT_EQ(s->RestoreObjectsFinishesText(), 1);
}

} // namespace
