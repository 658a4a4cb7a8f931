// An article dropped inside a unit: a hood dropped on a wall unit, an oven dropped on a tall
// unit. The collision treatment puts it against the wall first and then leaves it where it
// stands, whole inside the unit: priced on the estimate, seen in no view. It is put under the
// hanging unit, or beside the unit, where the designer sees it and can take it on from there.
#include "engine/model/edit/hidden_drops.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/vpoint.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace orvex {

namespace {

struct P {
    double x, y;
};

struct Box {
    std::vector<P> plan;
    int32_t top = 0, bottom = 0;
};

// A millimetre of the placing's rounding, in scene units, is no overlap.
constexpr double kSlackMm = 1.01;

Box BoxOf(SCENE* s, int rank) {
    Box b;
    POINT2D f[4];
    // Only looked at: the open undo step keeps no record of the units passed over.
    PeekObject(s, rank)->GetFootprint2D(f);
    for (const POINT2D& p : f)
        b.plan.push_back({double(p.x), double(p.y)});
    s->GetObjectTopBottom(rank, &b.top, &b.bottom);
    return b;
}

// A corner inside a convex outline, give or take the slack: on the inner side of every edge.
bool Within(const std::vector<P>& outline, P p, double slack) {
    double turn = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const P a = outline[i], b = outline[(i + 1) % outline.size()];
        turn += a.x * b.y - b.x * a.y;
    }
    const double sign = turn >= 0 ? 1 : -1;
    for (size_t i = 0; i < outline.size(); ++i) {
        const P a = outline[i], b = outline[(i + 1) % outline.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len == 0) continue;
        const double side = sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
        if (side < -slack) return false;
    }
    return true;
}

// Whether two convex outlines overlap by more than the slack (separating axes).
bool Overlap(const std::vector<P>& a, const std::vector<P>& b, double slack) {
    for (const std::vector<P>* poly : {&a, &b})
        for (size_t i = 0; i < poly->size(); ++i) {
            const P p = (*poly)[i], q = (*poly)[(i + 1) % poly->size()];
            const double nx = -(q.y - p.y), ny = q.x - p.x;
            const double len = std::hypot(nx, ny);
            if (len == 0) continue;
            double amin = 1e18, amax = -1e18, bmin = 1e18, bmax = -1e18;
            for (const P& v : a) {
                const double t = (v.x * nx + v.y * ny) / len;
                amin = std::min(amin, t), amax = std::max(amax, t);
            }
            for (const P& v : b) {
                const double t = (v.x * nx + v.y * ny) / len;
                bmin = std::min(bmin, t), bmax = std::max(bmax, t);
            }
            if (amax <= bmin + slack || bmax <= amin + slack) return false;
        }
    return true;
}

bool Counts(const OBJECT* o) {
    return o && o->parent < 0 && !(o->state & kObjExcludedMask) && (o->state & kObjCatalogued) &&
           o->kind == OBJTYPE_STANDARD && o->IsCrashable();
}

// The designer is told that the article dropped inside a unit went elsewhere, and where (`where`
// null: no place was free round the unit); `holder` >= 0 is what already stands in the opening of
// the unit made to house it, the reason it was not put there; `shut`: the unit fits it but has a
// door across its heights, behind which it would be hidden.
void TellWhereItWent(SCENE* s, int rank, int unit, const char* where, int holder, bool shut) {
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "", h[kObjectFieldTextSize] = "";
    PeekObject(s, rank)->GetField(OBJINFO_REF, a, int(sizeof a));
    PeekObject(s, unit)->GetField(OBJINFO_REF, b, int(sizeof b));
    if (holder >= 0) PeekObject(s, holder)->GetField(OBJINFO_REF, h, int(sizeof h));
    char why[2 * kObjectFieldTextSize + 100];
    if (holder >= 0)
        std::snprintf(why, sizeof why, "n'a pas été mis dans %s, dont l'ouverture loge déjà %s", b,
                      h);
    else if (shut)
        std::snprintf(why, sizeof why, "n'a pas été mis dans %s, où une porte le cacherait", b);
    else
        std::snprintf(why, sizeof why, "serait caché dans %s, où il n'a pas de place", b);
    char text[4 * kObjectFieldTextSize + 200];
    if (where)
        std::snprintf(text, sizeof text,
                      "%s %s : il a été mis %s %s. Déplacez-le à la place voulue.", a, why, where,
                      b);
    else if (holder >= 0 || shut)
        std::snprintf(text, sizeof text,
                      "%s %s, et aucune place n'est libre autour : il y reste caché. Déplacez-le "
                      "à la place voulue.",
                      a, why);
    else
        std::snprintf(text, sizeof text,
                      "%s est caché dans %s et aucune place n'est libre autour : déplacez-le à "
                      "la place voulue.",
                      a, b);
    ShowMessageBox(text, "Attention", kMbOk | kMbIconWarning);
}

