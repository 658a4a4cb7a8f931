// 3D entries of walls: the box with its cut ends, the top profile and the openings through the
// wall, the doors, windows and recesses hosted by the wall cut through its sides, and the
// point runs that tie a hosted object's 3D entry to the wall.
//
// Hosted objects are hand-made 3D entries of the same store: one part per side, each holding
// the object's outline on that side of the wall as its face.
#include "tests/engine/model/view/entry3d_fixture.h"

#include "engine/geometry/geomath.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/walls.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d_internal.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/entry3d_wall.h"

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>

namespace {

using namespace e3d;

using geom::kPi;
constexpr int32_t kBuilderFlags = ~kPartChanged; // the renderers' mark left out

struct Prim {
    int type;
    int colourClass;
    int value;
    Points3D pts;
};
struct Face {
    int32_t flags;
    std::vector<Prim> prims;
};

std::string Str(const Points3D& pts) {
    std::string out;
    for (const POINT3D& p : pts)
        out +=
            "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
    return out;
}

// A run of a hosted object that names no points.
bool NoRun(const WALLOPENING& o, int side) {
    return o.runs[side].cluster == -1 && o.runs[side].first == 0 && o.runs[side].count == 0;
}

WALLOPENING Hosted(int rank, int kind, int facing = 0, int32_t distance = 0, int32_t width = 0) {
    WALLOPENING o;
    std::memset(&o, 0, sizeof o);
    o.rank = rank;
    o.distance = distance;
    o.width = width;
    o.kind = kind;
    o.side = facing;
    for (auto& r : o.runs)
        r = {-1, 0, 0};
    return o;
}

// A U-shaped outline through the bottom of the wall from x1 to x2 at depth y, height h.
Points3D DoorOutline(int32_t x1, int32_t x2, int32_t y, int32_t h) {
    return {P(x1, y, 0), P(x1, y, h), P(x2, y, h), P(x2, y, 0)};
}
// A rectangle in the wall's side at depth y.
Points3D WindowOutline(int32_t x1, int32_t x2, int32_t y, int32_t z1, int32_t z2) {
    return {P(x1, y, z1), P(x1, y, z2), P(x2, y, z2), P(x2, y, z1)};
}

Points3D Reversed(Points3D pts) {
    std::reverse(pts.begin(), pts.end());
    return pts;
}

class Wall3D : public Store3DTest {
  protected:
    static constexpr int32_t L = 1000, T = 100, H = 2500;

    // The parts of a 3D entry with their primitives and points.
    std::vector<Face> Faces(int rank) const {
        std::vector<Face> out;
        int32_t b = 0, n = 0;
        EXPECT_EQ(s->GetEntry3DSpan(rank, 1, &b, &n), 1);
        for (int k = b; k < b + n; ++k) {
            Face f{Part(k).flags & kBuilderFlags, {}};
            const scene2d_detail::PARTPRIMS pp = scene2d_detail::PartPrimitives(*s, k);
            for (int i = 0; i < pp.count; ++i) {
                const DRAWPRIM& d = pp.prims[i];
                int32_t m = 0;
                const auto* p =
                    static_cast<const POINT3D*>(s->points3D0.UseCluster(pp.first + i, &m));
                f.prims.push_back(
                    {d.type, d.colourClass, d.value, p && m > 0 ? Points3D(p, p + m) : Points3D{}});
            }
            out.push_back(f);
        }
        return out;
    }
    std::vector<PARTGROUP> Groups(int rank) const {
        int32_t n = 0;
        const auto* g = static_cast<const PARTGROUP*>(s->partGroups.UseCluster(rank, &n));
        return g ? std::vector<PARTGROUP>(g, g + n) : std::vector<PARTGROUP>{};
    }

    // A wall along +x from the origin, straight ends, heights H.
    int Wall(int n, const Points3D& profile = {}, const std::vector<WALLOPENING>& hosted = {},
             double startCut = 0, double endCut = 0) {
        return orvex::SetWallEntry3D(s, n,
                                     {.length = L,
                                      .thickness = T,
                                      .startHeight = H,
                                      .endHeight = H,
                                      .startCut = &startCut,
                                      .endCut = &endCut,
                                      .profile = profile.empty() ? nullptr : profile.data(),
                                      .profileCount = int(profile.size()),
                                      .hosted = hosted.empty() ? nullptr : hosted.data(),
                                      .hostedCount = int(hosted.size())});
    }

