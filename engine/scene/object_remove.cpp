// Object removal, numbering and joins between walls and between plan articles.
#include "engine/scene/scene.h"

void SCENE::ShiftObjectNumbers(int, int) {}

void SCENE::SetObjectNumber(int, int) {}

void SCENE::MarkObjectDeleted(int) {}

void SCENE::UndeleteObject(int) {}

void SCENE::UnlinkObjectBeforeRemove(int) {}

int SCENE::RemoveObject(int) { return 0; }

void SCENE::UpdateWallJoins(int) {}

int SCENE::JoinWalls(int, int, int* changed) {
    if (changed)
        *changed = 0;
    return 0;
}

void SCENE::JoinLinearPieceEnds(int) {}
