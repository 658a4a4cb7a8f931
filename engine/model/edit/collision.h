// The scene's operations: automatic altitude and collision (engine/model/edit/collision.cpp).
#pragma once

#include <cstdint>

struct LIST;
struct POINT2D;
struct SCENE;

namespace orvex {

// Collision treatment of the user's selection; with keepAngle (a selection the user moved
// without turning it) the pushes never turn it.
void TreatSelCrash(SCENE* scene, int restricted, int keepAngle = 0);
// Moves the objects of the mask that still stand at their catalogue altitude down onto
// what lies under them, or a hanging one up against what lies over it; always 1.
int TreatSelAutomaticAltitude(SCENE* scene, uint32_t mask);
// Pushes the selection out of walls and objects in plan or perspective: flat against the
// wall it hits, walls end to end, objects onto each other's sync points, out of wall
// corners; beeps (beep set) when a collision remains. With keepAngle the selection keeps
// its angle: a wall it hits side on stops it along its own axis. 1.
int TreatSelCrashInPlan(SCENE* scene, int mask, int margin, int restricted, int beep,
                        int keepAngle = 0);
// Keeps the selection on the face of the viewed wall, fits it against the nearest faces
// and may stretch a single object to fill a gap. 1.
int TreatSelCrashInElevation(SCENE* scene, int mask);
// Moves the selection so that the object at rank meets the face of the wall nearer to
// the selection's centre: turned and slid onto it (alongOwnAxis 0) or slid along the
// object's own axis (1).
void PutSelectionAgainstWall(SCENE* scene, int mask, int rank, int wall, int alongOwnAxis);
// Moves the selection so that a sync point of the object at rank meets its best partner
// among contacts (SYNCPT); walls are joined end to end.
void SnapSelectionToContact(SCENE* scene, int mask, int rank, LIST* contacts);
// The same in elevation for path objects, through the 3D store.
void SnapSelectionToPathContact(SCENE* scene, int mask, int rank, LIST* contacts);
// The shortest shift (elevation plane) that brings the selection's view rectangle inside
// the face of a wall facing the view; 1 and the shift, or 0 (none needed or none found).
int GetSelectionWallShift(SCENE* scene, int mask, POINT2D* shift);

} // namespace orvex
