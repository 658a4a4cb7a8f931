// Picking: the object under the pointer in a view, stepping down through the objects stacked
// there on repeated clicks, the active object, and the geometric searches that placement and
// resizing ask of the objects (the object holding a 3D point, the nearest outline crossing).
#include "engine/geometry/path2d.h"
#include "engine/geometry/pathtools.h"
#include "engine/model/edit/cuts.h"
#include "engine/model/edit/object_at_point.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d_read.h"
#include "engine/model/view/scene_views.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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

namespace orvex {

int GetTopPointedObject(SCENE* scene, const POINT2D* point, int view, uint32_t tolerance,
                        uint32_t excludedMask, unsigned char kind, int32_t current) {
    if (!point) return -1;
    const int n = scene->GetObjectNb();
    const unsigned char markView = static_cast<unsigned char>(view);
    int64_t ceiling = INT32_MAX;
    int64_t currentOrder = -1;
    if (current != -1) {
        const OBJECT* c = scene->UseObject(current);
        if (!c) return -1;
        currentOrder = c->order;
        if (view == 0 && (c->kind == OBJTYPE_GROUP || (c->state & kObjHasConstituents))) {
            // A whole is picked as one: its ceiling is the top of its highest member.
            scene->SelectAllObjects(kObjTempMark, 0);
            scene->UseObject(current)->state |= kObjTempMark;
            scene->MarkDependants(c->order, int(kObjTempMark), 1, 0);
            if (scene->UseObject(current)->state & kObjHasConstituents)
                for (int i = 0; i < n; ++i)
                    if (IsStandAlone(scene->UseObject(i)))
                        scene->UseObject(i)->state &= ~kObjTempMark;
            ceiling = scene->GetSelectionTop(kObjTempMark);
            scene->SelectAllObjects(kObjTempMark, 0);
        } else {
            ceiling = scene->GetObjectPickDepth(current, point);
        }
        if ((scene->UseObject(current)->state & kObjNumbered) &&
            scene->IsPointInObjectMark(current, point, markView))
            ceiling += kMarkDepth;
    }
    int bestTarget = -1;
    int64_t bestDepth = INT32_MIN;
    int64_t bestOrder = -1;
    const uint32_t excluded = excludedMask | kPickExcluded;
    for (int i = 0; i < n; ++i) {
        const OBJECT* o = scene->UseObject(i);
        if (o->state & excluded) continue;
        if (kind != 255 && o->kind != kind) continue;
        int target = scene->GetObjectHigherGroup(i);
        if (target < 0) target = i;
        if (scene->UseObject(target)->kind != OBJTYPE_GROUP && IsStandAlone(o)) target = i;
        if (target == current || target == bestTarget) continue;
        const bool markHit =
            (o->state & kObjNumbered) && scene->IsPointInObjectMark(i, point, markView);
        const int64_t depth =
            int64_t(scene->GetObjectPickDepth(i, point)) + (markHit ? kMarkDepth : 0);
        o = scene->UseObject(i);
        const int64_t order = o->order;
        if (depth > ceiling) continue;
        if (depth == ceiling && order < currentOrder) continue;
        if (depth < bestDepth) continue;
        if (depth == bestDepth && order > bestOrder) continue;
        bool hit = markHit;
        if (!hit) {
            if (view == 0)
                hit = scene->store2D.IsEntryPointed(i, point, int(tolerance)) != 0;
            else
                hit = scene->store3D.IsEntry3DPointed(i, point, int(tolerance)) != 0;
        }
        if (!hit) continue;
        bestTarget = target;
        bestDepth = depth;
        bestOrder = order;
    }
    return bestTarget;
}

int GetPointedObject(SCENE* scene, const POINT2D* point, int view, uint32_t tolerance,
                     uint32_t excludedMask, int32_t current) {
    const int r = GetTopPointedObject(scene, point, view, tolerance, excludedMask, 255, current);
    // Past the lowest object, the next click starts again from the top.
    if (r == -1 && current != -1)
        return GetTopPointedObject(scene, point, view, tolerance, excludedMask, 255, -1);
    return r;
}

void SetActiveObject(SCENE* scene, int32_t rank) {
    // Only the objects that lose the flag are handed out for the change.
    for (const int32_t i : orvex::RanksInMask(scene, kObjActive))
        scene->UseObject(i)->state &= ~kObjActive;
    if (rank != -1) {
        if (OBJECT* o = scene->UseObject(rank)) o->state |= kObjActive;
    }
    GetObjectPossibleCuts(scene, rank);
}

int32_t RemoveActiveObject(SCENE* scene) {
    const int active = scene->GetActiveObject();
    const OBJECT* o = scene->UseObject(active);
    if (!o) return -1;
    // The square cursor stays where the object stood, so that the next one goes there.
    scene->cursor1.Put(o->pos.x, o->pos.y, o->pos.z, o->angle);
    scene->cursor1.flags =
        uint8_t((scene->cursor1.flags & ~0x1) | ((o->state & kObjReversed) ? 0x1 : 0));
    const int32_t order = o->order;
    DeleteSelection(scene, kObjActive);
    const int previous = scene->GetPreviousObject(order);
    const OBJECT* p = scene->UseObject(previous);
    if (!p || (p->state & kNotActivable)) {
        SetActiveObject(scene, -1);
        return -1;
    }
    int top = scene->GetObjectHigherGroup(previous);
    if (top < 0) top = previous;
    SetActiveObject(scene, top);
    return scene->UseObject(top)->id;
}

int GetRadiusFromPoint(SCENE* scene, const POINT2D* point, int32_t tolerance, int32_t* rank,
                       int32_t* radius, POINT2D* pointOut, POINT2D* centreOut) {
    if (rank) *rank = -1;
    if (radius) *radius = 0;
    if (pointOut) *pointOut = POINT2D{0, 0};
    if (centreOut) *centreOut = POINT2D{0, 0};
    if (!point) return 0;
    double best = 2147483647.0;
    int found = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if ((o->state & (kPresentExcluded | kObjHiddenByLayer)) || (o->flags2 & kAbsent2)) continue;
        if ((scene->viewMode == 0 ? o->drawing2D : o->drawing3D) == -1) continue;
        int32_t count = 0;
        const auto* path = static_cast<const POINT3D*>(scene->UseObjectExtraData(r, 0, &count));
        if (!path || count <= 0 || !POINT3D::Tab_HasArcPoints(path, count)) continue;
        const int looped = POINT3D::Tab_IsLooped(path, count);
        for (int i = 0; i < count; ++i) {
            const int prev = POLYGON_PrevIndex(count, i, looped);
            const int next = POLYGON_NextIndex(count, i, looped);
            if (prev < 0 || next < 0) continue;
            if (!POINT3D::Polygon_IsACircleArcCtrlPoint(path, count, i)) continue;
            POINT2D seen{};
            ObservePoint3D(scene, &path[i], 1, &seen);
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
            ObservePoint3D(scene, &centre, 1, &centreSeen);
            if (rank) *rank = r;
            if (radius) *radius = rad;
            if (pointOut) *pointOut = seen;
            if (centreOut) *centreOut = centreSeen;
        }
    }
    return found;
}

} // namespace orvex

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

