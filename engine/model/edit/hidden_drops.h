// An article dropped inside a unit, where nothing of it shows (engine/model/edit/hidden_drops.cpp).
#pragma once

struct SCENE;

namespace orvex {

// When the object at rank stands whole inside another unit (its plan and its heights within
// the unit's), puts it where it can be seen: under that unit when there is room for it and
// that room is free, else beside it along its width, past the side nearer to it first when that
// side is free, else out in front of it. 1 when it moved, 0 when it was not hidden or no place is
// free. Put beside or in front of the unit, or left in it with no place free, the designer is
// told by a message where it went.
int PutHiddenDropWhereSeen(SCENE* scene, int rank);

// Whether the unit at `unit` is made to house the article at `rank` (an oven and its column):
// both catalogued and standing on their altitude, the article as wide and as deep as the unit at
// most, its heights strictly within the unit's (above the unit's bottom, below its top).
bool CanHouse(SCENE* scene, int unit, int rank);

// Whether the article at `rank` stands in the unit at `unit` that houses it, where it is seen:
// turned as the unit, within its width and its depth, its front on the unit's front.
bool StandsHousedIn(SCENE* scene, int rank, int unit);

} // namespace orvex
