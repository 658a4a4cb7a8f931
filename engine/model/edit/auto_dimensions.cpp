// Automatic dimensions: linear dimensions (kind 9) that the engine lays by itself along walls,
// standard objects and the sides of an elevation, marked automatic (state 0x200), hosted by the
// object they measure and kept in step with the design by each update. An update refits them,
// makes the missing ones, hides (0x1000) those with nothing left to measure and leaves alone
// those that the user removed (0x80000).
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/dimension_objects.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/scene/wall_facing.h"
#include "engine/model/view/drawentries.h"
#include "engine/model/estimate/estimate_headings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kDimAutomatic = 0x200;
constexpr uint32_t kDimNotNeeded = 0x1000;
constexpr uint32_t kDimRemovedByUser = kObjRemovedByChoice; // 0x80000
constexpr uint32_t kDimensionFlag2 = 0x10000;               // second flag word: dimensioned
constexpr uint32_t kFeatureExcluded = 0x41A4000;
constexpr uint32_t kFeatureExcluded2 = 0x400;
constexpr uint8_t kDimensionLayer = 5;
constexpr int kDimensionType = 5; // one dimension along its points
constexpr int kLevelCount = 5;    // levels asked of an object; clusters exist for 1 to 3
constexpr int kRunsPerSide = 5;
constexpr int32_t kShortestPlanSegment = 40;
constexpr double kOneDegree = 0.017453292519943295;

// Automatic dimension type by side (bottom, left, top, right): a run of segments, a run of
// reference points.
constexpr int kSegmentRunType[4] = {3, 2, 1, 4};
constexpr int kPointRunType[4] = {8, 7, 6, 9};

// The sides of an elevation's chains, as the point gathering numbers them.
constexpr int kBottomSide = 0, kTopSide = 2;

// Two chains are one chain drawn twice only when they mark the very same places: half a
// scene unit absorbs the rounding of a point projected onto the chain's direction.
constexpr double kSamePlace = 0.5;
// How far a segment may start before the end a chain has reached and still follow it there:
// the marks of a unit stand up to 9 mm proud of its outline, past the edge of a window or an
// appliance lined up with it.
constexpr int32_t kLinedUp = 10;
// The overall chain: every wall shows its whole length, whatever its other chains say.
constexpr int kOverallLevel = 3;

// The dimensions that measure where an object standing free in the room (an island's unit)
// stands: one along its width and one across it, each from the face of the wall it looks at
// across the room to its side. Their index bytes follow any pair index a standard object's own
// dimensions can take.
constexpr int kPlaceIndex[2] = {0xF0, 0xF1};
constexpr int kPlaceLevel = 1;

bool Excluded(const OBJECT* o) {
    return (o->state & kFeatureExcluded) || (o->flags2 & (kFeatureExcluded2 | kObj2Absent));
}

bool HasPlanAnd3D(const OBJECT* o) {
    return o->drawing2D >= 0 && o->drawing3D >= 0;
}

int64_t PlanDistance2(const POINT3D& a, const POINT3D& b) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    return dx * dx + dy * dy;
}

