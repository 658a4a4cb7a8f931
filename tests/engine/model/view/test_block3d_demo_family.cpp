// 3D entries of the demo catalogues' blocks for a family of placements: units of every height
// standing in their box wherever they are put and however they are turned or mirrored,
// worktops of both ranges and linear articles laid along runs of several shapes (walked either
// way, in rooms away from the plan's origin), and the answers the builders give to requests
// they cannot serve.
#include "tests/engine/model/scene/demo_spool.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_records.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/block3d.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/view/block3d_build.h"
#include "engine/model/view/block3d_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The extent of what a build made: the least and greatest x, y and z of its faces.
struct BUILTEXTENT {
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
    int32_t hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    bool Empty() const { return lo[0] > hi[0]; }
    void Take(const POINT3D& q) {
        const int32_t v[3] = {q.x, q.y, q.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    }
};

// One primitive of a built part with its 3D points.
struct BUILTPRIM {
    DRAWPRIM prim;
    std::vector<POINT3D> points;
};

// What one build left in the store's 3D entry.
struct BUILTENTRY {
    int result = -1;
    uint32_t dimensionFlag = 0;
    std::vector<ENTRY3DPART> parts;
    std::vector<std::vector<BUILTPRIM>> prims; // per part
    std::vector<PARTGROUP> groups;
    BUILTEXTENT extent;
};

// A block of a demo catalogue with a 3D drawing: its kind, installation, altitude and drawing
// rank.
struct DEMOBLOCK3D {
    int rank;
    uint8_t kind;
    uint8_t installation;
    int16_t altitude;
    int drawing;
};

POINT3D DemoPoint3D(int32_t x, int32_t y, int32_t z) {
    return POINT3D{x, y, z, 0};
}

// A build of a demo drawing at the origin in the given sizes, all of it, in colour class 5.
BLOCK3DBUILD DemoUnitBuild(const CATALOG* c, int drawing, POINT3D size) {
    BLOCK3DBUILD b;
    b.catalog = c;
    b.drawing = drawing;
    b.primitiveIndex = -1;
    b.size = size;
    b.colourClass = 5;
    b.texture = -1;
    return b;
}

class DemoBlocks3D : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        SCENE2D_ResetBlock3DDepth();
        orvex::ClearMessageBoxLog();
    }
    void TearDown() override {
        SCENE2D_ResetBlock3DDepth();
        orvex::ClearMessageBoxLog();
        DemoSpool::TearDown();
    }

    // Runs f(build, run, thickness) for a worktop of either range of the kitchen catalogue (its
    // two profiles, 38 and 60 thick) laid over each worktop run.
    template <class F> void ForEachWorktop(F f);

    // The blocks of a catalogue that carry a 3D drawing.
    static std::vector<DEMOBLOCK3D> BlocksWith3D(const CATALOG* c) {
        std::vector<DEMOBLOCK3D> out;
        for (int rank = 0;; ++rank) {
            BLOCK rec;
            if (!c->GetItemInList(kCatListBlocks, &rec, -1, rank, 0)) break;
            if (rec.drawing3D >= 0)
                out.push_back({rank, rec.kind, rec.installation, rec.altitude, rec.drawing3D});
        }
        return out;
    }

    // Builds into a fresh 3D store holding one empty 3D entry (none with `noEntry`), with the
    // block builder or, for a path, the path builder; reads back what the entry holds.
    static BUILTENTRY BuildDemoEntry(const BLOCK3DBUILD& b, bool alongPath = false,
                                     bool noEntry = false) {
        BUILTENTRY out;
        auto* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(uint16_t(kStore3D));
        if (!noEntry) {
            EXPECT_EQ(s->NewEntry3D(), 1);
        }
        SCENE2D_ResetBlock3DDepth();
        out.result = alongPath ? orvex::BuildEntry3DAlongPath(s, b)
                               : orvex::BuildEntry3D(s, b, &out.dimensionFlag);
        EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
        int32_t first = 0, total = 0;
        if (!noEntry && s->GetEntry3DSpan(0, 1, &first, &total)) {
            for (int i = first; i < first + total; ++i) {
                ENTRY3DPART part;
                std::memcpy(&part, s->parts.items.UseItem(i), sizeof part);
                out.parts.push_back(part);
                std::vector<BUILTPRIM> prims;
                INDEX d{0, 0};
                s->layer0.UseCluster(&d, i);
                for (int k = 0; k < d.count; ++k) {
                    BUILTPRIM g;
                    std::memcpy(static_cast<void*>(&g.prim), s->layer0.UseItemInCluster(i, k),
                                sizeof g.prim);
                    int32_t n = 0;
                    const auto* q =
                        static_cast<const POINT3D*>(s->points3D0.UseCluster(d.first + k, &n));
                    if (q && n > 0) g.points.assign(q, q + n);
                    // What a designer sees: the faces (a decor frame only places a picture).
                    if (g.prim.type == primkind::kPolygon)
                        for (const POINT3D& q : g.points)
                            out.extent.Take(q);
                    prims.push_back(g);
                }
                out.prims.push_back(prims);
            }
            INDEX d{0, 0};
            s->partGroups.UseCluster(&d, 0);
            for (int k = 0; k < d.count; ++k) {
                PARTGROUP g;
                std::memcpy(&g, s->partGroups.UseItemInCluster(0, k), sizeof g);
                out.groups.push_back(g);
            }
        }
        s->Destroy();
        std::free(s);
        return out;
    }

    // Runs f(build, run) for every linear article of the family: the box drawing of both
    // catalogues (the plinth's in the kitchen catalogue, the appliances' in the other) in a
    // plinth's and a cornice's sizes, laid along open runs (straight, an L, a U and the L walked
    // the other way), in place and in rooms away from the origin.
    template <class F> void ForEachLinearArticle(F f) {
        const std::vector<POINT3D> straight = {DemoPoint3D(0, 0, 0), DemoPoint3D(2400, 0, 0)};
        const std::vector<POINT3D> ell = {DemoPoint3D(0, 2400, 0), DemoPoint3D(0, 0, 0),
                                          DemoPoint3D(3000, 0, 0)};
        const std::vector<POINT3D> you = {DemoPoint3D(0, 2400, 0), DemoPoint3D(0, 0, 0),
                                          DemoPoint3D(3000, 0, 0), DemoPoint3D(3000, 2400, 0)};
        std::vector<POINT3D> ellBack = ell;
        std::reverse(ellBack.begin(), ellBack.end());
        for (const char* name : {"DEMO", "DEMO2"}) {
            SCOPED_TRACE(name);
            const CATALOG* c = LoadWhole(name);
            ASSERT_NE(c, nullptr);
            int box = -1;
            for (const DEMOBLOCK3D& blk : BlocksWith3D(c))
                if (box < 0 && (blk.kind == 6 || std::string(name) == "DEMO2")) box = blk.drawing;
            ASSERT_GE(box, 0);
            for (const POINT3D& size : {DemoPoint3D(1000, 16, 100), DemoPoint3D(1000, 30, 60)})
                for (const auto& shape : {straight, ell, you, ellBack})
                    for (const POINT3D& room : {DemoPoint3D(0, 0, 0), DemoPoint3D(20000, 15000, 0),
                                                DemoPoint3D(-3000, 0, 0)}) {
                        std::vector<POINT3D> run = shape;
                        for (POINT3D& q : run) {
                            q.x += room.x;
                            q.y += room.y;
                        }
                        BLOCK3DBUILD b = DemoUnitBuild(c, box, size);
                        b.outline = run.data();
                        b.outlineCount = int(run.size());
                        b.buildFlags = kBuildLinear;
                        f(b, run);
                    }
        }
    }
};

