/*
 * Turns the scene's wall records into a room boundary and tests points against it. TakePlanWalls
 * reads the walls, RoomInsideOfWalls works out which side of each one the room is on and
 * intersects the faces on that side, and OutsideRoom measures a point against the resulting box
 * and askew faces. The functions share no state of their own: the walls and the RoomInside pass
 * between them by value or const reference. Callers check `known` before using the box, since the
 * coordinates are filled in even when the walls bound nothing usable.
 */
#include "desktop/panels/room_inside.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "engine/geometry/wall_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dovrelia {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kInfoThickness = 13;

// A wall's reference line from its start to its end.
struct Line {
    double ax, ay, bx, by, ux, uy;
};

Line LineOf(const PlanWall& w) {
    const double a = w.angle * kPi / 180.0;
    const double ux = std::cos(a), uy = std::sin(a);
    return {w.x, w.y, w.x + w.length * ux, w.y + w.length * uy, ux, uy};
}

} // namespace

RoomInside RoomInsideOfWalls(const std::vector<PlanWall>& walls, double width, double depth,
                             double middleX, double middleY) {
    RoomInside inside;
    std::vector<PlanWall> standing;
    // A wall without length has no direction, and one non-finite number would spread into the
    // areas and bounds below. If every wall is dropped here, the room is treated as one without
    // walls.
    for (const PlanWall& w : walls)
        if (w.length > 0 && w.thickness >= 0 && std::isfinite(w.x) && std::isfinite(w.y) &&
            std::isfinite(w.angle) && std::isfinite(w.length) && std::isfinite(w.thickness))
            standing.push_back(w);
    if (standing.empty()) {
        if (width <= 0 || depth <= 0) return inside;
        // With a width of 3601 about 0, x0 is -1800 and x1 is 1801: the odd unit goes to the far
        // side, so the full width is kept.
        inside.known = true;
        // The engine takes the box's integer halves off, rounded toward zero.
        inside.x0 = middleX - std::trunc(width / 2), inside.x1 = inside.x0 + width;
        inside.y0 = middleY - std::trunc(depth / 2), inside.y1 = inside.y0 + depth;
        return inside;
    }
    // `standing`, `lines`, `spans` and `insideLeft` share one index, which is also what a link's
    // `wall` refers to.
    std::vector<Line> lines;
    std::vector<geom::WallSpan> spans;
    for (const PlanWall& w : standing) {
        lines.push_back(LineOf(w));
        spans.push_back(
            {lines.back().ax, lines.back().ay, lines.back().bx, lines.back().by, w.thickness});
    }

    // Which side of each wall the room lies on: left of the way the wall runs, or right.
    std::vector<bool> insideLeft(standing.size(), false);
    std::vector<bool> used(standing.size(), false);
    for (size_t first = 0; first < standing.size(); ++first) {
        if (used[first]) continue;
        const std::vector<geom::WallLink> chain = geom::ChainWallsThrough(spans, first, used);
        // The line's corners: where the line enters each wall, then where it leaves the last.
        std::vector<std::pair<double, double>> corners;
        double along = 0, thickest = 0;
        for (const geom::WallLink& link : chain) {
            const size_t k = link.wall;
            corners.emplace_back(link.forward ? lines[k].ax : lines[k].bx,
                                 link.forward ? lines[k].ay : lines[k].by);
            along += standing[k].length;
            thickest = std::max(thickest, standing[k].thickness);
        }
        const geom::WallLink& last = chain.back();
        corners.emplace_back(last.forward ? lines[last.wall].bx : lines[last.wall].ax,
                             last.forward ? lines[last.wall].by : lines[last.wall].ay);
        double area2 = 0; // twice the signed area, counter-clockwise positive
        // Shoelace sum; the modulo joins the last corner back to the first, so an open chain is
        // measured as if a straight edge closed it.
        for (size_t k = 0; k < corners.size(); ++k) {
            const auto& p = corners[k];
            const auto& q = corners[(k + 1) % corners.size()];
            area2 += p.first * q.second - q.first * p.second;
        }
        // A nearly straight run has corners too but hardly any area, and the sign of that area
        // would be noise. Walls of 4000 and 3000 at a right angle, 100 thick, give 6,000,000
        // against a threshold of 175,000 and so enclose; two in line give 0 and fall back to
        // `roomBehind`.
        const bool encloses = chain.size() >= 2 && std::fabs(area2) / 2 > along * thickest / 4.0;
        // A counter-clockwise chain has its interior on the left of travel, and a wall followed
        // from end to start has that side on its own right, hence the comparison with `forward`.
        for (const geom::WallLink& link : chain)
            insideLeft[link.wall] =
                encloses ? (area2 > 0) == link.forward : standing[link.wall].roomBehind;
    }

    // An infinite bound means no wall has set that side yet; `close` relies on this to find the
    // open sides.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double x0 = -kInf, x1 = kInf, y0 = -kInf, y1 = kInf;
    double sx0 = kInf, sx1 = -kInf, sy0 = kInf, sy1 = -kInf;
    for (size_t k = 0; k < standing.size(); ++k) {
        const Line& l = lines[k];
        // The thickness lies on the left of the way the wall runs: the room's face is its far
        // side when the room lies there, the reference line when it lies on the right.
        const double nx = -l.uy, ny = l.ux;
        const double t = insideLeft[k] ? standing[k].thickness : 0;
        const double fx = l.ax + t * nx, fy = l.ay + t * ny;
        const double ix = insideLeft[k] ? nx : -nx, iy = insideLeft[k] ? ny : -ny;
        for (const double along : {0.0, standing[k].length}) {
            sx0 = std::min(sx0, fx + along * l.ux), sx1 = std::max(sx1, fx + along * l.ux);
            sy0 = std::min(sy0, fy + along * l.uy), sy1 = std::max(sy1, fy + along * l.uy);
        }
        // Accepts a wall within about 2.5 degrees of an axis. Where several walls face the same
        // way, the innermost face wins.
        constexpr double kAlong = 0.999;
        if (ix > kAlong)
            x0 = std::max(x0, fx);
        else if (ix < -kAlong)
            x1 = std::min(x1, fx);
        else if (iy > kAlong)
            y0 = std::max(y0, fy);
        else if (iy < -kAlong)
            y1 = std::min(y1, fy);
        else
            inside.askew.push_back({fx, fy, ix, iy});
    }
    // A side without a wall is open: the room reaches as far as the walls along it, and at
    // least the room's size from the facing wall.
    auto close = [](double& lo, double& hi, double size, double spanLo, double spanHi) {
        // With lo at 0, a size of 3000 and walls reaching only 2500, hi becomes 3000; walls
        // reaching 3400 would push it to 3400.
        const double reach = size > 0 ? size : 0;
        if (std::isfinite(lo) && !std::isfinite(hi))
            hi = std::max(spanHi, lo + reach);
        else if (!std::isfinite(lo) && std::isfinite(hi))
            lo = std::min(spanLo, hi - reach);
        else if (!std::isfinite(lo) && !std::isfinite(hi))
            lo = spanLo, hi = spanHi;
    };
    close(x0, x1, width, sx0, sx1);
    close(y0, y1, depth, sy0, sy1);
    // Faces that cross or coincide leave no interior, so the result stays unknown.
    inside.known = std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) &&
                   std::isfinite(y1) && x1 > x0 && y1 > y0;
    inside.x0 = x0, inside.x1 = x1, inside.y0 = y0, inside.y1 = y1;
    return inside;
}

