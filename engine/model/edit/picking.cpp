// Picking: the object under the pointer in a view, stepping down through the objects stacked
// there on repeated clicks, the active object, and the geometric searches that placement and
// resizing ask of the objects (the object holding a 3D point, the nearest outline crossing).
#include "engine/geometry/path2d.h"
#include "engine/geometry/pathtools.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Hidden by layer, not shown in this view mode, deleted, removed, absent through the parent,
// constituent of a non-zero component type: never picked.
constexpr uint32_t kPickExcluded = 0x41a6000;
// The same without hidden-by-layer: objects that take part in geometric searches.
constexpr uint32_t kPresentExcluded = 0x41a4000;
constexpr uint32_t kObj2PartlyAbsent = 0x400;
constexpr uint32_t kAbsent2 = kObj2PartlyAbsent | kObj2Absent | kObj2AbsentUnder;
// A previous object that cannot take the active bit after a removal.
constexpr uint32_t kNotActivable = 0x45a7000;
constexpr int64_t kMarkDepth = 1000000;
constexpr uint16_t kCompStandAlone = 0x1;

bool IsStandAlone(const OBJECT* o) {
    return (o->compFlags & kCompStandAlone) != 0;
}

} // namespace

int SCENE::GetTopPointedObject(const POINT2D* point, int view, uint32_t tolerance,
                               uint32_t excludedMask, unsigned char kind, int32_t current) {
    if (!point) return -1;
    const int n = GetObjectNb();
    const unsigned char markView = static_cast<unsigned char>(view);
    int64_t ceiling = INT32_MAX;
    int64_t currentOrder = -1;
    if (current != -1) {
        const OBJECT* c = UseObject(current);
        if (!c) return -1;
        currentOrder = c->order;
        if (view == 0 && (c->kind == OBJTYPE_GROUP || (c->state & kObjHasConstituents))) {
            // A whole is picked as one: its ceiling is the top of its highest member.
            SelectAllObjects(kObjTempMark, 0);
            UseObject(current)->state |= kObjTempMark;
            MarkDependants(c->order, int(kObjTempMark), 1, 0);
            if (UseObject(current)->state & kObjHasConstituents)
                for (int i = 0; i < n; ++i)
                    if (IsStandAlone(UseObject(i))) UseObject(i)->state &= ~kObjTempMark;
            ceiling = GetSelectionTop(kObjTempMark);
            SelectAllObjects(kObjTempMark, 0);
        } else {
            ceiling = GetObjectPickDepth(current, point);
        }
        if ((UseObject(current)->state & kObjNumbered) &&
            IsPointInObjectMark(current, point, markView))
            ceiling += kMarkDepth;
    }
    int bestTarget = -1;
    int64_t bestDepth = INT32_MIN;
    int64_t bestOrder = -1;
    const uint32_t excluded = excludedMask | kPickExcluded;
    for (int i = 0; i < n; ++i) {
        const OBJECT* o = UseObject(i);
        if (o->state & excluded) continue;
        if (kind != 255 && o->kind != kind) continue;
        int target = GetObjectHigherGroup(i);
        if (target < 0) target = i;
        if (UseObject(target)->kind != OBJTYPE_GROUP && IsStandAlone(o)) target = i;
        if (target == current || target == bestTarget) continue;
        const bool markHit = (o->state & kObjNumbered) && IsPointInObjectMark(i, point, markView);
        const int64_t depth = int64_t(GetObjectPickDepth(i, point)) + (markHit ? kMarkDepth : 0);
        o = UseObject(i);
        const int64_t order = o->order;
        if (depth > ceiling) continue;
        if (depth == ceiling && order < currentOrder) continue;
        if (depth < bestDepth) continue;
        if (depth == bestDepth && order > bestOrder) continue;
        bool hit = markHit;
        if (!hit) {
            if (view == 0)
                hit = store2D.IsEntryPointed(i, point, int(tolerance)) != 0;
            else
                hit = store3D.IsEntry3DPointed(i, point, int(tolerance)) != 0;
        }
        if (!hit) continue;
        bestTarget = target;
        bestDepth = depth;
        bestOrder = order;
    }
    return bestTarget;
}

int SCENE::GetPointedObject(const POINT2D* point, int view, uint32_t tolerance,
                            uint32_t excludedMask, int32_t current) {
    const int r = GetTopPointedObject(point, view, tolerance, excludedMask, 255, current);
    // Past the lowest object, the next click starts again from the top.
    if (r == -1 && current != -1)
        return GetTopPointedObject(point, view, tolerance, excludedMask, 255, -1);
    return r;
}

void SCENE::SetActiveObject(int32_t rank) {
    // Only the objects that lose the flag are handed out for the change.
    for (const int32_t i : orvex::RanksInMask(this, kObjActive))
        UseObject(i)->state &= ~kObjActive;
    if (rank != -1) {
        if (OBJECT* o = UseObject(rank)) o->state |= kObjActive;
    }
    GetObjectPossibleCuts(rank);
}