POINT3D Point(int32_t x, int32_t y, int32_t z) {
    POINT3D p{};
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// A plan ray from `from` along (dx, dy), unit long: the distance at which it first meets a
// side of the quad, beyond half a unit; negative when it meets none.
double RayToQuad(const POINT2D& from, double dx, double dy, const POINT2D* q) {
    double best = -1;
    for (int e = 0; e < 4; ++e) {
        const POINT2D& a = q[e];
        const POINT2D& b = q[(e + 1) % 4];
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double det = dx * ey - dy * ex;
        if (std::fabs(det) < 1e-9) continue;
        const double wx = double(a.x) - from.x, wy = double(a.y) - from.y;
        const double t = (wx * ey - wy * ex) / det;
        const double s = (wx * dy - wy * dx) / det;
        if (t > 0.5 && s >= -1e-9 && s <= 1 + 1e-9 && (best < 0 || t < best)) best = t;
    }
    return best;
}

// One place dimension of a free-standing object: the wall's face and the object's side, and
// the line its side lies on (to tell one island's units apart that measure the same place).
struct PlaceDimension {
    int rank = -1, axis = 0;
    POINT3D points[2]{};
    double dx = 0, dy = 0, line = 0, length = 0;
    bool shown = false;
};

// The place dimension of the object at rank along its width (axis 0) or across it (1): from the
// middle of one of its two sides that way, out to the nearest wall with nothing standing
// between, the nearer of the two when both see a wall. Not shown when neither does.
PlaceDimension PlaceDimensionOf(SCENE* s, int rank, int axis,
                                const std::vector<std::vector<POINT2D>>& walls) {
    PlaceDimension d;
    d.rank = rank;
    d.axis = axis;
    OBJECT* o = s->UseObject(rank);
    POINT2D f[4];
    o->GetFootprint2D(f);
    int32_t top = 0, bottom = 0;
    s->GetObjectTopBottom(rank, &top, &bottom);
    const double a = o->angle;
    const double ux = axis == 0 ? std::cos(a) : -std::sin(a), uy = axis == 0 ? std::sin(a) : std::cos(a);
    double cx = 0, cy = 0;
    for (const POINT2D& p : f)
        cx += p.x / 4.0, cy += p.y / 4.0;
    for (const double sense : {1.0, -1.0}) {
        const double dx = ux * sense, dy = uy * sense;
        // The middle of the side facing that way: the footprint's side whose middle lies
        // farthest along the direction.
        POINT2D middle{};
        double farthest = -1e300;
        for (int e = 0; e < 4; ++e) {
            const double mx = (double(f[e].x) + f[(e + 1) % 4].x) / 2;
            const double my = (double(f[e].y) + f[(e + 1) % 4].y) / 2;
            const double along = (mx - cx) * dx + (my - cy) * dy;
            if (along > farthest) {
                farthest = along;
                middle = POINT2D{geom::Clamp32(std::llround(mx)), geom::Clamp32(std::llround(my))};
            }
        }
        double wall = -1;
        for (const std::vector<POINT2D>& w : walls) {
            const double t = RayToQuad(middle, dx, dy, w.data());
            if (t > 0 && (wall < 0 || t < wall)) wall = t;
        }
        if (wall < 0) continue;
        // Another object standing between (the island's next unit, a table) hides the wall.
        bool hidden = false;
        for (int r = 0; r < s->GetObjectNb() && !hidden; ++r) {
            if (r == rank) continue;
            OBJECT* other = s->UseObject(r);
            if (Excluded(other) || other->kind != OBJTYPE_STANDARD || !HasPlanAnd3D(other))
                continue;
            int32_t t = 0, b = 0;
            s->GetObjectTopBottom(r, &t, &b);
            if (!(b < top && t > bottom)) continue;
            POINT2D g[4];
            other->GetFootprint2D(g);
            const double hit = RayToQuad(middle, dx, dy, g);
            hidden = hit > 0 && hit < wall;
        }
        if (hidden || (d.shown && wall >= d.length)) continue;
        d.shown = true;
        d.length = wall;
        d.dx = dx;
        d.dy = dy;
        d.line = middle.x * dx + middle.y * dy;
        d.points[0] = Point(geom::Clamp32(std::llround(middle.x + dx * wall)),
                            geom::Clamp32(std::llround(middle.y + dy * wall)), 0);
        d.points[1] = Point(middle.x, middle.y, 0);
    }
    return d;
}

// A list of COTEITEM, made and destroyed with the scope.
struct CoteList {
    LIST list;
    CoteList() { list.Create(16, int(sizeof(COTEITEM))); }
    ~CoteList() { list.Destroy(); }
    CoteList(const CoteList&) = delete;
    CoteList& operator=(const CoteList&) = delete;
    std::vector<COTEITEM> Items() const {
        std::vector<COTEITEM> out(size_t(list.count));
        for (int i = 0; i < list.count; ++i)
            std::memcpy(&out[size_t(i)], list.UseItem(i), sizeof(COTEITEM));
        return out;
    }
};

// The dimension point lists: clusters of POINT3D, grown by 8 clusters and 25 items.
void CreatePointLists(VLIST* lists, int n) {
    for (int i = 0; i < n; ++i)
        lists[i].Create(8, int(sizeof(POINT3D)), 25);
}

std::vector<POINT3D> ClusterPoints(const VLIST* list, int cluster) {
    int32_t n = 0;
    const auto* p = static_cast<const POINT3D*>(list->UseCluster(cluster, &n));
    if (!p || n <= 0 || cluster >= list->clusters.count) return {};
    return std::vector<POINT3D>(p, p + n);
}

// Whether a chain measures what another does: the places its points mark along its own
// direction (from its first point toward its last) are those of the other, each within `near`.
// Two points at one place (a unit's front and another's side against the same line) mark it
// once, since the span between them shows no figure.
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

// Puts an automatic dimension at its level's distance from what it measures; whether that
// moved it. Each level of chains takes a band of its own: its arrow heads reach one dimension
// size f below its figures' foot, and its figures stand in a box one and a half times f high
// from a quarter of f below that foot. Levels are spaced by that band and a gap of half f, or
// by the scene's dimension offset when that is wider, so that no figure sits on the arrows of
// the next chain out. Only a dimension where the plain offset put it moves: one that the wall's
// depth or the user moved stays.
bool SpaceLevel(const SCENE* scene, OBJECT* d) {
    if (!d) return false;
    // Copies of the packed records' fields: std::max takes its arguments by reference.
    const int32_t symbolSize = d->symbolSize, offset = scene->coteTextSize;
    const int32_t f = std::max<int32_t>(symbolSize, 0);
    const int32_t spacing = std::max<int32_t>(offset, f / 4 * 11);
    if (spacing == offset) return false;
    OBJECT plain = *d;
    scene->SetObjectScaledValue(&plain, scene->coteTextSize);
    if (plain.size.y != d->size.y || plain.size.z != d->size.z) return false;
    scene->SetObjectScaledValue(d, spacing);
    return d->size.y != plain.size.y || d->size.z != plain.size.z;
}

// The frame of the elevation view in the camera's axes: left, right, bottom, top and its centre
// (halves rounded toward zero). Copied out of the packed camera record.
struct ElevationFrame {
    int32_t L, R, B, T, cx, cy;
    explicit ElevationFrame(const OBSERVER& camera) {
        const int32_t x0 = camera.frameCam[0].x, x1 = camera.frameCam[1].x;
        L = std::min(x0, x1);
        R = std::max(x0, x1);
        B = camera.frameCam[0].z;
        T = camera.frameCam[3].z;
        cx = int32_t((int64_t(L) + R) / 2);
        cy = int32_t((int64_t(B) + T) / 2);
    }
};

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

} // namespace

// ---------------------------------------------------------------------------------------
// Entry points

namespace orvex {

int UpdateAutomaticDimensions(SCENE* scene) {
    if (scene->creationDataVersion <= 16) return 0;
    if (scene->viewMode == 0) return UpdatePlanAutomaticDimensions(scene, 1);
    if (scene->viewMode == 1) {
        const OBJECT* from = scene->UseObjectFromId(scene->elevationFromId);
        if (from && (from->kind == OBJTYPE_WALL || from->kind == OBJTYPE_ELEVATIONSYMBOL))
            return UpdateElevationDimensions(scene, 0, 1);
    }
    return 0;
}

int CoteSelection(SCENE* scene, uint32_t mask) {
    if (scene->viewMode == 0) return CotePlanSelection(scene, int(mask));
    if (scene->viewMode == 1) return UpdateElevationDimensions(scene, int(mask), 0);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Plan

int GetWallFrontZones(SCENE* scene, LIST* zones) {
    if (!zones || zones->itemSize != int(sizeof(OBJECTZONE))) return 0;
    const int32_t depth = scene->coteTextSize + 2 * scene->coteSymbolSize;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* o = scene->UseObject(r);
        // A wall deleted for undo is no longer there to stand against.
        if (!o || o->kind != OBJTYPE_WALL || (o->state & kObjDeleted)) continue;
        OBJECTZONE zone;
        if (!orvex::WallFrontZone(scene, r, &zone, depth)) continue;
        zone.value = r;
        if (!zones->AddItem(&zone)) return 0;
    }
    return 1;
}

} // namespace orvex

namespace {

// Each object standing free in the room (outside every wall's front zone) is measured from the
// walls: along its width and across it, from the face of the nearest wall it looks at to its
// side. The units of an island that stand on one line and look at the same wall measure the
// same place: the first of them carries the dimension. The number of updates made.
// A plan footprint with its bounds.
struct Footprint {
    std::array<POINT2D, 4> corners;
    int32_t x0, y0, x1, y1;
    explicit Footprint(OBJECT* o) {
        o->GetFootprint2D(corners.data());
        std::tie(x0, x1) = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        std::tie(y0, y1) = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    }
};

// The plan footprints of the articles standing in the scene (standard objects drawn in plan),
// read once for a whole update: what the figures of every dimension must keep off.
std::vector<Footprint> StandingFootprints(SCENE* scene) {
    std::vector<Footprint> out;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* o = scene->UseObject(r);
        if (!o || o->kind != OBJTYPE_STANDARD || (o->state & kObjDeleted) || Excluded(o) ||
            o->drawing2D < 0)
            continue;
        out.emplace_back(o);
    }
    return out;
}

