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

} // namespace orvex