double Slack(const SCENE* s) {
    return kSlackMm / (s->mmPerUnit > 0 ? s->mmPerUnit : 1.0);
}

} // namespace

namespace {

// Whether the article at `rank` is as wide and as deep as the unit at `unit` at most; its heights
// and the unit's kept.
bool FitsIn(SCENE* s, const OBJECT* u, const OBJECT* o, int unit, int rank, int32_t* top,
            int32_t* bottom, int32_t* uTop, int32_t* uBottom) {
    const double slack = Slack(s);
    if (o->ObjectToSceneUnit(o->size.x) > u->ObjectToSceneUnit(u->size.x) + slack ||
        o->ObjectToSceneUnit(o->size.y) > u->ObjectToSceneUnit(u->size.y) + slack)
        return false;
    s->GetObjectTopBottom(rank, top, bottom);
    s->GetObjectTopBottom(unit, uTop, uBottom);
    return *top > *bottom;
}

// The heights (scene units, low and high) the doors of the unit at `unit` cover on its front: a
// door is where the unit's drawing, or that of one of its constituents (a tall unit's carcass),
// takes a front's decor. An appliance housed there stands behind the door, unseen; a housing is
// open, between its doors, where its appliance goes. A unit whose drawings carry no front has
// none.
std::vector<std::pair<double, double>> DoorHeights(SCENE* s, int unit) {
    std::vector<std::pair<double, double>> doors;
    const OBJECT* u = PeekObject(s, unit);
    if (!u) return doors;
    const int32_t order = u->order;
    const int n = s->GetObjectNb();
    for (int r = unit; r < n; ++r) {
        const OBJECT* o = PeekObject(s, r);
        if (!o || (r > unit && (!(o->state & kObjComponent) || o->parent < order))) break;
        // A constituent marked removed by choice is drawn all the same (a tall unit's carcass
        // is): only the deleted and the absent are passed over.
        if (o->drawing3D < 0 || (o->state & (kObjDeleted | kObjAbsentThroughParent))) continue;
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
        o = PeekObject(s, r);
        if (!c || !o) continue;
        int32_t oTop = 0, oBottom = 0;
        s->GetObjectTopBottom(r, &oTop, &oBottom);
        ScopedList prims(32, kPrimitiveRecordSize);
        ScopedVList clusters(8, k3DSlotSize, 15);
        uint8_t record[k3DDrawingSize] = {};
        if (!c->Get3DDrawingData(o->drawing3D, record, &prims.l, &clusters.v, file) ||
            (prims.l.count > 0 && clusters.v.items.itemSize != k3DSlotSize))
            continue;
        for (int i = 0; i < prims.l.count; ++i) {
            PRIMITIVE p;
            int32_t m = 0;
            if (!prims.l.GetItem(&p, i, 0) || p.kind != primkind::kDecor || p.IsPacked() ||
                i >= clusters.v.clusters.count)
                continue;
            const auto* at = static_cast<const VPOINT3D*>(clusters.v.UseCluster(i, &m));
            if (!at || m <= 0) continue;
            // The decor's corners evaluated in the object's own sizes: the heights its door
            // covers.
            std::vector<POINT3D> pts(static_cast<size_t>(m));
            VPT32(at, m, pts.data(), o->size.x, o->size.y, o->size.z, nullptr);
            int32_t zLo = pts[0].z, zHi = pts[0].z;
            for (const POINT3D& q : pts) {
                const int32_t z = q.z; // copied out of the packed point
                zLo = std::min(zLo, z), zHi = std::max(zHi, z);
            }
            doors.emplace_back(oBottom + double(o->ObjectToSceneUnit(zLo)),
                               oBottom + double(o->ObjectToSceneUnit(zHi)));
        }
    }
    return doors;
}

// Whether the front of the unit at `unit` is shut by a door somewhere between `bottom` and
// `top` (scene units). A unit whose drawings carry no front is judged by its sizes alone.
bool ShutAt(SCENE* s, int unit, int32_t top, int32_t bottom) {
    const double slack = Slack(s);
    for (const auto& [lo, hi] : DoorHeights(s, unit))
        if (hi > bottom + slack && top > lo + slack) return true;
    return false;
}

// Whether the article at `rank` may go into the unit at `unit` as an appliance into its housing,
// its heights aside: both catalogued and standing on their altitude, the article as wide and as
// deep as the unit at most. Its heights and the unit's are kept.
bool FitsHousingPlan(SCENE* s, int unit, int rank, int32_t* top, int32_t* bottom) {
    // Only looked at: the open undo step keeps no record of the units passed over.
    OBJECT* u = s ? PeekObject(s, unit) : nullptr;
    OBJECT* o = s ? PeekObject(s, rank) : nullptr;
    if (unit == rank || !Counts(u) || !o || o->parent >= 0 || (o->state & kObjExcludedMask) ||
        !(o->state & kObjCatalogued) || o->kind != OBJTYPE_STANDARD ||
        u->altitudeType != ALTITUDETYPE_ON || o->altitudeType != ALTITUDETYPE_ON)
        return false;
    int32_t uTop = 0, uBottom = 0;
    return FitsIn(s, u, o, unit, rank, top, bottom, &uTop, &uBottom);
}

} // namespace