// The footprints of the update under way (null outside one): the articles do not move while
// their dimensions are brought up to date.
thread_local const std::vector<Footprint>* g_standing = nullptr;

struct StandingScope {
    std::vector<Footprint> footprints;
    const std::vector<Footprint>* before;
    explicit StandingScope(SCENE* scene)
        : footprints(StandingFootprints(scene)), before(g_standing) {
        g_standing = &footprints;
    }
    ~StandingScope() { g_standing = before; }
    StandingScope(const StandingScope&) = delete;
    StandingScope& operator=(const StandingScope&) = delete;
};

int SetClearDimension(SCENE* scene, int rank, int index, int level,
                      std::vector<std::array<POINT3D, 2>> places, int keepRemoved);

int UpdatePlaceDimensions(SCENE* s, const std::vector<int>& free, int keepRemoved) {
    std::vector<std::vector<POINT2D>> walls;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* w = s->UseObject(r);
        if (w->kind != OBJTYPE_WALL || Excluded(w)) continue;
        std::vector<POINT2D> f(4);
        w->GetFootprint2D(f.data());
        walls.push_back(f);
    }
    std::vector<PlaceDimension> all;
    for (const int r : free)
        for (const int axis : {0, 1})
            all.push_back(PlaceDimensionOf(s, r, axis, walls));
    int updates = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        PlaceDimension& d = all[i];
        for (size_t j = 0; j < i && d.shown; ++j) {
            const PlaceDimension& e = all[j];
            d.shown = !(e.shown && std::fabs(e.dx - d.dx) < 1e-6 && std::fabs(e.dy - d.dy) < 1e-6 &&
                        std::fabs(e.line - d.line) <= kLinedUp &&
                        std::fabs(e.length - d.length) <= kLinedUp);
        }
        if (!d.shown) {
            updates += orvex::SetAutomaticDimension(s, kDimensionType, kPlaceIndex[d.axis], d.rank,
                                                    kPlaceLevel, d.points, 0, keepRemoved);
            continue;
        }
        // Its figure on whichever side of its line keeps it off the island.
        updates += SetClearDimension(s, d.rank, kPlaceIndex[d.axis], kPlaceLevel,
                                     {{d.points[0], d.points[1]}, {d.points[1], d.points[0]}},
                                     keepRemoved);
    }
    return updates;
}

} // namespace

namespace orvex {

int UpdatePlanAutomaticDimensions(SCENE* scene, int keepRemoved) {
    const StandingScope standing(scene);
    LIST zones;
    zones.Create(8, int(sizeof(OBJECTZONE)));
    GetWallFrontZones(scene, &zones);
    const auto* z = static_cast<const OBJECTZONE*>(zones.UseItems());
    int updates = 0;
    std::vector<int> free;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!o || (o->state & kObjDeleted)) continue;
        if (o->kind == OBJTYPE_WALL) {
            if (o->size.y < o->size.x)
                updates += UpdateObjectAutomaticDimensions(scene, r, -1, keepRemoved);
        } else if (o->flags2 & kDimensionFlag2) {
            if (z && scene->IsObjectInZones(r, z, zones.count)) {
                updates += HideAutomaticDimensionsOf(scene, r);
            } else {
                // Its dimensions are objects added to the list, which may move it: its kind is
                // read before.
                const bool standard = o->kind == OBJTYPE_STANDARD;
                updates += UpdateObjectAutomaticDimensions(scene, r, -1, keepRemoved);
                if (standard) free.push_back(r);
            }
        }
    }
    zones.Destroy();
    updates += UpdatePlaceDimensions(scene, free, keepRemoved);
    return updates;
}

int HideAutomaticDimensionsOf(SCENE* scene, int rank) {
    const OBJECT* host = scene->UseObject(rank);
    if (!host) return 0;
    const int32_t order = host->order;
    int n = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* d = scene->UseObject(r);
        if (d->kind != OBJTYPE_LINEARDIMENSION || !(d->state & kDimAutomatic) || d->host != order)
            continue;
        d->state |= kDimNotNeeded;
        scene->UpdateObject(r, 0);
        ++n;
    }
    return n;
}

} // namespace orvex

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

namespace {

// Whether two convex outlines overlap by more than a millimetre: touching is not crossing.
bool OutlinesCross(const POINT2D* a, int na, const POINT2D* b, int nb) {
    auto apart = [](const POINT2D* p, int np, const POINT2D* q, int nq) {
        for (int i = 0; i < np; ++i) {
            const POINT2D& u = p[i];
            const POINT2D& v = p[(i + 1) % np];
            const double nx = -(double(v.y) - u.y), ny = double(v.x) - u.x;
            const double len = std::hypot(nx, ny);
            if (len <= 0) continue;
            double pLo = 1e300, pHi = -1e300, qLo = 1e300, qHi = -1e300;
            for (int k = 0; k < np; ++k) {
                const double d = (p[k].x * nx + p[k].y * ny) / len;
                pLo = std::min(pLo, d);
                pHi = std::max(pHi, d);
            }
            for (int k = 0; k < nq; ++k) {
                const double d = (q[k].x * nx + q[k].y * ny) / len;
                qLo = std::min(qLo, d);
                qHi = std::max(qHi, d);
            }
            if (pHi <= qLo + 1 || qHi <= pLo + 1) return true;
        }
        return false;
    };
    return !apart(a, na, b, nb) && !apart(b, nb, a, na);
}

// The plan footprints that a figure of the dimensions of the object at rank must keep off:
// the object itself and every article around it (the next unit of an island, the sink or hob
// set into the worktop over it), but not what the object stands inside (the room's floor).
std::vector<std::array<POINT2D, 4>> FigureObstacles(SCENE* scene, int rank) {
    std::vector<std::array<POINT2D, 4>> out;
    OBJECT* host = scene->UseObject(rank);
    if (!host) return out;
    const Footprint own(host);
    out.push_back(own.corners);
    std::vector<Footprint> read;
    if (!g_standing) read = StandingFootprints(scene);
    const std::vector<Footprint>& standing = g_standing ? *g_standing : read;
    // Only what lies within reach of the object's figures can be in their way.
    constexpr int64_t kReach = 2000;
    for (const Footprint& f : standing) {
        if (int64_t(f.x0) > int64_t(own.x1) + kReach || int64_t(f.x1) + kReach < int64_t(own.x0) ||
            int64_t(f.y0) > int64_t(own.y1) + kReach || int64_t(f.y1) + kReach < int64_t(own.y0))
            continue;
        bool same = true;
        for (size_t i = 0; i < 4; ++i)
            same = same && f.corners[i].x == own.corners[i].x && f.corners[i].y == own.corners[i].y;
        if (same) continue;
        if (OutlinesCross(f.corners.data(), 4, own.corners.data(), 4)) {
            bool encloses = true;
            for (const POINT2D& q : own.corners)
                encloses = encloses && PT221(&q, f.corners.data(), 4, 0) >= 0;
            if (encloses) continue;
        }
        out.push_back(f.corners);
    }
    return out;
}

// The automatic dimension of an owner with that index and level; -1 when there is none.
int FindAutomaticDimension(const SCENE* scene, int ownerRank, int index, int level) {
    const OBJECT* owner = scene->UseObject(ownerRank);
    if (!owner) return -1;
    const int32_t order = owner->order;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* d = scene->UseObject(r);
        if (d->kind == OBJTYPE_LINEARDIMENSION && (d->state & kDimAutomatic) && d->host == order &&
            uint8_t(d->userRef[1]) == uint8_t(index) && int(d->value) == level)
            return r;
    }
    return -1;
}

