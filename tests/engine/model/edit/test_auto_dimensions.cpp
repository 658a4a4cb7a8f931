// Automatic dimensions: the chains of a wall by level, a standard object's own dimensions, the
// lookup, creation, hiding and refitting of one automatic dimension, the plan and elevation
// updates, and the command that dimensions a selection.
#include "../scene/scene_test_util.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/dimension_chains.h"
#include "engine/model/edit/elevation_dimensions.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/selection_dimensions.h"
#include "engine/model/view/scene_views.h"
#include "pick_fixture.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point2d.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/draw/observer.h"
#include "tests/support/real_entries.h"
#include "engine/model/estimate/estimate_headings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAuto = 0x200;
constexpr uint32_t kNotNeeded = 0x1000;
constexpr uint32_t kRemoved = 0x80000;

struct P {
    int32_t x, y;
    bool operator==(const P&) const = default;
};

std::ostream& operator<<(std::ostream& os, const P& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

POINT3D Pt(int32_t x, int32_t y, int32_t z = 0) {
    POINT3D p{};
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// A dimension segment of a 3D entry: its two points in space.
struct Cote {
    POINT3D a, b;
};

// A millimetre scene of system records with entries in both stores at their ranks (empty
// until a test gives an object the entries of its shape), created at a data version that has
// automatic dimensions.
class AutoDimensions : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        Settings();
    }
    void Settings() {
        s->creationDataVersion = 17;
        s->wallHeight = 2500;
        s->coteTextSize = 150;
        s->coteSymbolSize = 40;
        s->arrowSize = 150;
    }
    // A new empty scene in place of the test's one.
    void Fresh() {
        FreeTestScene(s);
        s = NewTestScene();
        Settings();
    }

    int Add(int kind, int32_t x, int32_t y, double angle, int32_t w, int32_t d, int32_t h,
            int32_t z = 0) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb());
        OBJECT* o = s->UseObject(r);
        o->kind = uint8_t(kind);
        o->size = {w, d, h, 0};
        o->pos = {x, y, z, 0};
        o->angle = angle;
        o->mmPerUnit = 1;
        o->unit = 0;
        o->neighbour[0] = o->neighbour[1] = -1;
        o->setDistanceStart = o->setDistanceEnd = -1;
        if (kind == OBJTYPE_WALL) o->wallHeight = h;
        Entries();
        return r;
    }
    int Wall(int32_t x, int32_t y, double angle, int32_t length, int32_t thickness = 200) {
        return Add(OBJTYPE_WALL, x, y, angle, length, thickness, 2500);
    }
    // An opening hosted by a wall at a distance along it.
    int Opening(int kind, int wall, int32_t distance, int32_t width, int32_t z = 0) {
        const int r = Add(kind, 0, 0, 0, width, 200, 1000, z);
        s->UseObject(r)->host = s->UseObject(wall)->order;
        s->UseObject(r)->hostDistance = distance;
        return r;
    }
    // Entries at every rank of both stores, so that objects can be rebuilt.
    void Entries() {
        SCENE2D& plan = s->store2D;
        while (plan.GetEntryNb() < s->GetObjectNb())
            ASSERT_EQ(plan.ResetEntry(plan.GetEntryNb()), 1);
        SCENE2D& st3 = s->store3D;
        while (st3.GetEntry3DNb() < s->GetObjectNb())
            ASSERT_EQ(st3.ResetEntry3D(st3.GetEntry3DNb()), 1);
    }
    // An automatic dimension record hosted by an object, as the update leaves one.
    int AutoDim(int host, int index, double level, uint32_t state = 0) {
        OBJECT o = SystemTestObject(OBJTYPE_LINEARDIMENSION, 0, 0, 100, 40);
        o.state |= kAuto | state;
        o.host = s->UseObject(host)->order;
        o.userRef[1] = char(uint8_t(index));
        o.value = level;
        o.layer = 5;
        const int r = AppendTestRecord(s, o, 100);
        Entries();
        return r;
    }
    OBJECT& O(int r) { return *s->UseObject(r); }

    // The object's 3D entry as the builders make it from a box drawing that measures its
    // front edge: six faces and a dimension segment along the front at its altitude.
    void Front(int rank) {
        realentries::Options3D options;
        options.frontSegment = true;
        ASSERT_EQ(realentries::PutBox3DEntry(s, rank, options), 1);
    }
    // The object's 3D entry as the builders make it from a box drawing with these dimension
    // points: six faces, then a part for each segment (type 45, two points), each horizontal
    // (46) and each vertical (47) reference point.
    void Cotes(int rank, const std::vector<Cote>& segments,
               const std::vector<POINT3D>& horizontal = {},
               const std::vector<POINT3D>& vertical = {}) {
        SCENE2D& store = s->store3D;
        // Built aside in the scratch store's one 3D entry, then put in place in one step.
        SCENE2DSCRATCH scratch(uint16_t(kStore3D), store.unitFactor);
        ASSERT_NE(scratch.store, nullptr);
        SCENE2D& aside = *scratch.store;
        const OBJECT* o = s->UseObject(rank);
        int32_t top = 0, bottom = 0;
        o->GetTopBottom(&top, &bottom);
        for (const std::vector<POINT3D>& f :
             realentries::PrismFaces(realentries::Footprint(o), bottom, top)) {
            ENTRY3DPART part = scene2d_detail::NewPart3D(0);
            part.normal = realentries::FaceNormal(f);
            const DRAWPRIM d = realentries::FacePrimitive(RGB(200, 40, 40));
            ASSERT_EQ(aside.AddEntry3DPart(&part, 0), 1);
            ASSERT_EQ(aside.AddLastEntryPrimitive3D(&d, f.data(), int(f.size())), 1);
        }
        auto add = [&](uint8_t type, const std::vector<POINT3D>& pts) {
            ENTRY3DPART part = scene2d_detail::NewPart3D(0);
            DRAWPRIM d;
            d.Init(type);
            ASSERT_EQ(aside.AddEntry3DPart(&part, 0), 1);
            ASSERT_EQ(aside.AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size())), 1);
        };
        for (const Cote& c : segments)
            add(45, {c.a, c.b});
        for (const POINT3D& p : horizontal)
            add(46, {p});
        for (const POINT3D& p : vertical)
            add(47, {p});
        ASSERT_EQ(store.PutEntry3DFromScene2D(rank, &aside, 0), 1);
        store.flags |= kStoreProjectionOld;
    }

    // The clusters of an object's dimension points, plan x and y.
    std::vector<std::vector<P>> Levels(int rank) {
        VLIST v;
        v.Create(8, int(sizeof(POINT3D)), 25);
        EXPECT_EQ(orvex::GetObjectDimensionPoints(s, rank, &v), 1);
        std::vector<std::vector<P>> out;
        for (int c = 0; c < v.clusters.count; ++c) {
            int32_t n = 0;
            const auto* p = static_cast<const POINT3D*>(v.UseCluster(c, &n));
            std::vector<P> level;
            for (int i = 0; i < n; ++i)
                level.push_back({p[i].x, p[i].y});
            out.push_back(level);
        }
        v.Destroy();
        return out;
    }
    std::vector<P> Path(int rank) {
        int32_t n = 0;
        const POINT3D* p = s->UseObjectPath(rank, &n);
        std::vector<P> out;
        for (int i = 0; p && i < n; ++i)
            out.push_back({p[i].x, p[i].y});
        return out;
    }
    // The automatic dimensions hosted by an object.
    std::vector<int> DimsOf(int host) {
        std::vector<int> out;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (O(r).kind == OBJTYPE_LINEARDIMENSION && O(r).host == O(host).order &&
                !(O(r).state & kObjDeleted))
                out.push_back(r);
        return out;
    }

    // The dimensions hosted by an object that the update did not make.
    std::vector<int> NewDimsOf(int host) {
        std::vector<int> out;
        for (const int r : DimsOf(host))
            if (!(O(r).state & kAuto)) out.push_back(r);
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Dimension points of a wall and of a standard object

TEST_F(AutoDimensions, AWallChainsItsDoorsItsWindowsAndItsLengthOnThreeLevels) {
    struct Case {
        double angle;
        int sx, sy; // unit direction of the wall
    };
    for (const Case c : {Case{0, 1, 0}, Case{M_PI / 2, 0, 1}, Case{M_PI, -1, 0}}) {
        SCOPED_TRACE(c.angle);
        Fresh();
        const int w = Wall(1000, 1000, c.angle, 4000);
        Opening(OBJTYPE_DOOR, w, 500, 900);
        Opening(OBJTYPE_WINDOW, w, 2000, 1200, 1000);
        auto at = [&](int32_t d) { return P{1000 + c.sx * d, 1000 + c.sy * d}; };
        const auto levels = Levels(w);
        ASSERT_EQ(levels.size(), 3u);
        EXPECT_EQ(levels[0], (std::vector<P>{at(0), at(500), at(1400), at(4000)}));
        EXPECT_EQ(levels[1], (std::vector<P>{at(0), at(2000), at(3200), at(4000)}));
        EXPECT_EQ(levels[2], (std::vector<P>{at(0), at(4000)}));
    }
}

TEST_F(AutoDimensions, AWallChainSkipsWhatStartsBeforeItsEndAndAnEmptyWallHasOnlyItsLength) {
    const int w = Wall(0, 0, 0, 5000);
    // Listed out of order; the second door starts inside the first.
    Opening(OBJTYPE_DOOR, w, 3000, 800);
    Opening(OBJTYPE_DOOR, w, 500, 900);
    Opening(OBJTYPE_DOOR, w, 1000, 800);
    Opening(OBJTYPE_DOOR, w, 1400, 600); // starts where the first ends: kept, point once
    auto levels = Levels(w);
    EXPECT_EQ(
        levels[0],
        (std::vector<P>{{0, 0}, {500, 0}, {1400, 0}, {2000, 0}, {3000, 0}, {3800, 0}, {5000, 0}}));
    EXPECT_TRUE(levels[1].empty());

    const int bare = Wall(0, 3000, 0, 2000);
    levels = Levels(bare);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_TRUE(levels[0].empty());
    EXPECT_TRUE(levels[1].empty());
    EXPECT_EQ(levels[2], (std::vector<P>{{0, 3000}, {2000, 3000}}));
}

TEST_F(AutoDimensions, OpeningsThatCannotBeMeasuredGiveNoFeature) {
    struct Case {
        const char* what;
        void (*spoil)(OBJECT&);
    };
    const Case cases[] = {
        {"deleted", [](OBJECT& o) { o.state |= kObjDeleted; }},
        {"removed", [](OBJECT& o) { o.state |= kObjRemovedByChoice; }},
        {"hidden by its view", [](OBJECT& o) { o.state |= kObjNotInViewMode; }},
        {"typed constituent", [](OBJECT& o) { o.state |= kObjTypedConstituent; }},
        {"absent", [](OBJECT& o) { o.flags2 |= kObj2Absent; }},
        {"second word 0x400", [](OBJECT& o) { o.flags2 |= 0x400; }},
        {"no plan item", [](OBJECT& o) { o.drawing2D = -1; }},
        {"no 3D item", [](OBJECT& o) { o.drawing3D = -1; }},
        {"another host, away from the wall",
         [](OBJECT& o) {
             o.host = 77;
             o.pos.y = 5000;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const int w = Wall(0, 0, 0, 3000);
        const int d = Opening(OBJTYPE_DOOR, w, 500, 900);
        c.spoil(O(d));
        EXPECT_TRUE(Levels(w)[0].empty());
    }
}

// The zone in front of a wall, and a cabinet standing in it.
class AutoDimensionsAgainstWall : public AutoDimensions {
  protected:
    // A cabinet of the given height whose reference point lies in the front zone of the wall
    // along x from the origin, at distance x along it; its 3D entry measures its front edge.
    int Cabinet(int wall, int32_t x, int32_t width, int32_t height, int32_t z = 0,
                int32_t nearer = 0) {
        OBJECTZONE zone;
        EXPECT_EQ(O(wall).GetFrontZone2D(&zone, s->coteTextSize + 2 * s->coteSymbolSize, 20, 20),
                  1);
        // Halfway across the zone.
        int32_t ymin = zone.corners[0].y, ymax = zone.corners[0].y;
        for (const POINT2D& c : zone.corners) {
            ymin = std::min(ymin, c.y);
            ymax = std::max(ymax, c.y);
        }
        const int r =
            Add(OBJTYPE_STANDARD, x, (ymin + ymax) / 2 - nearer, 0, width, 10, height, z);
        EXPECT_EQ(s->IsObjectInZones(r, &zone, 1), 1);
        Front(r);
        return r;
    }
};

TEST_F(AutoDimensionsAgainstWall, ATallCabinetJoinsTheHighChainOnlyWhenThereIsOne) {
    const int w = Wall(0, 0, 0, 4000);
    const int tall = Cabinet(w, 3000, 600, 2200);
    const int low = Cabinet(w, 2000, 600, 900);
    const int32_t y = O(tall).pos.y; // the cabinets' front edges
    auto levels = Levels(w);
    EXPECT_EQ(levels[0],
              (std::vector<P>{{0, 0}, {2000, y}, {2600, y}, {3000, y}, {3600, y}, {4000, 0}}));
    EXPECT_TRUE(levels[1].empty()) << "no window nor wall cabinet: no high chain";

    Opening(OBJTYPE_WINDOW, w, 500, 1000, 1000);
    levels = Levels(w);
    EXPECT_EQ(levels[1],
              (std::vector<P>{{0, 0}, {500, 0}, {1500, 0}, {3000, y}, {3600, y}, {4000, 0}}))
        << "the tall cabinet, not the low one";
    (void)tall;
    (void)low;

    // A wall cabinet hanging high makes the high chain by itself.
    Fresh();
    const int w2 = Wall(0, 0, 0, 4000);
    Cabinet(w2, 1000, 600, 700, 1400);
    Cabinet(w2, 3000, 600, 2200);
    levels = Levels(w2);
    EXPECT_EQ(levels[1],
              (std::vector<P>{{0, 0}, {1000, y}, {1600, y}, {3000, y}, {3600, y}, {4000, 0}}));
}

// Wall units hung over base units of the same widths measure what the base units do: the high
// chain is not drawn a second time. A wall unit of another width makes it again, and so do
// wall units a few millimetres off the base units: their figures say something of their own.
// The overall chain stays whatever the others mark.
TEST_F(AutoDimensionsAgainstWall, AHighChainThatRepeatsTheLowOneIsLeftOut) {
    const int w = Wall(0, 0, 0, 4000);
    for (const int32_t x : {1000, 1600}) {
        Cabinet(w, x, 600, 900);
        Cabinet(w, x, 600, 700, 1400);
    }
    auto levels = Levels(w);
    const int32_t y = O(s->GetObjectNb() - 1).pos.y;
    EXPECT_EQ(levels[0], (std::vector<P>{{0, 0}, {1000, y}, {1600, y}, {2200, y}, {4000, 0}}));
    EXPECT_TRUE(levels[1].empty()) << "the same chain again";
    EXPECT_EQ(levels[2], (std::vector<P>{{0, 0}, {4000, 0}})) << "the length stays";

    Cabinet(w, 2200, 400, 700, 1400);
    levels = Levels(w);
    EXPECT_EQ(levels[1],
              (std::vector<P>{{0, 0}, {1000, y}, {1600, y}, {2200, y}, {2600, y}, {4000, 0}}));

    // Hung by hand a few millimetres off the base units along the wall, they mark places of
    // their own: the high chain says so.
    for (const int32_t off : {4, 19}) {
        SCOPED_TRACE(off);
        Fresh();
        const int w2 = Wall(0, 0, 0, 4000);
        for (const int32_t x : {1000, 1600}) {
            Cabinet(w2, x, 600, 900);
            Cabinet(w2, x + off, 600, 700, 1400, 30);
        }
        const auto high = Levels(w2)[1];
        ASSERT_EQ(high.size(), 5u);
        EXPECT_EQ(high[1].x, 1000 + off);
        EXPECT_EQ(high[3].x, 2200 + off);
    }

    // A base unit as long as its wall marks only the wall's ends: the overall chain, which
    // marks them too, stays.
    Fresh();
    const int w4 = Wall(0, 0, 0, 2400);
    Cabinet(w4, 0, 2400, 900);
    levels = Levels(w4);
    EXPECT_EQ(levels[2], (std::vector<P>{{0, 0}, {2400, 0}})) << "the wall's length is lost";

    // A tall cabinet beside them joins the high chain, its front further from the wall than
    // the wall unit's: the two mark the same place along the wall, which the low chain marks
    // once. Still the same chain.
    Fresh();
    const int w3 = Wall(0, 0, 0, 4000);
    Cabinet(w3, 1000, 600, 2200);
    Cabinet(w3, 1600, 600, 900);
    Cabinet(w3, 1600, 600, 700, 1400, 30);
    levels = Levels(w3);
    EXPECT_EQ(levels[0].size(), 5u);
    EXPECT_TRUE(levels[1].empty()) << levels[1].size() << " points";
}

TEST_F(AutoDimensionsAgainstWall, SegmentsRunningBackwardAreTakenFromTheWallStart) {
    const int w = Wall(0, 0, 0, 4000);
    const int cab = Cabinet(w, 1000, 600, 900);
    Cotes(cab, {{Pt(1600, 300), Pt(1000, 300)}});
    EXPECT_EQ(Levels(w)[0], (std::vector<P>{{0, 0}, {1000, 300}, {1600, 300}, {4000, 0}}));
}

TEST_F(AutoDimensions, AStandardObjectKeepsItsSegmentsParallelToItsSidesInPairs) {
    const double a = M_PI / 6;
    const int cab = Add(OBJTYPE_STANDARD, 100, 200, a, 600, 500, 800);
    const POINT3D o = Pt(100, 200);
    auto along = [&](double angle, int32_t length) {
        return Pt(100 + int32_t(std::lround(length * std::cos(angle))),
                  200 + int32_t(std::lround(length * std::sin(angle))));
    };
    const std::vector<Cote> segments = {{o, along(a, 600)},            // along its width
                                        {along(a, 600), o},            // backward
                                        {o, along(a + M_PI / 2, 500)}, // across: dropped
                                        {o, along(a + 0.03, 600)},     // 1.7 degrees off
                                        {o, along(a + 0.01, 600)}};    // within a degree
    Cotes(cab, segments);
    auto levels = Levels(cab);
    ASSERT_EQ(levels.size(), 3u);
    const P p0{100, 200}, p1{along(a, 600).x, along(a, 600).y};
    const P p2{along(a + 0.01, 600).x, along(a + 0.01, 600).y};
    const std::vector<P> pairs{p0, p1, p1, p0, p0, p2};
    EXPECT_EQ(levels[0], pairs) << "pairs side by side, repeated";
    EXPECT_TRUE(levels[1].empty());
    EXPECT_TRUE(levels[2].empty());

    // The level comes from the owner of the segments: hung above half the wall height, the
    // object measures on the second level.
    O(cab).pos.z = 1400;
    Cotes(cab, segments);
    levels = Levels(cab);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_TRUE(levels[0].empty());
    EXPECT_EQ(levels[1], pairs);
    EXPECT_TRUE(levels[2].empty());

    // Other kinds gather nothing, but still get their three clusters.
    const int text = Add(OBJTYPE_TEXT, 0, 0, 0, 600, 500, 800);
    const auto none = Levels(text);
    ASSERT_EQ(none.size(), 3u);
    for (const auto& l : none)
        EXPECT_TRUE(l.empty());
}

// ---------------------------------------------------------------------------------------
// One automatic dimension

TEST_F(AutoDimensions, ADimensionIsMadeOnceThenRefittedToItsPoints) {
    const int w = Wall(0, 0, 0, 4000);
    const POINT3D pts[3] = {Pt(0, 0), Pt(1000, 0), Pt(4000, 0)};
    EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, -1, w, 2, pts, 3, 1), 0) << "made";
    auto dims = DimsOf(w);
    ASSERT_EQ(dims.size(), 1u);
    const int d = dims[0];
    EXPECT_EQ(+O(d).state & kAuto, kAuto);
    EXPECT_EQ(+O(d).layer, 5);
    EXPECT_EQ(+O(d).value, 2.0);
    EXPECT_EQ(uint8_t(O(d).userRef[1]), 255);
    EXPECT_EQ(Path(d), (std::vector<P>{{0, 0}, {1000, 0}, {4000, 0}}));

    const POINT3D moved[3] = {Pt(0, 0), Pt(1500, 0), Pt(4000, 0)};
    EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, -1, w, 2, moved, 3, 1), 1) << "found";
    EXPECT_EQ(DimsOf(w).size(), 1u) << "not made twice";
    EXPECT_EQ(Path(d), (std::vector<P>{{0, 0}, {1500, 0}, {4000, 0}}));

    // Another level, index or host is another dimension; the level is read truncated.
    O(d).value = 2.9;
    EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, -1, w, 2, pts, 3, 1), 1);
    EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, -1, w, 3, pts, 3, 1), 0);
    EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, 0, w, 2, pts, 2, 1), 0);
    EXPECT_EQ(DimsOf(w).size(), 3u);
    // Nothing to measure and nothing there: nothing made.
    EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, -1, w, 4, pts, 0, 1), 0);
    EXPECT_EQ(DimsOf(w).size(), 3u);
    EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, -1, 999, 1, pts, 3, 1), 0) << "no owner";
}

