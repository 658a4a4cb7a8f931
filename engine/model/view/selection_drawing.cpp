// The marks of a selection in a view: the handles of the selected and the active objects, and
// the frame of a selection being dragged (outlines in plan and elevation, boxes or part edges
// in perspective), moved and turned as the drag goes.
//
// Everything here works in the 2D coordinates of the current view. Outlines of the drawing
// entries come through the view queries.
#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/geometry/scratch_lists.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/snap_candidates.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/view/selection_drawing.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Above this many objects a dragged frame shows the selected objects without their dependants.
constexpr int kFrameWithDependantsMax = 100;
// An entry with more primitives than this shows only its first outline in a frame.
constexpr int kFrameAllOutlinesMax = 50;

// Handle size in device pixels of the active object's handles, of any other's.
constexpr int kActiveHandlePixels = 10;
constexpr int kHandlePixels = 1;
// Mark styles: filled handles, doubled (hollow) handles.
constexpr int kMarkFilled = 8;
constexpr int kMarkHollow = 16;
constexpr int kSnapPointsGrowStep = 39;
// Constituent flag: shown and picked on its own.
constexpr uint16_t kCompStandAlone = 0x1;

// Marks the objects of a mask with the temporary mark 0x10000, without their dependants.
void MarkMaskOnly(SCENE* s, uint32_t mask) {
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (o->state & mask) o->state |= kObjTempMark;
    }
}

} // namespace

namespace orvex {

// The points a dragged object snaps by in the current view: the corners of its rectangle with
// its constituents for a group (or an object drawn only through them), else its entry's
// vertices in plan or in 3D.
int GetObjectSnapPoints(SCENE* scene, int rank, int32_t dx, int32_t dy, LIST* out) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !out || out->itemSize != int(sizeof(POINT2D))) return 0;
    if (o->parent != -1 && scene->UseObjectParent(o) && !(o->compFlags & kCompStandAlone)) return 0;
    const int before = out->count;
    const bool noOwnDrawing = (scene->viewMode == 0 && !o->IsCataloguedAndWith2D()) ||
                              (scene->viewMode == 2 && !o->IsCataloguedAndWith3D());
    if (o->kind == OBJTYPE_GROUP || ((o->state & kObjHasConstituents) && noOwnDrawing)) {
        // The rectangle of the object with its constituents.
        ScratchList ranks(int(sizeof(int32_t)));
        scene->CollectDependants(o->order, 1, &ranks);
        RECT2D all{};
        bool any = false;
        std::vector<int32_t> members{rank};
        for (int k = 0; k < ranks.count; ++k)
            members.push_back(*static_cast<const int32_t*>(ranks.UseItem(k)));
        for (const int32_t r : members) {
            RECT2D one{};
            if (!scene->GetObjectRect2DInView(r, &one, scene->viewMode) || one.xmin > one.xmax)
                continue;
            if (!any)
                all = one;
            else
                all.Union(&all, &one);
            any = true;
        }
        if (!any) return 0;
        const POINT2D ring[4] = {
            {all.xmin, all.ymin}, {all.xmax, all.ymin}, {all.xmax, all.ymax}, {all.xmin, all.ymax}};
        for (const POINT2D& p : ring)
            out->AddItemUnic(&p);
        return out->count - before;
    }
    if (scene->viewMode == 0)
        return ViewQueries().AddEntryVerticesUnic(&scene->store2D, rank, out, dx, dy);
    return ViewQueries().AddEntry3DVerticesUnic(&scene->store3D, rank, out, dx, dy);
}

// ---- handles ----

int AppendSelectionSnapPoints(SCENE* scene, int mask, LIST* points, int dx, int dy) {
    if (!points || points->itemSize != int(sizeof(POINT2D))) return 0;
    const int before = points->count;
    for (int r = 0; r < scene->GetObjectNb(); ++r)
        if (scene->UseObject(r)->state & uint32_t(mask))
            GetObjectSnapPoints(scene, r, dx, dy, points);
    return points->count - before;
}

int GetSelectionMarkPoints(SCENE* scene, int mask, LIST* points, HDC dc) {
    // The handle size: a number of device pixels in logical units of the DC.
    const int pixels = (mask & int(kObjActive)) ? kActiveHandlePixels : kHandlePixels;
    POINT ends[2] = {{0, 0}, {pixels, 0}};
    if (!DPtoLP(dc, ends, 2)) return 0;
    const int size = int(std::min<int64_t>(std::llabs(int64_t(ends[1].x) - ends[0].x), INT_MAX));
    return AppendSelectionSnapPoints(scene, mask, points, size, size);
}

int DrawSelection(SCENE* scene, uint32_t mask, HDC dc) {
    LIST points;
    points.Create(kSnapPointsGrowStep, int(sizeof(POINT2D)));
    GetSelectionMarkPoints(scene, int(mask), &points, dc);
    const int n = points.count;
    const auto* p = static_cast<const POINT2D*>(points.UseItems());
    if (p && n > 0) {
        if (mask & kObjSelected) POINT2D_DrawMark(p, n, nullptr, dc, kMarkFilled);
        if (mask & kObjActive) POINT2D_DrawMark(p, n, nullptr, dc, kMarkHollow);
    }
    points.Destroy();
    return n;
}

