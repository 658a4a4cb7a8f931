// The automatic contour: gathering by height, corner pairing, extension to outlines, shared
// sides, covered edges, chaining, straightening and gaps; and the contour edges the view
// queries give from plan primitives and wall outlines.
#include "engine/base/list.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/auto_contour.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/geometry/contour.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/entry_builders.h"
#include "engine/model/scene/view_queries.h"
#include "pick_fixture.h"
#include "platform/kernel/heap.h"
#include "platform/user/ui_driver.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// A point's coordinates and flag word, for comparing.
inline std::tuple<int, int, int, int> Xyzf(const POINT3D& p) {
    return {+p.x, +p.y, +p.z, +p.flags};
}

using Points = std::vector<POINT3D>;

constexpr int kCode = 2; // the outline code of the tests: colour class 37
constexpr int kContourFlagsDropCovered = 4; // drop edges that another object covers

POINT3D P(int32_t x, int32_t y, int32_t z = 0, int kind = 0) {
    return POINT3D{x, y, z, int16_t(kind)};
}

CONTOUREDGE Edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t flags = kContourAnchor,
                 int kind = 0, int32_t z = 0, int32_t tag = 0) {
    return CONTOUREDGE{P(x0, y0, z, kind), P(x1, y1, z), tag, flags};
}

// The pen style that gives a contour edge its flags, as the views read them from a contour
// polyline.
int PenStyleOfFlags(int16_t flags) {
    if (flags & kContourAnchor) return 0;
    if (flags & kContourDropDangling) return 1;
    if (flags & kContourMarked) return 3;
    return 2; // dotted: no flag
}

// The contour polyline primitive that gives an edge: colour class 35 + the tests' code, the
// pen of its flags and the brush of its kind (hollow brushes give kinds 0 and 8, hatches 1,
// 2, 6, 5 and 4, solid brushes 3 and 7).
DRAWPRIM ContourPrimitiveOf(const CONTOUREDGE& e) {
    realentries::ContourLine line;
    line.code = kCode;
    line.penStyle = PenStyleOfFlags(e.flags);
    const int kind = e.start.flags & 0xFF;
    static constexpr int16_t kHatchOfKind[9] = {-1, 0, 1, -1, 5, 4, 3, -1, -1};
    if (kind == 0 || kind == 8) {
        line.brushStyle = BS_HOLLOW;
        line.brushColour = kind == 8 ? 1 : 0;
    } else if (kind == 3 || kind == 7) {
        line.brushStyle = BS_SOLID;
        line.brushColour = kind == 7 ? 1 : 0;
    } else {
        line.brushStyle = BS_HATCHED;
    }
    DRAWPRIM d = realentries::ContourPrimitive(line);
    if (line.brushStyle == BS_HATCHED) d.brush.hatch = kHatchOfKind[kind];
    return d;
}

class AutoContour : public PickScene {
  protected:
    void SetUp() override {
        PickScene::SetUp();
        edges_.Create(15, int(sizeof(CONTOUREDGE)));
    }
    void TearDown() override {
        // Running out of memory may have shown the engine's box.
        platform::ui::ClearEvents();
        edges_.Destroy();
        PickScene::TearDown();
    }