TEST_F(AutoDimensions, HiddenRemovedAndShownAgainByState) {
    struct Case {
        const char* what;
        uint32_t state;
        int count;
        int keepRemoved;
        uint32_t after;
        bool refitted;
    };
    const Case cases[] = {
        {"nothing to measure: hidden", 0, 0, 1, kNotNeeded, false},
        {"hidden stays hidden", kNotNeeded, 0, 1, kNotNeeded, false},
        {"removed and kept", kRemoved, 3, 1, kRemoved, false},
        {"removed, brought back", kRemoved, 3, 0, 0, true},
        {"hidden, shown again", kNotNeeded, 3, 1, 0, true},
        {"removed and hidden, brought back", kRemoved | kNotNeeded, 3, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const int w = Wall(0, 0, 0, 4000);
        const int d = AutoDim(w, -1, 1, c.state);
        const POINT3D pts[3] = {Pt(0, 0), Pt(700, 0), Pt(4000, 0)};
        EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, -1, w, 1, pts, c.count, c.keepRemoved), 1);
        EXPECT_EQ(O(d).state & (kRemoved | kNotNeeded), c.after);
        EXPECT_EQ(Path(d).size(), c.refitted ? 3u : 0u);
    }
}

TEST_F(AutoDimensions, AnIndexedDimensionIsOrientedOnItsPoints) {
    const int cab = Add(OBJTYPE_STANDARD, 0, 0, 0, 600, 500, 800);
    const int d = AutoDim(cab, 0, 1);
    O(d).angle = 1.0;
    const POINT3D pts[2] = {Pt(0, 1000), Pt(0, 1600)};
    EXPECT_EQ(orvex::SetAutomaticDimension(s, 5, 0, cab, 1, pts, 2, 1), 1);
    EXPECT_NEAR(+O(d).angle, M_PI / 2, 1e-9) << "turned along the points in plan";
    EXPECT_EQ(Path(d), (std::vector<P>{{0, 1000}, {0, 1600}}));
}

