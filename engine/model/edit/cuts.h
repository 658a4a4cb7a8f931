// The scene's operations: cuts (engine/model/edit/cuts.cpp).
#pragma once

#include <cstdint>

struct BLOCKCHOICE;
struct LIST;
struct OBJECT;
struct POINT2D;
struct SCENE;

namespace orvex {

// The outline of a piece with the end profiles of its two cut choices (cuts: the two
// records of GetObjectStdCuts), closed on its first point and in scene coordinates,
// appended to out (POINT2D). 1, or 0 when the list cannot grow.
int GetObjectCutOutline(SCENE* scene, OBJECT* object, const struct BLOCKCHOICE* cuts, LIST* out);
// The outline of a laid worktop piece: its front line lengthened at the ends by the
// neighbours' depths, cut at its end angles and clipped by the walls it meets; into the
// emptied out (POINT2D), with the box origin (the new position) and the new width and depth
// (own unit) along the piece's angle. cap (-1 none) lowers the depth taken. 1, or 0 when a
// clipping failed.
int ComputeObjectCutGeometry(SCENE* scene, OBJECT* object, LIST* out, POINT2D* origin,
                             int32_t* size, int16_t cap);
// Cuts the outer ring of plan rings by the object's cuts; 1, or 0 when an intersection
// failed.
int ApplyCutsToOutline(SCENE* scene, long rank, LIST* rings);
// Applies the cuts again after a change: a laid piece takes its computed geometry and keeps
// its front line in the scene; another object takes its path from its outline. With match
// choices the block's cut choices follow the new ends.
int ApplyObjectCuts(SCENE* scene, int rank, int matchChoices);
// The worktop pieces joined at end 0 and end 1 (-1 none) into neighbours; 1 when either
// end has one.
int FindJoinedWorktops(SCENE* scene, int32_t rank, int32_t* neighbours);
// Gives the facing ends of the joined pieces the complementary cut kinds; 1, or 0 when a
// neighbour could not be cut again.
int SyncNeighbourCuts(SCENE* scene, int rank);
// Fills the scene's possible-cuts record with the alternatives offered at the piece's
// corners: -1 for rank -1, the rank for an object that is no plain worktop piece, 0 without
// a neighbour, else non-zero.
int GetObjectPossibleCuts(SCENE* scene, int32_t rank);
// Takes alternative 0 to 5 of the possible cuts and cuts the piece and its neighbours
// again; 1 when done.
int SetObjectPossibleCuts(SCENE* scene, int32_t rank, unsigned alternative);
// The ends set again from the cut choices, the piece cut again and, with neighbours, the
// joined pieces kept in step.
void UpdateObjectEndCuts(SCENE* scene, int rank, int withNeighbours);
// Whether the plan outline of a worktop or plan article exceeds its path by more than
// tolerance (in area): the path was cut by hand.
int IsObjectWithManualCut(SCENE* scene, int32_t rank, int32_t tolerance);

} // namespace orvex