bool FitsHousing(SCENE* s, int unit, int rank) {
    int32_t top = 0, bottom = 0, uTop = 0, uBottom = 0;
    if (!FitsHousingPlan(s, unit, rank, &top, &bottom)) return false;
    s->GetObjectTopBottom(unit, &uTop, &uBottom);
    return bottom > uBottom && top < uTop;
}

int HousingOpeningFor(SCENE* s, int unit, int rank, int32_t* bottomOut) {
    int32_t top = 0, bottom = 0;
    if (!FitsHousingPlan(s, unit, rank, &top, &bottom)) return 0;
    std::vector<std::pair<double, double>> doors = DoorHeights(s, unit);
    if (doors.size() < 2) return 0;
    std::sort(doors.begin(), doors.end());
    const double slack = Slack(s);
    const double height = double(top) - bottom;
    bool found = false;
    double best = 0;
    // The doors that meet or overlap make one; the gap between one and the next is an opening.
    double reached = doors[0].second;
    for (size_t k = 1; k < doors.size(); ++k) {
        const auto& [lo, hi] = doors[k];
        if (lo - reached > slack && lo - reached >= height - slack) {
            const double at = reached;
            if (!found || std::fabs(at - bottom) < std::fabs(best - bottom)) best = at;
            found = true;
        }
        reached = std::max(reached, hi);
    }
    if (!found) return 0;
    if (bottomOut) *bottomOut = int32_t(std::lround(best));
    return 1;
}

bool CanHouse(SCENE* s, int unit, int rank) {
    if (!FitsHousing(s, unit, rank)) return false;
    int32_t top = 0, bottom = 0;
    s->GetObjectTopBottom(rank, &top, &bottom);
    return !ShutAt(s, unit, top, bottom);
}

bool CanHangUnder(SCENE* s, int unit, int rank) {
    OBJECT* u = s ? PeekObject(s, unit) : nullptr;
    OBJECT* o = s ? PeekObject(s, rank) : nullptr;
    if (unit == rank || !Counts(u) || !Counts(o)) return false;
    int32_t top = 0, bottom = 0, uTop = 0, uBottom = 0;
    return FitsIn(s, u, o, unit, rank, &top, &bottom, &uTop, &uBottom) && bottom > uBottom &&
           bottom < uTop && uBottom - (top - bottom) >= 0;
}