    // An object whose plan entry holds its footprint's outline and, unless it is a wall, a
    // closed contour polyline of the tests' code around the footprint: solid pen and hollow
    // brush, four anchor edges of kind 0 counter-clockwise from the put position, the front
    // edge first.
    int Add(int32_t x, int32_t y, int32_t w, int32_t d, int32_t z, int32_t h,
            uint8_t kind = OBJTYPE_STANDARD, uint32_t state = 0) {
        const int r = PickScene::Add(x, y, w, d, z, h, kind, state);
        if (kind != OBJTYPE_WALL) {
            realentries::PlanOptions plan;
            plan.syncPoints = false;
            plan.codes = {kCode};
            EXPECT_EQ(realentries::PutBoxPlanEntry(s, r, plan), 1);
        }
        return r;
    }
    // A base unit of 600 x 600 x 870 standing on the floor at (x, y).
    int Unit(int32_t x, int32_t y, int32_t w = 600, int32_t d = 600) {
        return Add(x, y, w, d, 0, 870);
    }
    // The object's contour made only of the given edges (one polyline each, its pen and
    // brush giving the edge's flags and kind), beside its outline.
    void Only(int rank, const std::vector<CONTOUREDGE>& edges) {
        std::vector<DRAWPRIM> prims;
        std::vector<POINT2D> points = realentries::Footprint(s->UseObject(rank));
        std::vector<int32_t> counts;
        if (!points.empty()) {
            prims.push_back(realentries::OutlinePrimitive(primkind::kPolygon));
            counts.push_back(int32_t(points.size()));
        }
        for (const CONTOUREDGE& e : edges) {
            prims.push_back(ContourPrimitiveOf(e));
            points.push_back(POINT2D{e.start.x, e.start.y});
            points.push_back(POINT2D{e.end.x, e.end.y});
            counts.push_back(2);
        }
        if (prims.empty()) {
            ASSERT_EQ(s->store2D.ClearEntries(rank, 1), 1);
            return;
        }
        ASSERT_EQ(s->store2D.PutEntryPrimitives(rank, prims.data(), int(prims.size()),
                                                points.data(), counts.data()),
                  1);
    }
    int Build(int flags = 0, int32_t minimum = 0, int32_t maximum = 5000) {
        return orvex::BuildAutomaticContour(s, 0, kCode, flags, minimum, maximum, nullptr, 1);
    }
    int BuildFrom(const std::vector<CONTOUREDGE>& edges, int flags = 0) {
        edges_.Clear();
        edges_.AddItems(edges.data(), int(edges.size()));
        return orvex::BuildAutomaticContour(s, 0, kCode, flags, 0, 5000, &edges_, 1);
    }
    Points Path(int i) const {
        int32_t n = 0;
        const POINT3D* p = s->UsePath(i, &n);
        return p ? Points(p, p + n) : Points();
    }
    std::vector<Points> Paths() const {
        std::vector<Points> out;
        for (int i = 0; i < s->NbPath(); ++i)
            out.push_back(Path(i));
        return out;
    }
    OUTLINE Record(int i) const {
        return *static_cast<const OUTLINE*>(s->UseMember(kMemberPaths)->UseItem(i));
    }
    // The plan points of a path, as (x, y) pairs.
    static std::vector<std::pair<int, int>> Plan(const Points& p) {
        std::vector<std::pair<int, int>> out;
        for (const POINT3D& q : p)
            out.emplace_back(+q.x, +q.y);
        return out;
    }
    // A at the back wall facing -y, B at the right-hand wall facing -x: their front edges
    // stop `gap` short of the corner of the floor space at (600, -600).
    void Corner(int32_t gap) {
        const int a = Unit(0, -600, 600 - gap, 600);
        const int b = Unit(600, -1200, 600, 600 - gap);
        Only(a, {Edge(0, -600, 600 - gap, -600)});
        Only(b, {Edge(600, -600 - gap, 600, -1200)});
    }
    // A unit whose front edge (of the kind) ends `gap` before a wall; set up once.
    void FrontBeforeWall(int32_t gap, int kind = 0) {
        if (s->GetObjectNb() == 0) {
            Unit(0, -600);
            Add(600 + gap, -3000, 100, 3000, 0, 2500, OBJTYPE_WALL);
        }
        Only(0, {Edge(0, -600, 600, -600, kContourAnchor, kind)});
    }
    // The scene without objects or paths.
    void Empty() {
        s->ClearPath(-1);
        for (int r = s->GetObjectNb() - 1; r >= 0; --r)
            s->RemoveObject(r);
    }
    // A path of given points in a cleared store; its index.
    int PutPath(const Points& p) {
        s->ClearPath(-1);
        EXPECT_EQ(s->SetPathPoints(0, p.data(), int(p.size())), 1);
        return 0;
    }

    LIST edges_{};
};

using PlanPoints = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(AutoContour, TwoBaseUnitsSideBySideGiveOneContourAroundBoth) {
    Unit(0, 0);
    Unit(600, 0);
    for (const int flags : {0, 4}) {
        ASSERT_EQ(Build(flags), 1);
        ASSERT_EQ(s->NbPath(), 1) << flags;
        const Points p = Path(0);
        // The shared sides are gone and the points where the fronts and backs meet are
        // straightened away: one loop around both, at the units' top.
        EXPECT_EQ(Plan(p), (PlanPoints{{0, 0}, {1200, 0}, {1200, 600}, {0, 600}, {0, 0}})) << flags;
        for (const POINT3D& q : p)
            EXPECT_EQ(+q.z, 870);
        EXPECT_EQ(+Record(0).flags, flags | 0x10);
    }
}

// Units dropped by hand a few millimetres apart: their facing sides go as a shared side does,
// and the run's contour goes round both; no fork into the gap.
TEST_F(AutoContour, SidesFacingEachOtherAFewMillimetresApartGoTogether) {
    for (const int32_t gap : {2, 5, 7}) {
        SCOPED_TRACE(gap);
        Empty();
        const int32_t b = 450 + gap;
        // Against a wall: their backs stay open.
        Add(-100, -200, 1500, 200, 0, 2500, OBJTYPE_WALL);
        const int left = Unit(0, 0, 450, 330);
        const int right = Unit(b, 0, 800, 330);
        Only(left, {Edge(450, 0, 450, 330), Edge(450, 330, 0, 330), Edge(0, 330, 0, 0)});
        Only(right, {Edge(b + 800, 0, b + 800, 330), Edge(b + 800, 330, b, 330),
                     Edge(b, 330, b, 0)});
        ASSERT_EQ(Build(), 1);
        ASSERT_EQ(s->NbPath(), 1);
        EXPECT_EQ(Plan(Path(0)), (PlanPoints{{b + 800, 0}, {b + 800, 330}, {0, 330}, {0, 0}}));
    }
}

TEST_F(AutoContour, FrontEdgesEnding40MillimetresApartNearACornerMeet) {
    Corner(40);
    ASSERT_EQ(Build(), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, -600}, {600, -600}, {600, -1200}}));
}

TEST_F(AutoContour, FrontEdgesEnding60MillimetresApartNearACornerStayApart) {
    Corner(60);
    ASSERT_EQ(Build(), 1);
    ASSERT_EQ(s->NbPath(), 2);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, -600}, {540, -600}}));
    EXPECT_EQ(Plan(Path(1)), (PlanPoints{{600, -660}, {600, -1200}}));
}

