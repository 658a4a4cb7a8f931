#include "engine/model/scene/wall_facing.h"

#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/wall_chain.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// A wall's reference line from its start (its put position) to its end, and its thickness.
struct WallRun {
    int rank = -1;
    double ax = 0, ay = 0, bx = 0, by = 0;
    double length = 0;
    int32_t thickness = 0;
};

bool RunOf(OBJECT* wall, int rank, WallRun* run) {
    WallLine line;
    if (!line.Of(wall)) return false;
    const double length = wall->ObjectToSceneUnit(wall->size.x);
    *run = {rank,
            double(line.at.x),
            double(line.at.y),
            line.at.x + length * line.ux,
            line.at.y + length * line.uy,
            length,
            line.thickness};
    return true;
}

// The way the wall's own front looks, as its front frame is built (the wall's reversal
// included): from the frame's far edge on the wall toward its near edge. False when the wall
// gives no frame.
bool FrontDirection(OBJECT* wall, double* fx, double* fy) {
    POINT3D f[4];
    if (!wall->GetFrontFrame3D(f, 0, 100, 0, 0)) return false;
    const double dx = double(f[0].x) - f[2].x, dy = double(f[0].y) - f[2].y;
    const double d = std::hypot(dx, dy);
    if (d < 1) return false;
    *fx = dx / d;
    *fy = dy / d;
    return true;
}

// The walls joined end to end with the wall of `first` (geom::ChainWallsThrough), as the
// corners of the line they make: from the far end of the chain before the wall, through the
// wall from its start to its end, to the far end of the chain after it. The chain closes (a
// room all round) when it comes back to the wall: the wall that closes it adds no corner.
std::vector<std::pair<double, double>> ChainThrough(const std::vector<WallRun>& runs, size_t first,
                                                    double* along, int32_t* thickest) {
    std::vector<geom::WallSpan> spans;
    spans.reserve(runs.size());
    for (const WallRun& r : runs)
        spans.push_back({r.ax, r.ay, r.bx, r.by, double(r.thickness)});
    std::vector<bool> used(runs.size(), false);
    const std::vector<geom::WallLink> links = geom::ChainWallsThrough(spans, first, used);
    // The lengths added as the walls were found: the wall, those after it, those before it.
    const size_t at =
        size_t(std::find_if(links.begin(), links.end(),
                            [first](const geom::WallLink& l) { return l.wall == first; }) -
               links.begin());
    *along = runs[first].length;
    *thickest = runs[first].thickness;
    for (size_t k = at + 1; k < links.size(); ++k)
        *along += runs[links[k].wall].length;
    for (size_t k = at; k-- > 0;)
        *along += runs[links[k].wall].length;
    std::vector<std::pair<double, double>> chain;
    bool past = false; // past the wall of `first`
    for (const geom::WallLink& link : links) {
        const WallRun& r = runs[link.wall];
        *thickest = std::max(*thickest, r.thickness);
        if (link.wall == first) {
            chain.emplace_back(r.ax, r.ay);
            chain.emplace_back(r.bx, r.by);
            past = true;
        } else if (!link.closes) {
            // Before the wall, where the line enters each wall; after it, where it leaves.
            const bool start = link.forward != past;
            chain.emplace_back(start ? r.ax : r.bx, start ? r.ay : r.by);
        }
    }
    return chain;
}

// A wall that encloses nothing with others: how many of the scene's units stand against its
// front and how many against its other face, within `depth` of each.
void UnitsOnEachFace(const SCENE* scene, int rank, int32_t depth, int* front, int* behind) {
    constexpr int32_t kMargin = 20;
    OBJECT* wall = scene->UseObject(rank);
    *front = *behind = 0;
    POINT3D f[4];
    if (!wall->GetFrontFrame3D(f, 0, depth, kMargin, kMargin)) return;
    OBJECTZONE zones[2];
    SetZoneFromFrontFrame(&zones[0], f);
    MoveFrameToWallsOtherFace(f, wall->ObjectToSceneUnit(wall->size.y), kMargin);
    SetZoneFromFrontFrame(&zones[1], f);
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* o = scene->UseObject(r);
        if (!o || o->kind != OBJTYPE_STANDARD || !(o->state & kObjCatalogued) ||
            (o->state & (kWallGoneStates | kObjDeleted)) || !o->IsCrashable())
            continue;
        if (scene->IsObjectInZones(r, &zones[0], 1))
            ++*front;
        else if (scene->IsObjectInZones(r, &zones[1], 1))
            ++*behind;
    }
}