// The extent of a placed build from the one at the origin: turned a quarter turn k times about
// the vertical, then moved.
BUILTEXTENT TurnedExtent(const BUILTEXTENT& e, int quarters, const POINT3D& move) {
    BUILTEXTENT out;
    for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy)
            for (int cz = 0; cz < 2; ++cz) {
                int32_t x = cx ? e.hi[0] : e.lo[0], y = cy ? e.hi[1] : e.lo[1];
                const int32_t z = cz ? e.hi[2] : e.lo[2];
                for (int k = 0; k < ((quarters % 4) + 4) % 4; ++k) {
                    const int32_t t = x;
                    x = -y;
                    y = t;
                }
                out.Take(DemoPoint3D(x + move.x, y + move.y, z + move.z));
            }
    return out;
}

void ExpectExtentNear(const BUILTEXTENT& got, const BUILTEXTENT& want, int tolerance) {
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(got.lo[a], want.lo[a], tolerance) << "axis " << a;
        EXPECT_NEAR(got.hi[a], want.hi[a], tolerance) << "axis " << a;
    }
}

// The finishes and flags of two builds of one drawing are the same, part by part.
void ExpectSameFinishes(const BUILTENTRY& got, const BUILTENTRY& want, int32_t flagsToggled) {
    ASSERT_EQ(got.parts.size(), want.parts.size());
    for (size_t i = 0; i < got.parts.size(); ++i) {
        EXPECT_EQ(+got.parts[i].flags, want.parts[i].flags ^ flagsToggled) << "part " << i;
        EXPECT_EQ(+got.parts[i].drawing, +want.parts[i].drawing);
        ASSERT_EQ(got.prims[i].size(), want.prims[i].size());
        for (size_t k = 0; k < got.prims[i].size(); ++k) {
            EXPECT_EQ(+got.prims[i][k].prim.type, +want.prims[i][k].prim.type);
            EXPECT_EQ(+got.prims[i][k].prim.value, +want.prims[i][k].prim.value);
            EXPECT_EQ(got.prims[i][k].points.size(), want.prims[i][k].points.size());
        }
    }
}