// ---------------------------------------------------------------------------------------
// Updates

TEST_F(AutoDimensions, UpdatingAnObjectAsksEveryLevelOrOne) {
    const int w = Wall(0, 0, 0, 4000);
    Opening(OBJTYPE_DOOR, w, 500, 900);
    Opening(OBJTYPE_WINDOW, w, 2000, 1200, 1000);
    EXPECT_EQ(orvex::UpdateObjectAutomaticDimensions(s, w, -1, 1), 5) << "one call per level";
    auto dims = DimsOf(w);
    ASSERT_EQ(dims.size(), 3u) << "levels 4 and 5 have no points";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(+O(dims[size_t(i)]).value, double(i + 1));
        EXPECT_EQ(+O(dims[size_t(i)]).layer, 5);
    }
    EXPECT_EQ(Path(dims[0]), (std::vector<P>{{0, 0}, {500, 0}, {1400, 0}, {4000, 0}}));
    EXPECT_EQ(Path(dims[1]), (std::vector<P>{{0, 0}, {2000, 0}, {3200, 0}, {4000, 0}}));
    EXPECT_EQ(Path(dims[2]), (std::vector<P>{{0, 0}, {4000, 0}}));
    EXPECT_EQ(orvex::UpdateObjectAutomaticDimensions(s, w, 2, 1), 1);
    EXPECT_EQ(orvex::UpdateObjectAutomaticDimensions(s, w, 4, 1), 1);
    EXPECT_EQ(orvex::UpdateObjectAutomaticDimensions(s, 999, -1, 1), 0);

    // A standard object: one dimension per pair.
    const int cab = Add(OBJTYPE_STANDARD, 0, 3000, 0, 600, 500, 800);
    Cotes(cab, {{Pt(0, 3000), Pt(600, 3000)}, {Pt(0, 3100), Pt(600, 3100)}});
    EXPECT_EQ(orvex::UpdateObjectAutomaticDimensions(s, cab, -1, 1), 2);
    dims = DimsOf(cab);
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(uint8_t(O(dims[0]).userRef[1]), 0);
    EXPECT_EQ(uint8_t(O(dims[1]).userRef[1]), 1);
}