namespace orvex {

int GetObjectAtPoint3D(const SCENE* scene, const POINT3D* point, int excludedRank, int blockBit) {
    if (!point) return -1;
    for (int r = 0; r < scene->GetObjectNb(); ++r)
        if (orvex::ObjectHoldsPoint3D(scene, r, scene->UseObject(r), point, excludedRank, blockBit))
            return r;
    return -1;
}

} // namespace orvex

namespace {

// Cells per side of a grid at most, and the cells a rectangle may cover before it is met by
// every probe instead: a few, or one row or column of the grid across (a wall along the room,
// which every probe would otherwise sort in).
constexpr int64_t kMostGridSide = 512;
constexpr int64_t kMostCellsCovered = 16;

bool Meet(const RECT2D& a, const RECT2D& b) {
    return a.xmax >= b.xmin && a.xmin <= b.xmax && a.ymax >= b.ymin && a.ymin <= b.ymax;
}

int32_t Clamped(double v) {
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

orvex::RankGrid::RankGrid(std::vector<Filed> filed) : filed_(std::move(filed)) {
    if (filed_.empty()) return;
    extent_ = filed_.front().bounds;
    for (const Filed& f : filed_)
        extent_.Union(&extent_, &f.bounds);
    const int64_t width = int64_t(extent_.xmax) - extent_.xmin + 1;
    const int64_t height = int64_t(extent_.ymax) - extent_.ymin + 1;
    // About as many cells as rectangles, about square: a long narrow extent (rows of units down
    // a long room, each with its wall across) cut into as many columns as rows would give cells
    // as tall as many rows, and every probe along a row would gather all their walls.
    const double cell = std::sqrt(double(width) * double(height) / double(filed_.size()));
    auto cellsAlong = [&](int64_t length) {
        return std::clamp<int64_t>(int64_t(std::ceil(double(length) / cell)), 1, kMostGridSide);
    };
    const int64_t across = cellsAlong(width), down = cellsAlong(height);
    const int64_t side = std::max(across, down);
    cellWidth_ = std::max<int64_t>(1, (width + across - 1) / across);
    cellHeight_ = std::max<int64_t>(1, (height + down - 1) / down);
    columns_ = int32_t((width + cellWidth_ - 1) / cellWidth_);
    rows_ = int32_t((height + cellHeight_ - 1) / cellHeight_);
    cells_.resize(size_t(columns_) * size_t(rows_));
    for (size_t i = 0; i < filed_.size(); ++i) {
        const RECT2D& b = filed_[i].bounds;
        const int64_t c0 = (int64_t(b.xmin) - extent_.xmin) / cellWidth_;
        const int64_t c1 = (int64_t(b.xmax) - extent_.xmin) / cellWidth_;
        const int64_t r0 = (int64_t(b.ymin) - extent_.ymin) / cellHeight_;
        const int64_t r1 = (int64_t(b.ymax) - extent_.ymin) / cellHeight_;
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > std::max<int64_t>(kMostCellsCovered, 2 * side)) {
            wide_.push_back(int32_t(i));
            continue;
        }
        for (int64_t row = r0; row <= r1; ++row)
            for (int64_t column = c0; column <= c1; ++column)
                cells_[size_t(row * columns_ + column)].push_back(int32_t(i));
    }
}

void orvex::RankGrid::Meeting(const RECT2D& probe, std::vector<int32_t>* ranks) const {
    ranks->clear();
    if (filed_.empty() || !Meet(probe, extent_)) return;
    const int64_t c0 = std::max<int64_t>(0, (int64_t(probe.xmin) - extent_.xmin) / cellWidth_);
    const int64_t c1 =
        std::min<int64_t>(columns_ - 1, (int64_t(probe.xmax) - extent_.xmin) / cellWidth_);
    const int64_t r0 = std::max<int64_t>(0, (int64_t(probe.ymin) - extent_.ymin) / cellHeight_);
    const int64_t r1 =
        std::min<int64_t>(rows_ - 1, (int64_t(probe.ymax) - extent_.ymin) / cellHeight_);
    // Filed by ascending rank, each cell and the wide ones in that order: the indexes sorted
    // give the ranks in order. A probe within one cell has its indexes in order already; a
    // wider one may meet an index in several cells.
    std::vector<int32_t> at;
    for (int64_t row = r0; row <= r1; ++row)
        for (int64_t column = c0; column <= c1; ++column) {
            const std::vector<int32_t>& cell = cells_[size_t(row * columns_ + column)];
            at.insert(at.end(), cell.begin(), cell.end());
        }
    if (r1 > r0 || c1 > c0) {
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
    }
    const size_t cellsMet = at.size();
    at.insert(at.end(), wide_.begin(), wide_.end());
    std::inplace_merge(at.begin(), at.begin() + std::ptrdiff_t(cellsMet), at.end());
    for (const int32_t i : at)
        if (Meet(filed_[size_t(i)].bounds, probe)) ranks->push_back(filed_[size_t(i)].rank);
}

namespace {

// The objects a point can be found in, by the bounds of the outline it is tested against; and
// those a line can cross, by the bounds of their plan outline. An object the test always turns
// down is never the answer and is not filed.
std::vector<orvex::RankGrid::Filed> HoldingObjects(const SCENE* s) {
    std::vector<orvex::RankGrid::Filed> filed;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if ((o->state & kPickExcluded) || (o->kind != OBJTYPE_WALL && o->drawing3D == -1)) continue;
        RECT2D b{};
        if (SCENE2D_GetEntryPickBounds(&s->store2D, r, &b)) filed.push_back({r, b});
    }
    return filed;
}

std::vector<orvex::RankGrid::Filed> CrossedObjects(const SCENE* s) {
    std::vector<orvex::RankGrid::Filed> filed;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if ((o->state & kObjExcludedMask) || (o->flags2 & kAbsent2)) continue;
        if (o->kind != OBJTYPE_WALL && o->drawing3D == -1) continue;
        int32_t count = 0;
        const POINT2D* pts = s->UseObjectPlanPoints(r, &count);
        if (!pts || count < 2) continue;
        RECT2D b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
        for (int i = 1; i < count; ++i)
            b = RECT2D{std::min(b.xmin, pts[i].x), std::min(b.ymin, pts[i].y),
                       std::max(b.xmax, pts[i].x), std::max(b.ymax, pts[i].y)};
        filed.push_back({r, b});
    }
    return filed;
}

} // namespace