// ---------------------------------------------------------------------------------------
// Units

// Every unit drawing of both catalogues, in a base, a wall and a tall unit's sizes, fills the
// same box wherever it stands: moved into a room far from the origin or behind it, lifted to a
// wall unit's height, turned a quarter, a half or three quarters; its parts and finishes are
// those it has at the origin.
TEST_F(DemoBlocks3D, UnitsStandInTheirBoxWhereverTheyArePut) {
    const POINT3D sizes[] = {DemoPoint3D(600, 580, 720), DemoPoint3D(300, 330, 720),
                             DemoPoint3D(600, 580, 2060), DemoPoint3D(1200, 580, 720)};
    struct Placement {
        POINT3D move;
        int quarters;
    };
    const Placement placements[] = {
        {DemoPoint3D(20000, 15000, 0), 0}, {DemoPoint3D(-3000, 0, 0), 0},
        {DemoPoint3D(0, 0, 1440), 0},      {DemoPoint3D(20000, 15000, 0), 1},
        {DemoPoint3D(0, 0, 0), 2},         {DemoPoint3D(-3000, 0, 100), 3}};
    int built = 0;
    for (const char* name : {"DEMO", "DEMO2"}) {
        SCOPED_TRACE(name);
        const CATALOG* c = LoadWhole(name);
        ASSERT_NE(c, nullptr);
        for (const DEMOBLOCK3D& blk : BlocksWith3D(c)) {
            if (blk.kind == 5 || blk.kind == 6) continue; // laid along paths below
            SCOPED_TRACE("block " + std::to_string(blk.rank));
            for (const POINT3D& size : sizes) {
                const BUILTENTRY origin = BuildDemoEntry(DemoUnitBuild(c, blk.drawing, size));
                ASSERT_EQ(origin.result, 1);
                ASSERT_FALSE(origin.extent.Empty());
                // Whatever the drawing, it stands on the unit's width and height.
                EXPECT_LE(origin.extent.lo[0], +size.x);
                EXPECT_GE(origin.extent.hi[0], 0);
                EXPECT_LE(origin.extent.lo[2], +size.z);
                EXPECT_GE(origin.extent.hi[2], 0);
                for (const Placement& pl : placements) {
                    BLOCK3DBUILD b = DemoUnitBuild(c, blk.drawing, size);
                    b.position = pl.move;
                    b.a1 = pl.quarters * geom::kPi / 2;
                    const BUILTENTRY placed = BuildDemoEntry(b);
                    ASSERT_EQ(placed.result, 1);
                    ExpectExtentNear(placed.extent,
                                     TurnedExtent(origin.extent, pl.quarters, pl.move),
                                     pl.quarters ? 1 : 0);
                    ExpectSameFinishes(placed, origin, 0);
                    EXPECT_EQ(placed.groups.size(), origin.groups.size());
                    ++built;
                }
            }
        }
    }
    EXPECT_GT(built, 0);
}

