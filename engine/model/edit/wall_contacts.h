// The selection against walls and out of them: put flat against a wall's face or slid along it
// out of its neighbours or onto the nearest one, moved out of a wall it was released into onto
// the room's side, the wall it stands square to or faces in elevation, and the shift that keeps
// it on the face of the viewed wall. Apart from the push, which decides when each is asked.
#pragma once

#include <cstdint>
#include <vector>

struct POINT2D;
struct SCENE;

namespace orvex {

// How far off its wall a unit released square to it still counts as released along it.
constexpr double kAlongWallReach = 50;

// Put against a wall, the selection still overlaps objects that stand along it: it slides
// along the wall, the shorter way that frees it without going into a wall, its side flat
// against the neighbour it leaves. False when no such way was found.
bool SlideAlongWallOutOfObjects(SCENE* s, int mask, int wall);

// Flat against a wall and released a little short of a neighbour or of a side wall along it,
// the selection slides along the wall to meet the nearer of them when it lies within `reach`:
// a hand's drop leaves no sliver between units, nor between a unit and a corner.
void CloseGapAlongWall(SCENE* s, int mask, int wall, int32_t reach);

// The standing wall outside the selection that faces the elevation's camera (either way, within
// a degree) and that the selection's objects stand against in plan (within `reach`), the
// nearest; -1 when none. The selection is marked.
int WallFacedInElevation(SCENE* s, int mask, double reach);

// The standing wall outside the selection that a ring lies in deepest at that height (the
// larger overlap of the ring's box in the wall's frame with the wall); -1 when it lies in none.
int DeepestWall(SCENE* s, int mask, const std::vector<POINT2D>& ring, int32_t top, int32_t bottom);

// The selection moved across a wall, without turning, so that the object's ring leaves it on the
// side its middle lies on.
void ShiftOutOfWall(SCENE* s, int mask, const std::vector<POINT2D>& ring, int wall);

// An object released into a wall is first moved straight out of it onto the room's side,
// without turning, whichever way the walls were laid: one released across the wall, its middle
// within the wall's thickness (its outline straddling the wall), and, with `reachingIn`, one
// whose outline reaches into the wall from the room (on an elevation, its side released into
// the side wall seen edge-on at an end of the viewed wall). The pushes then put it against the
// inside faces, never behind a wall, outside the room, where it could no longer be picked. One
// lying beyond a wall, outside the room, is left where it was. True when one moved.
bool OutOfWallsIntoRoom(SCENE* s, int mask, bool reachingIn);

// The standing wall outside the selection that the object at rank stands square to with its
// back toward the wall's face, no further off it (or into it) than `reach`, over some of the
// wall's length: a unit released along its wall, whose turn is already the right one. The
// nearest such wall; -1 when none.
int WallBehind(SCENE* s, int mask, int rank, double reach);

// The standing wall that the object at rank was released square to, its back toward the wall's
// face, no further off it than its own depth and a hand's reach: the wall the designer turned it
// as. Released so near a corner that its side meets the other wall, it goes onto this one, not
// turned onto the wall its side meets. -1 when none.
int WallTurnedAs(SCENE* s, int mask, int rank);

// Moves the selection so that the object at rank meets the face of the wall nearer to
// the selection's centre: turned and slid onto it (alongOwnAxis 0) or slid along the
// object's own axis (1).
void PutSelectionAgainstWall(SCENE* scene, int mask, int rank, int wall, int alongOwnAxis);

// The shortest shift (elevation plane) that brings the selection's view rectangle inside
// the face of a wall facing the view; 1 and the shift, or 0 (none needed or none found).
int GetSelectionWallShift(SCENE* scene, int mask, POINT2D* shift);

} // namespace orvex
