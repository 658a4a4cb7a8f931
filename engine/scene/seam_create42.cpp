// Least forms of the cuts of laid pieces that resizing calls, until the cuts module comes.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::ApplyObjectCuts(int rank, int) {
    return UseObject(rank) ? 1 : 0;
}

int SCENE::SyncNeighbourCuts(int) {
    return 1;
}

void SCENE::UpdateObjectEndCuts(int, int) {}
