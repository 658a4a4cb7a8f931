// What a drop tells the designer in words once the pushes are done: an object left standing in
// another, doors against another unit's front or side, a unit turned off another's side or put
// off its wall, an appliance put into its housing or under its hanging unit. The texts and the
// checks that decide them stand apart from the moves so that each message is found in one place.
#pragma once

#include <cstdint>

struct POINT2D;
struct POINT3D;
struct SCENE;

namespace orvex {

// What a unit's doors are looked for against: another unit's front or back (the two parallel),
// or another unit's side (the two square), the unit's own back standing off every wall.
enum class DoorsAgainst { kFrontOrBack, kSide };

// The designer is told which object stands in which.
void TellOverlap(SCENE* s, int32_t own, int32_t other);

// A standing unit of the selection whose doors face another standing unit across no more than
// `reach`, overlapping it along by more than `overlap`: its doors cannot open. Against a front
// or back, the worktops laid on the two would meet over the gap; against a side (a unit
// released square to a run, its front on the run's end unit), the run's worktop covers the
// unit only in part. A blind corner's unit stands so with its back on its wall, as laid on
// purpose: a unit with a wall behind it is not looked at for sides. The first such pair, by
// rank. The selection is marked.
bool FindFrontAgainstUnit(SCENE* s, int mask, double reach, double overlap, int32_t* own,
                          int32_t* other, DoorsAgainst against = DoorsAgainst::kFrontOrBack);

// The designer is told which unit stands with its doors against which.
void TellFrontAgainstUnit(SCENE* s, int32_t own, int32_t other);

// The designer is told that a unit stands with its doors on another unit's side: left there,
// its doors cannot open and the worktop along the other's run leaves part of its top bare.
void TellFrontAgainstSide(SCENE* s, int32_t own, int32_t other);

// The middle of an object's footprint in plan: where it stands, whichever way it was turned
// (its put position is a corner, which a turn carries far).
POINT2D FootprintMiddle(SCENE* s, int32_t rank);

// Whether the pushes turned the object at rank from `angle` or moved its middle in plan further
// than `reach` from `released`.
bool MovedOrTurned(SCENE* s, int32_t rank, const POINT2D& released, double angle, double reach);

// The designer is told that a unit released with its doors on another unit's side was turned
// onto the wall it touched, and how far it went.
void TellTurnedOffSide(SCENE* s, int32_t own, int32_t other, const POINT2D& released,
                       double releasedAngle);

// The designer is told where an object released along a wall went when the pushes found no
// room for it there.
void TellPutOffWall(SCENE* s, int32_t rank, const POINT3D& released);

// The designer is told that the article dropped on the unit made to house it was put into it,
// turned and moved along the unit by that much, to stand in its opening.
void TellPutIntoHousing(SCENE* s, int32_t rank, int32_t unit, bool turned, double along);

// The designer is told that the article dropped on a hanging unit was put under it, moved along
// the unit by that much.
void TellPutUnder(SCENE* s, int32_t rank, int32_t unit, double along);

} // namespace orvex