int32_t SCENE::RemoveActiveObject() {
    const int active = GetActiveObject();
    const OBJECT* o = UseObject(active);
    if (!o) return -1;
    // The square cursor stays where the object stood, so that the next one goes there.
    cursor1.Put(o->pos.x, o->pos.y, o->pos.z, o->angle);
    cursor1.flags = uint8_t((cursor1.flags & ~0x1) | ((o->state & kObjReversed) ? 0x1 : 0));
    const int32_t order = o->order;
    DeleteSelection(kObjActive);
    const int previous = GetPreviousObject(order);
    const OBJECT* p = UseObject(previous);
    if (!p || (p->state & kNotActivable)) {
        SetActiveObject(-1);
        return -1;
    }
    int top = GetObjectHigherGroup(previous);
    if (top < 0) top = previous;
    SetActiveObject(top);
    return UseObject(top)->id;
}

int SCENE::GetRadiusFromPoint(const POINT2D* point, int32_t tolerance, int32_t* rank,
                              int32_t* radius, POINT2D* pointOut, POINT2D* centreOut) {
    if (rank) *rank = -1;
    if (radius) *radius = 0;
    if (pointOut) *pointOut = POINT2D{0, 0};
    if (centreOut) *centreOut = POINT2D{0, 0};
    if (!point) return 0;
    double best = 2147483647.0;
    int found = 0;
    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* o = UseObject(r);
        if ((o->state & (kPresentExcluded | kObjHiddenByLayer)) || (o->flags2 & kAbsent2)) continue;
        if ((viewMode == 0 ? o->drawing2D : o->drawing3D) == -1) continue;
        int32_t count = 0;
        const auto* path = static_cast<const POINT3D*>(UseObjectExtraData(r, 0, &count));
        if (!path || count <= 0 || !POINT3D::Tab_HasArcPoints(path, count)) continue;
        const int looped = POINT3D::Tab_IsLooped(path, count);
        for (int i = 0; i < count; ++i) {
            const int prev = POLYGON_PrevIndex(count, i, looped);
            const int next = POLYGON_NextIndex(count, i, looped);
            if (prev < 0 || next < 0) continue;
            if (!POINT3D::Polygon_IsACircleArcCtrlPoint(path, count, i)) continue;
            POINT2D seen{};
            ObservePoint3D(&path[i], 1, &seen);
            // Strictly inside the square of half-side tolerance around the pointer.
            if (!(std::abs(double(seen.x) - point->x) < tolerance &&
                  std::abs(double(seen.y) - point->y) < tolerance))
                continue;
            const double d = std::hypot(double(seen.x) - point->x, double(seen.y) - point->y);
            if (d >= best) continue;
            best = d;
            found = 1;
            POINT3D centre{};
            const int32_t rad =
                POINT3D_CircleFrom3Points(&path[prev], &path[i], &path[next], &centre);
            POINT2D centreSeen{};
            ObservePoint3D(&centre, 1, &centreSeen);
            if (rank) *rank = r;
            if (radius) *radius = rad;
            if (pointOut) *pointOut = seen;
            if (centreOut) *centreOut = centreSeen;
        }
    }
    return found;
}

int SCENE::GetObjectAtPoint3D(const POINT3D* point, int excludedRank, int blockBit) const {
    if (!point) return -1;
    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* o = UseObject(r);
        if (o->state & kPickExcluded) continue;
        if (excludedRank != -1) {
            if (r == excludedRank) continue;
            if ((o->state & kObjComponent) && IsObjectConstituentOf(excludedRank, r)) continue;
        }
        if (blockBit >= 0 && blockBit < 8 && ((o->searchBits >> blockBit) & 1)) continue;
        if (o->kind != OBJTYPE_WALL && o->drawing3D == -1) continue;
        int32_t top = 0, bottom = 0;
        GetObjectTopBottom(r, &top, &bottom);
        if (point->z < bottom || point->z > top) continue;
        const POINT2D p{point->x, point->y};
        if (!store2D.IsPoint2DInEntry(r, &p, 0)) continue;
        return r;
    }
    return -1;
}

int SCENE::GetNearestOutlineCrossing(const POINT3D* a, const POINT2D* b, POINT3D* out,
                                     double maxDistance, int excludedRank) const {
    if (!a || !b) return 0;
    const POINT2D a2{a->x, a->y};
    double best = maxDistance;
    int found = 0;
    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* o = UseObject(r);
        if ((o->state & kObjExcludedMask) || (o->flags2 & kAbsent2)) continue;
        if (r == excludedRank) continue;
        if (o->kind != OBJTYPE_WALL && o->drawing3D == -1) continue;
        int32_t top = 0, bottom = 0;
        GetObjectTopBottom(r, &top, &bottom);
        if (a->z < bottom || a->z > top) continue;
        int32_t count = 0;
        const POINT2D* pts = UseObjectPlanPoints(r, &count);
        if (!pts || count < 2) continue;
        for (int i = 0; i < count; ++i) {
            const POINT2D& e1 = pts[i == 0 ? count - 1 : i - 1];
            const POINT2D& e2 = pts[i];
            POINT2D x{};
            if (!x.IntersectLineWithSegment(&a2, b, &e1, &e2, 0)) continue;
            const double toB = x.GetDistanceTo(b);
            if (toB >= x.GetDistanceTo(&a2) || toB >= best) continue;
            best = toB;
            found = 1;
            if (out) *out = POINT3D{x.x, x.y, a->z, 0};
        }
    }
    return found;
}