// The two legs of an L whose corner unit is gone: their fronts still stop 40 mm short of
// each other, but behind their crossing lies a pocket of floor that the walls close. Joined,
// the top laid along them would cover it; each keeps its own end. With a wall behind one leg
// only, the corner is no such pocket and the fronts meet as above.
TEST_F(AutoContour, FrontsNearACornerStayApartOverAPocketOfFloorClosedByWalls) {
    for (const bool both : {true, false}) {
        SCOPED_TRACE(both ? "walls behind both legs" : "a wall behind one leg");
        Empty();
        Corner(40);
        Add(-100, 0, 1400, 100, 0, 2500, OBJTYPE_WALL); // behind A
        if (both) Add(1200, -1300, 100, 1300, 0, 2500, OBJTYPE_WALL); // behind B
        ASSERT_EQ(Build(), 1);
        if (both) {
            ASSERT_EQ(s->NbPath(), 2);
            EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, -600}, {560, -600}}));
            EXPECT_EQ(Plan(Path(1)), (PlanPoints{{600, -640}, {600, -1200}}));
        } else {
            ASSERT_EQ(s->NbPath(), 1);
            EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, -600}, {600, -600}, {600, -1200}}));
        }
    }
}

// A narrow unit in the corner of an L stands wholly behind the other leg's end unit: its front
// faces that unit and is no outer edge while the unit beside it is there (the run turns the
// corner over it). With that unit gone, open floor lies beyond its front's end and nothing
// else of it is left: its front stays, so that its top is not left bare.
TEST_F(AutoContour, ANarrowUnitAloneBehindTheOtherLegsEndKeepsItsFacedFront) {
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "the unit beside it there" : "the unit beside it gone");
        Empty();
        Add(-100, -100, 3000, 100, 0, 2500, OBJTYPE_WALL);
        Add(-100, 0, 100, 3000, 0, 2500, OBJTYPE_WALL);
        Only(Unit(0, 0, 350, 600), {Edge(350, 600, 0, 600)});
        Only(Unit(0, 600, 600, 600), {Edge(600, 600, 600, 1200)});
        if (beside) Only(Unit(350, 0, 600, 600), {Edge(950, 600, 350, 600)});
        ASSERT_EQ(Build(kContourFlagsDropCovered), 1);
        bool front = false;
        for (const Points& p : Paths())
            for (size_t i = 0; i + 1 < p.size(); ++i)
                front = front || (p[i].y == 600 && p[i + 1].y == 600 &&
                                  std::min(int32_t{p[i].x}, int32_t{p[i + 1].x}) == 0 &&
                                  std::max(int32_t{p[i].x}, int32_t{p[i + 1].x}) == 350);
        EXPECT_EQ(front, !beside);
        if (!beside) {
            ASSERT_EQ(s->NbPath(), 2);
        }
    }
}

TEST_F(AutoContour, APairingThatWouldCrossAnotherObjectIsLeftOut) {
    Corner(40);
    // A post without contour edges standing in the corner of the floor space.
    Only(Add(570, -630, 60, 60, 0, 900), {});
    ASSERT_EQ(Build(), 1);
    ASSERT_EQ(s->NbPath(), 2);
}

TEST_F(AutoContour, EdgesInLineAreNeverPairedAcrossTheirGap) {
    // No plan outlines, so that nothing else can close the gap.
    const int a = Add(0, 0, 0, 0, 0, 870);
    const int b = Add(640, 0, 0, 0, 0, 870);
    Only(a, {Edge(0, 0, 600, 0)});
    Only(b, {Edge(640, 0, 1200, 0)});
    ASSERT_EQ(Build(), 1);
    ASSERT_EQ(s->NbPath(), 2);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, 0}, {600, 0}}));
    EXPECT_EQ(Plan(Path(1)), (PlanPoints{{640, 0}, {1200, 0}}));
}

TEST_F(AutoContour, AFreeEnd250MillimetresFromAWallRunsOnToIt) {
    FrontBeforeWall(250);
    ASSERT_EQ(Build(), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, -600}, {850, -600}}));
}

// A scripted unit draws its carcass twice (for its settings and as its part): its entry gives
// each contour edge twice, and the twins must not take each other's ends for neighbours.
TEST_F(AutoContour, AnEdgeItsEntryGivesTwiceStillHasFreeEnds) {
    FrontBeforeWall(250);
    Only(0, {Edge(0, -600, 600, -600), Edge(0, -600, 600, -600)});
    ASSERT_EQ(Build(), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, -600}, {850, -600}}));
}

// A blind leg dropped 173 mm short of the other leg's front: its front runs on to that front
// and turns the corner there; the rest of that front, behind the blind leg, goes.
TEST_F(AutoContour, AFrontRunOnToAnotherFrontTurnsTheCornerOverWhatLiesBehindIt) {
    const int run = Unit(0, 0, 1200, 600);
    const int blind = Unit(0, 773, 600, 600);
    Only(run, {Edge(1200, 600, 0, 600)});
    Only(blind, {Edge(600, 773, 600, 1373)});
    ASSERT_EQ(Build(0), 1);
    ASSERT_EQ(s->NbPath(), 1);
    PlanPoints path = Plan(Path(0));
    if (path.front() != std::make_pair(1200, 600)) std::reverse(path.begin(), path.end());
    EXPECT_EQ(path, (PlanPoints{{1200, 600}, {600, 600}, {600, 1373}}));
}

