// Automatic dimensions: linear dimensions (kind 9) that the engine lays by itself along walls,
// standard objects and the sides of an elevation, marked automatic (state 0x200), hosted by the
// object they measure and kept in step with the design by each update. An update refits them,
// makes the missing ones, hides (0x1000) those with nothing left to measure and leaves alone
// those that the user removed (0x80000). This file holds that upkeep and the plan pass; the
// chains the dimensions are laid from are read in dimension_chains.cpp (walls and objects) and
// elevation_dimensions.cpp (the sides of an elevation).
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/auto_dimensions_internal.h"
#include "engine/model/edit/dimension_chains.h"
#include "engine/model/edit/elevation_dimensions.h"
#include "engine/model/edit/dimension_objects.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/wall_facing.h"
#include "engine/model/view/drawentries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

using namespace orvex::auto_dimensions;

namespace {

constexpr uint32_t kDimAutomatic = 0x200;
constexpr uint32_t kDimNotNeeded = 0x1000;
constexpr uint32_t kDimRemovedByUser = kObjRemovedByChoice; // 0x80000
constexpr uint32_t kDimensionFlag2 = 0x10000;               // second flag word: dimensioned
constexpr int kDimensionType = 5; // one dimension along its points
constexpr int kLevelCount = 5;    // levels asked of an object; clusters exist for 1 to 3

// The dimensions that measure where an object standing free in the room (an island's unit)
// stands: one along its width and one across it, each from the face of the wall it looks at
// across the room to its side. Their index bytes follow any pair index a standard object's own
// dimensions can take.
constexpr int kPlaceIndex[2] = {0xF0, 0xF1};
constexpr int kPlaceLevel = 1;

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

} // namespace

namespace orvex::auto_dimensions {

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

} // namespace orvex::auto_dimensions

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
        orvex::UpdateObject(scene, r, 0);
        ++n;
    }
    return n;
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
                orvex::UpdateObject(scene, made, 0);
        }
        return 0;
    }
    OBJECT* d = scene->UseObject(found);
    if (count <= 0) {
        if (!(d->state & kDimNotNeeded)) {
            d->state |= kDimNotNeeded;
            orvex::UpdateObject(scene, found, 0);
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

} // namespace orvex