TEST_F(AutoDimensions, RemovingTheOnlyDoorHidesTheLowChainAndPuttingItBackShowsIt) {
    const int w = Wall(0, 0, 0, 4000);
    const int door = Opening(OBJTYPE_DOOR, w, 500, 900);
    orvex::UpdateAutomaticDimensions(s);
    const int low = DimsOf(w)[0];
    ASSERT_EQ(+O(low).value, 1.0);
    O(door).state |= kObjDeleted;
    orvex::UpdateAutomaticDimensions(s);
    EXPECT_TRUE(O(low).state & kNotNeeded);
    O(door).state &= ~kObjDeleted;
    O(door).hostDistance = 1000;
    orvex::UpdateAutomaticDimensions(s);
    EXPECT_FALSE(O(low).state & kNotNeeded);
    EXPECT_EQ(Path(low), (std::vector<P>{{0, 0}, {1000, 0}, {1900, 0}, {4000, 0}}));
}

TEST_F(AutoDimensions, ARemovedDimensionStaysRemovedUntilTheWallIsDimensionedAgain) {
    const int w = Wall(0, 0, 0, 4000);
    Opening(OBJTYPE_DOOR, w, 500, 900);
    orvex::UpdateAutomaticDimensions(s);
    const int low = DimsOf(w)[0];
    O(low).state |= kRemoved;
    O(w).state |= kObjSelected;
    const int count = s->GetObjectNb();
    Opening(OBJTYPE_DOOR, w, 2000, 900);
    for (int i = 0; i < 2; ++i) {
        orvex::UpdateAutomaticDimensions(s);
        EXPECT_TRUE(O(low).state & kRemoved);
        EXPECT_EQ(Path(low).size(), 4u) << "left as it was";
    }
    EXPECT_EQ(s->GetObjectNb(), count + 1) << "no second dimension in its place";
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 5);
    EXPECT_FALSE(O(low).state & kRemoved);
    EXPECT_EQ(Path(low).size(), 6u);
}

