#include "engine/model/scene/wall_facing.h"

#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"

#include <cmath>

namespace orvex {

namespace {

constexpr uint32_t kWallGoneStates = 0x41a6000;

bool IsStandingWall(const OBJECT* o) {
    return o && o->kind == OBJTYPE_WALL && !(o->state & (kWallGoneStates | kObjDeleted)) &&
           !(o->flags2 & (kObj2Absent | kObj2AbsentUnder));
}

// A wall's reference line: its put position, its direction along its length (u) and across
// toward its thickness (n), its thickness; false for a wall of no size.
struct WallLine {
    POINT3D at{};
    double ux = 0, uy = 0, nx = 0, ny = 0;
    int32_t thickness = 0;

    bool Of(OBJECT* wall) {
        double angle = 0;
        wall->GetPutPos(0, &at, &angle);
        thickness = wall->ObjectToSceneUnit(wall->size.y);
        const int32_t length = wall->ObjectToSceneUnit(wall->size.x);
        if (thickness <= 0 || length <= 0) return false;
        POINT2D f[4];
        POINT2D::Tab_SetRotatedRect(f, at.x, at.y, length, thickness, 0, 0, angle);
        ux = std::cos(angle);
        uy = std::sin(angle);
        nx = (double(f[1].x) - f[0].x) / thickness;
        ny = (double(f[1].y) - f[0].y) / thickness;
        return true;
    }
};

} // namespace

bool RoomBehindWall(const SCENE* scene, int rank) {
    OBJECT* wall = scene ? scene->UseObject(rank) : nullptr;
    if (!IsStandingWall(wall)) return false;
    WallLine line;
    if (!line.Of(wall)) return false;
    const POINT3D& at = line.at;
    const double nx = line.nx, ny = line.ny;
    const int32_t thickness = line.thickness;
    // How far a point lies on the thickness's side of the wall's middle line.
    const double middle = thickness / 2.0;
    auto behind = [&](double x, double y) { return (x - at.x) * nx + (y - at.y) * ny - middle; };

    // The room's box is centred on the plan's origin.
    const double side = behind(0, 0);
    if (std::fabs(side) <= middle) return false;
    return side > 0;
}

void MoveFrameToWallsOtherFace(POINT3D* frame, int thickness, int margin) {
    if (!frame) return;
    const double dx = double(frame[0].x) - frame[2].x, dy = double(frame[0].y) - frame[2].y;
    const double depth = std::hypot(dx, dy);
    if (depth < 1) return;
    auto point = [](double x, double y, double z) {
        return POINT3D{geom::Clamp32(std::llround(x)), geom::Clamp32(std::llround(y)),
                       geom::Clamp32(std::llround(z)), 0};
    };
    // From the start of the near edge back to the wall, then across the wall to its other face,
    // as far into the wall as the frame reached into it.
    const double across = double(thickness) - 2.0 * margin;
    const double bx = double(frame[1].x) - dx - dx / depth * across;
    const double by = double(frame[1].y) - dy - dy / depth * across;
    const POINT3D p0 = frame[0], p1 = frame[1], p2 = frame[2], p3 = frame[3];
    frame[2] = point(bx, by, p2.z);
    frame[0] = point(bx - dx, by - dy, p0.z);
    frame[1] = point(double(frame[0].x) + (double(p0.x) - p1.x),
                     double(frame[0].y) + (double(p0.y) - p1.y), p1.z);
    frame[3] = point(double(frame[0].x) + (double(p3.x) - p0.x),
                     double(frame[0].y) + (double(p3.y) - p0.y), p3.z);
}

int WallFrontZone(const SCENE* scene, int rank, OBJECTZONE* zone, int32_t depth) {
    // How far the zone reaches past the wall's ends and into its face.
    constexpr int32_t kMargin = 20;
    OBJECT* wall = scene ? scene->UseObject(rank) : nullptr;
    if (!wall || !zone) return 0;
    if (!RoomBehindWall(scene, rank)) return wall->GetFrontZone2D(zone, depth, kMargin, kMargin);
    // Laid the other way round, the wall has its front outside the room: the zone is taken on
    // the face of its thickness.
    POINT3D f[4];
    if (!wall->GetFrontFrame3D(f, 0, depth, kMargin, kMargin)) return 0;
    MoveFrameToWallsOtherFace(f, wall->ObjectToSceneUnit(wall->size.y), kMargin);
    SetZoneFromFrontFrame(zone, f);
    return 1;
}

bool WallOtherFaceSpan(SCENE* scene, int rank, double* from, double* to) {
    OBJECT* wall = scene ? scene->UseObject(rank) : nullptr;
    if (!wall || wall->kind != OBJTYPE_WALL) return false;
    WallLine line;
    if (!line.Of(wall)) return false;
    const POINT3D& at = line.at;
    const double ux = line.ux, uy = line.uy, nx = line.nx, ny = line.ny;
    const int32_t thickness = line.thickness;
    int32_t count = 0;
    const POINT2D* outline = scene->UseObjectPlanPoints(rank, &count);
    bool any = false;
    for (int k = 0; outline && k < count; ++k) {
        const double x = double(outline[k].x) - at.x, y = double(outline[k].y) - at.y;
        if (std::fabs(x * nx + y * ny - thickness) > 2) continue;
        const double along = x * ux + y * uy;
        if (!any || along < *from) *from = along;
        if (!any || along > *to) *to = along;
        any = true;
    }
    if (!any) return false;
    // A wall that meets this face at one of its ends, joined or merely laid across it, stops
    // the face where it starts: the stretch runs between the inside corners.
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* other = scene->UseObject(r);
        if (r == rank || !IsStandingWall(other)) continue;
        POINT2D g[4];
        other->GetFootprint2D(g);
        double lo = 0, hi = 0;
        bool crosses = false;
        for (int k = 0; k < 4; ++k) {
            const POINT2D& a = g[k];
            const POINT2D& b = g[(k + 1) % 4];
            const double ax = double(a.x) - at.x, ay = double(a.y) - at.y;
            const double bx = double(b.x) - at.x, by = double(b.y) - at.y;
            const double da = ax * nx + ay * ny - thickness, db = bx * nx + by * ny - thickness;
            if ((da > 0 && db > 0) || (da < 0 && db < 0) || da == db) continue;
            const double t = da / (da - db);
            const double along = (ax + (bx - ax) * t) * ux + (ay + (by - ay) * t) * uy;
            if (!crosses || along < lo) lo = along;
            if (!crosses || along > hi) hi = along;
            crosses = true;
        }
        if (!crosses) continue;
        if (lo <= *from + 1 && hi > *from) *from = hi;
        if (hi >= *to - 1 && lo < *to) *to = lo;
    }
    return *to > *from;
}

} // namespace orvex
