// The room's inside as its walls bound it: the faces of the walls on the room's side, wherever
// the room lies on the plan and whichever way round its walls were laid. The room step judges
// with it what stands outside the room and fits the floor to it.
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace dovrelia {

struct DesktopState;

// A wall in plan as the engine gives it: its start, its direction (degrees), its length and its
// thickness (which lies on the left of the way it runs), and whether the engine sees the room
// behind it (on the side of its thickness) rather than in front.
struct PlanWall {
    double x = 0, y = 0, angle = 0, length = 0, thickness = 0;
    bool roomBehind = false;
};

// The inside: a box along the plan's axes, bounded by the walls that run along them (and, on a
// side without a wall, by the room's size from the facing wall, or by the walls' own span), and
// the faces of walls that run askew, each a point on it and the way into the room.
struct RoomInside {
    bool known = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    struct Face {
        double x, y, nx, ny;
    };
    std::vector<Face> askew;
};

// The inside of a room of these walls. The walls joined end to end enclose the room on the side
// their chain turns toward; a wall that encloses nothing with others has the room on the side
// the engine gives. Without any wall, the room's box of `width` x `depth` about its middle
// (`middleX`, `middleY`): the plan's origin, where the engine lays a room of no walls, or
// wherever the designer moved it.
RoomInside RoomInsideOfWalls(const std::vector<PlanWall>& walls, double width, double depth,
                             double middleX = 0, double middleY = 0);

// The scene's walls as the engine gives them.
std::vector<PlanWall> TakePlanWalls(DesktopState& state);

// Whether a point lies outside the inside by more than `slack`.
bool OutsideRoom(const RoomInside& inside, double x, double y, double slack);

} // namespace dovrelia