TEST_F(AutoDimensions, TheUpdateAppliesByDataVersionAndView) {
    struct Case {
        const char* what;
        int version;
        int view;
        int fromKind; // the object the elevation is taken from; -1 none
        int expected;
    };
    const Case cases[] = {
        {"created at 16", 16, 0, -1, 0},
        {"created at 17, plan", 17, 0, -1, 5},
        {"elevation of nothing", 17, 1, -1, 0},
        {"elevation of a cabinet", 17, 1, OBJTYPE_STANDARD, 0},
        {"perspective", 17, 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        s->creationDataVersion = int16_t(c.version);
        s->viewMode = c.view;
        const int w = Wall(0, 0, 0, 4000);
        if (c.fromKind >= 0) s->elevationFromId = O(Add(c.fromKind, 0, 0, 0, 600, 500, 800)).id;
        EXPECT_EQ(orvex::UpdateAutomaticDimensions(s), c.expected);
        EXPECT_EQ(DimsOf(w).size(), c.expected ? 1u : 0u);
    }
}

TEST_F(AutoDimensions, ThePlanUpdateTakesLongWallsAndDimensionedObjectsOutsideWallZones) {
    const int wall = Wall(0, 0, 0, 4000);
    const int stub = Wall(0, 3000, 0, 200, 200); // as thick as long
    const int free = Add(OBJTYPE_STANDARD, 1000, 5000, 0, 600, 500, 800);
    O(free).flags2 |= 0x10000;
    const int plain = Add(OBJTYPE_STANDARD, 3000, 5000, 0, 600, 500, 800);
    Front(free);
    Front(plain);
    EXPECT_EQ(orvex::UpdatePlanAutomaticDimensions(s, 1), 5 + 1);
    EXPECT_EQ(DimsOf(wall).size(), 1u);
    EXPECT_TRUE(DimsOf(stub).empty());
    // Standing free, it carries its width and its place from the wall it looks at.
    ASSERT_EQ(DimsOf(free).size(), 2u);
    EXPECT_TRUE(DimsOf(plain).empty()) << "its dimension flag is off";

    // Moved against the wall, the object's dimensions are hidden: the wall measures it.
    OBJECTZONE zone;
    ASSERT_EQ(O(wall).GetFrontZone2D(&zone, s->coteTextSize + 2 * s->coteSymbolSize, 20, 20), 1);
    O(free).pos.y = (zone.corners[0].y + zone.corners[1].y) / 2;
    O(free).size.y = 10;
    Front(free); // its entry follows it
    EXPECT_EQ(orvex::UpdatePlanAutomaticDimensions(s, 1), 5 + 2);
    for (const int d : DimsOf(free))
        EXPECT_TRUE(O(d).state & kNotNeeded);
    EXPECT_EQ(DimsOf(wall).size(), 2u) << "the wall's low chain now";
}

TEST_F(AutoDimensions, WallFrontZonesAreAsDeepAsADimensionAndCarryTheWallRank) {
    Add(OBJTYPE_STANDARD, 0, 0, 0, 600, 500, 800);
    const int w = Wall(0, 0, 0, 4000);
    const int gone = Wall(0, 3000, 0, 4000);
    O(gone).state |= kObjDeleted;
    LIST zones;
    zones.Create(4, int(sizeof(OBJECTZONE)));
    EXPECT_EQ(orvex::GetWallFrontZones(s, &zones), 1);
    ASSERT_EQ(zones.count, 1);
    const auto* z = static_cast<const OBJECTZONE*>(zones.UseItem(0));
    EXPECT_EQ(+z->value, w);
    int32_t ymin = z->corners[0].y, ymax = ymin;
    for (const POINT2D& c : z->corners) {
        ymin = std::min(ymin, c.y);
        ymax = std::max(ymax, c.y);
    }
    EXPECT_EQ(ymax - ymin, 150 + 2 * 40 + 2 * 20) << "the depth and a margin on each side";
    zones.Destroy();
    LIST wrong;
    wrong.Create(4, 8);
    EXPECT_EQ(orvex::GetWallFrontZones(s, &wrong), 0);
    EXPECT_EQ(orvex::GetWallFrontZones(s, nullptr), 0);
    wrong.Destroy();
}

// ---------------------------------------------------------------------------------------
// Dimensioning a selection in plan

class AutoDimensionsSelection : public AutoDimensions {
  protected:
    // A path object of a kind along the points, selected.
    int PathObject(int kind, std::vector<POINT3D> points, int32_t depth = 20) {
        const int r = Add(kind, points[0].x, points[0].y, 0, 100, depth, 10);
        // The path's length is kept in points.
        EXPECT_EQ(s->SetObjectExtraData(r, 0, points.data(), int(points.size())), 1);
        O(r).state |= kObjSelected;
        return r;
    }
};

TEST_F(AutoDimensionsSelection, PathObjectsGetOneDimensionPerLongEnoughSegment) {
    struct Case {
        int kind;
        int32_t length;
        size_t dims;
    };
    const Case cases[] = {
        {OBJTYPE_PLANARTICLE, 39, 0}, {OBJTYPE_PLANARTICLE, 40, 1},  {OBJTYPE_PLAN, 39, 0},
        {OBJTYPE_PLAN, 40, 1},        {OBJTYPE_PLANARTICLE, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " length " << c.length);
        Fresh();
        const int r = PathObject(c.kind, {Pt(100, 100), Pt(100 + c.length, 100)});
        EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), int(c.dims));
        const auto dims = NewDimsOf(r);
        ASSERT_EQ(dims.size(), c.dims);
        for (const int d : dims) {
            EXPECT_EQ(+O(d).layer, 5);
            EXPECT_EQ(+O(d).size.x, c.length);
            EXPECT_EQ(+O(d).pos.x, 100);
            EXPECT_EQ(+O(d).pos.y, 100);
            EXPECT_TRUE(O(d).state & kObjWorkMark);
        }
    }

    // Three segments, one too short; a path that is not level gets none.
    Fresh();
    const int poly =
        PathObject(OBJTYPE_PLANARTICLE, {Pt(0, 0), Pt(1000, 0), Pt(1000, 30), Pt(0, 30), Pt(0, 0)});
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 2);
    EXPECT_EQ(NewDimsOf(poly).size(), 2u);
    O(poly).state &= ~kObjSelected;
    const int slope = PathObject(OBJTYPE_PLAN, {Pt(0, 0, 0), Pt(1000, 0, 100)});
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 0);
    EXPECT_TRUE(NewDimsOf(slope).empty());
}

TEST_F(AutoDimensionsSelection, ALinearIsMeasuredAlongItsPlanEntryAndGrowsItsDimensionsDepth) {
    // The plan entry reaches 50 past each end of the path at its back: the dimension measures
    // the entry's extent along the path, not the path.
    const int lin = PathObject(OBJTYPE_LINEAR, {Pt(0, 0), Pt(2000, 0)}, 60);
    ASSERT_EQ(
        realentries::PutPlanEntry(s->store2D, lin, {{0, 0}, {2000, 0}, {2050, 60}, {-50, 60}}), 1);
    OBJECT plain;
    orvex::InitSystemObject(s, &plain, OBJTYPE_LINEARDIMENSION);
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 1);
    const auto dims = NewDimsOf(lin);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(+O(dims[0]).size.x, 2100);
    EXPECT_EQ(+O(dims[0]).pos.x, -50);
    EXPECT_EQ(+O(dims[0]).size.y, plain.size.y + 60);

    // Without a plan entry to measure there is nothing to dimension.
    Fresh();
    PathObject(OBJTYPE_LINEAR, {Pt(0, 0), Pt(2000, 0)}, 60);
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 0);
}

TEST_F(AutoDimensionsSelection, ObjectsWithoutAutomaticDimensionsGetAWidthDimension) {
    struct Case {
        const char* what;
        int kind;
        bool reversed;
        bool reversedDimension;
        int32_t scaled; // the offset through the host's level
    };
    const Case cases[] = {
        {"door", OBJTYPE_DOOR, false, false, 150},
        {"reversed window", OBJTYPE_WINDOW, true, true, 300},
        {"standard object", OBJTYPE_STANDARD, false, true, 150},
        {"reversed standard object", OBJTYPE_STANDARD, true, false, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const int r = Add(c.kind, 300, 400, 0.5, 800, 500, 700, 100);
        O(r).state |= kObjSelected | (c.reversed ? kObjReversed : 0);
        Cotes(r, {}); // nothing to measure in its 3D entry
        EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 1);
        const auto dims = NewDimsOf(r);
        ASSERT_EQ(dims.size(), 1u);
        const OBJECT& d = O(dims[0]);
        EXPECT_EQ(+d.pos.x, 300);
        EXPECT_EQ(+d.pos.y, 400);
        EXPECT_EQ(+d.pos.z, 0);
        EXPECT_DOUBLE_EQ(+d.angle, 0.5);
        EXPECT_EQ(+d.size.x, 800);
        EXPECT_EQ(+d.layer, 5);
        EXPECT_EQ((d.state & kObjReversed) != 0, c.reversedDimension);
        EXPECT_EQ(+d.size.y, c.scaled);
    }

    // A standard object with features gets its automatic dimensions instead.
    Fresh();
    const int cab = Add(OBJTYPE_STANDARD, 0, 0, 0, 600, 500, 800);
    Front(cab);
    O(cab).state |= kObjSelected;
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 1);
    ASSERT_EQ(DimsOf(cab).size(), 1u);
    EXPECT_TRUE(O(DimsOf(cab)[0]).state & kAuto);
}

