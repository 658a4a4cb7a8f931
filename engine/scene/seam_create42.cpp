// Least forms of operations of later modules that object edits call: the cuts of laid pieces
// and the re-applying of object scripts. Each does what the edits need of it until its module
// comes.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

// Without the cuts module a piece keeps the cuts it has; its entries follow its new front.
int SCENE::ApplyObjectCuts(int rank, int) {
    if (!UseObject(rank)) return 0;
    return UpdateObject(rank, 0) >= 0 ? 1 : 0;
}

int SCENE::SyncNeighbourCuts(int rank) {
    return UseObject(rank) ? 1 : 0;
}

// A mitred linear piece is rebuilt on its new size; others are left as they are.
void SCENE::UpdateObjectEndCuts(int rank, int) {
    const OBJECT* o = UseObject(rank);
    if (o && o->kind == OBJTYPE_LINEAR && o->subKind == 1) UpdateObject(rank, 0);
}

// Scripts cannot be run again yet: a scripted object whose reference is gone stays gone.
int SCENE::ReapplyObjectScript(int) {
    return 0;
}
