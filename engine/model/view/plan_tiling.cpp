// Tiles and mouldings of plan drawings: a tile drawing laid cell by cell over an area, and a
// profile drawing swept along a path as shaded strips.
#include "engine/geometry/geomath.h"
#include "engine/geometry/offset.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/block3d.h"
#include "engine/model/view/plan_blocks.h"
#include "engine/model/view/plan_tiling.h"
#include "engine/model/view/scene2d_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both builders draw their source once into a scratch store and then add the result to the last
// entry of the caller's store, so that entry must exist before the call. Tiling copies the
// finished drawing to each grid cell, cutting it only at the cells flagged for it. A moulding
// reads just the heights of its profile's primitives, turns them into offsets of the path, and
// joins two offset paths segment by segment into shaded strips. In both, an empty request returns
// 1 with nothing added, and a failure returns 0 without taking back what was already added.
constexpr double kPi = geom::kPi;

} // namespace

namespace orvex {

int BuildTiling2D(SCENE2D* store, const PLANDRAWING& from, int32_t x, int32_t y, int32_t tileWidth,
                  int32_t tileDepth, double angle, const POINT2D* area, int areaCount) try {
    if (from.set < 0 || from.drawing < 0 || tileWidth == 0 || tileDepth == 0) return 1;
    if (store->layer0.clusters.count <= 0) return 0;
    PLANDRAWING tileDrawing = from;
    tileDrawing.scale = UsableBlockScale(tileDrawing.scale);
    const double* scale = tileDrawing.scale;
    SCENE2DSCRATCH tile;
    if (!tile.store) return 0;
    int result = BuildEntry2D(tile.store, tileDrawing, -1, nullptr, 0, 0, tileWidth, tileDepth,
                              angle, nullptr, 0);
    if (result != 1) return result;
    if (scale) {
        // The drawing was built from the unscaled size and carries its scale itself, so only the
        // grid step is left to scale: a width of 200 at scale 0.5 steps by 100. Scaling before the
        // build would apply it twice.
        tileWidth = geom::Round(tileWidth * *scale);
        tileDepth = geom::Round(tileDepth * *scale);
    }
    if (!area || areaCount < 3) return 1;
    ScopedList cells(64, int(sizeof(POINT2D)));
    ScopedList cut(64, int(sizeof(int32_t)));
    const POINT2D origin{x, y};
    if (!POINT2D::Polygon_GetGridCells(area, areaCount, &origin, tileWidth, tileDepth, angle,
                                       &cells.l, &cut.l))
        return 0;
    const auto* at = static_cast<const POINT2D*>(cells.l.UseItems());
    const auto* cutFlags = static_cast<const int32_t*>(cut.l.UseItems());
    for (int k = 0; k < cells.l.count && result == 1; ++k) {
        // A cell without a flag counts as whole. Whole cells are passed without a polygon, so
        // their primitives are only moved, which spares the clipping; the tile was already built
        // at the grid's angle.
        const bool clip = cutFlags && k < cut.l.count && cutFlags[k];
        result = ClipEntriesToPolygon(tile.store, 0, 0, -1, store, at[k].x, at[k].y,
                                      clip ? area : nullptr, clip ? areaCount : 0);
    }
    return result;
} catch (...) {
    // Memory ran out on the way: what was added stays, the build fails.
    return 0;
}

int BuildMoulding2D(SCENE2D* store, const PLANDRAWING& from, const POINT2D* position,
                    const POINT2D* size, const double* angle, const POINT2D* path,
                    int pathCount) try {
    if (from.drawing < 0 || !path || pathCount <= 0) return 1;
    if (store->layer0.clusters.count <= 0) return 0;
    // The profile is drawn as a drawing of its own: it calls no listed sets.
    PLANDRAWING profileDrawing = from;
    profileDrawing.sets = nullptr;
    profileDrawing.setCount = 0;
    profileDrawing.scale = UsableBlockScale(profileDrawing.scale);
    const int8_t intensityOffset = from.intensityOffset;
    const uint32_t drawFlags = from.drawFlags;
    const POINT2D at = position ? *position : POINT2D{0, 0};
    const POINT2D sz = size ? *size : POINT2D{0, 0};
    const double turn = angle ? *angle : 0.0;
    const int n = pathCount;
    const bool planForm = (drawFlags & kBuild2DPlanStrip) != 0;

    std::vector<double> edges;
    std::vector<POINT2D> copy, offset, pathA, pathB;
    try {
        edges.resize(size_t(n));
        copy.assign(path, path + n);
        offset.resize(size_t(n));
        pathA.resize(size_t(n));
        pathB.resize(size_t(n));
    } catch (...) {
        return 0;
    }
    SCENE2DSCRATCH profile;
    if (!profile.store) return 0;

    // The plan strip: the profile's first primitive laid along the path at its own width.
    if (planForm) {
        // Taken from the path as given, before the copy may be rewritten: it decides the sign of
        // the offset below.
        const bool clockwise = POINT2D::Polygon_IsClockwise(path, n) != 0;
        if (!POINT2D::Polygon_IsClockwise(copy.data(), n)) PTN17(copy.data(), n, copy.data());
        if (!BuildEntry2D(profile.store, profileDrawing, 0, nullptr, at.x, at.y, sz.x, sz.y, turn,
                          nullptr, 0))
            return 0;
        if (profile.store->layer0.items.count > 0 && profile.store->points0.clusters.count > 0) {
            int32_t m = 0;
            const auto* q = static_cast<const POINT2D*>(profile.store->points0.UseCluster(0, &m));
            int32_t top = INT32_MIN;
            for (int k = 0; q && k < m; ++k)
                top = std::max(top, q[k].y);
            // The width is the distance from the line y = 0 down to the profile's highest point: a
            // top of -20 gives 20. A profile reaching above that line gives 0, and the strip
            // follows the path itself.
            const int32_t w = (q && m > 0 && top <= 0) ? geom::Neg(top) : 0;
            if (!POINT2D::Polygon_Offset(copy.data(), n, offset.data(),
                                         clockwise ? geom::Neg(w) : w))
                return 0;
            // The offset path replaces the points of primitive 0, which then goes to the caller's
            // store with its own attributes, moved by nothing and unclipped.
            if (!profile.store->points0.PutCluster(offset.data(), n, 0)) return 0;
            if (!ClipEntriesToPolygon(profile.store, 0, 0, 1, store, 0, 0)) return 0;
        }
    }

    // The directions of the path's edges, segment j using that of edge j - 1.
    POINT2D::Polygon_GetEdgeAngles(planForm ? copy.data() : path, n, edges.data());
    // The same scratch store serves the second build, so the first profile has to go before the
    // whole one is drawn.
    if (!profile.Reset()) return 0;
    // The strips' shading adds the intensity offset itself: the profile is built without it.
    PLANDRAWING unshaded = profileDrawing;
    unshaded.intensityOffset = 0;
    if (!BuildEntry2D(profile.store, unshaded, -1, nullptr, 0, 0, 1000, sz.y, turn, nullptr, 0))
        return 0;
    // The first primitive already lies along the path as the plan strip; left here, it would be
    // swept a second time.
    if (planForm) profile.store->RemoveEntryPrimitives0(0, 0, 1);

    INDEX entry{0, 0};
    profile.store->layer0.UseCluster(&entry, 0);
    // This pointer looks into the scratch store and stays good through the loop because the loop
    // writes only to the caller's store.
    const auto* prims = static_cast<const DRAWPRIM*>(profile.store->layer0.items.UseItems());
    // Segment j joins points j - 1 and j, so the path is not closed and a single point gives no
    // strip. With open ends, five points give segments 2 and 3 instead of 1 to 4; the outer points
    // still shape the offset corners.
    int first = 1, last = n - 1;
    if ((drawFlags & kBuild2DOpenEnds) && n > 3) {
        first = 2;
        last = n - 2;
    }
    for (int k = 0; k < entry.count; ++k) {
        const DRAWPRIM& pr = prims[entry.first + k];
        if (pr.type != primkind::kPolygon && pr.type != primkind::kPolyline) continue;
        int32_t m = 0;
        const auto* q =
            static_cast<const POINT2D*>(profile.store->points0.UseCluster(entry.first + k, &m));
        if (!q || m <= 0) continue;
        int32_t ymin = q[0].y, ymax = q[0].y;
        for (int i = 1; i < m; ++i) {
            ymin = std::min(ymin, q[i].y);
            ymax = std::max(ymax, q[i].y);
        }
        // Heights become distances from the path: a primitive spanning y from -40 to -10 lies
        // between the offsets 40 and 10.
        if (!POINT2D::Polygon_Offset(path, n, pathA.data(), geom::Neg(ymin)) ||
            !POINT2D::Polygon_Offset(path, n, pathB.data(), geom::Neg(ymax)))
            return 0;
        const bool line =
            pr.type == primkind::kPolyline || (k == entry.count - 1 && !(pr.flags & 0x40));
        for (int j = first; j <= last; ++j) {
            DRAWPRIM d = pr;
            // Strips carry no outline, otherwise the joints between neighbouring segments would
            // show as lines.
            d.flags = int16_t(d.flags | 0x40);
            const double a = edges[size_t(j - 1)];
            double shade;
            // An odd intensity is kept whatever the direction; an even one is scaled by a factor
            // from -1 to 1. An intensity of 40 on an edge at angle 0 gives t = 144 degrees, a
            // factor of -0.6 and a shade of -24.
            if (pr.intensity & 1) {
                shade = double(pr.intensity) + intensityOffset;
            } else {
                // Lightest facing 216 degrees, darkest facing 36.
                double t = a + 2 * kPi - kPi / 5;
                while (t > kPi)
                    t -= 2 * kPi;
                t = kPi - std::fabs(t);
                const double q2 = (kPi / 2 - t) * 2 / kPi;
                shade = pr.intensity * q2 + intensityOffset;
            }
            // Clamped before the cast, as a sum such as 150 would wrap to a negative int8_t.
            d.intensity = int8_t(std::clamp(geom::Round(shade), -100, 100));
            bool mark = (drawFlags & kBuild2DMarkStrips) != 0;
            if (!(drawFlags & kBuild2DMarkAsGiven)) {
                const bool steep =
                    (a > kPi / 4 && a < 3 * kPi / 4) || (a > -3 * kPi / 4 && a < -kPi / 4);
                // Edges within 45 degrees of the horizontal take the opposite mark to steep ones,
                // so the two directions differ.
                if (!steep) mark = !mark;
            }
            d.flags = int16_t(mark ? (d.flags | 0x200) : (d.flags & ~0x200));
            if (pr.type == primkind::kPolygon) {
                // Out along one offset path and back along the other, so that the ring does not
                // cross itself.
                const POINT2D quad[4] = {pathA[size_t(j - 1)], pathA[size_t(j)], pathB[size_t(j)],
                                         pathB[size_t(j - 1)]};
                if (!store->AddLastEntryPrimitive(&d, quad, 4)) return 0;
            }
            if (line) {
                // The edge line keeps the strip's shade and mark but drops the 0x40 bit, which
                // would suppress it.
                DRAWPRIM l = d;
                l.type = 1;
                l.flags = int16_t(l.flags & ~0x40);
                const POINT2D seg[2] = {pathB[size_t(j)], pathB[size_t(j - 1)]};
                if (!store->AddLastEntryPrimitive(&l, seg, 2)) return 0;
            }
        }
    }
    return 1;
} catch (...) {
    // Memory ran out on the way: what was added stays, the build fails.
    return 0;
}

} // namespace orvex
