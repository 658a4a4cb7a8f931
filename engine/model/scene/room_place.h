// Where the room stands on the plan. A room's walls and floor are tied to its box, which the
// templates lay about the plan's origin; a designer who moves the whole room (walls, floor and
// all) leaves each of them at its place in the box but for the same shift in plan. The room's
// drawings (its frame, its zoom, its grid), its size changes and the cameras placed on it go by
// that shift.
#pragma once

#include <cstdint>
#include <vector>

struct OBJECT;
struct SCENE;

namespace orvex {

// How far the room stands, in plan, from where its box puts it: zero for a room where its box
// puts it.
struct RoomShift {
    int32_t x = 0, y = 0;
};

// The shift most of the walls tied to the room's box share (the walls at their place in the box
// but for a shift in plan); a tie goes to no shift. A room without any wall tied to the box goes
// by the other objects tied to it (its floor). `box` is the room's width, depth and height.
RoomShift FindRoomShift(SCENE* scene, const int32_t box[3]);

// The shift of the room of the scene's own box.
RoomShift FindRoomShift(SCENE* scene);

// After an edit that may have moved the room as a whole (a move, its undo): when the room's
// shift is no longer `before`, the perspective camera placed on the room goes with it, so that
// the 3D views show the room as they did where it stood.
void CarryCameraWithRoom(SCENE* scene, RoomShift before);

// Whether a perspective camera is placed on the scene for the room's shift to carry: without
// one, an edit need not ask where the room stands.
bool CameraGoesWithRoom(const SCENE* scene);

// Moves the perspective camera placed on the scene by (dx, dy) in plan: the scene moved whole.
void CarryCameraBy(SCENE* scene, int64_t dx, int64_t dy);

// Where a standing wall stands in plan, by its id.
struct WallPlace {
    int32_t id, x, y;
};

// The places of the standing walls when every one of them was drawn by hand (none follows the
// room's box, wherever it stands): such a room is wherever its walls are. Empty when a wall
// follows the box, or there is none.
std::vector<WallPlace> HandLaidWallPlaces(SCENE* scene);
// The same, the room's shift (FindRoomShift of the scene) given.
std::vector<WallPlace> HandLaidWallPlaces(SCENE* scene, RoomShift shift);

// After an edit that may have moved the whole of a room drawn by hand (its undo): when every one
// of the walls of `before` stands shifted by one same amount, the perspective camera placed on
// the room goes with them, as it goes with a template's room.
void CarryCameraWithHandLaidWalls(SCENE* scene, const std::vector<WallPlace>& before);

// Whether an object follows the room's box: it stands where its parametric size and position put
// it in the box, either there or shifted as the room is (an object moved on its own stays).
bool FollowsRoomBox(const OBJECT* object, const int32_t box[3], RoomShift shift);

} // namespace orvex
