// The chains of an object's automatic dimensions: for a wall, what stands against it, its
// openings and its worktops' ends, level by level along it, read from the room's side; for a
// standard object, its own dimension segments. The upkeep of the dimensions lays them from these.
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/edit/auto_dimensions_internal.h"
#include "engine/model/edit/dimension_chains.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/scene/wall_facing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace orvex::auto_dimensions;

namespace {

constexpr double kOneDegree = 0.017453292519943295;

// The overall chain: every wall shows its whole length, whatever its other chains say.
constexpr int kOverallLevel = 3;

// Whether the 3D entry of the object at rank gives dimension segments of its own.
bool HasCoteSegments(VIEWQUERIES& views, SCENE2D* store, int rank) {
    CoteList segments;
    int count = 0;
    views.GetEntry3DCotePoints(store, rank, 0, nullptr, &segments.list, nullptr, nullptr, &count);
    return segments.list.count > 0;
}

// The ends of each edge of the plan outline of the object at rank that lies along the wall
// from p0 to p1: both ends in the wall's front zone (or on its edge) and the edge parallel to
// the wall, within a degree. They are moved onto the face the chains stand on.
void AddEndsAlongWall(const SCENE* scene, int rank, const OBJECTZONE& zone, const POINT3D& p0,
                      const POINT3D& p1, std::vector<POINT3D>* ends) {
    LIST path;
    path.Create(8, int(sizeof(POINT3D)));
    if (!scene->GetObjectPathVertices(rank, &path) || path.count < 2) {
        path.Destroy();
        return;
    }
    std::vector<POINT3D> pts(size_t(path.count));
    for (int i = 0; i < path.count; ++i)
        std::memcpy(&pts[size_t(i)], path.UseItem(i), sizeof(POINT3D));
    path.Destroy();
    const double wx = double(p1.x) - p0.x, wy = double(p1.y) - p0.y;
    const double wl = std::hypot(wx, wy);
    if (wl <= 0) return;
    auto inZone = [&](const POINT3D& p) {
        const POINT2D q{p.x, p.y};
        return PT221(&q, zone.corners, 4, 0) >= 0;
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        const POINT3D& a = pts[i];
        const POINT3D& b = pts[(i + 1) % pts.size()];
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double el = std::hypot(ex, ey);
        if (el < kShortestPlanSegment || !inZone(a) || !inZone(b)) continue;
        if (std::fabs(ex * wy - ey * wx) > std::sin(kOneDegree) * el * wl) continue;
        for (const POINT3D& e : {a, b}) {
            // Onto the wall's line from p0 to p1 (the face the chain reads from).
            const double t = ((double(e.x) - p0.x) * wx + (double(e.y) - p0.y) * wy) / (wl * wl);
            ends->push_back(Point(geom::Clamp32(std::llround(p0.x + t * wx)),
                                  geom::Clamp32(std::llround(p0.y + t * wy)), 0));
        }
    }
}

// Adds to a wall's chain (cluster of `out`, its points in order from p0 toward p1) the places
// it does not mark yet, each where it falls along the wall. A place lined up with one the chain
// marks (within the few millimetres a unit's marks stand proud of its outline) is that place; a
// place inside a span that something standing against the wall covers (`covered`, from and to
// along the wall) is none of the chain's: a worktop running on over the next unit, through a
// corner, ends at a joint that would cut that unit's figure in two. Places past the chain's ends
// are left out. False when memory runs out.
bool MergePlaces(VLIST* out, int cluster, const POINT3D& p0, const POINT3D& p1,
                 const std::vector<POINT3D>& places,
                 const std::vector<std::pair<double, double>>& covered) {
    std::vector<POINT3D> chain = ClusterPoints(out, cluster);
    const double wx = double(p1.x) - p0.x, wy = double(p1.y) - p0.y;
    const double wl = std::hypot(wx, wy);
    if (chain.size() < 2 || places.empty() || wl <= 0) return true;
    auto along = [&](const POINT3D& p) {
        return ((double(p.x) - p0.x) * wx + (double(p.y) - p0.y) * wy) / wl;
    };
    const double first = along(chain.front()), last = along(chain.back());
    bool added = false;
    for (const POINT3D& p : places) {
        const double d = along(p);
        if (d <= first || d >= last) continue;
        bool marked = false;
        for (const POINT3D& c : chain)
            marked = marked || std::fabs(along(c) - d) <= kLinedUp;
        for (const auto& [from, to] : covered)
            marked = marked || (d > from && d < to);
        if (marked) continue;
        size_t at = 0;
        while (at < chain.size() && along(chain[at]) < d)
            ++at;
        chain.insert(chain.begin() + std::ptrdiff_t(at), p);
        added = true;
    }
    if (!added) return true;
    out->ClearCluster(cluster);
    for (const POINT3D& p : chain)
        if (!POINT3D_VListAddPlanPoint(out, &p, cluster)) return false;
    return true;
}

namespace {

// A span a chain marks: its two ends and the object it belongs to (-1: it measures the whole).
struct FEATURE {
    POINT3D a, b;
    int owner;
};

// One reading of an object's dimension points: where its chains run (from p0 to p1, its put
// positions, or for a wall laid the other way round the corners of its face in the room), the
// spans found to mark and the places where worktops against a wall end. Each step below works
// on this record; the chains go into `out`, one cluster a level from `firstCluster` on.
struct DIMENSIONREADING {
    const int rank;
    OBJECT* const self;
    VLIST* const out;
    const bool wall;
    POINT3D p0{}, p1{};
    double a0 = 0, a1 = 0;
    std::vector<FEATURE> features{};
    // For a wall laid the other way round: the step from its reference face to its face in
    // the room, and that its chains run from its end to its start.
    double roomFace[2] = {0, 0};
    bool readFromOtherSide = false;
    // The places along a wall where a worktop against it ends (on the face the chains stand on).
    std::vector<POINT3D> worktopEnds{};
    // The wall's run from p0 to p1, a unit long at least, that places are read along.
    double runX = 0, runY = 0, run = 1;
    int firstCluster = 0;