bool StandsHousedIn(SCENE* s, int rank, int unit) {
    if (!CanHouse(s, unit, rank)) return false;
    if (std::fabs(std::remainder(PeekObject(s, rank)->angle - PeekObject(s, unit)->angle,
                                 2 * M_PI)) > 1e-6)
        return false;
    const double slack = Slack(s);
    const Box a = BoxOf(s, rank), u = BoxOf(s, unit);
    for (const P& p : a.plan)
        if (!Within(u.plan, p, slack)) return false;
    // The front's corners (the footprint's third and fourth) on the unit's front.
    for (int k : {2, 3}) {
        const P p = a.plan[size_t(k)], f0 = u.plan[3], f1 = u.plan[2];
        const double len = std::hypot(f1.x - f0.x, f1.y - f0.y);
        if (len == 0 || std::fabs((f1.x - f0.x) * (p.y - f0.y) - (f1.y - f0.y) * (p.x - f0.x)) /
                                len > slack)
            return false;
    }
    return true;
}

int OpeningHolder(SCENE* s, int rank, int unit) {
    if (!s) return -1;
    int32_t top = 0, bottom = 0;
    s->GetObjectTopBottom(rank, &top, &bottom);
    const double slack = Slack(s);
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        if (r == rank || r == unit || !Counts(PeekObject(s, r)) || !StandsHousedIn(s, r, unit))
            continue;
        int32_t t = 0, b = 0;
        s->GetObjectTopBottom(r, &t, &b);
        if (t > bottom + slack && top > b + slack) return r;
    }
    return -1;
}