    // A hosted object's 3D entry: one part per outline given, each outline its face.
    int AddHostedEntry(const std::vector<Points3D>& outlines) {
        AddEntry();
        for (const Points3D& o : outlines)
            AddFace(o);
        return s->GetEntry3DNb() - 1;
    }

    // The points a run names, empty for none.
    Points3D RunPoints(const WALLOPENING& o, int side) const {
        if (o.runs[side].cluster < 0) return {};
        int32_t m = 0;
        const auto* p =
            static_cast<const POINT3D*>(s->points3D0.UseCluster(o.runs[side].cluster, &m));
        EXPECT_LE(o.runs[side].first + o.runs[side].count, m);
        return Points3D(p + o.runs[side].first, p + o.runs[side].first + o.runs[side].count);
    }
};

// ---------------------------------------------------------------------------------------
// The box

TEST_F(Wall3D, APlainWallHasTwoSidesTwoEndsAndAFlatTop) {
    ASSERT_EQ(Wall(0), 1);
    ASSERT_EQ(s->GetEntry3DNb(), 1) << "entry n = count is appended";
    const std::vector<Face> f = Faces(0);
    ASSERT_EQ(f.size(), 5u);
    const Points3D expected[5] = {
        {P(0, 0, 0), P(0, 0, H), P(L, 0, H), P(L, 0, 0)},
        {P(L, T, 0), P(L, T, H), P(0, T, H), P(0, T, 0)},
        {P(0, T, 0), P(0, T, H), P(0, 0, H), P(0, 0, 0)},
        {P(L, 0, 0), P(L, 0, H), P(L, T, H), P(L, T, 0)},
        {P(0, T, H), P(L, T, H), P(L, 0, H), P(0, 0, H)},
    };
    const int32_t flags[5] = {0x10 | 0x10000000, 0x10, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[size_t(i)].flags, flags[i]);
        ASSERT_EQ(f[size_t(i)].prims.size(), 1u) << "no holes";
        const Prim& p = f[size_t(i)].prims[0];
        EXPECT_EQ(p.type, primkind::kPolygon);
        EXPECT_EQ(p.colourClass, 4);
        EXPECT_EQ(p.value, -1);
        EXPECT_EQ(Str(p.pts), Str(expected[i]));
    }
    const std::vector<PARTGROUP> g = Groups(0);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].drawing, -1);
    EXPECT_EQ(g[0].depth, 0);
    EXPECT_EQ(g[0].firstPart, 0);
    EXPECT_EQ(g[0].partCount, 5);
    EXPECT_EQ(g[0].options, 0);
    EXPECT_EQ(+s->flags & 0x190, 0x190);
    // Every part got its normal and its renderer vertices on the way in.
    EXPECT_EQ(+s->vertexBytes.clusters.count, 5);
}

TEST_F(Wall3D, TheBoxIsTurnedByTheDirectionMovedToTheStartAndRaisedToTheBase) {
    const double startCut = 0, endCut = 0;
    // A wall going up the y axis from (500, 300) at base 100, 2000 high at its start and 1000
    // at its end: x along the wall is +y, the thickness goes toward -x.
    ASSERT_EQ(orvex::SetWallEntry3D(s, 0,
                                    {.start = POINT3D{500, 300, 100, 0},
                                     .length = L,
                                     .thickness = T,
                                     .startHeight = 2000,
                                     .direction = kPi / 2,
                                     .endHeight = 1000,
                                     .startCut = &startCut,
                                     .endCut = &endCut}),
              1);
    const std::vector<Face> f = Faces(0);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(Str(f[0].prims[0].pts),
              Str({P(500, 300, 100), P(500, 300, 2100), P(500, 1300, 1100), P(500, 1300, 100)}));
    EXPECT_EQ(Str(f[1].prims[0].pts),
              Str({P(400, 1300, 100), P(400, 1300, 1100), P(400, 300, 2100), P(400, 300, 100)}));
    EXPECT_EQ(Str(f[4].prims[0].pts),
              Str({P(400, 300, 2100), P(400, 1300, 1100), P(500, 1300, 1100), P(500, 300, 2100)}));
}

