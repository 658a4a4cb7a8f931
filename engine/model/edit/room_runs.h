// The runs of a kitchen that stand against the room's walls, and their following those walls
// when the room changes size (engine/model/edit/room_runs.cpp).
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/model/scene/room_place.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct OBJECT;
struct SCENE;

namespace orvex {

// A run: the units that touch one another in plan with their backs against the same wall (or
// against none), the walls any of them touches, the runs they touch, and what goes with them
// (worktops, what is set into them, linear articles).
struct RoomRun {
    std::vector<int32_t> objects;
    std::vector<int32_t> walls;
    std::vector<int> touching;
    std::vector<int32_t> carried;
};

// A wall's plan footprint and place before the room changes, by its order.
struct RoomWallBefore {
    int32_t order;
    double x, y;   // its put position
    double nx, ny; // across its length (unit)
};

// A kind of linear article laid along the kitchen's outlines (a worktop, an edge strip, a
// plinth, a cornice): its catalogue and reference.
struct LaidLinearKind {
    std::string catalog, reference;
};

struct RoomRunsBefore {
    std::vector<RoomRun> runs;
    std::vector<RoomWallBefore> walls;
    std::vector<LaidLinearKind> linears; // in the order their pieces first stand in the scene
};

// The kinds of linear articles laid along the outlines as the scene stands, in the order their
// pieces first stand in it.
std::vector<LaidLinearKind> LaidLinearKinds(SCENE* scene);

// The runs of the scene as it stands, each with the walls it stands against (a few millimetres
// at most between an object and the wall's face), and every wall's place.
RoomRunsBefore CollectRoomRuns(SCENE* scene);

// Once the walls have taken their new places, moves each run by the move across of the walls it
// touches (a run in a corner by both walls' moves), and along a wall it touches none of by the
// runs it touches (the leg of an L follows the other leg into their corner), with everything it
// carries. Where two walls it touches moved apart (the back run of a U from wall to wall, the
// room made wider), it parts: each of its objects goes with the nearer of them, its ends staying
// against their walls. Where they moved together, or two runs it touches moved differently, it
// cannot follow both: it takes the mean of their moves. The number of moves made (objects moved
// by one move together count once).
// `apart`, when given, tells whether the runs moved by different amounts (the legs of a U pulled
// apart or together, the two runs of a galley), which leaves what was laid along their outlines
// across them no longer along them.
int MoveRoomRunsWithWalls(SCENE* scene, const RoomRunsBefore& before, bool* apart = nullptr);

// Lays again along the kitchen's outlines, as they stand now, every kind of linear article that
// was laid along them: the old pieces go (kept for undo, as a deletion keeps them) and new ones
// follow the units where they now stand. Each kind is laid once more after all of them, so that
// a kind laid along another (an edge strip along its worktop) follows it whatever order they
// were first laid in. The number of kinds that were laid.
int RelayLinearKinds(SCENE* scene, const std::vector<LaidLinearKind>& kinds);

// Where the units with a state of `mask` stand in plan (their footprints) and how high (their
// bottoms and tops, one pair a footprint): taken before they are deleted, what the pieces laid
// along them are found by.
struct UnitPlaces {
    std::vector<std::array<POINT2D, 4>> footprints;
    std::vector<std::pair<int32_t, int32_t>> heights;
};
UnitPlaces PlacesOfUnits(SCENE* scene, uint32_t mask);

// Of the pieces of a linear kind laid again from rank `firstNew` on, beside the old pieces of
// `oldRanks` set aside and now standing again: an old piece a new one lies exactly as (same
// article, place, outline, cuts and finishes) stays, with its id and record, and the new one is
// taken out for good; the old pieces no new one lies as are deleted, kept for undo. The number
// of old pieces kept.
int KeepPiecesLaidAlike(SCENE* scene, const std::vector<int32_t>& oldRanks, int firstNew);

// Once the units of `gone` went, lays again the kinds of linear articles still laid along the
// runs they stood in, so that no piece is left over where they stood, in the step the caller
// took to undo the deletion. Only what changed in those runs changes: a piece that lies as it
// lay keeps its id and record, the pieces of other runs stay as they are, and a piece the
// designer deleted stays deleted. The number of kinds that were laid.
int RelayLinearKindsLeft(SCENE* scene, const UnitPlaces& gone);

} // namespace orvex
