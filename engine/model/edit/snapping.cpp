// Snapping the pointer of a view to the points of the scene (object vertices, cursors, the
// room's corners, the grid, the scene paths), and how far selected sliding constituents may
// move. The handles and the dragged frame of a selection are drawn by the view
// (engine/model/view/selection_drawing.cpp).
//
// Everything here works in the 2D coordinates of the current view: plan coordinates in plan,
// the view plane in elevation and perspective. Outlines and vertices of the drawing entries
// come through the view queries.
#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/model/edit/snapping.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/snap_candidates.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_views.h"
#include "platform/gdi/dc.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Sources of the pointer snap.
constexpr uint16_t kSnapActive = 0x1;
constexpr uint16_t kSnapObjects = 0x2;
constexpr uint16_t kSnapRoom = 0x4;
constexpr uint16_t kSnapGrid = 0x8;
constexpr uint16_t kSnapCursor1 = 0x10;
constexpr uint16_t kSnapCursor2 = 0x20;
constexpr uint16_t kSnapPaths = 0x40;
constexpr uint16_t kSnapPointer = 0x1000;

// Component flag of a constituent that slides between the guide points of its parent.
constexpr uint16_t kCompSliding = 0x20;
// Scene option byte: the scene paths are shown (and snapped to).
constexpr uint8_t kOptionPathsShown = 0x1;
// Grid flag word: snapping to the grid is on.
constexpr int16_t kGridSnap = 0x1;
// Draw flag of a view that doubles its draw mode (the second form of elevation, perspective).

// A point far on the other side of p on each axis, so that anything found is nearer.
POINT2D FarFrom(const POINT2D& p) {
    return POINT2D{p.x >= 1 ? INT32_MIN : INT32_MAX, p.y >= 1 ? INT32_MIN : INT32_MAX};
}

int32_t FarFrom(int32_t v) {
    return v >= 1 ? INT32_MIN : INT32_MAX;
}

geom::Wide Squared2D(const POINT2D& a, const POINT2D& b) {
    const geom::Wide dx = geom::Wide(a.x) - b.x, dy = geom::Wide(a.y) - b.y;
    return dx * dx + dy * dy;
}