TEST_F(AutoContour, AFreeEnd350MillimetresFromAWallStays) {
    FrontBeforeWall(350);
    ASSERT_EQ(Build(), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, -600}, {600, -600}}));
}

TEST_F(AutoContour, EndsOfKindsTwoThreeAndSevenAreNotExtended) {
    for (const int kind : {0, 2, 3, 7}) {
        SCOPED_TRACE(kind);
        FrontBeforeWall(250, kind);
        ASSERT_EQ(Build(), 1);
        const int32_t reached = kind == 0 ? 850 : 600;
        EXPECT_EQ(Plan(Path(0)).back(), (std::pair<int, int>{reached, -600}));
    }
}

TEST_F(AutoContour, AnEndTouchingAKindFiveEdgeCountsAsFree) {
    Add(850, -3000, 100, 3000, 0, 2500, OBJTYPE_WALL);
    // The front ends on a return of kind 5 (or of kind 0); tags of no object.
    for (const int kind : {5, 0}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(BuildFrom({Edge(0, -600, 600, -600, kContourAnchor, 0, 0, 7),
                             Edge(600, -600, 600, -300, 0, kind, 0, 8)}),
                  1);
        const auto* e = static_cast<const CONTOUREDGE*>(edges_.UseItems());
        EXPECT_EQ(+e[0].end.x, kind == 5 ? 850 : 600);
    }
}

TEST_F(AutoContour, EdgesUnderAnotherObjectGoOnlyWhenAsked) {
    const int unit = Unit(0, 0);
    // A tall unit over the right-hand part of the base unit, without contour edges itself.
    const int tall = Add(200, 0, 700, 600, 0, 2100);
    Only(tall, {});
    ASSERT_EQ(Build(0), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Path(0).size(), 5u) << "the whole outline";
    ASSERT_EQ(Build(4), 1);
    ASSERT_EQ(s->NbPath(), 1);
    // Front, right side and back have their probe inside the tall unit; the left side's is
    // not.
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, 600}, {0, 0}}));
    // An object whose block carries the outline does not cover.
    s->UseObject(tall)->searchBits = 1 << kCode;
    ASSERT_EQ(Build(4), 1);
    EXPECT_EQ(Path(0).size(), 5u);
    (void)unit;
}

// A worktop piece's outline turns the other way round from a unit's contour, the piece on the
// right of its edges. An edge strip hung from its top drops the edges something stands
// against (a tall unit at its end); what is set into the piece (a sink by its other end) stands
// in front of none of its edges, and that end keeps its edge.
TEST_F(AutoContour, WhatIsSetIntoAWorktopStandsInFrontOfNoneOfItsEdges) {
    const int slab = Add(0, 0, 1000, 600, 820, 38);
    Only(slab, {Edge(0, 0, 0, 600), Edge(0, 600, 1000, 600), Edge(1000, 600, 1000, 0),
                Edge(1000, 0, 0, 0)});
    const int sink = Add(10, 50, 500, 500, 660, 200);
    const int tall = Add(1000, 0, 600, 600, 0, 2100);
    Only(sink, {});
    Only(tall, {});
    ASSERT_EQ(Build(1 | 4, 840, 1200), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{1000, 0}, {0, 0}, {0, 600}, {1000, 600}}));
}

TEST_F(AutoContour, TopsOrBottomsAreComparedWithTheRange) {
    Unit(0, 0);                                         // bottom 0, top 870
    const int hung = Add(2000, 0, 600, 350, 2100, 700); // hung: bottom 1400, top 2100
    s->UseObject(hung)->altitudeType = ALTITUDETYPE_UNDER;
    const struct {
        int flags;
        int32_t minimum, maximum;
        std::vector<int32_t> heights; // of the paths, in rank order
    } cases[] = {{0, 800, 900, {870}},    {2, 800, 900, {}},       {2, 0, 100, {0}},
                 {0, 2000, 2200, {2100}}, {2, 1300, 1500, {1400}}, {0, 0, 5000, {870, 2100}},
                 {0, 871, 2099, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.minimum << "-" << c.maximum);
        ASSERT_EQ(Build(+c.flags, c.minimum, c.maximum), 1);
        std::vector<int32_t> heights;
        for (const Points& p : Paths())
            if (!p.empty()) heights.push_back(p[0].z);
        EXPECT_EQ(heights, c.heights);
        EXPECT_GE(s->NbPath(), 1) << "never without a path";
    }
}

TEST_F(AutoContour, HeightsAndRangesAreTakenInSceneUnits) {
    // A scene in centimetres; the unit's own factor is the millimetre: its 870 mm height is
    // 87 scene units on an altitude of 10, and the range of 950 to 1000 mm is 95 to 100.
    s->mmPerUnit = 10.0;
    Add(0, 0, 60, 60, 10, 870);
    ASSERT_EQ(Build(0, 950, 1000), 1);
    ASSERT_EQ(s->NbPath(), 1);
    ASSERT_FALSE(Path(0).empty());
    EXPECT_EQ(Path(0)[0].z, 97);
    ASSERT_EQ(Build(0, 1000, 2000), 1);
    EXPECT_TRUE(Path(0).empty()) << "97 lies below 100";
}

