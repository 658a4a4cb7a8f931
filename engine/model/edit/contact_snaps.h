// The snaps of a selection onto what it touches: a sync point onto its best partner among the
// contacts, in plan or, for path objects, in elevation, straight out of a neighbour it was
// released into, and level with a neighbour on an elevation. Apart from the push, which decides
// which object snaps onto which.
#pragma once

#include <cstdint>
#include <vector>

struct LIST;
struct SCENE;

namespace orvex::crash {
struct MadeContact;
} // namespace orvex::crash

namespace orvex {

// Released on an elevation a little above or below a unit it stands beside at that height (the
// drop lands on a pixel), the selection meets that unit's height when it lies within `reach`:
// its top level with the neighbour's, or its bottom, whichever is nearer, so that units lined
// up by hand line up exactly. A move that would leave it standing in something, or take it
// through the floor or the ceiling, is not made. The selection is marked.
void LevelWithNeighbour(SCENE* s, int mask, int32_t reach);

// Released into a neighbour it is to stay beside as it was turned, its middle outside it (a
// hand's rounding in, as a drop lands on a pixel, or a leg's first unit released square to a
// run with its end poking into the run's front), the selection moves straight out of it the
// shortest way, without turning. A neighbour holding the object's middle is one it was dropped
// onto: the snaps decide where it goes. False when the object stands in no such neighbour at
// its height, or the way out goes into a wall. The selection is marked.
bool ShiftOutOfNeighbour(SCENE* s, int mask, int rank);

// How the selection moves to snap a sync point of the object at rank onto its best partner
// among contacts. Partners that would put the selection in a wall or carry it through one are
// passed over for the next best, and so are, when `keepAngle` is set, those that would turn it,
// and with `keep`, those that would take it away from a neighbour it was released against.
// False when no partner is left: nothing moved.
bool SnapToContact(SCENE* s, int mask, int rank, LIST* contacts, bool keepAngle,
                   const std::vector<crash::MadeContact>* keep = nullptr);

// Moves the selection so that a sync point of the object at rank meets its best partner
// among contacts (SYNCPT); walls are joined end to end.
void SnapSelectionToContact(SCENE* scene, int mask, int rank, LIST* contacts);

// The same in elevation for path objects, through the 3D store.
void SnapSelectionToPathContact(SCENE* scene, int mask, int rank, LIST* contacts);

} // namespace orvex
