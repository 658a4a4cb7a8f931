// Automatic altitude and collision treatment of the user's selection.
#include "engine/scene/scene.h"

// Leaves the selection where it stands: the altitude and crash treatments that return a value
// answer 1.
int SCENE::TreatSelAutomaticAltitude(uint32_t) { return 1; }

void SCENE::TreatSelCrash(int) {}

int SCENE::TreatSelCrashInPlan(int, int, int, int) { return 1; }

int SCENE::TreatSelCrashInElevation(int) { return 1; }

void SCENE::PutSelectionAgainstWall(int, int, int, int) {}

void SCENE::SnapSelectionToContact(int, int, LIST*) {}

void SCENE::SnapSelectionToPathContact(int, int, LIST*) {}

int SCENE::GetSelectionWallShift(int, POINT2D* shift) {
    // The shift is zeroed although the answer is 0; a null pointer is accepted.
    if (shift) *shift = POINT2D{};
    return 0;
}