// A wall that encloses nothing with others: the side of its line the scene's other standing
// walls lie on, each wholly past one of its faces (a galley's other wall, say). +1 they all lie
// in front of it, -1 all behind it, 0 when none does or they lie on both sides. Posts tell
// nothing.
int OtherWallsSide(const SCENE* scene, int rank, const WallLine& line, double fx, double fy) {
    // How far into the wall's thickness another wall may reach and still lie past its face, as
    // a wall laid against the face touches it.
    constexpr double kTouch = 2;
    const double cx = line.at.x + line.nx * line.thickness / 2.0;
    const double cy = line.at.y + line.ny * line.thickness / 2.0;
    const double face = line.thickness / 2.0 - kTouch;
    int inFront = 0, behind = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* other = scene->UseObject(r);
        // A wall no longer than it is thick stands as a post, no side of a room.
        if (r == rank || !IsStandingWall(other) || other->size.y >= other->size.x) continue;
        WallLine otherLine;
        if (!otherLine.Of(other)) continue;
        POINT2D g[4];
        other->GetFootprint2D(g);
        bool front = true, back = true;
        for (const POINT2D& p : g) {
            const double d = (double(p.x) - cx) * fx + (double(p.y) - cy) * fy;
            front = front && d > face;
            back = back && d < -face;
        }
        inFront += front;
        behind += back;
    }
    if (inFront > 0 && behind == 0) return 1;
    if (behind > 0 && inFront == 0) return -1;
    return 0;
}

} // namespace

namespace {

// Twice the signed area (counter-clockwise positive) that the standing wall at rank and the
// walls joined end to end with it enclose; 0 when they enclose nothing (a wall alone, walls in
// a line). False for no standing wall.
bool EnclosedArea(const SCENE* scene, int rank, double* area2) {
    OBJECT* wall = scene ? scene->UseObject(rank) : nullptr;
    if (!IsStandingWall(wall)) return false;
    std::vector<WallRun> runs;
    size_t self = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* o = scene->UseObject(r);
        if (!IsStandingWall(o)) continue;
        WallRun run;
        if (!RunOf(o, r, &run)) continue;
        if (r == rank) self = runs.size();
        runs.push_back(run);
    }
    if (runs.empty() || runs[self].rank != rank) return false;
    double along = 0;
    int32_t thickest = 0;
    const std::vector<std::pair<double, double>> chain =
        ChainThrough(runs, self, &along, &thickest);
    *area2 = 0;
    for (size_t k = 0; k < chain.size(); ++k) {
        const auto& p = chain[k];
        const auto& q = chain[(k + 1) % chain.size()];
        *area2 += p.first * q.second - q.first * p.second;
    }
    if (chain.size() < 3 || std::fabs(*area2) / 2 <= along * thickest / 4.0) *area2 = 0;
    return true;
}

} // namespace

bool WallEnclosesRoom(const SCENE* scene, int rank) {
    double area2 = 0;
    return EnclosedArea(scene, rank, &area2) && area2 != 0;
}

bool RoomBehindWall(const SCENE* scene, int rank) {
    OBJECT* wall = scene ? scene->UseObject(rank) : nullptr;
    if (!IsStandingWall(wall)) return false;
    WallLine line;
    if (!line.Of(wall)) return false;
    // The wall's own front, as its frame lies; without a frame, the side away from its
    // thickness.
    double fx = -line.nx, fy = -line.ny;
    FrontDirection(wall, &fx, &fy);

    // The room is what the wall and the walls joined to it enclose: the side the line of their
    // corners turns toward, closed or not (an L or a U encloses the inside of its corners).
    double area2 = 0;
    if (!EnclosedArea(scene, rank, &area2)) return false;
    // A wall alone, or walls in a line, enclose nothing: the room lies toward the other walls
    // standing on one side of it (between the two walls of a galley); where the walls tell
    // nothing, where the units stand against it, and with none on one side more than on the
    // other, in front of it.
    if (area2 == 0) {
        if (const int side = OtherWallsSide(scene, rank, line, fx, fy)) return side < 0;
        constexpr int32_t kUnitsReach = 100;
        int front = 0, behind = 0;
        UnitsOnEachFace(scene, rank, kUnitsReach, &front, &behind);
        return behind > front;
    }
    // Counter-clockwise the inside lies on the left of each wall as the chain runs, and the
    // chain runs through this wall from its start to its end.
    const double ux = line.ux, uy = line.uy;
    const double inX = area2 > 0 ? -uy : uy, inY = area2 > 0 ? ux : -ux;
    return inX * fx + inY * fy < 0;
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