// The same measure taken along the object's opposite side: the pair moved across its
// footprint to the farthest of its corners (a unit's back when the pair lies along its front).
std::array<POINT3D, 2> AlongOppositeSide(OBJECT* o, const POINT3D* pair) {
    std::array<POINT3D, 2> out = {pair[0], pair[1]};
    const double dx = double(pair[1].x) - pair[0].x, dy = double(pair[1].y) - pair[0].y;
    const double len = std::hypot(dx, dy);
    if (len <= 0) return out;
    const double nx = -dy / len, ny = dx / len;
    POINT2D f[4];
    o->GetFootprint2D(f);
    double far = 0;
    for (const POINT2D& p : f) {
        const double d = (double(p.x) - pair[0].x) * nx + (double(p.y) - pair[0].y) * ny;
        if (std::fabs(d) > std::fabs(far)) far = d;
    }
    for (POINT3D& p : out) {
        p.x = geom::Clamp32(std::llround(p.x + nx * far));
        p.y = geom::Clamp32(std::llround(p.y + ny * far));
    }
    return out;
}

// Figure boxes laid out for a dimension along `from` as they stand for the same dimension along
// `to`, a measure as long and parallel: moved with the measure's middle and, when it runs the
// other way, onto the other side of its line (a figure stands on the same hand of its line's
// direction, in the middle of its span).
std::vector<std::array<POINT2D, 4>> FiguresMoved(const std::vector<std::array<POINT2D, 4>>& boxes,
                                                 const std::array<POINT3D, 2>& from,
                                                 const std::array<POINT3D, 2>& to) {
    const double ux0 = double(from[1].x) - from[0].x, uy0 = double(from[1].y) - from[0].y;
    const double len = std::hypot(ux0, uy0);
    if (len <= 0) return boxes;
    const double ux = ux0 / len, uy = uy0 / len, nx = -uy, ny = ux;
    const double fx = (double(from[0].x) + from[1].x) / 2, fy = (double(from[0].y) + from[1].y) / 2;
    const double tx = (double(to[0].x) + to[1].x) / 2, ty = (double(to[0].y) + to[1].y) / 2;
    const bool reversed = (double(to[1].x) - to[0].x) * ux0 + (double(to[1].y) - to[0].y) * uy0 < 0;
    std::vector<std::array<POINT2D, 4>> out = boxes;
    for (std::array<POINT2D, 4>& box : out)
        for (POINT2D& p : box) {
            const double vx = p.x - fx, vy = p.y - fy;
            const double along = vx * ux + vy * uy;
            const double across = (vx * nx + vy * ny) * (reversed ? -1 : 1);
            p.x = geom::Clamp32(std::llround(tx + along * ux + across * nx));
            p.y = geom::Clamp32(std::llround(ty + along * uy + across * ny));
        }
    return out;
}

int Crossings(const std::vector<std::array<POINT2D, 4>>& boxes,
              const std::vector<std::array<POINT2D, 4>>& obstacles) {
    int over = 0;
    for (const std::array<POINT2D, 4>& box : boxes)
        for (const std::array<POINT2D, 4>& o : obstacles)
            over += OutlinesCross(box.data(), 4, o.data(), 4);
    return over;
}

// An automatic dimension of an object, set at the first of its possible places (measures as
// long and parallel) where its figure keeps off the object and off the articles around it, else
// at the least crossed. The place the dimension holds comes first: an update moves nothing
// that stays clear, and it is laid out once, the other places read from its figures.
int SetClearDimension(SCENE* scene, int rank, int index, int level,
                      std::vector<std::array<POINT3D, 2>> places, int keepRemoved) {
    const int existing = FindAutomaticDimension(scene, rank, index, level);
    if (existing >= 0) {
        int32_t n = 0;
        const POINT3D* path = scene->UseObjectPath(existing, &n);
        for (size_t k = 1; path && n == 2 && k < places.size(); ++k)
            if (path[0].x == places[k][0].x && path[0].y == places[k][0].y &&
                path[1].x == places[k][1].x && path[1].y == places[k][1].y) {
                std::rotate(places.begin(), places.begin() + std::ptrdiff_t(k), places.end());
                break;
            }
    }
    const int first = orvex::SetAutomaticDimension(scene, kDimensionType, index, rank, level,
                                                   places[0].data(), 2, keepRemoved);
    // Brought up to date where it stands; only a new one has to be found.
    const int d = existing >= 0 ? existing : FindAutomaticDimension(scene, rank, index, level);
    if (d < 0 || (scene->UseObject(d)->state & (kDimNotNeeded | kDimRemovedByUser))) return first;
    const std::vector<std::array<POINT2D, 4>> boxes =
        SCENE2D_EntryDimensionFigures(&scene->store2D, d);
    const std::vector<std::array<POINT2D, 4>> obstacles = FigureObstacles(scene, rank);
    int fewest = Crossings(boxes, obstacles);
    size_t best = 0;
    for (size_t k = 1; k < places.size() && fewest > 0; ++k) {
        const int over = Crossings(FiguresMoved(boxes, places[0], places[k]), obstacles);
        if (over < fewest) {
            fewest = over;
            best = k;
        }
    }
    if (best != 0)
        orvex::SetAutomaticDimension(scene, kDimensionType, index, rank, level, places[best].data(),
                                     2, keepRemoved);
    return first;
}

// One width dimension of a standard object: a unit standing free (an island's) measured along
// its edge would otherwise have its figure written across the unit, the sink or hob set into
// it, or the unit its edge stands against. Its places: the measured edge from either end (the
// figure on either side of it), then the opposite edge likewise.
void SetWidthDimension(SCENE* scene, int rank, int index, int level, const POINT3D* pair,
                       int keepRemoved) {
    OBJECT* host = scene->UseObject(rank);
    if (!host) return;
    const std::array<POINT3D, 2> opposite = AlongOppositeSide(host, pair);
    SetClearDimension(scene, rank, index, level,
                      {{pair[0], pair[1]},
                       {pair[1], pair[0]},
                       {opposite[0], opposite[1]},
                       {opposite[1], opposite[0]}},
                      keepRemoved);
}

} // namespace

