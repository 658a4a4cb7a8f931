// An article dropped inside a unit, where nothing of it shows (engine/model/edit/hidden_drops.cpp).
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// When the object at rank stands whole inside another unit (its plan and its heights within
// the unit's), puts it where it can be seen: under that unit when there is room for it and
// that room is free, else beside it along its width, past the side nearer to it first when that
// side is free, else out in front of it; a standing article is not put beside or in front of
// the unit where it would hang over a lower unit or stand before a window or a door. 1 when it
// moved, 0 when it was not hidden or no place is free. Put beside or in front of the unit, or
// left in it with no place free, the designer is told by a message where it went.
int PutHiddenDropWhereSeen(SCENE* scene, int rank);

// Whether the article at `rank` fits in the unit at `unit` as an appliance in its housing: both
// catalogued and standing on their altitude, the article as wide and as deep as the unit at
// most, its heights strictly within the unit's (above the unit's bottom, below its top).
bool FitsHousing(SCENE* scene, int unit, int rank);

// The opening of the front of the unit at `unit` that the article at `rank` goes into as an
// appliance into its housing, whatever the altitude its catalogue gives it: a gap between two
// of the unit's doors at least as tall as the article, the article as wide and as deep as the
// unit at most, both catalogued and standing on their altitude; of several, the one whose
// bottom is nearest the article's. 1 and the opening's bottom (scene units), or 0 when there is
// none.
int HousingOpeningFor(SCENE* scene, int unit, int rank, int32_t* bottom);

// Whether the unit at `unit` is made to house the article at `rank` (an oven and its column): it
// fits, and the unit's front is open at the article's heights (no door of the unit's drawing, or
// of its constituents', across them), so that the article housed there is seen.
bool CanHouse(SCENE* scene, int unit, int rank);

// Whether the article at `rank` stands in the unit at `unit` that houses it, where it is seen:
// turned as the unit, within its width and its depth, its front on the unit's front.
bool StandsHousedIn(SCENE* scene, int rank, int unit);

// Whether the article at `rank` was dropped into the heights of the hanging unit at `unit` and
// is to hang under it (a hood dropped on or under the wall unit over the hob): both catalogued
// and crashable, the article as wide and as deep as the unit at most, its bottom within the
// unit's heights but above the unit's bottom (not a unit like it), room for it under the unit.
bool CanHangUnder(SCENE* scene, int unit, int rank);

// The article already standing in the opening of the unit at `unit` where the article at `rank`
// would go: housed in the unit, its heights meeting the article's at its own altitude. A unit
// has an opening for each altitude its appliances take; -1 when that one is free.
int OpeningHolder(SCENE* scene, int rank, int unit);

// The article at `rank`, put into the unit at `unit` whose opening `holder` already fills, goes
// to the first free place round the unit (under it when it hangs, beside it, in front of it), and
// the designer is told where and why; 1 when it was moved.
int PutOutOfTakenOpening(SCENE* scene, int rank, int unit, int holder);

// The article at `rank`, dropped on the unit at `unit` that fits it but is shut by a door at its
// heights (a microwave over an oven column's upper door), goes to the first free place round the
// unit, and the designer is told where and why; 1 when it was moved.
int PutOutOfShutHousing(SCENE* scene, int rank, int unit);

} // namespace orvex
