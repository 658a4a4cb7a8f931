// Object update and rebuild: turning object records into the entries of the scene's stores.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/view/entry_builders.h"

// Resets an object's entries in the 2D and 3D stores, one object at a time or for the whole list.
// UpdateObject resolves and checks the rank, then returns it, or -1 on failure.
int SCENE::UpdateObject(int rank, uint32_t flags) {
    if (rank < 0 || rank >= GetObjectNb()) return -1;
    if (flags & kUpdateByOrder) rank = GetObjectRankFromOrder(rank);
    // Equality passes: with store2D empty, rank 0 goes on and rank 1 gives -1.
    if (rank < 0 || rank > store2D.GetEntryNb()) return -1;
    return RebuildObjectEntries(rank, (flags & kUpdateKeepGeometry) != 0) ? rank : -1;
}

int SCENE::RebuildObjectEntries(int rank, int) {
    ENTRYBUILDERS& b = EntryBuilders();
    // The 3D entry is reset only if the 2D one succeeded.
    return b.ResetEntry(&store2D, rank) && b.ResetEntry3D(&store3D, rank);
}

int SCENE::UpdateObjectColors(int, int) { return 0; }
int SCENE::ApplyObjectFinishColors(int, SCENE2D*) { return 0; }
void SCENE::CaptureObjectColors(int) {}
void SCENE::UpdateCountedComponents() {}
void SCENE::UpdateCountedObjectsAbsence() {}
void SCENE::InitCountedObject(OBJECT*, int32_t) {}
void SCENE::SetRoomSize(const POINT3D*) {}
int SCENE::PlaceObjectFromPick(int, const OBJECT*) { return 0; }
int SCENE::UpdateMovedObjects(const LIST*) { return 1; }
int SCENE::UpdateHostWallsOfOpenings(const LIST*) { return 1; }

int SCENE::BuildAllObjects(int rebuild3D, uint32_t, int) {
    // Stops at the first failure; objects before it stay updated.
    for (int i = 0; i < GetObjectNb(); ++i)
        if (UpdateObject(i, rebuild3D ? 0x1041u : 0x1001u) < 0) return 2003;
    return 0;
}