namespace orvex {

int UpdateObjectAutomaticDimensions(SCENE* scene, int rank, int level, int keepRemoved) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    const bool wall = o->kind == OBJTYPE_WALL;
    VLIST points;
    CreatePointLists(&points, 1);
    GetObjectDimensionPoints(scene, rank, &points);
    int calls = 0;
    for (int l = 1; l <= kLevelCount; ++l) {
        if (level != -1 && level != l) continue;
        const std::vector<POINT3D> pts = ClusterPoints(&points, l - 1);
        if (wall) {
            SetAutomaticDimension(scene, kDimensionType, -1, rank, l, pts.data(), int(pts.size()),
                                  keepRemoved);
            ++calls;
            continue;
        }
        for (size_t pair = 0; pair + 1 < pts.size(); pair += 2) {
            SetWidthDimension(scene, rank, int(pair / 2), l, &pts[pair], keepRemoved);
            ++calls;
        }
    }
    points.Destroy();
    return calls;
}

int SetAutomaticDimension(SCENE* scene, int type, int index, int ownerRank, int level,
                          const POINT3D* points, int count, int keepRemoved) {
    const OBJECT* owner = scene->UseObject(ownerRank);
    if (!owner) return 0;
    if (!points) count = 0;
    const int32_t order = owner->order;
    auto find = [&] {
        for (int r = 0; r < scene->GetObjectNb(); ++r) {
            const OBJECT* d = scene->UseObject(r);
            if (d->kind == OBJTYPE_LINEARDIMENSION && (d->state & kDimAutomatic) &&
                d->host == order && uint8_t(d->userRef[1]) == uint8_t(index) &&
                int(d->value) == level)
                return r;
        }
        return -1;
    };
    const int found = find();
    if (found < 0) {
        if (count > 0) {
            const int automatic = 1;
            const unsigned short flags = scene->viewMode == 1 ? 0x100 : 0;
            PutCotesOnPoints(scene, unsigned(type), double(level), ownerRank, index, flags,
                             &automatic, points, count);
            const int made = find();
            if (made >= 0 && SpaceLevel(scene, scene->UseObject(made)))
                scene->UpdateObject(made, 0);
        }
        return 0;
    }
    OBJECT* d = scene->UseObject(found);
    if (count <= 0) {
        if (!(d->state & kDimNotNeeded)) {
            d->state |= kDimNotNeeded;
            scene->UpdateObject(found, 0);
        }
        return 1;
    }
    if ((d->state & kDimRemovedByUser) && keepRemoved) return 1;
    int changed = 0;
    if (d->state & (kDimRemovedByUser | kDimNotNeeded)) {
        d->state &= ~(kDimRemovedByUser | kDimNotNeeded);
        orvex::TallyObjectChangedAt(scene, found);
        changed = 1;
    }
    // Chains laid before their levels were spaced for their figures move out to their place.
    if (SpaceLevel(scene, d)) changed = 1;
    const double* normal = scene->GetNormalOfViewMode();
    POINT3DD n{0, 0, 0};
    if (normal) {
        // The view's normal is as long as the elevation frame is deep.
        n = POINT3DD{normal[0], normal[1], normal[2]};
        n.Normalize();
    }
    if (index >= 0) {
        const uint16_t before = d->putFlags;
        d->OrientOnPathSegment(unsigned(type), points, count, normal ? &n : nullptr);
        if (d->putFlags != before) changed = 1;
    } else if (scene->viewMode == 0 && count >= 2) {
        // A wall's chain stands on the side its points turn it to when it is made. Its points
        // run the other way once the room is found on the wall's other side (units put against
        // that face after the chain was made): it turns with them, so that it stands outside
        // the room with the wall's other chains instead of across the units.
        const double along = POINT3D::Tab_GetOverallAngle(points, count, nullptr);
        if (std::cos(along - d->angle) < 0) {
            d->OrientOnPathSegment(unsigned(type), points, count, normal ? &n : nullptr);
            changed = 1;
        }
    }
    SetObjectPathIfChanged(scene, found, points, count, changed);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Elevation

int ElevationPosToPoint3D(const SCENE* scene, POINT3D* out, int x, int height) {
    if (!out) return 0;
    const OBSERVER& camera = scene->store3D.elevation;
    const double h = camera.h;
    POINT2D p{int32_t(std::lround(double(x) * std::cos(h))),
              int32_t(std::lround(double(x) * std::sin(h)))};
    camera.ElevationProjectPoint2DOn(&p);
    *out = Point(p.x, p.y, height);
    return 1;
}

int AddDimensionPoint(SCENE* scene, VLIST* list, int cluster, int x, int height) {
    if (!list) return 0;
    POINT3D p;
    ElevationPosToPoint3D(scene, &p, x, height);
    return list->AddItemUnicInCluster(&p, cluster);
}

} // namespace orvex

namespace {

// The stretch of the elevation's width that a wall laid the other way round shows of the room:
// its frame stands on the wall's outer face, from corner to corner outside, but seen from the
// room the wall runs between the inside corners, and its chains start and end there. Left and
// right in the frame's measures; false when the elevation is of no such wall.
bool InsideFaceOfElevation(SCENE* scene, int32_t* left, int32_t* right) {
    const OBJECT* from = scene->UseObjectFromId(scene->elevationFromId);
    if (!from || from->kind != OBJTYPE_WALL) return false;
    const int rank = scene->GetObjectRankFromId(scene->elevationFromId);
    if (!orvex::RoomBehindWall(scene, rank)) return false;
    double a = 0, b = 0;
    if (!orvex::WallOtherFaceSpan(scene, rank, &a, &b)) return false;
    POINT3D start;
    double angle = 0;
    scene->UseObject(rank)->GetPutPos(0, &start, &angle);
    // A plan point's abscissa along the frame's near edge, in the frame's measures.
    const OBSERVER& camera = scene->store3D.elevation;
    const double ex = double(camera.frame[1].x) - camera.frame[0].x,
                 ey = double(camera.frame[1].y) - camera.frame[0].y;
    const double length2 = ex * ex + ey * ey;
    if (length2 < 1) return false;
    auto abscissa = [&](double along) {
        const double px = start.x + std::cos(angle) * along - camera.frame[0].x;
        const double py = start.y + std::sin(angle) * along - camera.frame[0].y;
        const double t = (px * ex + py * ey) / length2;
        return double(camera.frameCam[0].x) +
               t * (double(camera.frameCam[1].x) - camera.frameCam[0].x);
    };
    const ElevationFrame frame(camera);
    const double x0 = abscissa(a), x1 = abscissa(b);
    const int32_t l = geom::Clamp32(std::llround(std::min(x0, x1)));
    const int32_t r = geom::Clamp32(std::llround(std::max(x0, x1)));
    // Within the frame, and a stretch of it: anything else is no inside face of this view.
    if (l < frame.L || r > frame.R || r <= l) return false;
    *left = l;
    *right = r;
    return true;
}

} // namespace

