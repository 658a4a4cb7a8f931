// Which side of a wall the room lies on. A wall's front (the side its elevation looks from and
// its automatic dimensions stand on) is the side away from its thickness; a wall laid the other
// way round the room (a room drawn counter-clockwise) has its thickness inside the room and its
// front outside, yet is seen and measured from inside the room.
#pragma once

#include <cstdint>

struct OBJECTZONE;
struct POINT3D;
struct SCENE;

namespace orvex {

// Whether the room lies behind the wall at rank, on the other side than its own front frame
// (the side of its thickness, for a wall not reversed). The room is what the wall and the walls
// joined end to end with it enclose, told from their own geometry whichever way they run and
// wherever they lie on the plan; a wall alone, or walls in a line, enclose nothing and have the
// room in front. False for anything that is no wall.
bool RoomBehindWall(const SCENE* scene, int rank);

// Whether the wall at rank and the walls joined end to end with it enclose a room (an L, a U, a
// closed room), told as the room's side is; a wall alone, or walls in a line, enclose nothing.
bool WallEnclosesRoom(const SCENE* scene, int rank);

// A wall's front frame (the four corners its elevation and its front zone are built from: the
// near corner, the other end of the near edge, the far end of the depth edge on the wall, the
// top) moved to the wall's other face: the same box seen from the other side, its near edge
// still running left to right for whoever looks at the wall. `thickness` is the wall's and
// `margin` how far the frame's far edge reached into the wall, both in scene units.
void MoveFrameToWallsOtherFace(POINT3D* frame, int thickness, int margin);

// The plan zone in front of the object at rank, `depth` deep with margins of 20 on its sides and
// into it: for a wall, on the side the room lies on, whichever way round the walls were laid;
// for anything else, its own front zone. 0 when no zone can be built.
int WallFrontZone(const SCENE* scene, int rank, OBJECTZONE* zone, int32_t depth);

// The stretch of the wall's face on the side of its thickness, as distances along the wall from
// its put position: where its drawn outline meets the walls it is joined to. False when the
// outline has no point on that face.
bool WallOtherFaceSpan(SCENE* scene, int rank, double* from, double* to);

} // namespace orvex
