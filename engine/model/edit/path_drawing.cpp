// Drawing the scene's working paths and their selected points on a device, and the selection
// of path points that redraws them as it goes (the path store itself is
// engine/model/scene/scene_paths.cpp).
#include "engine/base/list.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/path_combine.h"
#include "engine/model/edit/path_drawing.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/model/scene/scene_paths_internal.h"
#include "engine/model/scene/observerpoints.h"

using namespace orvex::scene_paths;

namespace orvex {

// Point -2 asks for the point after the first selected one and -3 for the one before it. Both are
// worked out before the selection is cleared, since they start from it. Without additive the
// earlier selection goes first, so an out-of-range point just deselects.
int SelPathPoint(SCENE* scene, int32_t path, int32_t point, int additive, int style, HDC dc) {
    path = Resolve(scene, path);
    int32_t n = 0;
    const POINT3D* p = scene->UsePath(path, &n);
    if (point == -2 || point == -3) {
        const int32_t sel = scene->GetPathFirstSelectedPoint(path);
        const bool looped = Looped(p, n);
        if (sel < 0 || (looped ? n < 3 : n < 2)) {
            point = sel;
        } else if (point == -2) {
            // A loop stores its closing vertex twice, so stepping skips the duplicate: with 5
            // entries, the next after 4 is 1 and the previous before 0 is 3. An open path wraps
            // from end to end.
            point = sel + 1 < n ? sel + 1 : (looped ? 1 : 0);
        } else {
            point = sel > 0 ? sel - 1 : (looped ? n - 2 : n - 1);
        }
        if (point < 0) point = -1;
    }
    int result = additive;
    if (!additive) {
        // The marks are XOR, so drawing them again erases them. This must come before the flags
        // are cleared, because DrawPathSel finds the marks by those flags.
        DrawPathSel(scene, -1, -1, style, dc);
        scene->PathPointSetFlags(-1, -1, 0, kPathPointSelected);
        result = scene->NbPath();
    }
    if (point == -1) return result;
    if (point < 0 || point >= n) return result;
    // Given a point number, DrawPathSel ignores the point's own flag, so the same call draws a new
    // mark or erases an old one after the toggle.
    scene->SelPointInPath(path, point, scene->IsPathPointSelected(path, point) ? 0 : 1);
    DrawPathSel(scene, path, point, style, dc);
    return scene->NbPath();
}

int SelPointPathInRect2D(SCENE* scene, int32_t path, const RECT2D* rect, int additive, int style,
                         HDC dc) {
    if (!additive) {
        DrawPathSel(scene, -1, -1, style, dc);
        scene->PathPointSetFlags(-1, -1, 0, kPathPointSelected);
    }
    // The marks are erased with the old selection and drawn again with the new one, so points that
    // stay selected end up marked once.
    DrawPathSel(scene, path, -1, style, dc);
    const int count = scene->SelPointPathInRect2D(path, rect, 1, 0);
    DrawPathSel(scene, path, -1, style, dc);
    return count;
}

int DrawPathSel(SCENE* scene, int32_t path, int32_t point, int style, HDC dc) {
    OBSERVER* o = ViewObserver(scene);
    int first = 0, last = -1;
    Range(scene, path, &first, &last);
    for (int k = first; k <= last; ++k) {
        int32_t n = 0;
        const POINT3D* p = scene->UsePath(k, &n);
        for (int i = 0; p && i < n; ++i) {
            if (point == -1 ? !(p[i].GetProps() & kPathPointSelected) : i != point) continue;
            bool repeat = false;
            // Coincident points, such as both ends of a loop, would XOR the same mark twice and
            // erase it, so a point is skipped when an earlier selected one lies there.
            for (int j = 0; j < i && !repeat; ++j)
                repeat = (p[j].GetProps() & kPathPointSelected) && SamePoint(p[j], p[i]);
            if (!repeat) PT33(p + i, 1, o, dc, style | 8);
        }
    }
    return scene->NbPath();
}

int DrawPath(SCENE* scene, int32_t path, int style, int32_t offset, HDC dc) {
    OBSERVER* o = ViewObserver(scene);
    int first = 0, last = -1;
    Range(scene, path, &first, &last);
    for (int k = last; k >= first; --k) {
        int32_t n = 0;
        const POINT3D* p = scene->UsePath(k, &n);
        if (!p || n <= 0) continue;
        TLIST<POINT3D> drawn;
        drawn.Create(64);
        if (offset == 0) {
            int s = style | 0x510;
            if (scene->viewMode != 2) s |= 0x200;
            if (POINT3D::Path_ExpandArcs(p, n, &drawn, 1, 0))
                PT34(static_cast<POINT3D*>(drawn.UseItem(0)), drawn.count, o, dc, s);
            DrawPathSel(scene, k, -1, style, dc);
        } else {
            // The band is built on the path itself, drawn, and the path put back as it was.
            drawn.AddItems(p, n);
            if (BuildPolygonFromPath(scene, k, -offset)) {
                int32_t m = 0;
                const POINT3D* band = scene->UsePath(k, &m);
                PT34(band, m, o, dc, style | 0x800);
                scene->SetPathPoints(k, static_cast<const POINT3D*>(drawn.UseItem(0)), drawn.count);
            } else {
                // Without a band the saved points are drawn as they are.
                PT34(static_cast<POINT3D*>(drawn.UseItem(0)), drawn.count, o, dc, style | 0x800);
            }
        }
        drawn.Destroy();
    }
    return scene->NbPath();
}

} // namespace orvex