TEST_F(AutoContour, RunningOutOfMemoryStopsQuietlyAtAnyPoint) {
    Unit(0, 0);
    Unit(600, 0);
    // Memory runs out after a growing number of allocations: every run answers 1 and leaks
    // nothing, until one runs through to the whole contour.
    bool whole = false;
    for (int skip = 0; skip < 400 && !whole; ++skip) {
        SCOPED_TRACE(skip);
        platform::HeapInjectFailures(skip, 1000000);
        const int r = Build();
        platform::HeapClearFailures();
        ASSERT_EQ(r, 1);
        whole = s->NbPath() == 1 && Path(0).size() == 5;
    }
    EXPECT_TRUE(whole);
    ASSERT_EQ(Build(), 1);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, 0}, {1200, 0}, {1200, 600}, {0, 600}, {0, 0}}));
}

TEST_F(AutoContour, NothingQualifyingKeepsThePathsOrLeavesOneEmptyPath) {
    Unit(0, 0);
    const Points kept{P(0, 0), P(10, 0)};
    PutPath(kept);
    ASSERT_EQ(orvex::BuildAutomaticContour(s, 0, kCode, 0, 5000, 6000, nullptr, 0), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Path(0).size(), 2u);
    ASSERT_EQ(orvex::BuildAutomaticContour(s, 0, kCode, 0, 5000, 6000, nullptr, 1), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_TRUE(Path(0).empty());
}

TEST_F(AutoContour, OnlyTheSelectedObjectsCountWhenThereAreAny) {
    const int a = Unit(0, 0);
    Unit(2000, 0);
    ASSERT_EQ(orvex::BuildAutomaticContour(s, kObjSelected, kCode, 0, 0, 5000, nullptr, 1), 1);
    EXPECT_EQ(s->NbPath(), 2) << "none selected: all";
    s->UseObject(a)->state |= kObjSelected;
    ASSERT_EQ(orvex::BuildAutomaticContour(s, kObjSelected, kCode, 0, 0, 5000, nullptr, 1), 1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Path(0)[0].x, 0);
    // Left out of the view mode: never taken.
    s->UseObject(a)->state |= kObjNotInViewMode;
    ASSERT_EQ(orvex::BuildAutomaticContour(s, kObjSelected, kCode, 0, 0, 5000, nullptr, 1), 1);
    EXPECT_TRUE(Path(0).empty());
}

TEST_F(AutoContour, ChainedPointsWithinEightMillimetresOfALineAreStraightened) {
    // The far end strays 7 mm from the line of the first edge: the middle point goes; at 9
    // mm it stays.
    for (const int stray : {7, 9}) {
        ASSERT_EQ(BuildFrom({Edge(0, 0, 1000, 0), Edge(1000, 0, 2000, stray)}), 1);
        ASSERT_EQ(s->NbPath(), 1);
        const size_t expected = stray < 8 ? 2 : 3;
        EXPECT_EQ(Path(0).size(), expected) << stray;
    }
}

TEST_F(AutoContour, StraighteningKeepsPointsOfOtherKinds) {
    const struct {
        Points in;
        PlanPoints out;
    } cases[] = {
        // Middle kind differs from the point before it, or is 8 or 6: kept.
        {{P(0, 0, 0, 0), P(500, 0, 0, 3), P(1000, 0)}, {{0, 0}, {500, 0}, {1000, 0}}},
        {{P(0, 0, 0, 8), P(500, 0, 0, 8), P(1000, 0)}, {{0, 0}, {500, 0}, {1000, 0}}},
        {{P(0, 0, 0, 6), P(500, 0, 0, 6), P(1000, 0)}, {{0, 0}, {500, 0}, {1000, 0}}},
        // A run of aligned points goes whole.
        {{P(0, 0), P(300, 0), P(600, 1), P(900, 0), P(900, 500)}, {{0, 0}, {900, 0}, {900, 500}}},
        // A loop starting in the middle of a side starts again from its last corner.
        {{P(500, 0), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 0), P(500, 0)},
         {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}},
    };
    for (const auto& c : cases) {
        const int path = PutPath(c.in);
        ASSERT_EQ(orvex::RemoveAlignedPathPoints(s, path), 1);
        EXPECT_EQ(Plan(Path(path)), c.out);
    }
    EXPECT_EQ(orvex::RemoveAlignedPathPoints(s, 42), 0);
}

TEST_F(AutoContour, NearlyAlignedMeasuresTheStrayOfTheShorterSide) {
    const POINT3D a = P(0, 0), b = P(1000, 0);
    const struct {
        POINT3D c;
        int aligned;
    } cases[] = {{P(2000, 7), 1}, {P(2000, 9), 0}, {P(1010, 7), 1},  {P(1010, 10), 0},
                 {P(0, 5), 1},    {P(1000, 0), 1}, {P(1000, 500), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(POINT3D_IsNearlyAligned(&a, &b, &c.c, 8), c.aligned) << +c.c.x << "," << +c.c.y;
}

TEST_F(AutoContour, AGapPointSplitsAChainedPathIntoTwoSharingItsRecord) {
    // The middle edge is of kind 6: copied as a path of its own, and a gap in the chain.
    ASSERT_EQ(
        BuildFrom({Edge(0, 0, 1000, 0), Edge(1000, 0, 1000, 1000, 0, 6), Edge(1000, 1000, 0, 1000)},
                  1),
        1);
    ASSERT_EQ(s->NbPath(), 3);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{1000, 0}, {1000, 1000}})) << "the direct path";
    EXPECT_EQ(Plan(Path(1)), (PlanPoints{{0, 0}, {1000, 0}}));
    EXPECT_EQ(Plan(Path(2)), (PlanPoints{{1000, 1000}, {0, 1000}}));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(+Record(i).flags, 0x11) << i;
        EXPECT_EQ(+Record(i).code, kCode) << i;
        EXPECT_EQ(Path(i)[1].flags & 0xFF, 0) << "the gap point ends its piece as a plain point";
    }
}