// The x of the corners of the start end (face 2: y = T, T, 0, 0) and of the far end (face 3:
// y = 0, 0, T, T) for cut angles; T = 100.
TEST_F(Wall3D, CutsMoveTheEndCornersAlongTheWallByTheThicknessTimesTheTangent) {
    struct Case {
        double start, end;
        int32_t startX[4], endX[4];
    } cases[] = {
        {0, 0, {0, 0, 0, 0}, {L, L, L, L}},
        // A joined end's angle is the mitre seen from the far side: the corners move as for
        // the angle half a turn round. Below a right angle the front corners (y = 0) move by
        // T tan a.
        {kPi / 4, kPi / 4, {0, 0, 100, 100}, {L + 100, L + 100, L, L}},
        // Between the right angles the back corners (y = T) draw back by T tan a (negative
        // here: they come forward).
        {3 * kPi / 4, 3 * kPi / 4, {100, 100, 0, 0}, {L, L, L + 100, L + 100}},
        {5 * kPi / 4, 5 * kPi / 4, {-100, -100, 0, 0}, {L, L, L - 100, L - 100}},
        {7 * kPi / 4, 7 * kPi / 4, {0, 0, -100, -100}, {L - 100, L - 100, L, L}},
        // Exactly a right angle: the tangent is held to ten thicknesses and only the back
        // corners move.
        {kPi / 2, kPi / 2, {-1000, -1000, 0, 0}, {L, L, L - 1000, L - 1000}},
        {3 * kPi / 2, 3 * kPi / 2, {-1000, -1000, 0, 0}, {L, L, L - 1000, L - 1000}},
        {kPi / 2 - 1e-9, 0, {0, 0, 1000, 1000}, {L, L, L, L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.end);
        ASSERT_EQ(Wall(0, {}, {}, c.start, c.end), 1);
        const std::vector<Face> f = Faces(0);
        ASSERT_EQ(f.size(), 5u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(+f[2].prims[0].pts[size_t(k)].x, c.startX[k]) << k;
            EXPECT_EQ(+f[3].prims[0].pts[size_t(k)].x, c.endX[k]) << k;
        }
        // The sides take the same corners: side 0 starts at the front start corner and
        // ends at the front far corner, side 1 the other way at the back.
        EXPECT_EQ(+f[0].prims[0].pts[0].x, c.startX[3]);
        EXPECT_EQ(+f[0].prims[0].pts[3].x, c.endX[0]);
        EXPECT_EQ(+f[1].prims[0].pts[0].x, c.endX[3]);
        EXPECT_EQ(+f[1].prims[0].pts[3].x, c.startX[0]);
    }
    ASSERT_EQ(s->GetEntry3DNb(), 1) << "each build replaced entry 0";
}

TEST_F(Wall3D, CutsWithoutAnAngleAreStraightEnds) {
    ASSERT_EQ(orvex::SetWallEntry3D(
                  s, 0, {.length = L, .thickness = T, .startHeight = H, .endHeight = H}),
              1);
    const std::vector<Face> f = Faces(0);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(Str(f[2].prims[0].pts), Str({P(0, T, 0), P(0, T, H), P(0, 0, H), P(0, 0, 0)}));
}

// ---------------------------------------------------------------------------------------
// Profiles and openings through the wall

TEST_F(Wall3D, AProfileGivesItsSidesThePointsAndTheTopOneStripMore) {
    const Points3D profile = {P(200, 0, 2400), P(500, 0, 2700), P(800, 0, 2200)};
    ASSERT_EQ(Wall(0, profile), 1);
    const std::vector<Face> f = Faces(0);
    ASSERT_EQ(f.size(), 8u) << "p + 5 parts";
    EXPECT_EQ(Groups(0)[0].partCount, 8);
    // The corners at the ends' tops take the heights of the profile's first and last points.
    const Points3D side0 = {P(0, 0, 0),      P(0, 0, 2400), P(200, 0, 2400), P(500, 0, 2700),
                            P(800, 0, 2200), P(L, 0, 2200), P(L, 0, 0)};
    const Points3D side1 = {P(L, T, 0),      P(L, T, 2200), P(800, T, 2200), P(500, T, 2700),
                            P(200, T, 2400), P(0, T, 2400), P(0, T, 0)};
    EXPECT_EQ(Str(f[0].prims[0].pts), Str(side0));
    EXPECT_EQ(Str(f[1].prims[0].pts), Str(side1));
    EXPECT_EQ(f[0].flags, 0x10 | 0x100 | 0x10000000) << "a profile makes the sides concave";
    EXPECT_EQ(f[1].flags, 0x10 | 0x100);
    EXPECT_EQ(Str(f[2].prims[0].pts), Str({P(0, T, 0), P(0, T, 2400), P(0, 0, 2400), P(0, 0, 0)}));
    EXPECT_EQ(Str(f[3].prims[0].pts), Str({P(L, 0, 0), P(L, 0, 2200), P(L, T, 2200), P(L, T, 0)}));
    // Four strips of the top from the start to the far end, each between the sides.
    const Points3D top[4] = {
        {P(0, T, 2400), P(200, T, 2400), P(200, 0, 2400), P(0, 0, 2400)},
        {P(200, T, 2400), P(500, T, 2700), P(500, 0, 2700), P(200, 0, 2400)},
        {P(500, T, 2700), P(800, T, 2200), P(800, 0, 2200), P(500, 0, 2700)},
        {P(800, T, 2200), P(L, T, 2200), P(L, 0, 2200), P(800, 0, 2200)},
    };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Str(f[size_t(4 + k)].prims[0].pts), Str(top[k])) << k;
        EXPECT_EQ(f[size_t(4 + k)].flags, 0);
    }
}