namespace {

// The ranks, ascending, of the objects whose footprint or plan may meet the rectangle of the
// points grown by `grow`: those the scene's index files about it, with those past the plan
// store's entries and those it cannot place; every rank for a scene without the index.
std::vector<int32_t> ObjectsAbout(SCENE* s, const std::vector<P>& plan, double grow) {
    std::vector<int32_t> ranks;
    const int n = s->GetObjectNb();
    double xmin = plan[0].x, xmax = plan[0].x, ymin = plan[0].y, ymax = plan[0].y;
    for (const P& p : plan) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    auto at = [](double v) { return int32_t(std::clamp(v, -2e9, 2e9)); };
    const RECT2D probe{at(std::floor(xmin - grow)), at(std::floor(ymin - grow)),
                       at(std::ceil(xmax + grow)), at(std::ceil(ymax + grow))};
    if (!PlanBoundsMayMeet(s, probe, &ranks)) {
        ranks.resize(size_t(std::max(n, 0)));
        for (size_t r = 0; r < ranks.size(); ++r)
            ranks[r] = int32_t(r);
        return ranks;
    }
    while (!ranks.empty() && ranks.back() >= n)
        ranks.pop_back();
    for (int r = std::max(s->store2D.GetEntryNb(), 0); r < n; ++r)
        ranks.push_back(r);
    return ranks;
}

// Whether the article at `rank`, standing on its altitude with the plan `plan` and the heights
// `bottom` to `top`, would hang in the air over a unit lower than it (a tall unit's microwave
// put beside its column, over the base unit there), or would stand before a window or a door
// of a wall, nearer to it than its own depth, at the opening's heights. Such a place is no
// place for it: it is seen, but where no designer would put it.
bool OverOrBeforeOthers(SCENE* s, int rank, const std::vector<P>& plan, int32_t top,
                        int32_t bottom) {
    const OBJECT* o = PeekObject(s, rank);
    if (!o || o->altitudeType != ALTITUDETYPE_ON) return false;
    const double slack = Slack(s);
    const double depth = o->ObjectToSceneUnit(o->size.y);
    for (const int32_t r : ObjectsAbout(s, plan, depth + slack + 2)) {
        const OBJECT* other = PeekObject(s, r);
        if (r == rank || !other || other->parent >= 0 || (other->state & kObjExcludedMask))
            continue;
        const bool opening = other->kind >= OBJTYPE_DOOR && other->kind <= OBJTYPE_RECESS;
        if (!opening && !Counts(other)) continue;
        const Box b = BoxOf(s, r);
        if (opening) {
            if (top > b.bottom + slack && b.top > bottom + slack && Overlap(plan, b.plan, -depth))
                return true;
        } else if (b.top > 0 && b.top < bottom - slack && Overlap(plan, b.plan, slack)) {
            // Over a unit, not over the floor (what lies on the floor at most).
            return true;
        }
    }
    return false;
}

// The article at `rank`, whole inside the unit at `around` (whose box is `unit`) where it cannot
// be seen or where `holder` already stands (or behind its door, `shut`), goes to the first free
// place round the unit; told.
int PutWhereSeen(SCENE* s, int rank, int around, const Box& unit, int holder, bool shut) {
    const double slack = Slack(s);
    const Box dropped = BoxOf(s, rank);
    // The places it may go, in this order: under the unit when there is room for it there (a
    // hood dropped on a wall unit), then beside the unit along its width, past the side nearer
    // to it first, then in front of it (an oven dropped on a column in a run).
    struct Move {
        double dx, dy;
        int32_t dz;
        const char* where; // told to the designer; null for the place under a hanging unit
    };
    std::vector<Move> moves;
    if (unit.bottom - (dropped.top - dropped.bottom) >= 0)
        moves.push_back({0, 0, unit.bottom - dropped.top, nullptr});
    const P u0 = unit.plan[0], u1 = unit.plan[1];
    const double width = std::hypot(u1.x - u0.x, u1.y - u0.y);
    if (width > 0) {
        const P u{(u1.x - u0.x) / width, (u1.y - u0.y) / width};
        double lo = 1e18, hi = -1e18;
        for (const P& p : dropped.plan) {
            const double t = (p.x - u0.x) * u.x + (p.y - u0.y) * u.y;
            lo = std::min(lo, t), hi = std::max(hi, t);
        }
        double shifts[2] = {width - lo, -hi};
        if (std::abs(shifts[1]) < std::abs(shifts[0])) std::swap(shifts[0], shifts[1]);
        for (const double shift : shifts)
            moves.push_back({shift * u.x, shift * u.y, 0, "à côté de"});
    }
    // Last, out in front of the unit, its back on the unit's front.
    const P u3 = unit.plan[3];
    const double depth = std::hypot(u3.x - u0.x, u3.y - u0.y);
    if (depth > 0) {
        const P v{(u3.x - u0.x) / depth, (u3.y - u0.y) / depth};
        double lo = 1e18;
        for (const P& p : dropped.plan)
            lo = std::min(lo, (p.x - u0.x) * v.x + (p.y - u0.y) * v.y);
        moves.push_back({(depth - lo) * v.x, (depth - lo) * v.y, 0, "devant"});
    }
    // The room's floors (what lies on the floor at most), when the room has any: a place off
    // every floor is out of the room (past the end of a run along a lone wall).
    auto isFloor = [&](int r, const OBJECT* f) {
        if (r == rank || !f || f->parent >= 0 || (f->state & kObjExcludedMask) ||
            !(f->state & kObjCatalogued) || f->kind != OBJTYPE_STANDARD)
            return false;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(r, &top, &bottom);
        return top <= 0;
    };
    // Whether the room has a floor at all, looked for once, and only when no floor about a
    // place holds it.
    int anyFloor = -1;
    auto hasFloor = [&] {
        if (anyFloor < 0) {
            anyFloor = 0;
            const ObjectArray all(s);
            for (int r = 0; r < s->GetObjectNb() && !anyFloor; ++r)
                anyFloor = isFloor(r, all[r]) ? 1 : 0;
        }
        return anyFloor == 1;
    };
    for (const Move& m : moves) {
        std::vector<P> plan = dropped.plan;
        for (P& p : plan)
            p.x += m.dx, p.y += m.dy;
        const int32_t top = dropped.top + m.dz, bottom = dropped.bottom + m.dz;
        // A floor holding the place, or an object in it, stands about it: the others are not
        // looked at.
        const std::vector<int32_t> about = ObjectsAbout(s, plan, slack + 2);
        bool held = false;
        for (const int32_t r : about) {
            if (!isFloor(r, PeekObject(s, r))) continue;
            const Box f = BoxOf(s, r);
            held = std::all_of(plan.begin(), plan.end(),
                               [&](const P& p) { return Within(f.plan, p, slack); });
            if (held) break;
        }
        bool free = held || !hasFloor();
        // Beside or in front of the unit, a standing article must not hang over another unit
        // nor stand before a window or a door.
        if (free && m.where) free = !OverOrBeforeOthers(s, rank, plan, top, bottom);
        for (size_t k = 0; k < about.size() && free; ++k) {
            const int32_t r = about[k];
            const OBJECT* other = PeekObject(s, r);
            if (r == rank || !other || other->parent >= 0 || (other->state & kObjExcludedMask))
                continue;
            const bool wall = other->kind == OBJTYPE_WALL;
            if (!wall && !Counts(other)) continue;
            const Box b = BoxOf(s, r);
            if (!wall && (top <= b.bottom + slack || b.top <= bottom + slack)) continue;
            free = !Overlap(plan, b.plan, slack);
        }
        if (!free) continue;
        const POINT3D from{0, 0, 0, 0};
        const POINT3D to{int32_t(std::lround(m.dx)), int32_t(std::lround(m.dy)), m.dz, 0};
        if (TransformObjectAndDependants(s, rank, &from, 0, 0, 0, &to, 0, 0, 0) <= 0) return 0;
        // Under a hanging unit it is where the designer meant it: nothing to tell, unless an
        // opening it was dropped on was taken.
        if (m.where || holder >= 0 || shut)
            TellWhereItWent(s, rank, around, m.where ? m.where : "sous", holder, shut);
        return 1;
    }
    TellWhereItWent(s, rank, around, nullptr, holder, shut);
    return 0;
}

} // namespace