orvex::ObjectAtPointFinder::ObjectAtPointFinder(const SCENE* scene)
    : scene_(scene), holding_(HoldingObjects(scene)), crossing_(CrossedObjects(scene)) {}

int orvex::ObjectAtPointFinder::Find(const POINT3D* point, int excludedRank, int blockBit) const {
    if (!point) return -1;
    std::vector<int32_t> ranks;
    holding_.Meeting(RECT2D{point->x, point->y, point->x, point->y}, &ranks);
    for (const int32_t r : ranks)
        if (ObjectHoldsPoint3D(scene_, r, scene_->UseObject(r), point, excludedRank, blockBit))
            return r;
    return -1;
}

int orvex::ObjectAtPointFinder::NearestOutlineCrossing(const POINT3D* a, const POINT2D* b,
                                                       POINT3D* out, double maxDistance,
                                                       int excludedRank) const {
    if (!a || !b) return 0;
    double best = maxDistance;
    int found = 0;
    // A crossing nearer b than the distance lies on an outline within it (two units more for
    // the crossing's rounding): only the outlines whose bounds come that near are looked at.
    std::vector<int32_t> ranks;
    // (A distance that is no number bounds nothing: every outline is looked at.)
    const double reach = std::isnan(maxDistance) ? double(INT64_MAX) : std::ceil(maxDistance) + 2;
    if (reach > 0)
        crossing_.Meeting(RECT2D{Clamped(b->x - reach), Clamped(b->y - reach),
                                 Clamped(b->x + reach), Clamped(b->y + reach)},
                          &ranks);
    for (const int32_t r : ranks)
        CrossObjectOutline(scene_, r, scene_->UseObject(r), a, b, excludedRank, &best, &found,
                           out);
    return found;
}