// A unit of the door drawing (the wall units'): the carcass fills [0, L] x [0, P] x [0, H] in
// the carcass class, the door panel stands 1 in front of it in the caller's class with the
// decor to build on it, and its measured edge sets the dimension flag; mirrored in X it
// lies on the other side of x = 0, its orientation reversed on every part.
TEST_F(DemoBlocks3D, WallUnitIsACarcassWithItsDoorInFront) {
    const CATALOG* c = LoadWhole("DEMO");
    ASSERT_NE(c, nullptr);
    int door = -1;
    for (const DEMOBLOCK3D& blk : BlocksWith3D(c))
        if (door < 0 && blk.installation == 1 && blk.altitude == 2160) door = blk.drawing;
    ASSERT_GE(door, 0);
    for (const POINT3D& size :
         {DemoPoint3D(600, 330, 720), DemoPoint3D(300, 330, 720), DemoPoint3D(600, 580, 2060)}) {
        // The caller's finish: its colour class and the catalogue's second texture.
        BLOCK3DBUILD finished = DemoUnitBuild(c, door, size);
        finished.texture = 1;
        const BUILTENTRY e = BuildDemoEntry(finished);
        ASSERT_EQ(e.result, 1);
        EXPECT_EQ(e.dimensionFlag, 1u);
        EXPECT_EQ(e.extent.lo[0], 0);
        EXPECT_EQ(e.extent.hi[0], +size.x);
        EXPECT_EQ(e.extent.lo[1], 0);
        EXPECT_EQ(e.extent.hi[1], size.y + 1);
        EXPECT_EQ(e.extent.lo[2], 0);
        EXPECT_GE(e.extent.hi[2], +size.z);
        ASSERT_FALSE(e.groups.empty());
        EXPECT_EQ(+e.groups[0].depth, 0);
        EXPECT_EQ(+e.groups[0].drawing, door);
        int carcass = 0, panels = 0;
        for (size_t i = 0; i < e.parts.size(); ++i) {
            ASSERT_FALSE(e.prims[i].empty());
            const BUILTPRIM& face = e.prims[i][0];
            EXPECT_EQ(+face.prim.type, primkind::kPolygon);
            bool atFront = !face.points.empty();
            for (const POINT3D& q : face.points)
                atFront = atFront && q.y == size.y + 1;
            if (atFront) {
                ++panels;
                EXPECT_EQ(+face.prim.colourClass, 5);
                EXPECT_EQ(+face.prim.value, 1);
                EXPECT_EQ(e.parts[i].flags & (kPartDecor | kPartDecorToBuild),
                          kPartDecor | kPartDecorToBuild);
            } else if (face.prim.colourClass == 20) {
                ++carcass;
            }
        }
        EXPECT_EQ(panels, 1);
        EXPECT_EQ(carcass, 6);

        BLOCK3DBUILD b = finished;
        b.buildFlags = kBuildMirrorX;
        const BUILTENTRY m = BuildDemoEntry(b);
        ASSERT_EQ(m.result, 1);
        EXPECT_EQ(m.extent.lo[0], -size.x);
        EXPECT_EQ(m.extent.hi[0], 0);
        EXPECT_EQ(m.extent.hi[1], size.y + 1);
        ExpectSameFinishes(m, e, kPartMirrored);
    }
}

// ---------------------------------------------------------------------------------------
// Along paths

// Closed runs of a worktop (clockwise as laid in a room), from their corners.
std::vector<POINT3D> ClosedRun(const std::vector<POINT3D>& corners, bool otherWay) {
    std::vector<POINT3D> run = corners;
    if (otherWay) std::reverse(run.begin(), run.end());
    run.push_back(run.front());
    return run;
}

std::vector<POINT3D> MovedRun(std::vector<POINT3D> run, int32_t dx, int32_t dy) {
    for (POINT3D& q : run) {
        q.x += dx;
        q.y += dy;
    }
    return run;
}