namespace {

// What stands against the wall an elevation shows and carries no dimension marks of its own (an
// appliance, a window, a worktop), measured by the box it is drawn in: its width on the chain
// along the floor or overhead, its bottom and top on the side chains (a worktop: its top).
// The items are in the view's axes about the frame's centre, as the marks are.
void UnmarkedFeatures(SCENE* scene, const std::vector<int>& ranks, LIST* segments,
                      LIST* vertical) {
    const OBJECT* from = scene->UseObjectFromId(scene->elevationFromId);
    if (!from || from->kind != OBJTYPE_WALL || ranks.empty()) return;
    const int wall = scene->GetObjectRankFromId(scene->elevationFromId);
    OBJECTZONE zone;
    if (!orvex::WallFrontZone(scene, wall, &zone, scene->coteTextSize + 2 * scene->coteSymbolSize)) return;
    const int32_t wallOrder = from->order;
    const double wallAngle = from->angle;
    // The segments the marked objects give, by half of the view (below and above its middle).
    const std::vector<COTEITEM> marked = [&] {
        std::vector<COTEITEM> out(size_t(segments->count));
        for (int i = 0; i < segments->count; ++i)
            std::memcpy(&out[size_t(i)], segments->UseItem(i), sizeof(COTEITEM));
        return out;
    }();
    auto overlapsMarked = [&](int32_t x0, int32_t x1, bool low) {
        for (const COTEITEM& c : marked) {
            if (c.a.y != c.b.y || (c.a.y <= 0) != low) continue;
            // Copies: std::min takes the packed points' fields by reference.
            const int32_t ax = c.a.x, bx = c.b.x;
            const int32_t lo = std::min(ax, bx), hi = std::max(ax, bx);
            if (std::min(hi, x1) - std::max(lo, x0) > 1) return true;
        }
        return false;
    };
    auto add = [](LIST* list, const COTEITEM& item) { list->AddItem(&item); };
    for (const int r : ranks) {
        const OBJECT* o = scene->UseObject(r);
        const int kind = o->kind;
        // Of the openings, the windows: a door's span on the floor is the plan's to give.
        const bool opening = kind == OBJTYPE_WINDOW && o->host == wallOrder;
        const bool standing = kind == OBJTYPE_STANDARD || kind == OBJTYPE_PLANARTICLE;
        if (!opening && !(standing && scene->IsObjectInZones(r, &zone, 1))) continue;
        // Seen from the front: turned along the wall (either way), not across it.
        if (!opening && std::fabs(std::sin(double(o->angle) - wallAngle)) > 0.02) continue;
        RECT2D box;
        if (!scene->store3D.GetEntries3DRect2D(r, 1, &box, 0, 0)) continue;
        if (box.xmax - box.xmin < 2 || box.ymax - box.ymin < 2) continue;
        COTEITEM item{};
        item.owner = r;
        if (kind == OBJTYPE_PLANARTICLE) {
            // A worktop: the height of its top at either end.
            item.a = Point(box.xmin, box.ymax, 0);
            add(vertical, item);
            item.a = Point(box.xmax, box.ymax, 0);
            add(vertical, item);
            continue;
        }
        // Its width on the chain of the half it mostly stands in, unless something marked
        // there already measures that stretch (a sink set into its unit, an oven in its
        // column, a hood under a wall unit); its bottom and top on the side chains.
        const bool low = int64_t(box.ymin) + box.ymax <= 0;
        if (overlapsMarked(box.xmin, box.xmax, low)) continue;
        const int32_t y = low ? box.ymin : box.ymax;
        item.a = Point(box.xmin, y, 0);
        item.b = Point(box.xmax, y, 0);
        add(segments, item);
        for (const int32_t height : {box.ymin, box.ymax}) {
            item.a = Point(box.xmin, height, 0);
            item.b = POINT3D{};
            add(vertical, item);
            item.a = Point(box.xmax, height, 0);
            add(vertical, item);
        }
    }
}

} // namespace

namespace orvex {

int GetElevationDimensionPoints(SCENE* scene, int mask, VLIST* points, LIST* flags) {
    if (!points || !flags) return 0;
    const ElevationFrame frame(scene->store3D.elevation);
    int32_t L = frame.L, R = frame.R;
    const int32_t B = frame.B, T = frame.T;
    const int32_t cx = frame.cx, cy = frame.cy;
    // Measured from inside the room, whichever way round the walls were laid.
    InsideFaceOfElevation(scene, &L, &R);

    // The features of the elevation come as points of the view about the frame's centre
    // (x along the view, y up); moved by the centre they are in the frame's measures.
    CoteList segmentList, horizontalList, verticalList;
    VIEWQUERIES& views = ViewQueries();
    std::vector<int> unmarked;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (Excluded(o)) continue;
        int count = 0;
        views.GetEntry3DCotePoints(&scene->store3D, r, 1, nullptr, &segmentList.list,
                                   &horizontalList.list, &verticalList.list, &count);
        if (count == 0) unmarked.push_back(r);
    }
    UnmarkedFeatures(scene, unmarked, &segmentList.list, &verticalList.list);
    auto moved = [&](const CoteList& l) {
        std::vector<COTEITEM> items = l.Items();
        for (COTEITEM& c : items) {
            c.a.x += cx;
            c.a.y += cy;
            c.b.x += cx;
            c.b.y += cy;
        }
        return items;
    };
    const std::vector<COTEITEM> segments = moved(segmentList);
    const std::vector<COTEITEM> horizontal = moved(horizontalList);
    const std::vector<COTEITEM> vertical = moved(verticalList);
    if (segments.empty() && horizontal.empty() && vertical.empty()) return 0;

    // A mask that no object carries filters nothing.
    bool filter = false;
    for (int r = 0; mask && r < scene->GetObjectNb() && !filter; ++r)
        filter = (scene->UseObject(r)->state & uint32_t(mask)) != 0;
    auto inMask = [&](int owner) {
        const OBJECT* o = owner >= 0 ? scene->UseObject(owner) : nullptr;
        return o && (o->state & uint32_t(mask));
    };
    auto isReversed = [&](int owner) {
        const OBJECT* o = owner >= 0 ? scene->UseObject(owner) : nullptr;
        return o && (o->state & kObjReversed);
    };
    const POINT2D startCorner[4] = {{L, B}, {L, B}, {L, T}, {R, B}};
    const POINT2D endCorner[4] = {{R, B}, {L, T}, {R, T}, {R, T}};
    const POINT2D pointStart[4] = {{L, B}, {L, B}, {L, B}, {R, B}};
    const POINT2D pointEnd[4] = {{R, B}, {L, T}, {R, B}, {R, T}};