TEST_F(AutoContour, SplittingAtGapsDropsRepeatedGapsAndALoneLastPoint) {
    const struct {
        std::vector<int> kinds;
        std::vector<std::vector<int>> pieces; // indexes of the points of each piece
    } cases[] = {{{0, 0, 6, 6, 0, 0}, {{0, 1, 2}, {4, 5}}},
                 {{0, 6, 0}, {{0, 1}}},
                 {{6, 0, 0, 6}, {{1, 2, 3}}},
                 {{0, 0, 0}, {{0, 1, 2}}}};
    for (const auto& c : cases) {
        Points in;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            in.push_back(P(int32_t(i) * 100, 0, 0, c.kinds[i]));
        PutPath(in);
        ASSERT_EQ(orvex::SplitPathAtGaps(s, 0), 1);
        ASSERT_EQ(s->NbPath(), int(c.pieces.size()));
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            const Points got = Path(int(k));
            ASSERT_EQ(got.size(), c.pieces[k].size()) << k;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(+got[i].x, c.pieces[k][i] * 100) << k << "/" << i;
            EXPECT_NE(got.back().flags & 0xFF, 6);
        }
    }
    EXPECT_EQ(orvex::SplitPathAtGaps(s, 42), 0);
}

TEST_F(AutoContour, DuplicatesKeepTheHigherOrWithFlagOneTheLowerEdge) {
    // The same front at two heights, tagged apart.
    for (const int flags : {0, 1}) {
        ASSERT_EQ(BuildFrom({Edge(0, 0, 1000, 0, kContourAnchor, 0, 870, 0),
                             Edge(0, 2, 1000, 2, kContourAnchor, 0, 900, 1)},
                            flags),
                  1);
        ASSERT_EQ(s->NbPath(), 1);
        EXPECT_EQ(Path(0)[0].z, flags ? 870 : 900) << flags;
    }
}

TEST_F(AutoContour, NearParallelEdgesKeepTheRightHandOneWithFlagEight) {
    // Two fronts 30 apart: both stay without flag 8; with it the right-hand one (the lower y
    // for edges running +x) stays.
    ASSERT_EQ(BuildFrom({Edge(0, 30, 1000, 30, kContourAnchor, 0, 0, 0),
                         Edge(0, 0, 1000, 0, kContourAnchor, 0, 0, 1)}),
              1);
    EXPECT_EQ(s->NbPath(), 2);
    ASSERT_EQ(BuildFrom({Edge(0, 30, 1000, 30, kContourAnchor, 0, 0, 0),
                         Edge(0, 0, 1000, 0, kContourAnchor, 0, 0, 1)},
                        8),
              1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, 0}, {1000, 0}}));
}

TEST_F(AutoContour, DanglingEdgesGoUntilNoneIsLeft) {
    // A front with two dashed returns whose back ends are free: both returns go, then the
    // front stands alone.
    ASSERT_EQ(BuildFrom({Edge(0, 600, 0, 0, kContourDropDangling), Edge(0, 0, 1000, 0),
                         Edge(1000, 0, 1000, 600, kContourDropDangling)}),
              1);
    ASSERT_EQ(s->NbPath(), 1);
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, 0}, {1000, 0}}));
}

TEST_F(AutoContour, TheChainTakesTheEdgeThatLeadsBackToAnAnchor) {
    // At (1000, 0) the chain may turn left up a dead end (open) or go on to the right toward
    // the anchor at the far end (bounded): it takes the bounded one.
    ASSERT_EQ(BuildFrom({Edge(0, 0, 1000, 0), Edge(1000, 0, 1000, 500, 0),
                         Edge(1000, 0, 1000, -500, 0), Edge(1000, -500, 2000, -500)}),
              1);
    ASSERT_EQ(s->NbPath(), 1) << "the dead end is no anchor: no chain of its own";
    EXPECT_EQ(Plan(Path(0)), (PlanPoints{{0, 0}, {1000, 0}, {1000, -500}, {2000, -500}}));
}

TEST_F(AutoContour, FlagEightReversesTheTurningPreference) {
    // From (1000, 0) the chain may turn left or right, both toward anchors: it turns right
    // growing from its end, and left with flag 8.
    for (const int flags : {0, 8}) {
        ASSERT_EQ(
            BuildFrom({Edge(0, 0, 1000, 0), Edge(1000, 0, 1000, 500), Edge(1000, 0, 1000, -500)},
                      flags),
            1);
        ASSERT_EQ(s->NbPath(), 2) << flags;
        EXPECT_EQ(Plan(Path(0)).back(), (std::pair<int, int>{1000, flags ? 500 : -500})) << flags;
    }
}