BUILTEXTENT PlanExtent(const std::vector<POINT3D>& run) {
    BUILTEXTENT e;
    for (const POINT3D& q : run)
        e.Take(q);
    return e;
}

// The worktop outlines of a straight run, an L and a U (the L also walked the other way),
// in place and in rooms moved by (20000, 15000) and (-3000, 0).
std::vector<std::vector<POINT3D>> WorktopRuns() {
    const std::vector<POINT3D> straight = {DemoPoint3D(0, 0, 900), DemoPoint3D(0, 600, 900),
                                           DemoPoint3D(3000, 600, 900), DemoPoint3D(3000, 0, 900)};
    const std::vector<POINT3D> ell = {DemoPoint3D(0, 0, 900),      DemoPoint3D(0, 2400, 900),
                                      DemoPoint3D(600, 2400, 900), DemoPoint3D(600, 600, 900),
                                      DemoPoint3D(3000, 600, 900), DemoPoint3D(3000, 0, 900)};
    const std::vector<POINT3D> you = {DemoPoint3D(0, 0, 900),       DemoPoint3D(0, 2400, 900),
                                      DemoPoint3D(3000, 2400, 900), DemoPoint3D(3000, 0, 900),
                                      DemoPoint3D(2400, 0, 900),    DemoPoint3D(2400, 1800, 900),
                                      DemoPoint3D(600, 1800, 900),  DemoPoint3D(600, 0, 900)};
    std::vector<std::vector<POINT3D>> runs;
    for (const auto& corners : {straight, ell, you})
        for (bool otherWay : {false, true}) {
            const std::vector<POINT3D> run = ClosedRun(corners, otherWay);
            runs.push_back(run);
            runs.push_back(MovedRun(run, 20000, 15000));
            runs.push_back(MovedRun(run, -3000, 0));
        }
    return runs;
}

template <class F> void DemoBlocks3D::ForEachWorktop(F f) {
    const CATALOG* c = LoadWhole("DEMO");
    ASSERT_NE(c, nullptr);
    std::vector<int> profiles;
    for (const DEMOBLOCK3D& blk : BlocksWith3D(c))
        if (blk.kind == 5) profiles.push_back(blk.drawing);
    ASSERT_EQ(profiles.size(), 2u); // the two ranges
    for (const int32_t thickness : {38, 60}) {
        SCOPED_TRACE(thickness);
        for (const std::vector<POINT3D>& run : WorktopRuns()) {
            SCOPED_TRACE(::testing::PrintToString(run.front().x) + "," +
                         ::testing::PrintToString(run.front().y) + " " +
                         ::testing::PrintToString(run.size()));
            BLOCK3DBUILD b = DemoUnitBuild(c, profiles[thickness == 38 ? 0 : 1],
                                           DemoPoint3D(1000, 600, thickness));
            b.outline = run.data();
            b.outlineCount = int(run.size());
            b.position = run.front();
            b.buildFlags = kBuildPlane;
            f(b, run, thickness);
        }
    }
}

// A worktop of either range laid over a run: its top face is the run's outline raised by the
// range's thickness, the whole fills the run's plan between the run's height and that top, and
// the run walked either way gives the same worktop.
TEST_F(DemoBlocks3D, WorktopsOfBothRangesCoverTheirRun) {
    ForEachWorktop([&](const BLOCK3DBUILD& b, const std::vector<POINT3D>& run, int32_t thickness) {
        const BUILTENTRY e = BuildDemoEntry(b, true);
        ASSERT_EQ(e.result, 1);
        const BUILTEXTENT plan = PlanExtent(run);
        for (int a = 0; a < 2; ++a) {
            EXPECT_EQ(e.extent.lo[a], plan.lo[a]) << a;
            EXPECT_EQ(e.extent.hi[a], plan.hi[a]) << a;
        }
        EXPECT_EQ(e.extent.lo[2], 900);
        EXPECT_EQ(e.extent.hi[2], 900 + thickness);
        ASSERT_GE(e.parts.size(), 2u);
        EXPECT_TRUE(e.parts[0].flags & kPartFinePlane);
        EXPECT_TRUE(e.parts[0].flags & kPartPathPlane);
        // The top: every corner of the run at the worktop's top, and nothing else.
        ASSERT_FALSE(e.prims[0].empty());
        const std::vector<POINT3D>& top = e.prims[0][0].points;
        for (const POINT3D& q : top)
            EXPECT_EQ(+q.z, 900 + thickness);
        for (const POINT3D& corner : run) {
            bool found = false;
            for (const POINT3D& q : top)
                found = found || (q.x == corner.x && q.y == corner.y);
            EXPECT_TRUE(found) << corner.x << "," << corner.y;
        }
        // A concave run (the L and the U) flags its top as holding holes.
        const bool concave = run.size() > 5;
        EXPECT_EQ((e.parts[0].flags & kPartHoles) != 0, concave);
        // The part groups: the call's own first, holding the two faces of the plane.
        ASSERT_FALSE(e.groups.empty());
        EXPECT_EQ(e.groups[0].partCount, 2);
        for (const PARTGROUP& g : e.groups)
            EXPECT_EQ(+g.drawing, +b.drawing);
    });
}

