// 3D entries of walls: the wall's box with its top profile, its ends cut, and the outlines of
// the doors, windows and recesses it hosts cut through its sides.
//
// A hosted object's outline is not copied into its opening record: the record names where
// it lies in the store's 3D points (the point cluster of the primitive, the first point in it
// and the count). Point lists move whenever the store grows, so a record never keeps an
// address; the wall builder checks every run against the store before it reads it, and a run
// that no longer fits its cluster counts as no run.
#include "engine/model/scene/walls.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/path3d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/view/wall_cut.h"
#include "engine/model/view/entry3d_wall.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace scene2d_detail;

namespace {

constexpr int kDoor = 1;
constexpr int kWindow = 2;
constexpr int kRecess = 3;

constexpr uint8_t kFace = 0;
constexpr uint8_t kHole = 2;
constexpr uint8_t kWallClass = 4;

constexpr int32_t kSideFace = 0x10;
constexpr int32_t kSideZero = 0x10000000;
constexpr int32_t kBuiltFlags = kStoreOrderOld | kStoreShadowsOld | kStoreShadowProjectionOld;

using Points = std::vector<POINT3D>;

// The corners of the wall's box, face by face: x 0 or L, y 0 or T, z 0, H1 or H2 (as 0, 1, 2).
struct BOXCORNER {
    uint8_t x, y, z;
};
constexpr BOXCORNER kBoxFaces[5][4] = {
    {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {1, 0, 0}}, // side 0
    {{1, 1, 0}, {1, 1, 2}, {0, 1, 1}, {0, 1, 0}}, // side 1
    {{0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}}, // start end
    {{1, 0, 0}, {1, 0, 2}, {1, 1, 2}, {1, 1, 0}}, // far end
    {{0, 1, 1}, {1, 1, 2}, {1, 0, 2}, {0, 0, 1}}, // top
};

bool SameXYZ(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

POINT3D Moved(const POINT3D& p, const POINT3D& by) {
    return POINT3D{geom::Add(p.x, by.x), geom::Add(p.y, by.y), geom::Add(p.z, by.z), p.flags};
}

// The outline (first primitive's 3D points) of store entry `part` as a run; none when the part
// has no primitive or its primitive no points.
void PartOutlineRun(const SCENE2D& s, int part, int32_t* cluster, int32_t* first, int32_t* count) {
    *cluster = -1;
    *first = 0;
    *count = 0;
    const PARTPRIMS prims = PartPrimitives(s, part);
    if (prims.count <= 0 || prims.first >= s.points3D0.clusters.count) return;
    int32_t n = 0;
    if (!s.points3D0.UseCluster(prims.first, &n) || n <= 0) return;
    *cluster = prims.first;
    *count = n;
}

// A copy of the points a run names, empty when the run is none or no longer lies within its
// cluster of the store's 3D points.
Points RunPoints(const SCENE2D& s, const WALLOPENING& o, int side) {
    const int32_t cluster = o.runs[side].cluster;
    const int32_t first = o.runs[side].first;
    const int32_t count = o.runs[side].count;
    if (cluster < 0 || cluster >= s.points3D0.clusters.count || first < 0 || count <= 0) return {};
    int32_t n = 0;
    const auto* p = static_cast<const POINT3D*>(s.points3D0.UseCluster(cluster, &n));
    if (!p || int64_t(first) + count > n) return {};
    return Points(p + first, p + first + count);
}

// Everything the wall's faces are made of, gathered before the first part is added: the
// build reads the runs from one store and may write into that same store.
struct WALLINPUT {
    Points top;                // ring 0 of the profile, from the wall's start
    std::vector<Points> rings; // the openings through the wall
    std::vector<Points> doors[2];
    std::vector<Points> holes[2]; // windows (even empty) and recesses with a run
};

bool GatherInput(const SCENE2D& from, int32_t x0, int32_t y0, const POINT3D* profile,
                 int profileCount, const WALLOPENING* hosted, int hostedCount, WALLINPUT* in) {
    if (profileCount > 0) {
        VLIST split{};
        split.Create(4, int(sizeof(POINT3D)), 32);
        const bool ok = POINT3D_SplitRings(&split, profile, profileCount) != 0;
        for (int r = 0; ok && r < split.clusters.count; ++r) {
            int32_t m = 0;
            const auto* ring = static_cast<const POINT3D*>(split.UseCluster(r, &m));
            Points pts = ring && m > 0 ? Points(ring, ring + m) : Points{};
            if (r == 0)
                in->top = std::move(pts);
            else if (!pts.empty())
                in->rings.push_back(std::move(pts));
        }
        split.Destroy();
        if (!ok) return false;
        Points& top = in->top;
        if (top.size() > 1 && SameXYZ(top.front(), top.back())) top.pop_back();
        // Which end lies nearer the wall's start is decided in plan: the heights of a sloping
        // profile are far larger than its run along a short wall and would turn it the wrong
        // way round, crossing the side outlines.
        const POINT3D start{x0, y0, 0, 0};
        if (top.size() > 1 &&
            top.back().GetDistanceXYTo(&start) < top.front().GetDistanceXYTo(&start))
            PT35(top.data(), int(top.size()), top.data());
    }
    for (int side = 0; side < 2; ++side) {
        // Side 0 runs back along its bottom from the wall's far end, so its doors come from the
        // last to the first; side 1 runs from the start.
        for (int k = 0; k < hostedCount; ++k) {
            const WALLOPENING& o = hosted[side == 0 ? hostedCount - 1 - k : k];
            if (o.kind != kDoor) continue;
            Points run = RunPoints(from, o, side);
            if (!run.empty()) in->doors[side].push_back(std::move(run));
        }
        for (int k = 0; k < hostedCount; ++k) {
            const WALLOPENING& o = hosted[k];
            if (o.kind == kWindow) {
                in->holes[side].push_back(RunPoints(from, o, side));
            } else if (o.kind == kRecess) {
                Points run = RunPoints(from, o, side);
                if (!run.empty()) in->holes[side].push_back(std::move(run));
            }
        }
    }
    return true;
}

DRAWPRIM WallPrimitive(uint8_t type) {
    DRAWPRIM d;
    d.Init(type);
    d.colourClass = kWallClass;
    d.baseClass = kWallClass;
    return d;
}

// One part with its primitives (the first a face, the others holes); false when the store
// cannot take it.
bool AddPart(SCENE2D& s, int32_t flags, const Points& face, const std::vector<Points>& holes) {
    const ENTRY3DPART part = NewPart3D(flags);
    if (!s.AddEntry3DPart(&part, 0)) return false;
    const DRAWPRIM d = WallPrimitive(kFace);
    if (!s.AddLastEntryPrimitive3D(&d, face.data(), int(face.size()))) return false;
    const DRAWPRIM h = WallPrimitive(kHole);
    for (const Points& hole : holes)
        if (!s.AddLastEntryPrimitive3D(&h, hole.empty() ? nullptr : hole.data(), int(hole.size())))
            return false;
    return true;
}

// Builds the wall's parts into the last 3D entry of `into`, reading the hosted objects' runs in
// the 3D points of `from` (the same store or another).
int BuildWall(SCENE2D& into, const SCENE2D& from, const WALL3DGEOMETRY& wall) {
    // The builder's own short names: x0, y0, z0 the start, L, T the length and thickness, H1
    // and H2 the heights at the ends, g the direction.
    const int32_t x0 = wall.start.x, y0 = wall.start.y, z0 = wall.start.z;
    const int32_t L = wall.length, T = wall.thickness, H1 = wall.startHeight, H2 = wall.endHeight;
    const double g = wall.direction;
    const double *startCut = wall.startCut, *endCut = wall.endCut;
    const POINT3D* profile = wall.profile;
    const int profileCount = wall.profileCount;
    const WALLOPENING* hosted = wall.hosted;
    const int hostedCount = wall.hostedCount;
    if (profileCount < 0 || (profileCount > 0 && !profile) || hostedCount < 0 ||
        (hostedCount > 0 && !hosted) || into.parts.clusters.count <= 0 ||
        into.partGroups.clusters.count < into.parts.clusters.count)
        return 0;
    WALLINPUT in;
    if (!GatherInput(from, x0, y0, profile, profileCount, hosted, hostedCount, &in)) return 0;
    const int p = int(in.top.size());
    int64_t s64 = 0;
    for (const Points& r : in.rings)
        s64 += int64_t(r.size()) - 1;
    if (int64_t(p) + s64 + 5 > INT16_MAX) return 0; // the part group counts its parts in 16 bits
    const int s = int(s64);

    // The thickness vector and the cut offsets of both ends.
    const double as = WallBuilderCut(startCut ? *startCut : 0.0);
    const double ae = WallBuilderCut(endCut ? *endCut : 0.0);
    const int32_t ds = WallCutOffset(T, as), de = WallCutOffset(T, ae);
    POINT3D F{0, T, 0, 0};
    PT321(&F, 1, &F, 0, 0, 0, g);

    const double half = geom::kPi / 2, threeHalves = 3 * geom::kPi / 2;
    auto corner = [&](const BOXCORNER& c) {
        int32_t x = c.x ? L : 0;
        const double a = c.x ? ae : as;
        const int32_t d = c.x ? de : ds;
        if (c.y == 0 && a > half && a < threeHalves) x = geom::Add(x, d);
        if (c.y == 1 && (a <= half || a >= threeHalves)) x = geom::Add(x, -int64_t(d));
        const int32_t z = c.z == 0 ? 0 : c.z == 1 ? H1 : H2;
        POINT3D q{x, c.y ? T : 0, z, 0};
        PT321(&q, 1, &q, x0, y0, z0, g);
        if (p > 0 && c.z == 1) q.z = in.top.front().z;
        if (p > 0 && c.z == 2) q.z = in.top.back().z;
        return q;
    };
    Points box[5];
    for (int f = 0; f < 5; ++f)
        for (const BOXCORNER& c : kBoxFaces[f])
            box[f].push_back(corner(c));

    // The two side outlines: corners 0 and 1, the profile, corners 2 and 3, then the doors, each
    // run beginning at the end nearer corner 3.
    Points side[2];
    std::vector<Points> sideHoles[2];
    for (int k = 0; k < 2; ++k) {
        Points& out = side[k];
        out = {box[k][0], box[k][1]};
        if (k == 0)
            out.insert(out.end(), in.top.begin(), in.top.end());
        else
            for (auto it = in.top.rbegin(); it != in.top.rend(); ++it)
                out.push_back(Moved(*it, F));
        out.push_back(box[k][2]);
        out.push_back(box[k][3]);
        const POINT3D c3 = box[k][3];
        for (Points run : in.doors[k]) {
            if (run.back().GetDistanceTo(&c3) < run.front().GetDistanceTo(&c3))
                PT35(run.data(), int(run.size()), run.data());
            out.insert(out.end(), run.begin(), run.end());
        }
        sideHoles[k] = in.holes[k];
        for (const Points& ring : in.rings) {
            Points r = ring;
            if (k == 1)
                for (POINT3D& q : r)
                    q = Moved(q, F);
            sideHoles[k].push_back(std::move(r));
        }
    }

    // The entry as it was, to take the wall back out of it when the store runs out of memory.
    const int last = into.parts.clusters.count - 1;
    const int partsBefore = into.parts.GetClusterNb(last, 0);
    const int groupsBefore = into.partGroups.GetClusterNb(last, 0);
    const int32_t flagsBefore = into.flags;
    auto fail = [&]() {
        const int added = into.parts.GetClusterNb(last, 0) - partsBefore;
        if (added > 0) into.RemoveEntry3DParts(last, partsBefore, added);
        if (into.partGroups.GetClusterNb(last, 0) > groupsBefore)
            into.partGroups.RemoveItemInCluster(last, groupsBefore);
        into.flags = flagsBefore;
        return 0;
    };

    const PARTGROUP group{-1, 0, partsBefore, int16_t(p + s + 5), 0};
    if (!into.partGroups.AddItemInCluster(&group, last)) return fail();
    const int32_t sideFlags = kSideFace | ((hostedCount > 0 || p > 0) ? kPartHoles : 0);
    if (!AddPart(into, sideFlags | kSideZero, side[0], sideHoles[0]) ||
        !AddPart(into, sideFlags, side[1], sideHoles[1]) || !AddPart(into, 0, box[2], {}) ||
        !AddPart(into, 0, box[3], {}))
        return fail();
    if (p == 0) {
        if (!AddPart(into, 0, box[4], {})) return fail();
    } else {
        // The top, strip by strip along the profile, between the two side outlines.
        const Points& F0 = side[0];
        const Points& F1 = side[1];
        for (int k = 0; k <= p; ++k) {
            const Points quad = {F1[size_t(p + 2 - k)], F1[size_t(p + 1 - k)], F0[size_t(k + 2)],
                                 F0[size_t(k + 1)]};
            if (!AddPart(into, 0, quad, {})) return fail();
        }
    }
    // The reveals of the openings through the wall, edge by edge.
    for (const Points& R : in.rings)
        for (size_t o = 0; o + 1 < R.size(); ++o) {
            const Points quad = {R[o], R[o + 1], Moved(R[o + 1], F), Moved(R[o], F)};
            if (!AddPart(into, 0, quad, {})) return fail();
        }
    into.flags |= kBuiltFlags;
    return 1;
}


} // namespace

namespace orvex {

int LinkHostedObjectsPoints3D(const SCENE2D* store, WALLOPENING* hosted, int count) {
    if (count < 0 || (count > 0 && !hosted)) return 0;
    for (int k = 0; k < count; ++k) {
        WALLOPENING& o = hosted[k];
        for (auto& run : o.runs) {
            run.cluster = -1;
            run.first = 0;
            run.count = 0;
        }
        int32_t b = 0, n = 0;
        if (o.rank < 0 || o.rank >= store->parts.clusters.count ||
            !ClusterSpan(store->parts, o.rank, 1, &b, &n) || n <= 0)
            continue;
        const int facing = o.side ? 1 : 0;
        if (o.kind == kDoor || o.kind == kWindow) {
            for (int i = 0; i < 2 && i < n; ++i) {
                auto& run = o.runs[i ^ facing];
                PartOutlineRun(*store, b + i, &run.cluster, &run.first, &run.count);
            }
        } else if (o.kind == kRecess) {
            auto& run = o.runs[facing];
            PartOutlineRun(*store, b, &run.cluster, &run.first, &run.count);
        }
    }
    return 1;
}

int SetWallEntry3D(SCENE2D* store, int n, const WALL3DGEOMETRY& wall) {
    if (n < 0 || n > store->parts.clusters.count) return 0;
    if (n == store->parts.clusters.count && !store->NewEntry3D()) return 0;
    // Built aside whole, then put in place in one step: a build that fails leaves entry n as
    // it was.
    SCENE2DSCRATCH scratch{uint16_t(kStore3D)};
    if (!scratch.store) return 0;
    if (!BuildWall(*scratch.store, *store, wall)) return 0;
    if (!store->PutEntry3DFromScene2D(n, scratch.store, 0)) return 0;
    store->flags |= kBuiltFlags;
    return 1;
}

int BuildWallEntry3D(SCENE2D* store, const WALL3DGEOMETRY& wall) {
    return BuildWall(*store, *store, wall);
}

} // namespace orvex
