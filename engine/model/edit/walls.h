// The scene's operations: walls and wall-hosted objects (engine/model/edit/walls.cpp).
#pragma once

#include <cstdint>

struct LIST;
struct OBJECT;
struct POINT2D;
struct SCENE;

namespace orvex {

// Host walls: the wall (kind 7) whose outline the object's enlarged footprint overlaps
// most, among the walls tall and long enough to hold it; its rank or -1. SetHostWall also
// stores the wall's order as the object's host (unchanged when none fits).
int FindHostWall(SCENE* scene, OBJECT* object);
int SetHostWall(SCENE* scene, OBJECT* object);
// Puts the object on its host wall's line, inside the wall's ends, facing one of its sides
// (turn: an object put from the other side turns round); 0 when it has no host.
int PlaceObjectOnHostWall(SCENE* scene, OBJECT* object, int turn);
// Puts the objects hosted by this one on it again and rebuilds them; their number.
int UpdateWallHostedObjects(SCENE* scene, int32_t rank);
// The dimensions hosted by an object follow its depth change; 0.
int UpdateHostedCotes(SCENE* scene, int32_t hostOrder, int32_t depthChange);
// The wall's openings (kinds 1 to 3, or only `kind`; -1 all) as WALLOPENING records
// (engine/model/scene/walls.h) sorted by distance along the wall; 0 when the list cannot grow.
int GetWallOpenings(const SCENE* scene, int32_t wallRank, char kind, LIST* out);
// The int32 lengths from the wall's start to its first opening edge, between edges and
// to its end (their sum is the wall's length); 0 when the list cannot grow.
int GetWallOpeningSpans(const SCENE* scene, int32_t wallRank, LIST* out);
// The stretch of the wall between openings that the footprint touches.
void GetWallFreeSpan(const SCENE* scene, int32_t wallRank, const POINT2D* footprint, int count,
                     int32_t* start, int32_t* end);
// Chains of walls joined end to end. Links read from a file are not trusted: a neighbour
// that does not name the wall back ends a walk, and no walk takes more steps than there
// are objects.
OBJECT* UseJoinedWall(const SCENE* scene, int32_t rank, int end);
int GetNextJoinedWall(const SCENE* scene, int32_t rank, int32_t cameFrom, int32_t* out);
int32_t GetWallChainStart(const SCENE* scene, int32_t rank);
// rank: in a wall of the chain, out its first wall; points (POINT3D, may be null) the
// chain's polyline, ranks (int32, may be null) its walls in order. 1, 0 when a list
// cannot grow or the rank is no wall.
int GetWallChain(const SCENE* scene, int32_t* rank, LIST* points, LIST* ranks);
// Lengthens (or shortens) a wall of an open chain by moving the walls after it (the
// first wall moves itself backwards). 1 when nothing was to be done, else the move's result.
int StretchWallChain(SCENE* scene, int32_t rank, int32_t change);
// Distances of a hosted object from its host's start and end; 0 without host.
int GetHostedObjectDistances(const SCENE* scene, int32_t rank, int32_t* fromStart,
                             int32_t* fromEnd);
// Moves a hosted object along its host to that distance from the start (fromStart set)
// or from the end; 0 without host, else the move's result.
int SetHostedObjectDistance(SCENE* scene, int32_t rank, int32_t distance, int fromStart);

} // namespace orvex