// A linear article (the plinth's and the cornice's box drawing, in both catalogues' boxes)
// swept along open runs: straight, an L, a U and the L walked the other way, in place and in
// rooms away from the origin. Its height spans [0, H] above the run, it reaches every corner
// of the run and stays within its depth of it; each edge is a group of its own.
TEST_F(DemoBlocks3D, LinearArticlesFollowTheirRun) {
    ForEachLinearArticle([&](const BLOCK3DBUILD& b, const std::vector<POINT3D>& run) {
        const POINT3D size = b.size;
        const BUILTENTRY e = BuildDemoEntry(b, true);
        ASSERT_EQ(e.result, 1);
        ASSERT_FALSE(e.extent.Empty());
        EXPECT_EQ(e.extent.lo[2], 0);
        EXPECT_EQ(e.extent.hi[2], +size.z);
        const BUILTEXTENT plan = PlanExtent(run);
        for (int a = 0; a < 2; ++a) {
            EXPECT_LE(e.extent.lo[a], plan.lo[a]);
            EXPECT_GE(e.extent.hi[a], plan.hi[a]);
            EXPECT_GE(e.extent.lo[a], plan.lo[a] - size.y - 1);
            EXPECT_LE(e.extent.hi[a], plan.hi[a] + size.y + 1);
        }
        // Every corner of the run is a corner of the article at its foot.
        for (const POINT3D& corner : run) {
            bool found = false;
            for (const auto& prims : e.prims)
                for (const BUILTPRIM& g : prims)
                    for (const POINT3D& q : g.points)
                        found = found || (q.x == corner.x && q.y == corner.y && q.z == 0);
            EXPECT_TRUE(found) << corner.x << "," << corner.y;
        }
        // The call's group, then one group per edge one level deeper.
        ASSERT_EQ(e.groups.size(), run.size());
        EXPECT_EQ(e.groups[0].depth, 0);
        for (size_t k = 1; k < e.groups.size(); ++k) {
            EXPECT_EQ(e.groups[k].depth, 1);
            EXPECT_GT(e.groups[k].partCount, 0);
        }
    });
}

// Two builds of one entry alike: the same parts with their flags, primitives and points, and
// the same part groups.
void ExpectSameBuild(const BUILTENTRY& got, const BUILTENTRY& want) {
    EXPECT_EQ(got.result, want.result);
    ASSERT_EQ(got.parts.size(), want.parts.size());
    for (size_t i = 0; i < got.parts.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "part " << i);
        EXPECT_EQ(+got.parts[i].flags, +want.parts[i].flags);
        ASSERT_EQ(got.prims[i].size(), want.prims[i].size());
        for (size_t k = 0; k < got.prims[i].size(); ++k) {
            EXPECT_EQ(+got.prims[i][k].prim.type, +want.prims[i][k].prim.type);
            const std::vector<POINT3D>& g = got.prims[i][k].points;
            const std::vector<POINT3D>& w = want.prims[i][k].points;
            ASSERT_EQ(g.size(), w.size()) << "primitive " << k;
            for (size_t q = 0; q < g.size(); ++q) {
                EXPECT_EQ(+g[q].x, +w[q].x) << "primitive " << k << " point " << q;
                EXPECT_EQ(+g[q].y, +w[q].y) << "primitive " << k << " point " << q;
                EXPECT_EQ(+g[q].z, +w[q].z) << "primitive " << k << " point " << q;
            }
        }
    }
    ASSERT_EQ(got.groups.size(), want.groups.size());
    for (size_t i = 0; i < got.groups.size(); ++i) {
        EXPECT_EQ(+got.groups[i].firstPart, +want.groups[i].firstPart);
        EXPECT_EQ(+got.groups[i].partCount, +want.groups[i].partCount);
    }
}