TEST_F(AutoDimensionsSelection, WhatIsMeasuredElsewhereIsSkipped) {
    const int w = Wall(0, 0, 0, 4000);
    const int door = Opening(OBJTYPE_DOOR, w, 500, 900);
    O(w).state |= kObjSelected;
    O(door).state |= kObjSelected;
    const int text = Add(OBJTYPE_TEXT, 0, 3000, 0, 500, 100, 0);
    O(text).state |= kObjSelected;
    const int article = Add(OBJTYPE_STANDARD, 0, 5000, 0, 600, 500, 800);
    O(article).state |= kObjSelected | kObjCatalogued;
    O(article).drawing2D = -1; // an article without a plan drawing
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 5) << "the wall's levels only";
    EXPECT_TRUE(DimsOf(door).empty()) << "its wall is in the selection and measures it";
    EXPECT_TRUE(DimsOf(text).empty());
    EXPECT_TRUE(DimsOf(article).empty());

    // Against a wall: left to the wall's chain, except in scenes older than automatic ones.
    for (const int version : {17, 16}) {
        SCOPED_TRACE(version);
        Fresh();
        s->creationDataVersion = int16_t(version);
        const int wall = Wall(0, 0, 0, 4000);
        OBJECTZONE zone;
        ASSERT_EQ(O(wall).GetFrontZone2D(&zone, 230, 20, 20), 1);
        const int cab = Add(OBJTYPE_STANDARD, 1000, (zone.corners[0].y + zone.corners[1].y) / 2, 0,
                            600, 10, 800);
        Front(cab);
        O(cab).state |= kObjSelected;
        orvex::CoteSelection(s, kObjSelected);
        EXPECT_EQ(DimsOf(cab).size(), version >= 17 ? 0u : 1u);
    }
}

TEST_F(AutoDimensionsSelection, WithAPricedArticleOnlyObjectsWithFeaturesAreDimensioned) {
    for (const bool priced : {false, true}) {
        SCOPED_TRACE(priced);
        Fresh();
        const int cab = Add(OBJTYPE_STANDARD, 0, 0, 0, 600, 500, 800);
        Front(cab);
        O(cab).quantity = 100;
        if (priced) O(cab).blockFlags |= kObjBlockPriced;
        ASSERT_EQ(orvex::IsObjectInList(s, cab, nullptr, -1, nullptr, nullptr, 0, 0),
                  priced ? 1 : 0);
        const int door = Add(OBJTYPE_DOOR, 0, 3000, 0, 900, 200, 2000);
        Cotes(door, {});
        const int w = Wall(0, 6000, 0, 3000);
        Cotes(w, {});
        for (const int r : {cab, door, w})
            O(r).state |= kObjSelected;
        orvex::CoteSelection(s, kObjSelected);
        EXPECT_EQ(DimsOf(cab).size(), 1u);
        EXPECT_EQ(NewDimsOf(door).size(), priced ? 0u : 1u) << "nothing in its 3D entry";
        EXPECT_EQ(DimsOf(w).size(), 1u) << "walls are dimensioned all the same";
    }
}

TEST_F(AutoDimensionsSelection, AFailedDimensionStopsTheCommandAndKeepsTheOnesBefore) {
    // Memory runs out after a growing number of allocations: each run either makes all three
    // dimensions or answers -1 with the ones made before still there.
    bool keptSome = false;
    for (int skip = 0; skip < 400; ++skip) {
        SCOPED_TRACE(skip);
        Fresh();
        const int a = PathObject(OBJTYPE_PLANARTICLE, {Pt(0, 0), Pt(1000, 0)});
        const int b = PathObject(OBJTYPE_PLANARTICLE, {Pt(0, 500), Pt(1000, 500), Pt(1000, 900)});
        platform::HeapInjectFailures(skip, 1000000);
        const int r = orvex::CoteSelection(s, kObjSelected);
        platform::HeapClearFailures();
        const size_t made = NewDimsOf(a).size() + NewDimsOf(b).size();
        if (r == 3) {
            EXPECT_EQ(made, 3u);
            break;
        }
        ASSERT_EQ(r, -1);
        EXPECT_LT(made, 3u);
        if (!NewDimsOf(a).empty()) keptSome = true;
    }
    EXPECT_TRUE(keptSome) << "a failure after the first dimension keeps it";
}

TEST_F(AutoDimensions, PerspectiveDimensionsNothing) {
    const int w = Wall(0, 0, 0, 4000);
    O(w).state |= kObjSelected;
    s->viewMode = 2;
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 0);
    EXPECT_TRUE(DimsOf(w).empty());
}

// ---------------------------------------------------------------------------------------
// Elevation

struct XZ {
    int32_t x, z;
    bool operator==(const XZ&) const = default;
};

std::ostream& operator<<(std::ostream& os, const XZ& p) {
    return os << "(" << p.x << ", " << p.z << ")";
}

// The elevation of a wall 4000 long and 2500 high along x, seen from the side of negative y:
// its frame runs from 0 to 4000 and from 0 to 2500 (centre 2000, 1250) and its plane is the
// line y = 1000. Dimension points are given in the frame's measures and stand on its plane.
class AutoDimensionsElevation : public AutoDimensions {
  protected:
    void SetUp() override {
        AutoDimensions::SetUp();
        Elevation();
    }
    void Elevation() {
        OBSERVER& e = s->store3D.elevation;
        e.flags |= kObserverElevation;
        e.frame[0] = Pt(0, 0, 0);
        e.frame[1] = Pt(4000, 0, 0);
        e.frame[2] = Pt(0, 1000, 0);
        e.frame[3] = Pt(0, 0, 2500);
        e.Update();
        // The scene in elevation: the 3D store projects through the elevation observer.
        orvex::SetViewMode(s, 1);
        ASSERT_EQ(+s->viewMode, 1);
        wall_ = Wall(0, 0, 0, 4000); // its entries are empty: it measures nothing of itself
        s->elevationFromId = O(wall_).id;
    }
    // A point of the elevation plane at x along the frame and z up it.
    POINT3D At(int32_t x, int32_t z) {
        POINT3D p{};
        EXPECT_EQ(orvex::ElevationPosToPoint3D(s, &p, x, z), 1);
        return p;
    }
    // A dimension segment on the elevation plane, given in the frame's measures.
    Cote Seg(int32_t x0, int32_t z0, int32_t x1, int32_t z1) { return {At(x0, z0), At(x1, z1)}; }
    struct Runs {
        std::vector<std::vector<std::vector<XZ>>> sides; // side, run, points
        std::vector<std::vector<int32_t>> flags;
        int made = 0;
    };
    Runs Get(int mask) {
        VLIST points[4];
        LIST flags[4];
        for (int i = 0; i < 4; ++i) {
            points[i].Create(8, int(sizeof(POINT3D)), 25);
            flags[i].Create(4, int(sizeof(int32_t)));
        }
        Runs out;
        out.made = orvex::GetElevationDimensionPoints(s, mask, points, flags);
        for (int i = 0; i < 4; ++i) {
            std::vector<std::vector<XZ>> side;
            for (int c = 0; c < points[i].clusters.count; ++c) {
                int32_t n = 0;
                const auto* p = static_cast<const POINT3D*>(points[i].UseCluster(c, &n));
                std::vector<XZ> run;
                for (int k = 0; k < n; ++k) {
                    EXPECT_EQ(+p[k].y, 1000) << "on the elevation plane";
                    run.push_back({p[k].x, p[k].z});
                }
                side.push_back(run);
            }
            out.sides.push_back(side);
            std::vector<int32_t> f;
            for (int k = 0; k < flags[i].count; ++k)
                f.push_back(*static_cast<const int32_t*>(flags[i].UseItem(k)));
            out.flags.push_back(f);
            points[i].Destroy();
            flags[i].Destroy();
        }
        return out;
    }
    int wall_ = -1;
};