// Profiles given either way round come out from the wall's start; which end is the start is
// decided in plan, however high the points lie.
TEST_F(Wall3D, AProfileGivenFromTheFarEndIsTurnedRoundFirst) {
    struct Case {
        const char* name;
        Points3D profile;
        Points3D side0;
    } cases[] = {
        {"rising and falling",
         {P(200, 0, 2400), P(500, 0, 2700), P(800, 0, 2200)},
         {P(0, 0, 0), P(0, 0, 2400), P(200, 0, 2400), P(500, 0, 2700), P(800, 0, 2200),
          P(L, 0, 2200), P(L, 0, 0)}},
        // Its start lies far higher than its end: nearer the start in plan, not in space.
        {"sloping down",
         {P(100, 0, 3000), P(900, 0, 1000)},
         {P(0, 0, 0), P(0, 0, 3000), P(100, 0, 3000), P(900, 0, 1000), P(L, 0, 1000), P(L, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Wall(0, c.profile), 1);
        const std::vector<Face> forward = Faces(0);
        EXPECT_EQ(Str(forward[0].prims[0].pts), Str(c.side0));
        ASSERT_EQ(Wall(0, Reversed(c.profile)), 1);
        const std::vector<Face> backward = Faces(0);
        ASSERT_EQ(forward.size(), c.profile.size() + 5);
        ASSERT_EQ(forward.size(), backward.size());
        for (size_t i = 0; i < forward.size(); ++i)
            EXPECT_EQ(Str(backward[i].prims[0].pts), Str(forward[i].prims[0].pts)) << i;
    }
}

TEST_F(Wall3D, AClosedProfileLosesItsClosingPoint) {
    const Points3D closed = {P(200, 0, 2400), P(400, 0, 2700), P(600, 0, 2700), P(800, 0, 2400),
                             P(200, 0, 2400)};
    ASSERT_EQ(Wall(0, closed), 1);
    const std::vector<Face> f = Faces(0);
    EXPECT_EQ(f.size(), 9u) << "4 points, 5 strips";
    EXPECT_EQ(f[0].prims[0].pts.size(), 8u);
    EXPECT_EQ(+f[0].prims[0].pts[5].x, 800);
    EXPECT_EQ(+f[0].prims[0].pts[6].x, L);
}

TEST_F(Wall3D, AnOpeningRingOfTheProfileMakesHolesInBothSidesAndItsReveals) {
    // The outline of the wall's face, closed, then a square opening that returns to it.
    const Points3D outline = {P(100, 0, 2400), P(400, 0, 2600), P(700, 0, 2600), P(900, 0, 2400),
                              P(100, 0, 2400)};
    const Points3D hole = {P(300, 0, 500), P(300, 0, 900), P(600, 0, 900), P(600, 0, 500),
                           P(300, 0, 500)};
    Points3D profile = outline;
    profile.insert(profile.end(), hole.begin(), hole.end());
    profile.push_back(outline[0]);
    ASSERT_EQ(Wall(0, profile), 1);
    const std::vector<Face> f = Faces(0);
    // p = 4, s = 4: two sides, two ends, five strips of the top, four reveals.
    ASSERT_EQ(f.size(), 13u);
    EXPECT_EQ(Groups(0)[0].partCount, 13);
    // The rings come as split: an opening runs the other way round from the outline.
    const Points3D ring = Reversed(hole);
    Points3D back = ring;
    for (POINT3D& q : back)
        q.y += T;
    ASSERT_EQ(f[0].prims.size(), 2u);
    ASSERT_EQ(f[1].prims.size(), 2u);
    EXPECT_EQ(f[0].prims[0].pts.size(), 8u);
    EXPECT_EQ(f[0].prims[1].type, primkind::kHole);
    EXPECT_EQ(f[0].prims[1].colourClass, 4);
    EXPECT_EQ(Str(f[0].prims[1].pts), Str(ring));
    EXPECT_EQ(f[1].prims[1].type, primkind::kHole);
    EXPECT_EQ(Str(f[1].prims[1].pts), Str(back));
    for (int o = 0; o < 4; ++o) {
        SCOPED_TRACE(o);
        const Face& r = f[size_t(9 + o)];
        EXPECT_EQ(r.flags, 0);
        ASSERT_EQ(r.prims.size(), 1u);
        EXPECT_EQ(Str(r.prims[0].pts), Str({ring[size_t(o)], ring[size_t(o + 1)],
                                            back[size_t(o + 1)], back[size_t(o)]}));
    }
}

// ---------------------------------------------------------------------------------------
// Hosted objects

TEST_F(Wall3D, LinkingTakesEachObjectsSideOutlinesAsRunsOfTheStoresPoints) {
    const int door =
        AddHostedEntry({DoorOutline(100, 300, 0, 2000), DoorOutline(100, 300, T, 2000)});
    const int window = AddHostedEntry(
        {WindowOutline(400, 600, 0, 900, 1500), WindowOutline(400, 600, T, 900, 1500)});
    const int recess = AddHostedEntry({WindowOutline(700, 800, 0, 100, 300)});
    const int empty = AddHostedEntry({});
    const int pointless = AddHostedEntry({{}, WindowOutline(0, 10, T, 0, 10)});
    std::vector<WALLOPENING> list = {
        Hosted(door, 1),      Hosted(window, 2, 1), Hosted(recess, 3), Hosted(recess, 3, 1),
        Hosted(empty, 1),     Hosted(99, 2),        Hosted(-1, 1),     Hosted(door, 7),
        Hosted(pointless, 2),
    };
    // Stale runs are overwritten.
    for (WALLOPENING& o : list)
        o.runs[0] = o.runs[1] = {5, 6, 7};
    ASSERT_EQ(orvex::LinkHostedObjectsPoints3D(s, list.data(), int(list.size())), 1);

    EXPECT_EQ(Str(RunPoints(list[0], 0)), Str(DoorOutline(100, 300, 0, 2000)));
    EXPECT_EQ(Str(RunPoints(list[0], 1)), Str(DoorOutline(100, 300, T, 2000)));
    EXPECT_EQ(list[0].runs[0].cluster, 0) << "the cluster of the part's first primitive";
    EXPECT_EQ(list[0].runs[0].first, 0);
    EXPECT_EQ(list[0].runs[1].cluster, 1);
    // A facing window has its outlines the other way round.
    EXPECT_EQ(Str(RunPoints(list[1], 0)), Str(WindowOutline(400, 600, T, 900, 1500)));
    EXPECT_EQ(Str(RunPoints(list[1], 1)), Str(WindowOutline(400, 600, 0, 900, 1500)));
    // A recess has one outline, on side 0, or on side 1 when it faces.
    EXPECT_EQ(Str(RunPoints(list[2], 0)), Str(WindowOutline(700, 800, 0, 100, 300)));
    EXPECT_TRUE(NoRun(list[2], 1));
    EXPECT_TRUE(NoRun(list[3], 0));
    EXPECT_EQ(Str(RunPoints(list[3], 1)), Str(WindowOutline(700, 800, 0, 100, 300)));
    // No parts, no 3D entry, or not a hosted kind: no runs.
    for (int k : {4, 5, 6, 7}) {
        EXPECT_TRUE(NoRun(list[size_t(k)], 0)) << k;
        EXPECT_TRUE(NoRun(list[size_t(k)], 1)) << k;
    }
    // A part whose face has no points gives no run; the next part still gives its own.
    EXPECT_TRUE(NoRun(list[8], 0));
    EXPECT_EQ(Str(RunPoints(list[8], 1)), Str(WindowOutline(0, 10, T, 0, 10)));
}

TEST_F(Wall3D, LinkingRefusesABadList) {
    WALLOPENING o = Hosted(0, 1);
    EXPECT_EQ(orvex::LinkHostedObjectsPoints3D(s, nullptr, 1), 0);
    EXPECT_EQ(orvex::LinkHostedObjectsPoints3D(s, &o, -1), 0);
    EXPECT_EQ(orvex::LinkHostedObjectsPoints3D(s, nullptr, 0), 1);
}

TEST_F(Wall3D, DoorsJoinTheSideOutlinesAndWindowsAndRecessesCutHoles) {
    // Two doors, a window and a recess on side 1, in their order along the wall.
    const int doorA =
        AddHostedEntry({DoorOutline(100, 300, 0, 2000), DoorOutline(100, 300, T, 2000)});
    // The second door's side-1 outline is given from its far edge.
    const int doorB =
        AddHostedEntry({DoorOutline(700, 900, 0, 2000), Reversed(DoorOutline(700, 900, T, 2000))});
    const int window = AddHostedEntry(
        {WindowOutline(400, 600, 0, 900, 1500), WindowOutline(400, 600, T, 900, 1500)});
    const int recess = AddHostedEntry({WindowOutline(620, 680, T, 100, 300)});
    std::vector<WALLOPENING> list = {Hosted(doorA, 1), Hosted(window, 2), Hosted(recess, 3, 1),
                                     Hosted(doorB, 1)};
    ASSERT_EQ(orvex::LinkHostedObjectsPoints3D(s, list.data(), int(list.size())), 1);
    const int n = s->GetEntry3DNb();
    ASSERT_EQ(Wall(n, {}, list), 1);
    const std::vector<Face> f = Faces(n);
    ASSERT_EQ(f.size(), 5u) << "hosted objects add no parts";
    EXPECT_EQ(f[0].flags, 0x10 | 0x100 | 0x10000000);
    EXPECT_EQ(f[1].flags, 0x10 | 0x100);

    // Side 0 runs back from its far corner: the last door first, each from its far edge.
    Points3D side0 = {P(0, 0, 0), P(0, 0, H), P(L, 0, H), P(L, 0, 0)};
    for (const Points3D& d :
         {Reversed(DoorOutline(700, 900, 0, 2000)), Reversed(DoorOutline(100, 300, 0, 2000))})
        side0.insert(side0.end(), d.begin(), d.end());
    // Side 1 runs back from the start: the first door first, each from its near edge.
    Points3D side1 = {P(L, T, 0), P(L, T, H), P(0, T, H), P(0, T, 0)};
    for (const Points3D& d : {DoorOutline(100, 300, T, 2000), DoorOutline(700, 900, T, 2000)})
        side1.insert(side1.end(), d.begin(), d.end());
    EXPECT_EQ(Str(f[0].prims[0].pts), Str(side0));
    EXPECT_EQ(Str(f[1].prims[0].pts), Str(side1));

    // Holes in list order: side 0 the window only (the recess has no outline there), side 1
    // the window then the recess.
    ASSERT_EQ(f[0].prims.size(), 2u);
    EXPECT_EQ(f[0].prims[1].type, primkind::kHole);
    EXPECT_EQ(Str(f[0].prims[1].pts), Str(WindowOutline(400, 600, 0, 900, 1500)));
    ASSERT_EQ(f[1].prims.size(), 3u);
    EXPECT_EQ(Str(f[1].prims[1].pts), Str(WindowOutline(400, 600, T, 900, 1500)));
    EXPECT_EQ(Str(f[1].prims[2].pts), Str(WindowOutline(620, 680, T, 100, 300)));
    for (const Face& face : f)
        for (const Prim& p : face.prims)
            EXPECT_EQ(p.colourClass, 4);
}

TEST_F(Wall3D, AWindowWithoutAnOutlineOnASideLeavesAnEmptyHoleThereARecessNone) {
    const int window = AddHostedEntry({WindowOutline(400, 600, 0, 900, 1500)});
    const int recess = AddHostedEntry({WindowOutline(700, 800, 0, 100, 300)});
    std::vector<WALLOPENING> list = {Hosted(window, 2), Hosted(recess, 3)};
    ASSERT_EQ(orvex::LinkHostedObjectsPoints3D(s, list.data(), int(list.size())), 1);
    ASSERT_TRUE(NoRun(list[0], 1));
    const int n = s->GetEntry3DNb();
    ASSERT_EQ(Wall(n, {}, list), 1);
    const std::vector<Face> f = Faces(n);
    ASSERT_EQ(f[0].prims.size(), 3u) << "window and recess on side 0";
    ASSERT_EQ(f[1].prims.size(), 2u) << "the window's empty hole only";
    EXPECT_EQ(f[1].prims[1].type, primkind::kHole);
    EXPECT_TRUE(f[1].prims[1].pts.empty());
}

// Runs that no longer lie in their cluster (the hosted object's entry was rebuilt smaller, or
// the record was never linked) are left out, never read.
TEST_F(Wall3D, RunsThatDoNotFitTheStoresPointsAreIgnored) {
    const int door =
        AddHostedEntry({DoorOutline(100, 300, 0, 2000), DoorOutline(100, 300, T, 2000)});
    const int window = AddHostedEntry(
        {WindowOutline(400, 600, 0, 900, 1500), WindowOutline(400, 600, T, 900, 1500)});
    const int recess = AddHostedEntry({WindowOutline(700, 800, 0, 100, 300)});
    std::vector<WALLOPENING> linked = {Hosted(door, 1), Hosted(window, 2), Hosted(recess, 3)};
    ASSERT_EQ(orvex::LinkHostedObjectsPoints3D(s, linked.data(), int(linked.size())), 1);
    using Run = std::remove_reference_t<decltype(linked[0].runs[0])>;
    struct Case {
        const char* name;
        std::function<void(Run&)> spoil;
    } cases[] = {
        {"one point too many", [](Run& r) { r.count += 1; }},
        {"starts past the cluster",
         [](Run& r) {
             r.first = r.count;
             r.count = 1;
         }},
        {"negative first", [](Run& r) { r.first = -1; }},
        {"negative count", [](Run& r) { r.count = -4; }},
        {"cluster past the store", [](Run& r) { r.cluster = 9999; }},
        {"negative cluster", [](Run& r) { r.cluster = -7; }},
        {"never linked",
         [](Run& r) {
             r = {-1, 0, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WALLOPENING> list = linked;
        for (WALLOPENING& o : list)
            for (Run& r : o.runs)
                c.spoil(r);
        const int n = s->GetEntry3DNb();
        ASSERT_EQ(Wall(n, {}, list), 1);
        const std::vector<Face> f = Faces(n);
        ASSERT_EQ(f.size(), 5u);
        EXPECT_EQ(f[0].prims[0].pts.size(), 4u) << "no door points";
        EXPECT_EQ(f[1].prims[0].pts.size(), 4u);
        for (int side = 0; side < 2; ++side) {
            ASSERT_EQ(f[size_t(side)].prims.size(), 2u) << "the window's hole, no recess";
            EXPECT_TRUE(f[size_t(side)].prims[1].pts.empty());
        }
    }
}

// ---------------------------------------------------------------------------------------
// Putting the entry in place

TEST_F(Wall3D, EntryNIsReplacedOrAppendedAndNothingElse) {
    const int before = AddHostedEntry({DoorOutline(0, 10, 0, 10)});
    ASSERT_EQ(Wall(1), 1);
    ASSERT_EQ(Wall(2), 1);
    const Points3D profile = {P(200, 0, 2400), P(500, 0, 2700), P(800, 0, 2200)};
    ASSERT_EQ(Wall(1, profile), 1);
    EXPECT_EQ(s->GetEntry3DNb(), 3);
    EXPECT_EQ(Faces(before).size(), 1u);
    EXPECT_EQ(Faces(1).size(), 8u);
    EXPECT_EQ(Faces(2).size(), 5u);
    EXPECT_EQ(Groups(2)[0].firstPart, 0) << "counted from the entry's own first part";
    EXPECT_EQ(s->GetEntryNb(), 1 + 8 + 5);
}

TEST_F(Wall3D, BadArgumentsBuildNothing) {
    ASSERT_EQ(Wall(0), 1);
    const auto before = StoreSnapshot(s);
    const double cut = 0;
    const POINT3D pt = P(0, 0, 0);
    const WALLOPENING o = Hosted(0, 1);
    // More points than a part group can count parts for.
    Points3D many;
    for (int i = 0; i < 40000; ++i)
        many.push_back(P(i / 40, 0, 2000 + i));
    struct Case {
        const char* name;
        int n;
        const POINT3D* profile;
        int profileCount;
        const WALLOPENING* hosted;
        int hostedCount;
    } cases[] = {
        {"entry past the count", 2, nullptr, 0, nullptr, 0},
        {"negative entry", -1, nullptr, 0, nullptr, 0},
        {"profile count without points", 0, nullptr, 3, nullptr, 0},
        {"negative profile count", 0, &pt, -1, nullptr, 0},
        {"hosted count without records", 0, nullptr, 0, nullptr, 2},
        {"negative hosted count", 0, nullptr, 0, &o, -1},
        {"a profile of 40,000 points", 0, many.data(), int(many.size()), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvex::SetWallEntry3D(s, c.n,
                                        {.length = L,
                                         .thickness = T,
                                         .startHeight = H,
                                         .endHeight = H,
                                         .startCut = &cut,
                                         .endCut = &cut,
                                         .profile = c.profile,
                                         .profileCount = c.profileCount,
                                         .hosted = c.hosted,
                                         .hostedCount = c.hostedCount}),
                  0);
        EXPECT_EQ(StoreSnapshot(s), before);
    }
}

// Every allocation in turn fails until the build goes through: a failed build answers 0 and
// leaves the entry, and every list of the store, as they were.
TEST_F(Wall3D, AWallThatRunsOutOfMemoryLeavesTheEntryAsItWas) {
    const int door =
        AddHostedEntry({DoorOutline(100, 300, 0, 2000), DoorOutline(100, 300, T, 2000)});
    const int window = AddHostedEntry(
        {WindowOutline(400, 600, 0, 900, 1500), WindowOutline(400, 600, T, 900, 1500)});
    std::vector<WALLOPENING> list = {Hosted(door, 1), Hosted(window, 2)};
    ASSERT_EQ(orvex::LinkHostedObjectsPoints3D(s, list.data(), int(list.size())), 1);
    ASSERT_EQ(Wall(2), 1);
    const Points3D profile = {P(200, 0, 2400), P(500, 0, 2700), P(800, 0, 2200)};
    int failures = 0;
    bool built = false;
    for (int skip = 0; skip < 2000 && !built; ++skip) {
        const auto before = StoreSnapshot(s);
        const int32_t flags = s->flags;
        platform::HeapInjectFailures(skip, 1);
        const int result = Wall(2, profile, list);
        platform::HeapClearFailures();
        if (result) {
            built = true;
            break;
        }
        ++failures;
        EXPECT_EQ(StoreSnapshot(s), before) << "failure after " << skip << " allocations";
        EXPECT_EQ(+s->flags, flags);
    }
    ASSERT_TRUE(built);
    EXPECT_GT(failures, 5);
    const std::vector<Face> f = Faces(2);
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[0].prims[0].pts.size(), 7u + 4u);
}

// A new wall whose build fails keeps the entry it appended, empty, so that entry n still
// belongs to object n; an entry that cannot be appended leaves the store as it was.
TEST_F(Wall3D, ANewWallThatRunsOutOfMemoryLeavesAnEmptyEntryOrNone) {
    bool built = false;
    for (int skip = 0; skip < 2000 && !built; ++skip) {
        const auto before = StoreSnapshot(s);
        platform::HeapInjectFailures(skip, 1);
        const int result = Wall(s->GetEntry3DNb());
        platform::HeapClearFailures();
        if (result) {
            built = true;
            break;
        }
        const int n = s->GetEntry3DNb();
        if (n == 0) {
            EXPECT_EQ(StoreSnapshot(s), before) << skip;
            continue;
        }
        ASSERT_EQ(n, 1) << skip;
        EXPECT_EQ(s->GetEntryNb(), 0) << "no parts, " << skip;
        ASSERT_EQ(s->RemoveEntries3D(0, 1), 1);
    }
    ASSERT_TRUE(built);
    EXPECT_EQ(s->GetEntry3DNb(), 1);
    EXPECT_EQ(Faces(0).size(), 5u);
}

// Built straight into a store, the wall goes into its last 3D entry after what it holds and
// reads the runs from that store; a failure takes everything it added back out.
TEST_F(Wall3D, BuildingInPlaceAddsTheWallToTheLastEntryOrNothing) {
    const int door =
        AddHostedEntry({DoorOutline(100, 300, 0, 2000), DoorOutline(100, 300, T, 2000)});
    std::vector<WALLOPENING> list = {Hosted(door, 1)};
    ASSERT_EQ(orvex::LinkHostedObjectsPoints3D(s, list.data(), int(list.size())), 1);
    AddEntry();
    AddFace({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)});
    const double cut = 0;
    bool built = false;
    for (int skip = 0; skip < 2000 && !built; ++skip) {
        const auto before = StoreSnapshot(s);
        const int32_t flags = s->flags;
        platform::HeapInjectFailures(skip, 1);
        const int result = orvex::BuildWallEntry3D(s, {.length = L,
                                                       .thickness = T,
                                                       .startHeight = H,
                                                       .endHeight = H,
                                                       .startCut = &cut,
                                                       .endCut = &cut,
                                                       .hosted = list.data(),
                                                       .hostedCount = 1});
        platform::HeapClearFailures();
        if (result) {
            built = true;
            break;
        }
        EXPECT_EQ(StoreSnapshot(s), before) << skip;
        EXPECT_EQ(+s->flags, flags);
    }
    ASSERT_TRUE(built);
    const std::vector<Face> f = Faces(1);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(Groups(1)[0].firstPart, 1);
    EXPECT_EQ(f[1].prims[0].pts.size(), 8u);
    EXPECT_EQ(+s->flags & 0x190, 0x190);
}

} // namespace