    int runs = 0;
    for (int side = 0; side < 4; ++side) {
        const bool horizontalSide = side == 0 || side == 2;
        auto along = [&](const POINT3D& p) { return horizontalSide ? p.x : p.y; };

        // Segment runs.
        std::vector<COTEITEM> left;
        for (COTEITEM c : segments) {
            const bool runsAlong = horizontalSide ? c.a.y == c.b.y : c.a.x == c.b.x;
            if (!runsAlong) continue;
            bool inHalf = false;
            switch (side) {
            case 0:
                inHalf = c.a.y <= cy;
                break;
            case 1:
                inHalf = c.a.x <= cx;
                break;
            case 2:
                inHalf = c.a.y > cy;
                break;
            default:
                inHalf = c.a.x > cx;
                break;
            }
            if (!inHalf) continue;
            if (along(c.b) < along(c.a)) std::swap(c.a, c.b);
            left.push_back(c);
        }
        std::stable_sort(left.begin(), left.end(), [&](const COTEITEM& a, const COTEITEM& b) {
            return along(a.a) < along(b.a);
        });
        while (!left.empty()) {
            if (!points[side].NewCluster(0)) return runs;
            const int cluster = points[side].clusters.count - 1;
            const int32_t one = 1;
            flags[side].AddItem(&one);
            ++runs;
            if (filter)
                left.erase(std::remove_if(left.begin(), left.end(),
                                          [&](const COTEITEM& c) { return !inMask(c.owner); }),
                           left.end());
            if (left.empty()) break; // the run stays empty and is the side's last
            AddDimensionPoint(scene, &points[side], cluster, startCorner[side].x,
                              startCorner[side].y);
            // The segments that overlap one taken stay for the next run, further out.
            int32_t end = 0;
            bool first = true;
            for (size_t i = 0; i < left.size();) {
                // Lined up with the end reached, within a unit's marks' few millimetres.
                if (first || along(left[i].a) >= end - kLinedUp) {
                    AddDimensionPoint(scene, &points[side], cluster, left[i].a.x, left[i].a.y);
                    AddDimensionPoint(scene, &points[side], cluster, left[i].b.x, left[i].b.y);
                    end = along(left[i].b);
                    first = false;
                    left.erase(left.begin() + long(i));
                } else {
                    ++i;
                }
            }
            AddDimensionPoint(scene, &points[side], cluster, endCorner[side].x, endCorner[side].y);
        }

        // Point run.
        const std::vector<COTEITEM>& source = horizontalSide ? horizontal : vertical;
        std::vector<COTEITEM> chosen;
        for (const COTEITEM& c : source) {
            const OBJECT* owner = c.owner >= 0 ? scene->UseObject(c.owner) : nullptr;
            bool take = false;
            if (side == 0)
                take = isReversed(c.owner);
            else if (side == 2)
                take = !isReversed(c.owner);
            else if (owner && owner->kind == OBJTYPE_TECHNICALSYMBOL && !(owner->putFlags & 0x100))
                take = side == 1 ? isReversed(c.owner) : !isReversed(c.owner);
            else
                take = side == 1 ? c.a.x <= cx : c.a.x > cx;
            if (take) chosen.push_back(c);
        }
        if (chosen.empty()) continue;
        std::stable_sort(chosen.begin(), chosen.end(), [&](const COTEITEM& a, const COTEITEM& b) {
            return along(a.a) < along(b.a);
        });
        // The top side's reference points are read from below: their run goes on the bottom.
        const int list = side == 2 ? 0 : side;
        if (!points[list].NewCluster(0)) return runs;
        const int cluster = points[list].clusters.count - 1;
        const int32_t zero = 0;
        flags[list].AddItem(&zero);
        ++runs;
        if (filter)
            chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                                        [&](const COTEITEM& c) { return !inMask(c.owner); }),
                         chosen.end());
        if (chosen.empty()) continue;
        AddDimensionPoint(scene, &points[list], cluster, pointStart[side].x, pointStart[side].y);
        for (const COTEITEM& c : chosen)
            AddDimensionPoint(scene, &points[list], cluster, c.a.x, c.a.y);
        AddDimensionPoint(scene, &points[list], cluster, pointEnd[side].x, pointEnd[side].y);
        if (side == 2) points[list].ReverseCluster(cluster);
    }
    return runs;
}