namespace {

// The ranks, ascending, of the units whose plan may hold the footprint: those the scene's index
// of plan bounds finds about it (with those it cannot place), or every rank for a scene
// without the index. A drop then looks at what lies where it fell, not at the whole kitchen.
std::vector<int32_t> UnitsAbout(SCENE* s, const std::vector<P>& plan, double slack) {
    std::vector<int32_t> ranks;
    double xmin = plan[0].x, xmax = plan[0].x, ymin = plan[0].y, ymax = plan[0].y;
    for (const P& p : plan) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    // The slack and a unit of rounding either way: a unit holds the footprint give or take it.
    auto at = [](double v) { return int32_t(std::clamp(v, -2e9, 2e9)); };
    const double grow = slack + 2;
    const RECT2D probe{at(std::floor(xmin - grow)), at(std::floor(ymin - grow)),
                       at(std::ceil(xmax + grow)), at(std::ceil(ymax + grow))};
    if (!PlanBoundsMayMeet(s, probe, &ranks)) {
        ranks.resize(size_t(std::max(s->GetObjectNb(), 0)));
        for (size_t r = 0; r < ranks.size(); ++r)
            ranks[r] = int32_t(r);
    }
    const int n = s->GetObjectNb();
    while (!ranks.empty() && ranks.back() >= n)
        ranks.pop_back();
    return ranks;
}

} // namespace

int PutHiddenDropWhereSeen(SCENE* s, int rank) {
    OBJECT* o = s ? PeekObject(s, rank) : nullptr;
    if (!Counts(o)) return 0;
    const double slack = Slack(s);
    const Box dropped = BoxOf(s, rank);
    int around = -1;
    Box unit;
    for (const int32_t r : UnitsAbout(s, dropped.plan, slack)) {
        if (around >= 0) break;
        if (r == rank || !Counts(PeekObject(s, r))) continue;
        const Box b = BoxOf(s, r);
        if (dropped.bottom < b.bottom - slack || dropped.top > b.top + slack) continue;
        bool inside = true;
        for (const P& p : dropped.plan)
            inside = inside && Within(b.plan, p, slack);
        if (inside) around = r, unit = b;
    }
    if (around < 0) return 0;
    // In the unit made to house it, its front on the unit's: seen through the unit's opening,
    // unless another article already stands there.
    const int holder = StandsHousedIn(s, rank, around) ? OpeningHolder(s, rank, around) : -1;
    if (StandsHousedIn(s, rank, around) && holder < 0) return 0;
    return PutWhereSeen(s, rank, around, unit, holder, holder < 0 && FitsHousing(s, around, rank) &&
                                                          !CanHouse(s, around, rank));
}

int PutOutOfTakenOpening(SCENE* s, int rank, int unit, int holder) {
    if (!s || !Counts(PeekObject(s, rank)) || !Counts(PeekObject(s, unit))) return 0;
    return PutWhereSeen(s, rank, unit, BoxOf(s, unit), holder, false);
}

int PutOutOfShutHousing(SCENE* s, int rank, int unit) {
    if (!s || !Counts(PeekObject(s, rank)) || !Counts(PeekObject(s, unit))) return 0;
    return PutWhereSeen(s, rank, unit, BoxOf(s, unit), -1, true);
}

} // namespace orvex