    // Where a point stands along the wall from its start, read on the wall's direction.
    double AlongWall(const POINT3D& p) const {
        return ((double(p.x) - p0.x) * runX + (double(p.y) - p0.y) * runY) / run;
    }
};

void ReadPutPositions(DIMENSIONREADING& d) {
    d.self->GetPutPos(0, &d.p0, &d.a0);
    d.self->GetPutPos(1, &d.p1, &d.a1);
    d.p0.flags = d.p1.flags = 0;
}

// Seen from the room, a wall laid the other way round is measured from the corners of its face
// on the room's side, not from the outer corners its put positions stand on. Its chains stand
// on that face and read from the room's side: they run the other way along the wall, so that
// they stand off the wall outside the room, as those of a wall laid clockwise do, and never
// across the room over its units.
void MoveOntoRoomFace(SCENE* scene, DIMENSIONREADING& d) {
    const POINT3D start = d.p0;
    double from = 0, to = 0;
    if (!orvex::RoomBehindWall(scene, d.rank) ||
        !orvex::WallOtherFaceSpan(scene, d.rank, &from, &to))
        return;
    const double ux = std::cos(d.a0), uy = std::sin(d.a0);
    // Across the wall toward its thickness: the side its footprint lies on.
    POINT2D f[4];
    d.self->GetFootprint2D(f);
    double nx = -uy, ny = ux;
    const double cx = (double(f[0].x) + f[1].x + f[2].x + f[3].x) / 4 - start.x;
    const double cy = (double(f[0].y) + f[1].y + f[2].y + f[3].y) / 4 - start.y;
    if (cx * nx + cy * ny < 0) {
        nx = -nx;
        ny = -ny;
    }
    const double across = d.self->ObjectToSceneUnit(d.self->size.y);
    d.roomFace[0] = nx * across;
    d.roomFace[1] = ny * across;
    d.p0 = Point(geom::Clamp32(std::llround(start.x + ux * from + d.roomFace[0])),
                 geom::Clamp32(std::llround(start.y + uy * from + d.roomFace[1])), start.z);
    d.p1 = Point(geom::Clamp32(std::llround(start.x + ux * to + d.roomFace[0])),
                 geom::Clamp32(std::llround(start.y + uy * to + d.roomFace[1])), start.z);
    d.readFromOtherSide = true;
}

// An opening of the wall marks its span, on the face the chains stand on. `start` is the
// wall's put position the opening's distance is read from.
void AddOpeningSpan(DIMENSIONREADING& d, const OBJECT* o, int r, const POINT3D& start) {
    const int32_t w = o->ObjectToSceneUnit(o->size.x);
    const POINT3D local[2] = {Point(o->hostDistance, 0, 0),
                              Point(int32_t(int64_t(o->hostDistance) + w), 0, 0)};
    POINT3D scene[2];
    PT321(local, 2, scene, start.x, start.y, start.z, d.a0);
    for (POINT3D& q : scene) {
        q.x = geom::Clamp32(std::llround(q.x + d.roomFace[0]));
        q.y = geom::Clamp32(std::llround(q.y + d.roomFace[1]));
    }
    d.features.push_back({scene[0], scene[1], r});
}

// The dimension segments of an object standing in the wall's front zone, each ordered from
// the wall's start so that the chain runs one way.
void AddSegmentsAgainstWall(SCENE* scene, DIMENSIONREADING& d, VIEWQUERIES& views, int r) {
    const POINT3D axis[2] = {d.p0, d.p1};
    CoteList segments;
    int count = 0;
    views.GetEntry3DCotePoints(&scene->store3D, r, 0, axis, &segments.list, nullptr, nullptr,
                               &count);
    for (const COTEITEM& c : segments.Items()) {
        FEATURE f{c.a, c.b, c.owner};
        if (PlanDistance2(d.p0, f.b) < PlanDistance2(d.p0, f.a)) std::swap(f.a, f.b);
        d.features.push_back(f);
    }
}

// What a wall's chains mark: its openings, the objects standing in its front zone, and the
// ends of the worktops against it.
void CollectWallFeatures(SCENE* scene, DIMENSIONREADING& d) {
    // The wall's put position, before any move onto its face in the room.
    const POINT3D start = d.p0;
    OBJECTZONE zone;
    const bool hasZone = orvex::WallFrontZone(scene, d.rank, &zone,
                                              scene->coteTextSize + 2 * scene->coteSymbolSize) != 0;
    MoveOntoRoomFace(scene, d);
    VIEWQUERIES& views = ViewQueries();
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        if (r == d.rank) continue;
        OBJECT* o = scene->UseObject(r);
        if (Excluded(o) || !HasPlanAnd3D(o)) continue;
        if (IsOpening(o) && o->host == d.self->order) {
            AddOpeningSpan(d, o, r, start);
        } else if (hasZone && o->kind == OBJTYPE_PLANARTICLE &&
                   !HasCoteSegments(views, &scene->store3D, r)) {
            // A worktop has no dimension segments of its own: where it ends along the wall is
            // marked in the wall's low chain, laid or dropped by hand alike.
            AddEndsAlongWall(scene, r, zone, d.p0, d.p1, &d.worktopEnds);
        } else if (hasZone && scene->IsObjectInZones(r, &zone, 1)) {
            AddSegmentsAgainstWall(scene, d, views, r);
        }
    }
}

// What a standard object's chains mark: its own dimension segments that run along its width
// or its depth, within a degree.
void CollectOwnSegments(SCENE* scene, DIMENSIONREADING& d) {
    CoteList segments;
    int count = 0;
    ViewQueries().GetEntry3DCotePoints(&scene->store3D, d.rank, 0, nullptr, &segments.list, nullptr,
                                       nullptr, &count);
    const double directions[4] = {d.a0, d.a0 + M_PI, d.a1, d.a1 + M_PI};
    for (const COTEITEM& c : segments.Items()) {
        const double angle = c.a.GetAngleXYTo(&c.b);
        bool parallel = false;
        for (const double dir : directions)
            parallel = parallel || AG4(angle, dir, kOneDegree);
        if (parallel) d.features.push_back({c.a, c.b, c.owner});
    }
}

void MeasureRun(DIMENSIONREADING& d) {
    d.runX = double(d.p1.x) - d.p0.x;
    d.runY = double(d.p1.y) - d.p0.y;
    d.run = std::max(1.0, std::sqrt(d.runX * d.runX + d.runY * d.runY));
}

// The level of a feature comes from its owner; one without owner measures the whole.
int LevelOf(SCENE* scene, const FEATURE& f) {
    const OBJECT* owner = f.owner >= 0 ? scene->UseObject(f.owner) : nullptr;
    if (!owner) return 3;
    double scale = 1, offset = 0;
    scene->GetHostScaleAndOffset(owner, &scale, &offset);
    return int(std::lround(scale));
}

// Whether a feature's owner reaches above half the wall's height.
bool IsHigh(SCENE* scene, const FEATURE& f) {
    if (f.owner < 0 || !scene->UseObject(f.owner)) return false;
    int32_t top = 0;
    scene->GetObjectTopBottom(f.owner, &top, nullptr);
    return int64_t(top) * 2 > int64_t(scene->wallHeight);
}

// The features of a level. High objects against the wall join the windows' and wall cabinets'
// chain (level 2), but for those under a window or a door: the opening keeps its span in this
// chain (the tall unit or the fridge below it has its own in the low chain).
std::vector<FEATURE> FeaturesOfLevel(SCENE* scene, const DIMENSIONREADING& d, int level) {
    std::vector<FEATURE> own;
    for (const FEATURE& f : d.features)
        if (LevelOf(scene, f) == level) own.push_back(f);
    if (level != 2 || own.empty()) return own;
    auto underOpening = [&](const FEATURE& f) {
        const double a = d.AlongWall(f.a), b = d.AlongWall(f.b);
        for (const FEATURE& o : own) {
            const OBJECT* owner = o.owner >= 0 ? scene->UseObject(o.owner) : nullptr;
            if (!owner || !IsOpening(owner)) continue;
            const double oa = d.AlongWall(o.a), ob = d.AlongWall(o.b);
            if (std::min(std::max(a, b), std::max(oa, ob)) -
                    std::max(std::min(a, b), std::min(oa, ob)) >
                kLinedUp)
                return true;
        }
        return false;
    };
    const size_t levelTwo = own.size();
    for (const FEATURE& f : d.features)
        if (LevelOf(scene, f) == 1 && IsHigh(scene, f)) own.push_back(f);
    own.erase(std::remove_if(own.begin() + long(levelTwo), own.end(), underOpening), own.end());
    return own;
}

// A wall's chain of one level, from its start to its end: each time the nearest segment that
// starts at or past the chain's end; a segment that starts before the end is left out. Places
// are read along the wall: the marks stand at different depths in front of it (a window on its
// face, a unit's front 300 mm and more out), which a plain distance from the start would count
// as length, putting a window lined up with a unit before the unit's end.
void ChainAlongWall(DIMENSIONREADING& d, const std::vector<FEATURE>& own, int cluster) {
    VLIST* out = d.out;
    POINT3D_VListAddPlanPointUnic(out, &d.p0, cluster);
    double reached = 0;
    bool any = false;
    std::vector<bool> used(own.size(), false);
    for (;;) {
        int best = -1;
        double bestAlong = 0;
        for (size_t i = 0; i < own.size(); ++i) {
            if (used[i]) continue;
            const double along = d.AlongWall(own[i].a);
            // A segment that starts where the chain ends is the next one, though a unit's
            // marks stand a few millimetres proud of its outline.
            if (any && along < reached - kLinedUp) continue;
            if (best < 0 || along < bestAlong) {
                best = int(i);
                bestAlong = along;
            }
        }
        if (best < 0) break;
        used[size_t(best)] = true;
        POINT3D_VListAddPlanPointUnic(out, &own[size_t(best)].a, cluster);
        POINT3D_VListAddPlanPointUnic(out, &own[size_t(best)].b, cluster);
        reached = std::max(d.AlongWall(own[size_t(best)].a), d.AlongWall(own[size_t(best)].b));
        any = true;
    }
    POINT3D_VListAddPlanPointUnic(out, &d.p1, cluster);
}

// The worktops' ends put into the low chain, but within the spans that what stands against the
// wall covers (its own marks measure them). False when memory runs out.
bool MergeWorktopEnds(DIMENSIONREADING& d, const std::vector<FEATURE>& own, int cluster) {
    std::vector<std::pair<double, double>> covered;
    for (const FEATURE& f : own) {
        const double a = d.AlongWall(f.a), b = d.AlongWall(f.b);
        covered.emplace_back(std::min(a, b), std::max(a, b));
    }
    return MergePlaces(d.out, cluster, d.p0, d.p1, d.worktopEnds, covered);
}

// A chain that marks exactly the places a lower one marks (wall units hung over base units of
// the same widths) is not drawn a second time: its level is left without points. A chain that
// differs by a few millimetres says something of its own, and the overall chain always stays.
void DropRepeatedChain(DIMENSIONREADING& d, int level, int cluster) {
    if (level == kOverallLevel) return;
    const std::vector<POINT3D> chain = ClusterPoints(d.out, cluster);
    for (int lower = d.firstCluster; lower < cluster; ++lower)
        if (RepeatsChain(chain, ClusterPoints(d.out, lower), kSamePlace)) {
            d.out->ClearCluster(cluster);
            break;
        }
}

// The chain of one level in a cluster of its own: a wall's along it, with the places it marks;
// another object's its features' pairs. A level with nothing to mark (but a wall's overall
// chain, and its low one where worktops end) stays empty. False when memory runs out.
bool AddLevelChain(SCENE* scene, DIMENSIONREADING& d, int level) {
    if (!d.out->NewCluster(0)) return false;
    const int cluster = d.out->clusters.count - 1;
    if (!d.wall && d.self->kind != OBJTYPE_STANDARD) return true;
    const std::vector<FEATURE> own = FeaturesOfLevel(scene, d, level);
    if (!d.wall) {
        for (const FEATURE& f : own) {
            POINT3D_VListAddPlanPoint(d.out, &f.a, cluster);
            POINT3D_VListAddPlanPoint(d.out, &f.b, cluster);
        }
        return true;
    }
    const bool lowChain = level == 1;
    if (own.empty() && level != 3 && !(lowChain && !d.worktopEnds.empty())) return true;
    ChainAlongWall(d, own, cluster);
    if (lowChain && !d.worktopEnds.empty() && !MergeWorktopEnds(d, own, cluster)) return false;
    DropRepeatedChain(d, level, cluster);
    return true;
}

} // namespace

} // namespace