int UpdateElevationDimensions(SCENE* scene, int mask, int keepRemoved) {
    VLIST points[4];
    LIST flags[4];
    CreatePointLists(points, 4);
    for (LIST& f : flags)
        f.Create(4, int(sizeof(int32_t)));
    const int runs = GetElevationDimensionPoints(scene, mask, points, flags);
    // Wall units over base units of exactly the same widths give a top chain that says what
    // the bottom one does: it is not drawn a second time (made none, or the one made before
    // hidden).
    auto repeatsBottomRun = [&](const std::vector<POINT3D>& top) {
        for (int run = 0; run < flags[kBottomSide].count; ++run) {
            int32_t flag = 0;
            std::memcpy(&flag, flags[kBottomSide].UseItem(run), sizeof flag);
            if (flag && RepeatsChain(top, ClusterPoints(&points[kBottomSide], run), kSamePlace))
                return true;
        }
        return false;
    };
    int calls = 0;
    if (runs > 0) {
        const OBJECT* from = scene->UseObjectFromId(scene->elevationFromId);
        const int owner = from ? scene->GetObjectRankFromId(scene->elevationFromId) : -1;
        for (int side = 0; owner >= 0 && side < 4; ++side) {
            for (int run = 0; run < kRunsPerSide; ++run) {
                int type = -1;
                std::vector<POINT3D> pts;
                if (run < flags[side].count) {
                    int32_t flag = 0;
                    std::memcpy(&flag, flags[side].UseItem(run), sizeof flag);
                    type = flag ? kSegmentRunType[side] : kPointRunType[side];
                    pts = ClusterPoints(&points[side], run);
                    if (flag && side == kTopSide && repeatsBottomRun(pts)) pts.clear();
                }
                SetAutomaticDimension(scene, type, side, owner, run + 1, pts.data(),
                                      int(pts.size()), keepRemoved);
                ++calls;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        points[i].Destroy();
        flags[i].Destroy();
    }
    if (runs <= 0) return CotePlanSelection(scene, mask);
    return calls;
}

// ---------------------------------------------------------------------------------------
// Dimensioning a selection

int CotePlanSelection(SCENE* scene, int mask) {
    const uint32_t m = uint32_t(mask);
    LIST zones;
    zones.Create(8, int(sizeof(OBJECTZONE)));
    // Without the zones the command could dimension what the walls measure: it fails instead.
    if (!GetWallFrontZones(scene, &zones)) {
        zones.Destroy();
        return -1;
    }
    const auto* z = static_cast<const OBJECTZONE*>(zones.UseItems());
    const int count = scene->GetObjectNb();
    auto hasSegments = [&](int r) {
        CoteList segments;
        int n = 0;
        ViewQueries().GetEntry3DCotePoints(&scene->store3D, r, scene->viewMode == 1 ? 1 : 0,
                                           nullptr, &segments.list, nullptr, nullptr, &n);
        return segments.list.count > 0;
    };

    bool pricedInEstimate = false;
    for (int r = 0; r < count && !pricedInEstimate; ++r) {
        const OBJECT* o = scene->UseObject(r);
        if ((o->state & m) && !(o->state & kObjExcludedMask) && (o->blockFlags & kObjBlockPriced) &&
            IsObjectInList(scene, r, nullptr, -1, nullptr, nullptr, 0, 0))
            pricedInEstimate = true;
    }

    int made = 0;
    auto add = [&](OBJECT* dim) { return AddObjectReplacingIdentical(scene, dim) >= 0; };
    int result = 0;
    for (int r = 0; r < count && result >= 0; ++r) {
        OBJECT* o = scene->UseObject(r);
        if (!(o->state & m) || (o->state & kObjExcludedMask)) continue;
        if (scene->viewMode == 0) {
            if ((o->state & kObjCatalogued) && !o->IsCataloguedAndWith2D()) continue;
            if (IsOpening(o) && o->host >= 0) {
                const OBJECT* wall = scene->UseObjectFromOrder(o->host);
                if (wall && (wall->state & m)) continue;
            }
            const int kind = o->kind;
            // What stands against a wall is measured by the wall's chain. A wall drawn from
            // the catalogue lies in its own zone, but it measures itself.
            if (scene->creationDataVersion >= 17 && kind != OBJTYPE_WALL && z &&
                scene->IsObjectInZones(r, z, zones.count))
                continue;
            if (kind == OBJTYPE_PLAN || kind == OBJTYPE_PLANARTICLE || kind == OBJTYPE_LINEAR) {
                LIST path;
                path.Create(8, int(sizeof(POINT3D)));
                if (!scene->GetObjectPathVertices(r, &path)) {
                    path.Destroy();
                    result = -1;
                    break;
                }
                std::vector<POINT3D> pts(size_t(path.count));
                for (int i = 0; i < path.count; ++i)
                    std::memcpy(&pts[size_t(i)], path.UseItem(i), sizeof(POINT3D));
                path.Destroy();
                bool flat = true;
                for (const POINT3D& p : pts)
                    flat = flat && p.z == pts.front().z;
                if (!flat) continue;
                for (size_t i = 0; i + 1 < pts.size(); ++i) {
                    POINT3D a = pts[i], b = pts[i + 1];
                    o = scene->UseObject(r);
                    int32_t extraDepth = 0;
                    if (kind == OBJTYPE_LINEAR) {
                        if (!ViewQueries().GetEntryAxisExtent(&scene->store2D, r, int(i), &a, &b))
                            continue;
                        a.z = b.z = 0;
                        extraDepth = o->ObjectToSceneUnit(o->size.y);
                    } else if (PlanDistance2(a, b) <
                               int64_t(kShortestPlanSegment) * kShortestPlanSegment) {
                        continue;
                    }
                    OBJECT dim;
                    InitSystemObject(scene, &dim, OBJTYPE_LINEARDIMENSION);
                    dim.layer = kDimensionLayer;
                    dim.host = o->order;
                    dim.state |= kObjWorkMark;
                    SetObjectFromTwoPoints(scene, &dim, &a, &b, 0);
                    dim.size.y += extraDepth;
                    if (!add(&dim)) {
                        result = -1;
                        break;
                    }
                    ++made;
                }
                continue;
            }
            if (kind > OBJTYPE_RECESS && kind != OBJTYPE_WALL) continue;
            if (pricedInEstimate && kind != OBJTYPE_WALL && !hasSegments(r)) continue;
            const int updated = UpdateObjectAutomaticDimensions(scene, r, -1, 0);
            made += updated;
            if (updated > 0) continue;
            o = scene->UseObject(r);
            OBJECT dim;
            InitSystemObject(scene, &dim, OBJTYPE_LINEARDIMENSION);
            dim.layer = kDimensionLayer;
            dim.host = o->order;
            dim.pos = Point(o->pos.x, o->pos.y, 0);
            dim.angle = o->angle;
            dim.size.x = o->ObjectToSceneUnit(o->size.x);
            dim.state |= kObjWorkMark;
            bool reversed = (o->state & kObjReversed) != 0;
            if (kind == OBJTYPE_STANDARD) reversed = !reversed;
            if (reversed)
                dim.state |= kObjReversed;
            else
                dim.state &= ~kObjReversed;
            scene->SetObjectScaledValue(&dim, scene->coteTextSize);
            if (!add(&dim)) {
                result = -1;
                break;
            }
            ++made;
        } else if (scene->viewMode == 1 && o->kind < OBJTYPE_TEXT) {
            RECT2D rect;
            if (!scene->store3D.GetEntries3DRect2D(r, 1, &rect, 0, 0)) continue;
            const ElevationFrame frame(scene->store3D.elevation);
            const int32_t cx = frame.cx, cy = frame.cy;
            const int32_t x0 = rect.xmin + cx, x1 = rect.xmax + cx;
            const int32_t y0 = rect.ymin + cy, y1 = rect.ymax + cy;
            POINT3D corners[3];
            ElevationPosToPoint3D(scene, &corners[0], x0, y0);
            ElevationPosToPoint3D(scene, &corners[1], x1, y0);
            ElevationPosToPoint3D(scene, &corners[2], x1, y1);
            const int32_t lengths[2] = {x1 - x0, y1 - y0};
            for (int e = 0; e < 2; ++e) {
                if (lengths[e] < scene->arrowSize) continue;
                o = scene->UseObject(r);
                OBJECT dim;
                InitSystemObject(scene, &dim, OBJTYPE_LINEARDIMENSION);
                dim.layer = kDimensionLayer;
                dim.host = o->order;
                dim.state |= kObjWorkMark | kObjReversed;
                SetObjectFromTwoPoints(scene, &dim, &corners[e], &corners[e + 1], 1);
                if (!add(&dim)) {
                    result = -1;
                    break;
                }
                ++made;
            }
        }
    }
    zones.Destroy();
    return result < 0 ? -1 : made;
}

} // namespace orvex