// The scales a damaged record may carry that mean no scale: zero, negative, far below any
// unit's ratio, not a number.
const double kNoScales[] = {0.0, -1.0, -0.25, 1e-12, std::nan("")};

// A worktop of either range whose record carries a scale of next to nothing is laid over its
// run as the unscaled one: its top the run's outline at the range's thickness above the run
// (a zero scale left it lying on the run, a negative one sank it below).
TEST_F(DemoBlocks3D, WorktopWithANextToNothingScaleIsLaidUnscaled) {
    ForEachWorktop([&](BLOCK3DBUILD b, const std::vector<POINT3D>&, int32_t thickness) {
        const BUILTENTRY unscaled = BuildDemoEntry(b, true);
        ASSERT_EQ(unscaled.result, 1);
        ASSERT_EQ(unscaled.extent.hi[2], 900 + thickness);
        for (const double scale : kNoScales) {
            SCOPED_TRACE(testing::Message() << "scale " << scale);
            b.scale = &scale;
            const BUILTENTRY e = BuildDemoEntry(b, true);
            EXPECT_EQ(e.extent.lo[2], 900);
            EXPECT_EQ(e.extent.hi[2], 900 + thickness);
            ExpectSameBuild(e, unscaled);
        }
    });
}

// A linear article (the plinth's and the cornice's box drawing of both catalogues) whose record
// carries a scale of next to nothing is swept along its run as the unscaled one: its full
// height and depth, its caps only at the run's ends (a zero scale kept the inner caps, a
// negative one laid every edge backwards).
TEST_F(DemoBlocks3D, LinearArticleWithANextToNothingScaleIsSweptUnscaled) {
    ForEachLinearArticle([&](BLOCK3DBUILD b, const std::vector<POINT3D>& run) {
        const BUILTENTRY unscaled = BuildDemoEntry(b, true);
        ASSERT_EQ(unscaled.result, 1);
        for (const double scale : kNoScales) {
            // Copies of the packed fields: a stream takes its arguments by reference.
            SCOPED_TRACE(testing::Message() << +b.size.y << "x" << +b.size.z << " along "
                                            << run.size() << " points from " << +run.front().x
                                            << "," << +run.front().y << " at scale " << scale);
            b.scale = &scale;
            const BUILTENTRY e = BuildDemoEntry(b, true);
            EXPECT_EQ(e.extent.lo[2], 0);
            EXPECT_EQ(e.extent.hi[2], +b.size.z);
            ExpectSameBuild(e, unscaled);
        }
    });
}

// ---------------------------------------------------------------------------------------
// Requests the builders cannot serve