geom::Wide Squared3D(const POINT3D& a, const POINT3D& b) {
    const geom::Wide dx = geom::Wide(a.x) - b.x, dy = geom::Wide(a.y) - b.y,
                     dz = geom::Wide(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Whether a candidate is not farther from the pointer than the current best: a later source
// wins a tie.
bool NotFarther(const POINT2D& candidate, const POINT2D& pointer, const POINT2D& best) {
    return !PT27(&best, &pointer, &candidate);
}

bool Same(const POINT2D& a, const POINT2D& b) {
    return a.x == b.x && a.y == b.y;
}

double PlanLength(const POINT3D& v) {
    return std::hypot(double(v.x), double(v.y));
}

double Length(const POINT3D& v) {
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

POINT3D Minus(const POINT3D& a, const POINT3D& b) {
    return POINT3D{int32_t(int64_t(a.x) - b.x), int32_t(int64_t(a.y) - b.y),
                   int32_t(int64_t(a.z) - b.z), 0};
}

} // namespace

// ---- the pointer snap ----

namespace orvex {

int GetObjectsSynchroPoint(SCENE* scene, int mask, const POINT2D* point, POINT2D* out2D,
                           POINT3D* out3D, double* outAngle, int altitude, int tolerance,
                           int store) {
    if (!point) return 0;
    VIEWQUERIES& queries = ViewQueries();
    POINT2D best = FarFrom(*point);
    POINT3D best3D{};
    double bestAngle = 0.0;
    int found = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!IsSnapCandidate(o)) continue;
        if (mask != 0 && !(o->state & uint32_t(mask))) continue;
        if (store == 0) {
            // A 2D drawing snaps to any of its outlines, other objects to their first.
            double angle = 0.0;
            const int near = o->kind == OBJTYPE_DXF2D
                                 ? queries.GetEntryOutlinePointNear(&scene->store2D, r, point,
                                                                    &best, &angle, tolerance)
                                 : queries.GetEntryVertexNearPoint(&scene->store2D, r, point, &best,
                                                                   &angle, tolerance);
            if (!near) continue;
            best3D = POINT3D{best.x, best.y, altitude, 0};
            bestAngle = angle;
            found = 1;
            continue;
        }
        double angle = 0.0;
        POINT3D p3{};
        if (queries.GetEntry3DVertexNearPoint(&scene->store3D, r, point, &best, &p3, &angle,
                                              tolerance)) {
            best3D = p3;
            bestAngle = angle;
            found = 1;
        }
        if (store != 1) continue;
        // In elevation the vertices of faces seen edge-on stack up under the pointer: a
        // second look slightly outward from the object's middle finds the outer one.
        RECT2D rect{};
        if (!scene->store3D.GetEntries3DRect2D(r, 1, &rect, 0, 0)) continue;
        const double cx = (double(rect.xmin) + rect.xmax) / 2.0;
        const double cy = (double(rect.ymin) + rect.ymax) / 2.0;
        const int32_t half = tolerance / 2;
        const POINT2D moved{geom::Add(point->x, point->x < cx ? -int64_t(half) : int64_t(half)),
                            geom::Add(point->y, point->y < cy ? -int64_t(half) : int64_t(half))};
        POINT2D fresh = FarFrom(moved);
        if (queries.GetEntry3DVertexNearPoint(&scene->store3D, r, &moved, &fresh, &p3, &angle,
                                              tolerance)) {
            best = fresh;
            best3D = p3;
            bestAngle = angle;
            found = 1;
        }
    }
    // The far point goes out too: the cursors are then compared with it.
    if (out2D) *out2D = best;
    if (found) {
        if (out3D) *out3D = best3D;
        if (outAngle) *outAngle = bestAngle;
    }
    return found;
}

int GetSynchroPoint3D(SCENE* scene, const POINT2D* point, int32_t altitude, POINT2D* out2D,
                      POINT3D* out3D, double* outAngle, int32_t tolerance, uint16_t sources) {
    if (!point || !out2D || !out3D) return 0;
    double angleSink = 0.0;
    if (!outAngle) outAngle = &angleSink;
    const int view = scene->viewMode == 1 || scene->viewMode == 2 ? scene->viewMode : 0;
    auto from2D = [&](const POINT2D& p) { scene->Point3DFromPoint2D(out3D, &p, altitude); };

    // The active object's own vertices come first and end the search.
    if (sources & kSnapActive) {
        if (GetObjectsSynchroPoint(scene, kObjActive, point, out2D, out3D, outAngle, altitude,
                                   tolerance, view)) {
            if (view == 1) from2D(*out2D);
            return 1;
        }
    }

    // Then the cursors, when they are snap targets; one under the pointer is not.
    if (scene->options1 & kSceneCursorMode) {
        const std::pair<uint16_t, const CURSOR*> cursors[2] = {{kSnapCursor1, &scene->cursor1},
                                                               {kSnapCursor2, &scene->cursor2}};
        for (const auto& [bit, cursor] : cursors) {
            if (!(sources & bit)) continue;
            POINT2D seen{};
            ObservePoint3D(scene, &cursor->pos, 1, &seen);
            if (Same(seen, *point) || !PT26(&seen, point, tolerance)) continue;
            if (!NotFarther(seen, *point, *out2D)) continue;
            *out2D = seen;
            *out3D = cursor->pos;
            *outAngle = cursor->angleZ;
            if (view == 0) out3D->z = altitude;
            if (view == 1) from2D(seen);
            return 1;
        }
    }

    *out2D = POINT2D{INT32_MAX, INT32_MAX};
    *outAngle = 0.0;
    int found = 0;

    if (sources & kSnapObjects) {
        POINT2D p{};
        POINT3D p3{};
        double angle = 0.0;
        if (GetObjectsSynchroPoint(scene, 0, point, &p, &p3, &angle, altitude, tolerance, view) &&
            NotFarther(p, *point, *out2D)) {
            *out2D = p;
            *out3D = p3;
            *outAngle = angle;
            found = 1;
        }
    }

    const int32_t a = scene->extent[view][0] / 2, b = scene->extent[view][1] / 2;
    if (sources & kSnapRoom) {
        if (view != 2) {
            const POINT2D corners[4] = {{-a, -b}, {-a, b}, {a, b}, {a, -b}};
            const int i = PT29(corners, 4, point, tolerance);
            if (i >= 0 && NotFarther(corners[i], *point, *out2D)) {
                *out2D = corners[i];
                from2D(corners[i]);
                *outAngle = 0.0;
                found = 1;
            }
        } else {
            POINT3D box[8];
            PT39(box, 1, 1, 1, scene->room.x, scene->room.y, scene->room.z);
            for (POINT3D& c : box) {
                c.x = geom::Add(c.x, -int64_t(scene->room.x / 2));
                c.y = geom::Add(c.y, -int64_t(scene->room.y / 2));
            }
            POINT2D seen[8];
            ObservePoint3D(scene, box, 8, seen);
            const int i = PT29(seen, 8, point, tolerance);
            if (i >= 0 && NotFarther(seen[i], *point, *out2D)) {
                *out2D = seen[i];
                *out3D = box[i];
                *outAngle = 0.0;
                found = 1;
            }
        }
    }

    if (sources & kSnapGrid) {
        const int mode = GetDrawMode(scene);
        if ((mode == 0 || mode == 1) && (scene->grids[mode].flags & kGridSnap)) {
            // The grid's nodes count from the corner of the view's extent.
            const POINT2D moved{geom::Add(point->x, a), geom::Add(point->y, b)};
            const POINT2D step{scene->grids[mode].step[0], scene->grids[mode].step[1]};
            POINT2D node{};
            if (PTN13(&moved, &step, &node, tolerance)) {
                node = POINT2D{geom::Add(node.x, -int64_t(a)), geom::Add(node.y, -int64_t(b))};
                if (NotFarther(node, *point, *out2D)) {
                    *out2D = node;
                    // The given altitude, as for every other source.
                    from2D(node);
                    *outAngle = 0.0;
                    found = 1;
                }
            }
        }
    }

    if ((sources & kSnapPaths) && (scene->optionByte & kOptionPathsShown)) {
        // The path store numbers its views 0 plan, 1 perspective, 2 elevation.
        const int pathView = view == 1 ? 2 : view == 2 ? 1 : 0;
        POINT2D p{};
        POINT3D p3{};
        double angle = 0.0;
        if (scene->GetSynchroPathPoint3D(point, nullptr, nullptr, &p, &p3, &angle, tolerance,
                                         pathView) &&
            NotFarther(p, *point, *out2D)) {
            *out2D = p;
            *out3D = p3;
            *outAngle = angle;
            if (view == 1) from2D(p);
            found = 1;
        }
    }

    if ((sources & kSnapPointer) && view != 2) {
        if (!found) *out2D = *point;
        from2D(*out2D);
        return 1;
    }
    return found;
}

int GetNearestSyncPt(SCENE* scene, uint32_t mask, const POINT3D* point, POINT3D* out,
                     uint16_t inStore3D) {
    if (!point) return 0;
    VIEWQUERIES& queries = ViewQueries();
    scene->MarkSelectionAndShownDependants(int(mask), int(kObjTempMark));
    const POINT2D point2D{point->x, point->y};
    POINT3D best{FarFrom(point->x), FarFrom(point->y), inStore3D ? FarFrom(point->z) : point->z, 0};
    int found = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* o = scene->UseObject(r);
        if (!TakeMark(o) || !IsSnapCandidate(o)) continue;
        if (inStore3D) {
            POINT3D p{};
            if (!queries.GetEntry3DNearestPoint3D(&scene->store3D, r, point, &p)) continue;
            if (Squared3D(p, *point) >= Squared3D(best, *point)) continue;
            best = p;
        } else {
            POINT2D p{};
            if (!queries.GetEntryNearestVertex(&scene->store2D, r, &point2D, &p)) continue;
            const POINT2D best2D{best.x, best.y};
            if (Squared2D(p, point2D) >= Squared2D(best2D, point2D)) continue;
            best = POINT3D{p.x, p.y, point->z, 0};
        }
        found = 1;
    }
    if (found && out) *out = best;
    return found;
}