// ---- the frame of a dragged selection ----

int GetSelectionFrameSegments(SCENE* scene, int mask, double angle, LIST* segments2D,
                              LIST* segments3D) {
    if (segments2D && segments2D->itemSize != int(sizeof(SEGMENT2D))) return 0;
    if (segments3D && segments3D->itemSize != int(sizeof(SEGMENT3D))) return 0;
    VIEWQUERIES& queries = ViewQueries();
    const uint32_t bits = uint32_t(mask);
    int selected = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r)
        if (scene->UseObject(r)->state & bits) ++selected;
    if (selected <= kFrameWithDependantsMax)
        scene->MarkSelectionAndShownDependants(mask, int(kObjTempMark));
    else
        MarkMaskOnly(scene, bits);

    const int view = scene->viewMode == 1 || scene->viewMode == 2 ? scene->viewMode : 0;
    int added = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* o = scene->UseObject(r);
        if (!TakeMark(o) || !IsSnapCandidate(o)) continue;
        if (o->state & kObjCatalogued) {
            if (view == 0 && !o->IsCataloguedAndWith2D()) continue;
            if (view != 0 && !o->IsCataloguedAndWith3D()) continue;
        }
        if (o->kind == OBJTYPE_LINEARDIMENSION && !(o->state & bits)) continue;

        if (view == 0) {
            if (!segments2D) continue;
            int outlines = 1;
            if (selected == 1) {
                int32_t primitives = 0;
                scene->store2D.layer0.UseCluster(r, &primitives);
                if (primitives <= kFrameAllOutlinesMax) outlines = kFrameAllOutlinesMax;
            }
            const int n = queries.GetEntriesOutlines(&scene->store2D, r, 1, outlines, segments2D);
            if (n > 0) added += n;
        } else if (view == 1) {
            if (!segments2D) continue;
            const int before = segments2D->count;
            if (o->kind == OBJTYPE_TILE || angle != 0.0) {
                int32_t first = 0, total = 0;
                if (scene->store3D.GetEntry3DSpan(r, 1, &first, &total) && total > 0)
                    queries.GetEntriesOutlines(&scene->store3D, first, total, 1, segments2D);
            } else {
                queries.AddEntry3DOutlineEdges(&scene->store3D, r, segments2D);
            }
            added += segments2D->count - before;
        } else {
            if (!segments3D) continue;
            const int before = segments3D->count;
            if (o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_PLANARTICLE ||
                o->kind == OBJTYPE_LINEAR || o->kind == OBJTYPE_TILE) {
                queries.AddEntry3DEdges3D(&scene->store3D, r, segments3D);
            } else {
                POINT3D size{o->ObjectToSceneUnit(o->size.x), o->ObjectToSceneUnit(o->size.y),
                             o->ObjectToSceneUnit(o->size.z), 0};
                if (o->altitudeType == ALTITUDETYPE_UNDER) size.z = -size.z;
                if (o->state & kObjReversed) size.y = -size.y;
                POINT3D_AddBoxEdgesToSegmentList(
                    segments3D, &size, o->pos.x, o->pos.y, o->pos.z, o->angle, o->angleX, o->angleY,
                    kBoxWireDiagonals | kBoxWireFootprint, &scene->store3D.perspective);
            }
            added += segments3D->count - before;
        }
    }
    return added;
}

int GetSelectionFrameSegments2D(SCENE* scene, uint32_t mask, int32_t dx, int32_t dy, int32_t dz,
                                int32_t cx, int32_t cy, double angle, LIST* segments2D) {
    if (!segments2D || segments2D->itemSize != int(sizeof(SEGMENT2D))) return 0;
    LIST flat, space;
    flat.Create(32, int(sizeof(SEGMENT2D)));
    space.Create(32, int(sizeof(SEGMENT3D)));
    GetSelectionFrameSegments(scene, int(mask), angle, &flat, &space);
    int ok = 1;
    if (scene->viewMode == 2) {
        ok = POINT3D_ProjectSegmentList(&space, &flat, dx, dy, dz, cx, cy, angle,
                                        &scene->store3D.perspective);
    } else {
        POINT2D_MoveSegmentList(&flat, dx, dy, cx, cy, angle);
    }
    const int n = flat.count;
    if (ok && n > 0 && !segments2D->AddItems(flat.UseItems(), n)) ok = 0;
    flat.Destroy();
    space.Destroy();
    return ok ? n : 0;
}

int DrawSelectionFrame(SCENE* scene, uint32_t mask, int32_t dx, int32_t dy, int32_t dz, int32_t cx,
                       int32_t cy, double angle, HDC dc) {
    LIST segments;
    segments.Create(32, int(sizeof(SEGMENT2D)));
    const int n = GetSelectionFrameSegments2D(scene, mask, dx, dy, dz, cx, cy, angle, &segments);
    if (n > 0) POINT2D_DrawSegmentList(&segments, dc);
    segments.Destroy();
    return n;
}

} // namespace orvex