// An unknown drawing, a missing catalogue or a store without a 3D entry answer 0 and build
// nothing; a negative drawing or an empty path answers 1 and builds nothing; a drawing of the
// demo that calls itself is cut off once the calls nest too deep, says so once and answers 1
// with what it made; a call of an unknown drawing fails the drawing that makes it.
TEST_F(DemoBlocks3D, BadRequestsGetTheirAnswers) {
    CATALOG* c = LoadWhole("DEMO");
    ASSERT_NE(c, nullptr);
    const int count = c->UseList(kCatListDrawings3D)->count;
    const std::vector<DEMOBLOCK3D> blocks = BlocksWith3D(c);
    ASSERT_FALSE(blocks.empty());
    const int known = blocks[0].drawing;
    const POINT3D size = DemoPoint3D(600, 580, 720);
    struct Case {
        const char* what;
        const CATALOG* catalog;
        int drawing;
        bool noEntry;
        int result;
    };
    const Case cases[] = {{"unknown drawing", c, count + 5, false, 0},
                          {"no catalogue", nullptr, known, false, 0},
                          {"no 3D entry", c, known, true, 0},
                          {"negative drawing", c, -1, false, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const BUILTENTRY e =
            BuildDemoEntry(DemoUnitBuild(k.catalog, k.drawing, size), false, k.noEntry);
        EXPECT_EQ(e.result, k.result);
        EXPECT_TRUE(e.parts.empty());
        EXPECT_TRUE(e.groups.empty());
    }
    // The path builder: a negative drawing or an empty path answers 1, no 3D entry 0.
    const std::vector<POINT3D> run = {DemoPoint3D(0, 0, 0), DemoPoint3D(2400, 0, 0)};
    BLOCK3DBUILD path = DemoUnitBuild(c, known, size);
    path.buildFlags = kBuildLinear;
    path.outline = run.data();
    path.outlineCount = 0;
    EXPECT_EQ(BuildDemoEntry(path, true).result, 1);
    path.outlineCount = int(run.size());
    path.drawing = -1;
    EXPECT_EQ(BuildDemoEntry(path, true).result, 1);
    path.drawing = known;
    EXPECT_EQ(BuildDemoEntry(path, true, true).result, 0);

    // A copy of a demo drawing that also calls itself, and one that calls a drawing the
    // catalogue does not have.
    const int looping = c->UseList(kCatListDrawings3D)->count;
    ASSERT_GE(c->Add3DDrawing("Loop"), 1);
    const int calling = looping + 1;
    ASSERT_GE(c->Add3DDrawing("Unknown call"), 1);
    for (const auto& [drawing, called] :
         {std::pair{looping, looping}, std::pair{calling, count + 50}}) {
        PRIMITIVE face;
        face.Init(primkind::kFace);
        face.colourClass = 2;
        face.texture = -1;
        LIST slots;
        slots.Create(8, k3DSlotSize);
        VPOINT3D v;
        const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& xz : corners) {
            v.Init();
            v.Set(int16_t(xz[0]), 1, 0, 0, 1, 0, int16_t(xz[1]), 1, 0);
            slots.AddItem(&v);
        }
        ASSERT_EQ(D2311(c, &face, &slots, drawing, -1), 1);
        slots.Clear();
        LIST none;
        none.Create(4, k3DSlotSize);
        PRIM3DPARAMS q;
        q.Build(primkind::kCall3D, &none);
        none.Destroy();
        q.position.Init();
        q.position.Set(0, 1, 10, 0, 1, 0, 0, 1, 0);
        q.dimension.Init();
        q.dimension.Set(1, 1, 0, 1, 1, 0, 1, 1, 0);
        q.value = int16_t(called);
        ASSERT_EQ(q.ToList(primkind::kCall3D, &slots), 1);
        PRIMITIVE call;
        call.Init(primkind::kCall3D);
        call.colourClass = 1;
        ASSERT_EQ(D2311(c, &call, &slots, drawing, -1), 1);
        slots.Destroy();
    }
    orvex::ClearMessageBoxLog();
    const BUILTENTRY loop = BuildDemoEntry(DemoUnitBuild(c, looping, size));
    EXPECT_EQ(loop.result, 1);
    int boxes = 0;
    for (const orvex::MessageBoxRecord& m : orvex::MessageBoxLog())
        if (m.text == "Loop in 3D call") ++boxes;
    EXPECT_EQ(boxes, 1);
    // One face per level the calls reached, each 10 further along x.
    EXPECT_EQ(int(loop.parts.size()), kMaxBlock3DNesting + 1);
    EXPECT_EQ(loop.extent.lo[0], 0);
    EXPECT_EQ(loop.extent.hi[0], 600 + 10 * kMaxBlock3DNesting);
    EXPECT_EQ(loop.extent.lo[2], 0);
    EXPECT_EQ(loop.extent.hi[2], 720);

    const BUILTENTRY bad = BuildDemoEntry(DemoUnitBuild(c, calling, size));
    EXPECT_EQ(bad.result, 0);
    ASSERT_EQ(bad.parts.size(), 1u); // the face made before the call stays
    EXPECT_EQ(bad.extent.hi[0], 600);
}

} // namespace