void orvex::CrossObjectOutline(const SCENE* s, int r, const OBJECT* o, const POINT3D* a,
                               const POINT2D* b, int excludedRank, double* best, int* found,
                               POINT3D* out) {
    if ((o->state & kObjExcludedMask) || (o->flags2 & kAbsent2)) return;
    if (r == excludedRank) return;
    if (o->kind != OBJTYPE_WALL && o->drawing3D == -1) return;
    int32_t top = 0, bottom = 0;
    s->GetObjectTopBottom(r, &top, &bottom);
    if (a->z < bottom || a->z > top) return;
    int32_t count = 0;
    const POINT2D* pts = s->UseObjectPlanPoints(r, &count);
    if (!pts || count < 2) return;
    const POINT2D a2{a->x, a->y};
    for (int i = 0; i < count; ++i) {
        const POINT2D& e1 = pts[i == 0 ? count - 1 : i - 1];
        const POINT2D& e2 = pts[i];
        POINT2D x{};
        if (!x.IntersectLineWithSegment(&a2, b, &e1, &e2, 0)) continue;
        const double toB = x.GetDistanceTo(b);
        if (toB >= x.GetDistanceTo(&a2) || toB >= *best) continue;
        *best = toB;
        *found = 1;
        if (out) *out = POINT3D{x.x, x.y, a->z, 0};
    }
}