namespace orvex::auto_dimensions {

bool RepeatsChain(const std::vector<POINT3D>& chain, const std::vector<POINT3D>& other,
                  double near) {
    if (chain.size() < 2 || other.size() < 2) return false;
    const double dx = double(chain.back().x) - chain.front().x,
                 dy = double(chain.back().y) - chain.front().y,
                 dz = double(chain.back().z) - chain.front().z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length <= 0) return false;
    auto places = [&](const std::vector<POINT3D>& points) {
        std::vector<double> out;
        for (const POINT3D& p : points) {
            const double along = ((double(p.x) - points.front().x) * dx +
                                  (double(p.y) - points.front().y) * dy +
                                  (double(p.z) - points.front().z) * dz) /
                                 length;
            if (out.empty() || std::fabs(along - out.back()) > near) out.push_back(along);
        }
        return out;
    };
    const std::vector<double> mine = places(chain), theirs = places(other);
    return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                      [&](double a, double b) { return std::fabs(a - b) <= near; });
}

} // namespace orvex::auto_dimensions

namespace orvex {

int GetObjectDimensionPoints(SCENE* scene, int rank, VLIST* out) {
    OBJECT* self = scene->UseObject(rank);
    if (!self || !out || out->items.itemSize != int(sizeof(POINT3D))) return 0;
    DIMENSIONREADING d{.rank = rank, .self = self, .out = out, .wall = self->kind == OBJTYPE_WALL};
    ReadPutPositions(d);
    if (d.wall)
        CollectWallFeatures(scene, d);
    else if (self->kind == OBJTYPE_STANDARD)
        CollectOwnSegments(scene, d);
    MeasureRun(d);
    d.firstCluster = out->clusters.count;
    for (int level = 1; level <= 3; ++level)
        if (!AddLevelChain(scene, d, level)) return 0;
    if (d.readFromOtherSide)
        for (int cluster = d.firstCluster; cluster < out->clusters.count; ++cluster)
            out->ReverseCluster(cluster);
    return 1;
}

} // namespace orvex
