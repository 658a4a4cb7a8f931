// Picking: the object under the pointer in a view, stepping down through the objects stacked
// there on repeated clicks, the active object, and the geometric searches that placement and
// resizing ask of the objects (the object holding a 3D point, the nearest outline crossing).
#include "engine/geometry/path2d.h"
#include "engine/geometry/pathtools.h"
#include "engine/model/edit/object_at_point.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d_read.h"

#include <algorithm>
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

bool orvex::ObjectHoldsPoint3D(const SCENE* s, int r, const OBJECT* o, const POINT3D* point,
                               int excludedRank, int blockBit) {
    if (o->state & kPickExcluded) return false;
    if (excludedRank != -1) {
        if (r == excludedRank) return false;
        if ((o->state & kObjComponent) && s->IsObjectConstituentOf(excludedRank, r)) return false;
    }
    if (blockBit >= 0 && blockBit < 8 && ((o->searchBits >> blockBit) & 1)) return false;
    if (o->kind != OBJTYPE_WALL && o->drawing3D == -1) return false;
    int32_t top = 0, bottom = 0;
    s->GetObjectTopBottom(r, &top, &bottom);
    if (point->z < bottom || point->z > top) return false;
    const POINT2D p{point->x, point->y};
    return s->store2D.IsPoint2DInEntry(r, &p, 0) != 0;
}

int SCENE::GetObjectAtPoint3D(const POINT3D* point, int excludedRank, int blockBit) const {
    if (!point) return -1;
    for (int r = 0; r < GetObjectNb(); ++r)
        if (orvex::ObjectHoldsPoint3D(this, r, UseObject(r), point, excludedRank, blockBit))
            return r;
    return -1;
}

namespace {

// Cells per side of the finder's grid at most, and the cells a rectangle may cover before it
// is looked at by every point instead.
constexpr int64_t kMostGridSide = 512;
constexpr int64_t kMostCellsCovered = 16;

bool Holds(const RECT2D& r, int32_t x, int32_t y) {
    return x >= r.xmin && x <= r.xmax && y >= r.ymin && y <= r.ymax;
}

} // namespace

orvex::ObjectAtPointFinder::ObjectAtPointFinder(const SCENE* scene) : scene_(scene) {
    // Only what can ever hold a point is filed: an object the test always turns down, or whose
    // outline no point can lie strictly inside, is never the answer.
    std::vector<Filed> filed;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if ((o->state & kPickExcluded) || (o->kind != OBJTYPE_WALL && o->drawing3D == -1)) continue;
        RECT2D b{};
        if (!SCENE2D_GetEntryPickBounds(&scene->store2D, r, &b)) continue;
        if (filed.empty())
            extent_ = b;
        else
            extent_.Union(&extent_, &b);
        filed.push_back({r, b});
    }
    if (filed.empty()) return;
    const int64_t side =
        std::clamp<int64_t>(int64_t(std::ceil(std::sqrt(double(filed.size())))), 1, kMostGridSide);
    const int64_t width = int64_t(extent_.xmax) - extent_.xmin + 1;
    const int64_t height = int64_t(extent_.ymax) - extent_.ymin + 1;
    cellWidth_ = std::max<int64_t>(1, (width + side - 1) / side);
    cellHeight_ = std::max<int64_t>(1, (height + side - 1) / side);
    columns_ = int32_t((width + cellWidth_ - 1) / cellWidth_);
    rows_ = int32_t((height + cellHeight_ - 1) / cellHeight_);
    cells_.resize(size_t(columns_) * size_t(rows_));
    // Filed in rank order, so that every list runs from the lowest rank up.
    for (const Filed& f : filed) {
        const int64_t c0 = (int64_t(f.bounds.xmin) - extent_.xmin) / cellWidth_;
        const int64_t c1 = (int64_t(f.bounds.xmax) - extent_.xmin) / cellWidth_;
        const int64_t r0 = (int64_t(f.bounds.ymin) - extent_.ymin) / cellHeight_;
        const int64_t r1 = (int64_t(f.bounds.ymax) - extent_.ymin) / cellHeight_;
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMostCellsCovered) {
            wide_.push_back(f);
            continue;
        }
        for (int64_t row = r0; row <= r1; ++row)
            for (int64_t column = c0; column <= c1; ++column)
                cells_[size_t(row * columns_ + column)].push_back(f);
    }
}

int orvex::ObjectAtPointFinder::Find(const POINT3D* point, int excludedRank, int blockBit) const {
    if (!point || cells_.empty() || !Holds(extent_, point->x, point->y)) return -1;
    const int64_t column = (int64_t(point->x) - extent_.xmin) / cellWidth_;
    const int64_t row = (int64_t(point->y) - extent_.ymin) / cellHeight_;
    const std::vector<Filed>& cell = cells_[size_t(row * columns_ + column)];
    // The cell's objects and the wide ones, both lists by rank, looked at lowest rank first.
    size_t i = 0, j = 0;
    while (i < cell.size() || j < wide_.size()) {
        const bool fromCell = j >= wide_.size() || (i < cell.size() && cell[i].rank < wide_[j].rank);
        const Filed& f = fromCell ? cell[i++] : wide_[j++];
        if (!Holds(f.bounds, point->x, point->y)) continue;
        if (ObjectHoldsPoint3D(scene_, f.rank, scene_->UseObject(f.rank), point, excludedRank,
                               blockBit))
            return f.rank;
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