std::vector<PlanWall> TakePlanWalls(DesktopState& state) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    std::vector<PlanWall> walls;
    auto number = [&](int32_t id, int32_t info, bool* ok) {
        QString t = scene.ObjectGetInfo(sid, id, info).trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool good = false;
        const double value = t.toDouble(&good);
        *ok = *ok && good;
        return value;
    };
    const int32_t count = scene.SceneGetObjectsNb(sid);
    for (int32_t rank = 1; rank <= count; ++rank) {
        const int32_t id = scene.SceneGetObjectId(sid, rank);
        bool numeric = false;
        const int32_t type = scene.ObjectGetInfo(sid, id, kInfoType).trimmed().toInt(&numeric);
        if (!numeric || type != kTypeWall) continue;
        bool ok = true;
        PlanWall w;
        w.x = number(id, kInfoPosX, &ok);
        w.y = number(id, kInfoPosY, &ok);
        w.angle = number(id, kInfoDirection, &ok);
        w.length = number(id, kInfoLength, &ok);
        w.thickness = number(id, kInfoThickness, &ok);
        w.roomBehind =
            scene.ObjectGetInfo(sid, id, kInfoRoomBehindWall).trimmed() == QLatin1String("1");
        // A wall the engine gives no plan of bounds nothing.
        if (ok) walls.push_back(w);
    }
    return walls;
}

// An unknown inside reports no point as outside, so callers raise no fault from it.
bool OutsideRoom(const RoomInside& inside, double x, double y, double slack) {
    if (!inside.known) return false;
    if (x < inside.x0 - slack || x > inside.x1 + slack || y < inside.y0 - slack ||
        y > inside.y1 + slack)
        return true;
    // The normal has unit length, so the dot product is the distance into the room in plan units:
    // with normal (0.6, 0.8), a point (-3, -4) from the face gives -5, outside for a slack of 2.
    for (const RoomInside::Face& f : inside.askew)
        if ((x - f.x) * f.nx + (y - f.y) * f.ny < -slack) return true;
    return false;
}

} // namespace dovrelia
