// Dimensioning a selection: the dimension command on the objects of a mask, each measured in
// the current view (in plan by its automatic dimensions or its path's segments, in elevation by
// the box it is drawn in), apart from what a wall's chains measure already.
#include "engine/base/list.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/auto_dimensions_internal.h"
#include "engine/model/edit/elevation_dimensions.h"
#include "engine/model/edit/selection_dimensions.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace orvex::auto_dimensions;

namespace {

// Layer given to each dimension object built in this file, in plan and in elevation alike.
constexpr uint8_t kDimensionLayer = 5;

} // namespace

namespace orvex {

// Dispatches on the view mode: 0 goes to CotePlanSelection, 1 to UpdateElevationDimensions, and
// another mode dimensions nothing and returns 0. The elevation branch of CotePlanSelection
// therefore serves only callers that reach that function directly.
int CoteSelection(SCENE* scene, uint32_t mask) {
    if (scene->viewMode == 0) return CotePlanSelection(scene, int(mask));
    if (scene->viewMode == 1) return UpdateElevationDimensions(scene, int(mask), 0);
    return 0;
}

// Returns the number of dimensions made, or -1 on failure. Dimensions added before a failure are
// not taken out again here, so -1 does not mean that the scene is unchanged.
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
    // Read once, before anything is added, so the loops cover only the ranks that existed at the
    // start.
    const int count = scene->GetObjectNb();
    auto hasSegments = [&](int r) {
        CoteList segments;
        int n = 0;
        ViewQueries().GetEntry3DCotePoints(&scene->store3D, r, scene->viewMode == 1 ? 1 : 0,
                                           nullptr, &segments.list, nullptr, nullptr, &n);
        return segments.list.count > 0;
    };

    // Settled over the whole selection before the main loop, because a single priced object found
    // in the list changes how every other selected object is filtered further down.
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
        // Sharing one bit with the mask is enough to be selected, but an excluded state overrides
        // the selection.
        if (!(o->state & m) || (o->state & kObjExcludedMask)) continue;
        if (scene->viewMode == 0) {
            if ((o->state & kObjCatalogued) && !o->IsCataloguedAndWith2D()) continue;
            // An opening is left out only when its host wall is selected too; with the wall
            // unselected it goes on to the tests below. The host is an order, not a rank, hence
            // the lookup by order.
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
                // The vertices are copied so that the list can be released before the several
                // exits of the segment loop. An empty or single-point path passes the flatness
                // test and simply yields no segment.
                std::vector<POINT3D> pts(size_t(path.count));
                for (int i = 0; i < path.count; ++i)
                    std::memcpy(&pts[size_t(i)], path.UseItem(i), sizeof(POINT3D));
                path.Destroy();
                bool flat = true;
                for (const POINT3D& p : pts)
                    flat = flat && p.z == pts.front().z;
                // A path whose heights differ at all is skipped without counting as a failure.
                if (!flat) continue;
                // Consecutive vertices are paired, so 4 points give 3 segments; nothing here joins
                // the last point back to the first.
                for (size_t i = 0; i + 1 < pts.size(); ++i) {
                    POINT3D a = pts[i], b = pts[i + 1];
                    // Fetched again by rank on each pass, since the previous pass may have added a
                    // dimension to the scene and the old pointer should not be relied on.
                    o = scene->UseObject(r);
                    int32_t extraDepth = 0;
                    // A linear object is measured between the ends of its drawn axis, which
                    // replace the path vertices. Its own depth, in scene units, is added to the
                    // dimension's depth once the two points have set it up.
                    if (kind == OBJTYPE_LINEAR) {
                        if (!ViewQueries().GetEntryAxisExtent(&scene->store2D, r, int(i), &a, &b))
                            continue;
                        a.z = b.z = 0;
                        extraDepth = o->ObjectToSceneUnit(o->size.y);
                    } else if (PlanDistance2(a, b) <
                               int64_t(kShortestPlanSegment) * kShortestPlanSegment) {
                        // Squared lengths are compared, in 64 bits, so no root is needed; a
                        // segment exactly at the limit is kept.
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
                        // Leaves only the segment loop; the outer loop then stops because its
                        // condition tests result.
                        result = -1;
                        break;
                    }
                    ++made;
                }
                continue;
            }
            if (kind > OBJTYPE_RECESS && kind != OBJTYPE_WALL) continue;
            // Once a priced object was found, anything but a wall needs dimension segments of its
            // own in the 3D store to be measured.
            if (pricedInEstimate && kind != OBJTYPE_WALL && !hasSegments(r)) continue;
            const int updated = UpdateObjectAutomaticDimensions(scene, r, -1, 0);
            made += updated;
            // When no automatic dimension results, the object gets one dimension along its width
            // instead, at its position and angle.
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
            // Standard objects take the opposite side: one without the reversed flag gets a
            // reversed dimension, and one with it gets a plain one.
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
            // The rectangle is shifted by the frame's centre before conversion to scene points.
            // With xmin -50, xmax 150 and cx 200, x runs from 150 to 350, and the length stays
            // 200.
            const ElevationFrame frame(scene->store3D.elevation);
            const int32_t cx = frame.cx, cy = frame.cy;
            const int32_t x0 = rect.xmin + cx, x1 = rect.xmax + cx;
            const int32_t y0 = rect.ymin + cy, y1 = rect.ymax + cy;
            // Three corners describe two edges that share the middle one: the first runs along x
            // at y0, the second along y at x1.
            POINT3D corners[3];
            ElevationPosToPoint3D(scene, &corners[0], x0, y0);
            ElevationPosToPoint3D(scene, &corners[1], x1, y0);
            ElevationPosToPoint3D(scene, &corners[2], x1, y1);
            const int32_t lengths[2] = {x1 - x0, y1 - y0};
            for (int e = 0; e < 2; ++e) {
                // Each edge is judged alone: with an arrow size of 10, a box of 200 by 8 gets only
                // its horizontal dimension.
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
    // Failures inside the loop break rather than return, so that the zones are released here on
    // every path.
    zones.Destroy();
    return result < 0 ? -1 : made;
}

} // namespace orvex