// ---- sliding constituents ----

int GetSelectionMoveSeg(SCENE* scene, uint32_t mask, POINT3D* back, POINT3D* forward) {
    auto isSlider = [](const OBJECT* o) { return (o->compFlags & kCompSliding) != 0; };
    POINT3D outBack{}, outForward{};
    int any = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* s = scene->UseObject(r);
        if (!(s->state & mask) || !isSlider(s)) continue;
        POINT3D ends[2]{};
        if (!scene->GetSlideEndPoints(r, ends)) continue;
        POINT3D sb = ends[0], sf = ends[1];

        // The neighbours sliding on the same parent shorten the way.
        const double angle = POINT3D_SegmentAngleXY(&sf, &sb);
        for (int k = 0; k < scene->GetObjectNb(); ++k) {
            const OBJECT* other = scene->UseObject(k);
            if (k == r || !isSlider(other) || other->parent != s->parent) continue;
            POINT2D g1{}, g2{};
            int edge = 0;
            if (!scene->FindSlidingGap(r, k, angle, &g1, &g2, &edge)) continue;
            const POINT3D gap{int32_t(int64_t(g2.x) - g1.x), int32_t(int64_t(g2.y) - g1.y), 0, 0};
            POINT3D& shortened = edge == 0 ? sf : sb;
            if (PlanLength(gap) < PlanLength(shortened)) {
                shortened.x = gap.x;
                shortened.y = gap.y;
            }
        }

        if (!any) {
            outBack = sb;
            outForward = sf;
            any = 1;
            continue;
        }
        const POINT3D outRange = Minus(outForward, outBack);
        const double outLength = Length(outRange);
        if (outLength < 1.0) continue;
        POINT3D range = Minus(sf, sb);
        const double length = Length(range);
        double cosine = 0.0;
        if (length >= 1.0) {
            cosine = (double(range.x) * outRange.x + double(range.y) * outRange.y +
                      double(range.z) * outRange.z) /
                     (length * outLength);
        }
        if (length < 1.0 || std::fabs(cosine) <= 0.999 || std::fabs(cosine) >= 1.001) {
            outBack = outForward = POINT3D{};
            continue;
        }
        if (cosine < 0) std::swap(sb, sf);
        if (Length(sb) < Length(outBack)) outBack = sb;
        if (Length(sf) < Length(outForward)) outForward = sf;
    }
    if (any) {
        if (back) *back = outBack;
        if (forward) *forward = outForward;
    }
    return any;
}

} // namespace orvex