TEST_F(AutoContour, GivenEdgesAreWorkedInPlace) {
    ASSERT_EQ(BuildFrom({Edge(0, 0, 1000, 0), Edge(1000, 0, 0, 0)}), 1);
    ASSERT_EQ(edges_.count, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(static_cast<CONTOUREDGE*>(edges_.UseItem(i))->flags & kContourExcluded);
    EXPECT_TRUE(Path(0).empty()) << "a shared side alone leaves nothing";
}

TEST_F(AutoContour, AUnitsContourPolylineAndAWallsBuiltOutlineGiveTheirEdges) {
    VIEWQUERIES& views = ViewQueries();
    const int unit = Unit(100, 200, 600, 500);
    const int wall = Add(0, 1000, 3000, 100, 0, 2500, OBJTYPE_WALL);
    // The wall's plan entry as the builders make it: eight points, square ends.
    ENTRYGEOMETRY g;
    g.size = POINT3D{3000, 100, 2500, 0};
    g.position = POINT3D{0, 1000, 0, 0};
    double startCut = 0, endCut = 0;
    ASSERT_EQ(EntryBuilders().SetWallEntry(&s->store2D, wall, g, &startCut, &endCut, nullptr, 0),
              1);

    ASSERT_EQ(views.GetEntryCodeSegments(&s->store2D, unit, kCode, 870, &edges_), 1);
    ASSERT_EQ(edges_.count, 4);
    const auto* e = static_cast<const CONTOUREDGE*>(edges_.UseItems());
    EXPECT_EQ(Xyzf(e[0].start), Xyzf(P(100, 200, 870)));
    EXPECT_EQ(Xyzf(e[0].end), Xyzf(P(700, 200, 870)));
    EXPECT_EQ(Xyzf(e[3].end), Xyzf(P(100, 200, 870)));
    EXPECT_EQ(+e[0].flags, kContourAnchor);
    EXPECT_EQ(+e[2].tag, unit);
    edges_.Clear();
    EXPECT_EQ(views.GetEntryCodeSegments(&s->store2D, wall, kCode, 870, &edges_), 1);
    EXPECT_EQ(edges_.count, 0) << "a wall has no contour polylines";
    EXPECT_EQ(views.GetEntryCodeSegments(&s->store2D, unit, kCode + 1, 870, &edges_), 1);
    EXPECT_EQ(edges_.count, 0) << "nor has the unit of another code";

    // Of the eight points, each end's pair repeats: four edges, the long sides anchors.
    ASSERT_EQ(views.GetWallEntrySegments(&s->store2D, wall, &edges_), 1);
    ASSERT_EQ(edges_.count, 4);
    e = static_cast<const CONTOUREDGE*>(edges_.UseItems());
    const struct {
        POINT3D start, end;
        int16_t flags;
    } want[4] = {{P(3000, 1000), P(0, 1000), kContourAnchor},
                 {P(0, 1000), P(0, 1100), kContourDropDangling},
                 {P(0, 1100), P(3000, 1100), kContourAnchor},
                 {P(3000, 1100), P(3000, 1000), kContourDropDangling}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Xyzf(e[i].start), Xyzf(want[i].start)) << i;
        EXPECT_EQ(Xyzf(e[i].end), Xyzf(want[i].end)) << i;
        EXPECT_EQ(+e[i].flags, want[i].flags) << i;
        EXPECT_EQ(+e[i].tag, wall) << i;
    }
    edges_.Clear();
    EXPECT_EQ(views.GetWallEntrySegments(&s->store2D, unit, &edges_), 0) << "four points";
    EXPECT_EQ(edges_.count, 0);

    // A mitred start splits the start's pair: its short edges join the dropped ones.
    startCut = geom::kPi / 4;
    ASSERT_EQ(EntryBuilders().SetWallEntry(&s->store2D, wall, g, &startCut, &endCut, nullptr, 0),
              1);
    ASSERT_EQ(views.GetWallEntrySegments(&s->store2D, wall, &edges_), 1);
    e = static_cast<const CONTOUREDGE*>(edges_.UseItems());
    int anchors = 0;
    for (int i = 0; i < edges_.count; ++i)
        anchors += e[i].flags == kContourAnchor;
    EXPECT_GT(edges_.count, 4);
    EXPECT_EQ(anchors, 2) << "the long sides still run parallel";
}

