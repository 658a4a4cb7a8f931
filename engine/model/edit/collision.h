// The scene's operations: automatic altitude and collision treatment of the selection
// (engine/model/edit/collision.cpp), which calls on the moves of wall_contacts.h, contact_snaps.h,
// housings.h, set_in_alignment.h and islands.h.
#pragma once

#include <cstdint>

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

} // namespace orvex