TEST_F(AutoDimensionsElevation, OverlappingExtentsMakeASecondRunFurtherOut) {
    const int a = Add(OBJTYPE_STANDARD, 500, -600, 0, 600, 500, 800);
    const int b = Add(OBJTYPE_STANDARD, 800, -600, 0, 600, 500, 800);
    const int c = Add(OBJTYPE_STANDARD, 2000, -600, 0, 600, 500, 800);
    Cotes(a, {Seg(500, 0, 1100, 0)});
    Cotes(b, {Seg(1400, 0, 800, 0)}); // backward
    Cotes(c, {Seg(2000, 0, 2600, 0), Seg(2600, 800, 2600, 0)});
    const Runs r = Get(0);
    EXPECT_EQ(r.made, 3);
    ASSERT_EQ(r.sides[0].size(), 2u);
    EXPECT_EQ(r.sides[0][0],
              (std::vector<XZ>{{0, 0}, {500, 0}, {1100, 0}, {2000, 0}, {2600, 0}, {4000, 0}}));
    EXPECT_EQ(r.sides[0][1], (std::vector<XZ>{{0, 0}, {800, 0}, {1400, 0}, {4000, 0}}));
    EXPECT_EQ(r.flags[0], (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(r.sides[1].empty()) << "the upright lies in the right half";
    ASSERT_EQ(r.sides[3].size(), 1u);
    EXPECT_EQ(r.sides[3][0], (std::vector<XZ>{{4000, 0}, {2600, 0}, {2600, 800}, {4000, 2500}}));
    EXPECT_TRUE(r.sides[2].empty());
}

TEST_F(AutoDimensionsElevation, ReferencePointsGoToTheSideTheirOwnerFaces) {
    const int front = Add(OBJTYPE_STANDARD, 500, -600, 0, 600, 500, 800);
    const int back = Add(OBJTYPE_STANDARD, 500, -600, 0, 600, 500, 800);
    O(back).state |= kObjReversed;
    const int symbol = Add(OBJTYPE_TECHNICALSYMBOL, 500, -600, 0, 600, 500, 800);
    Cotes(front, {}, {At(700, 300), At(300, 300)}, {At(3000, 900), At(1000, 400)});
    Cotes(back, {}, {At(1500, 200)});
    Cotes(symbol, {}, {}, {At(3500, 600)}); // not reversed: right
    const Runs r = Get(0);
    EXPECT_EQ(r.made, 4);
    // Bottom: the reversed owner's run, then the top side's run, reversed.
    ASSERT_EQ(r.sides[0].size(), 2u);
    EXPECT_EQ(r.flags[0], (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(r.sides[0][0], (std::vector<XZ>{{0, 0}, {1500, 200}, {4000, 0}}));
    EXPECT_EQ(r.sides[0][1], (std::vector<XZ>{{4000, 0}, {700, 300}, {300, 300}, {0, 0}}));
    EXPECT_TRUE(r.sides[2].empty());
    ASSERT_EQ(r.sides[1].size(), 1u);
    EXPECT_EQ(r.sides[1][0], (std::vector<XZ>{{0, 0}, {1000, 400}, {0, 2500}}));
    ASSERT_EQ(r.sides[3].size(), 1u);
    EXPECT_EQ(r.sides[3][0], (std::vector<XZ>{{4000, 0}, {3500, 600}, {3000, 900}, {4000, 2500}}));
}

TEST_F(AutoDimensionsElevation, ASelectionKeepsItsOwnRunsAndEmptiesTheOthers) {
    const int a = Add(OBJTYPE_STANDARD, 500, -600, 0, 600, 500, 800);
    const int b = Add(OBJTYPE_STANDARD, 800, -600, 0, 600, 500, 800);
    O(a).state |= kObjSelected;
    Cotes(a, {Seg(500, 0, 1100, 0)});
    Cotes(b, {Seg(800, 0, 1400, 0), Seg(800, 2000, 1400, 2000)});
    Runs r = Get(kObjSelected);
    EXPECT_EQ(r.made, 2);
    EXPECT_EQ(r.sides[0], (std::vector<std::vector<XZ>>{{{0, 0}, {500, 0}, {1100, 0}, {4000, 0}}}));
    EXPECT_EQ(r.sides[2], (std::vector<std::vector<XZ>>{{}})) << "an empty run, the side's last";
    EXPECT_EQ(r.flags[2], (std::vector<int32_t>{1}));

    // A mask that no object carries keeps every run whole.
    r = Get(kObjWorkMark);
    EXPECT_EQ(r.made, 3);
    EXPECT_EQ(r.sides[0].size(), 2u);
    EXPECT_EQ(r.sides[2],
              (std::vector<std::vector<XZ>>{{{0, 2500}, {800, 2000}, {1400, 2000}, {4000, 2500}}}));

    // Nothing to measure: no run at all.
    Cotes(a, {});
    Cotes(b, {});
    r = Get(0);
    EXPECT_EQ(r.made, 0);
}

TEST_F(AutoDimensionsElevation, TheViewedWallCarriesOneDimensionPerSideAndRun) {
    const int a = Add(OBJTYPE_STANDARD, 500, -600, 0, 600, 500, 800);
    const int b = Add(OBJTYPE_STANDARD, 800, -600, 0, 600, 500, 800);
    Cotes(a, {Seg(500, 0, 1100, 0)}, {}, {At(3000, 900)});
    // Narrower at its top, so that the top chain is no repeat of the bottom one.
    Cotes(b, {Seg(800, 0, 1400, 0), Seg(800, 2000, 1300, 2000)});
    EXPECT_EQ(orvex::UpdateAutomaticDimensions(s), 4 * 5);
    struct Want {
        int side, level, type;
        size_t points;
    };
    const Want wants[] = {{0, 1, 3, 4}, {0, 2, 3, 4}, {2, 1, 1, 4}, {3, 1, 9, 3}};
    const auto dims = DimsOf(wall_);
    ASSERT_EQ(dims.size(), std::size(wants));
    for (const Want& w : wants) {
        SCOPED_TRACE(testing::Message() << "side " << w.side << " level " << w.level);
        int found = -1;
        for (const int d : dims)
            if (uint8_t(O(d).userRef[1]) == w.side && O(d).value == w.level) found = d;
        ASSERT_GE(found, 0);
        EXPECT_EQ(+O(found).subKind, w.type);
        EXPECT_EQ(Path(found).size(), w.points);
        EXPECT_TRUE(O(found).putFlags & 0x100) << "made in elevation";
        EXPECT_EQ(+O(found).layer, 5);
    }

    // Dimensioning the selection of a alone: the top run has none of its objects and the
    // second bottom run is gone: both are hidden. A removed one comes back.
    int topRun = -1, secondBottom = -1, firstBottom = -1;
    for (const int d : dims) {
        if (uint8_t(O(d).userRef[1]) == 2) topRun = d;
        if (uint8_t(O(d).userRef[1]) == 0 && O(d).value == 2) secondBottom = d;
        if (uint8_t(O(d).userRef[1]) == 0 && O(d).value == 1) firstBottom = d;
    }
    O(firstBottom).state |= kRemoved;
    orvex::UpdateAutomaticDimensions(s);
    EXPECT_TRUE(O(firstBottom).state & kRemoved) << "the update leaves it removed";
    O(a).state |= kObjSelected;
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 4 * 5);
    EXPECT_TRUE(O(topRun).state & kNotNeeded);
    EXPECT_TRUE(O(secondBottom).state & kNotNeeded);
    EXPECT_FALSE(O(firstBottom).state & (kRemoved | kNotNeeded));
    EXPECT_EQ(Path(firstBottom).size(), 4u);
}

// Wall units over base units of the same widths: the top chain says what the bottom one does
// and is not made; once it measures something else it is, it is hidden again when the two mark
// the same places again, and a wall unit a few millimetres off the base unit shows once more.
TEST_F(AutoDimensionsElevation, ATopChainThatRepeatsTheBottomOneIsLeftOut) {
    const int base = Add(OBJTYPE_STANDARD, 500, -600, 0, 600, 500, 800);
    const int high = Add(OBJTYPE_STANDARD, 500, -300, 1400, 600, 300, 700);
    Cotes(base, {Seg(500, 0, 1100, 0)});
    Cotes(high, {Seg(500, 2000, 1100, 2000)});
    auto topDimension = [&] {
        int found = -1;
        for (const int d : DimsOf(wall_))
            if (uint8_t(O(d).userRef[1]) == 2 && !(O(d).state & kNotNeeded)) found = d;
        return found;
    };
    EXPECT_EQ(orvex::UpdateAutomaticDimensions(s), 4 * 5);
    EXPECT_EQ(topDimension(), -1) << "the bottom chain again";

    Cotes(high, {Seg(500, 2000, 1200, 2000)});
    orvex::UpdateAutomaticDimensions(s);
    const int top = topDimension();
    ASSERT_GE(top, 0);
    EXPECT_EQ(Path(top).size(), 4u);

    // Back over the bottom chain's places exactly: hidden again.
    Cotes(high, {Seg(500, 2000, 1100, 2000)});
    orvex::UpdateAutomaticDimensions(s);
    EXPECT_EQ(topDimension(), -1);
    EXPECT_TRUE(O(top).state & kNotNeeded);

    // A few millimetres off them, it measures what the bottom chain does not.
    Cotes(high, {Seg(504, 2000, 1103, 2000)});
    orvex::UpdateAutomaticDimensions(s);
    EXPECT_EQ(topDimension(), top);
}

TEST_F(AutoDimensionsElevation, WithoutRunsTheSelectionFallsBackToPerObjectDimensions) {
    // Standing within the frame's depth, so that the elevation sees them.
    const int cab = Add(OBJTYPE_STANDARD, 500, 300, 0, 600, 500, 800);
    const int narrow = Add(OBJTYPE_STANDARD, 2500, 300, 0, 100, 500, 800);
    const int text = Add(OBJTYPE_TEXT, 2500, 300, 0, 600, 500, 800);
    // Their 3D entries are their boxes, which measure nothing: seen in the elevation, their
    // rectangles span their widths and heights.
    for (const int r : {cab, narrow, text}) {
        Cotes(r, {});
        O(r).state |= kObjSelected;
    }
    EXPECT_EQ(orvex::CoteSelection(s, kObjSelected), 3);
    const auto dims = NewDimsOf(cab);
    ASSERT_EQ(dims.size(), 2u);
    const OBJECT& width = O(dims[0]);
    EXPECT_EQ(+width.pos.x, 500);
    EXPECT_EQ(+width.pos.y, 1000);
    EXPECT_EQ(+width.pos.z, 0);
    EXPECT_EQ(+width.size.x, 600);
    const OBJECT& height = O(dims[1]);
    EXPECT_EQ(+height.pos.x, 1100);
    EXPECT_EQ(+height.pos.z, 0);
    EXPECT_EQ(+height.size.x, 800);
    EXPECT_NEAR(+height.angleY, M_PI / 2, 1e-9) << "upright";
    for (const int d : dims) {
        EXPECT_EQ(O(d).state & 0x6u, 0x6u);
        EXPECT_EQ(+O(d).layer, 5);
    }
    EXPECT_EQ(NewDimsOf(narrow).size(), 1u) << "narrower than an arrow: its height only";
    EXPECT_TRUE(NewDimsOf(text).empty()) << "kinds from texts on are not dimensioned";

    const int before = s->GetObjectNb();
    EXPECT_EQ(orvex::UpdateAutomaticDimensions(s), 0) << "the update makes no fallback dimension";
    EXPECT_EQ(s->GetObjectNb(), before);
}

TEST_F(AutoDimensionsElevation, APointOfTheFrameIsAddedOnceOnTheElevationPlane) {
    VLIST v;
    v.Create(8, int(sizeof(POINT3D)), 25);
    ASSERT_NE(v.NewCluster(0), nullptr);
    EXPECT_GE(orvex::AddDimensionPoint(s, &v, 0, 1234, 567), 0);
    EXPECT_GE(orvex::AddDimensionPoint(s, &v, 0, 1234, 567), 0);
    int32_t n = 0;
    const auto* p = static_cast<const POINT3D*>(v.UseCluster(0, &n));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(+p[0].x, 1234);
    EXPECT_EQ(+p[0].y, 1000);
    EXPECT_EQ(+p[0].z, 567);
    v.Destroy();

    // A turned elevation: the abscissa runs along the camera's direction.
    OBSERVER& e = s->store3D.elevation;
    e.frame[0] = Pt(0, 0, 0);
    e.frame[1] = Pt(0, 4000, 0);
    e.frame[2] = Pt(-1000, 0, 0);
    e.frame[3] = Pt(0, 0, 2500);
    e.Update();
    POINT3D q;
    EXPECT_EQ(orvex::ElevationPosToPoint3D(s, &q, 1500, 300), 1);
    EXPECT_EQ(+q.x, -1000);
    EXPECT_EQ(+q.y, 1500);
    EXPECT_EQ(+q.z, 300);
}

} // namespace