namespace {

// The bounds of the object's plan outline (its first outline, as the walls' searches read it);
// false when it has fewer than two points.
bool PlanBounds(const SCENE* s, int r, RECT2D* b) {
    int32_t count = 0;
    const POINT2D* pts = s->UseObjectPlanPoints(r, &count);
    if (!pts || count < 2) return false;
    b->SetFromPoints(pts, count);
    return true;
}

std::vector<orvex::RankGrid::Filed> FiledWalls(const SCENE* s) {
    std::vector<orvex::RankGrid::Filed> filed;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        RECT2D b{};
        if (o && o->kind == OBJTYPE_WALL && PlanBounds(s, r, &b)) filed.push_back({r, b});
    }
    return filed;
}

// The scene a laying runs on and its walls' filing, made when the first outline asks (one
// laying at a time).
struct OpenWallFiling {
    const SCENE* scene = nullptr;
    std::unique_ptr<orvex::WallFiling> filing;
};
OpenWallFiling g_openWallFiling;

} // namespace

orvex::WallFiling::WallFiling(const SCENE* scene)
    : scene_(scene), filedCount_(scene ? int32_t(scene->GetObjectNb()) : 0),
      walls_(scene ? FiledWalls(scene) : std::vector<RankGrid::Filed>{}), lookedTo_(filedCount_) {
    if (filedCount_ > 0) lastFiledId_ = scene->UseObject(filedCount_ - 1)->id;
}

bool orvex::WallFiling::StillFiled() const {
    if (filedCount_ == 0) return true;
    if (scene_->GetObjectNb() < filedCount_) return false;
    const OBJECT* last = scene_->UseObject(filedCount_ - 1);
    return last && last->id == lastFiledId_;
}

void orvex::WallFiling::Meeting(const RECT2D& bounds, std::vector<int32_t>* ranks) const {
    walls_.Meeting(bounds, ranks);
    const int32_t count = int32_t(scene_->GetObjectNb());
    if (lookedTo_ > filedCount_) {
        const OBJECT* last = lookedTo_ <= count ? scene_->UseObject(lookedTo_ - 1) : nullptr;
        if (!last || last->id != lastLookedId_) {
            lookedTo_ = filedCount_;
            lateWalls_.clear();
        }
    }
    for (; lookedTo_ < count; ++lookedTo_) {
        const OBJECT* o = scene_->UseObject(lookedTo_);
        if (o && o->kind == OBJTYPE_WALL) lateWalls_.push_back(lookedTo_);
        lastLookedId_ = o ? o->id : 0;
    }
    ranks->insert(ranks->end(), lateWalls_.begin(), lateWalls_.end());
}

orvex::WallsFiledWhileLaying::WallsFiledWhileLaying(const SCENE* scene) {
    if (!scene || g_openWallFiling.scene) return;
    g_openWallFiling.scene = scene;
    owns_ = true;
}

orvex::WallsFiledWhileLaying::~WallsFiledWhileLaying() {
    if (owns_) g_openWallFiling = OpenWallFiling{};
}

const orvex::WallFiling* orvex::FiledWallsOf(const SCENE* scene) {
    if (!scene || g_openWallFiling.scene != scene) return nullptr;
    if (!g_openWallFiling.filing || !g_openWallFiling.filing->StillFiled())
        g_openWallFiling.filing = std::make_unique<WallFiling>(scene);
    return g_openWallFiling.filing.get();
}

namespace orvex {

int GetNearestOutlineCrossing(const SCENE* scene, const POINT3D* a, const POINT2D* b, POINT3D* out,
                              double maxDistance, int excludedRank) {
    if (!a || !b) return 0;
    double best = maxDistance;
    int found = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r)
        orvex::CrossObjectOutline(scene, r, scene->UseObject(r), a, b, excludedRank, &best, &found,
                                  out);
    return found;
}

} // namespace orvex