TEST_F(AutoContour, ProductionQueriesReadContourPolylinesAndWallOutlines) {
    VIEWQUERIES& production = ProductionViewQueries();
    const int r = Add(0, 0, 600, 600, 0, 870);
    // The entry: its outline polygon, then three polylines of which two carry code 2.
    DRAWPRIM prims[4];
    prims[0].Init(primkind::kPolygon);
    prims[1].Init(primkind::kPolyline);
    prims[1].colourClass = 35 + kCode;
    prims[1].pen.style = 1; // dashed
    prims[1].brush.style = BS_HATCHED;
    prims[1].brush.hatch = HS_BDIAGONAL; // kind 6
    prims[2].Init(primkind::kPolyline);
    prims[2].colourClass = 35 + kCode + 1; // another code
    prims[3].Init(primkind::kPolyline);
    prims[3].colourClass = 35 + kCode;
    prims[3].pen.style = 0; // solid
    const POINT2D pts[4 + 3 + 2 + 2] = {{0, 0},   {600, 0}, {600, 600}, {0, 600}, {0, 0}, {300, 0},
                                        {600, 0}, {5, 5},   {6, 6},     {0, 600}, {0, 0}};
    const int32_t counts[4] = {4, 3, 2, 2};
    ASSERT_TRUE(s->store2D.PutEntryPrimitives(r, prims, 4, pts, counts));
    ASSERT_EQ(production.GetEntryCodeSegments(&s->store2D, r, kCode, 870, &edges_), 1);
    ASSERT_EQ(edges_.count, 3);
    const auto* e = static_cast<const CONTOUREDGE*>(edges_.UseItems());
    EXPECT_EQ(Xyzf(e[0].start), Xyzf(P(0, 0, 870, 6)));
    EXPECT_EQ(Xyzf(e[0].end), Xyzf(P(300, 0, 870)));
    EXPECT_EQ(+e[1].flags, kContourDropDangling);
    EXPECT_EQ(+e[2].flags, kContourAnchor);
    EXPECT_EQ(+e[2].start.flags & 0xFF, 0) << "a hollow brush";
    EXPECT_EQ(+e[2].tag, r);

    // A wall's outline of eight points whose sides are not parallel gives no anchors.
    const int w = Add(0, 2000, 0, 0, 0, 2500, OBJTYPE_WALL);
    DRAWPRIM outline;
    outline.Init(primkind::kPolygon);
    const POINT2D skew[8] = {{0, 2000},    {0, 2000},    {0, 2100},    {1000, 2100},
                             {2000, 2100}, {3000, 2100}, {3000, 2100}, {0, 3000}};
    const int32_t eight = 8;
    ASSERT_TRUE(s->store2D.PutEntryPrimitives(w, &outline, 1, skew, &eight));
    edges_.Clear();
    ASSERT_EQ(production.GetWallEntrySegments(&s->store2D, w, &edges_), 1);
    ASSERT_EQ(edges_.count, 6);
    e = static_cast<const CONTOUREDGE*>(edges_.UseItems());
    for (int i = 0; i < edges_.count; ++i)
        EXPECT_EQ(+e[i].flags, kContourDropDangling) << i;
    // Under eight points it is no wall outline.
    EXPECT_EQ(production.GetWallEntrySegments(&s->store2D, r, &edges_), 0);
}

// A scene whose unit factor is tiny (as a damaged file can give) makes a millimetre unit's height
// far beyond any integer in scene units: that unit has no edge at any height of the range, and
// no sum of its height and altitude overflows.
TEST_F(AutoContour, AHeightBeyondEveryIntegerInSceneUnitsGivesNoEdge) {
    for (double factor : {1e-300, 1e-12, 4.9e-324}) {
        SCOPED_TRACE(factor);
        s->mmPerUnit = factor;
        const int unit = Add(0, 0, 600, 600, -1, 870);
        s->UseObject(unit)->mmPerUnit = 1.0;
        const int hung = Add(2000, 0, 600, 350, 5, 700);
        s->UseObject(hung)->mmPerUnit = 1.0;
        s->UseObject(hung)->altitudeType = ALTITUDETYPE_UNDER;
        ASSERT_EQ(Build(0, 0, 5000), 1);
        for (const Points& p : Paths())
            EXPECT_TRUE(p.empty());
        s->mmPerUnit = 1.0; // the units stay, each a millimetre unit again: the next round adds two
    }
}

// A unit's drawing traces its sides and front and leaves its back out. Standing free in the
// room (an island's row) its contour closes across the back, so the plinth goes all round;
// with its back against a wall, or against another unit back to back, it stays open there; a
// unit behind it shifted along (rows offset) leaves the rest of the back free, closed as far as
// that unit's side.
TEST_F(AutoContour, AFreeUnitsContourClosesAcrossItsBack) {
    const struct {
        const char* behind;
        int32_t otherAt; // where a unit behind starts along the back; none when < -1000
        PlanPoints path;
    } cases[] = {
        {"nothing", -2000, {{600, 0}, {600, 580}, {0, 580}, {0, 0}, {600, 0}}},
        {"a wall", -2000, {{600, 0}, {600, 580}, {0, 580}, {0, 0}}},
        {"a unit back to back", 0, {{600, 0}, {600, 580}, {0, 580}, {0, 0}}},
        {"a unit back to back, shifted along by half",
         300,
         {{600, 0}, {600, 580}, {0, 580}, {0, 0}, {300, 0}}},
        {"a unit back to back, shifted the other way",
         -300,
         {{300, 0}, {600, 0}, {600, 580}, {0, 580}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behind);
        Empty();
        const int unit = Unit(0, 0, 600, 580);
        Only(unit, {Edge(600, 0, 600, 580), Edge(600, 580, 0, 580), Edge(0, 580, 0, 0)});
        if (std::string(c.behind) == "a wall") Add(-300, -200, 1200, 200, 0, 2500, OBJTYPE_WALL);
        if (c.otherAt > -1000) {
            const int other = Unit(c.otherAt, -580, 600, 580);
            Only(other, {});
        }
        ASSERT_EQ(Build(), 1);
        ASSERT_EQ(s->NbPath(), 1);
        EXPECT_EQ(Plan(Path(0)), c.path);
    }
}
