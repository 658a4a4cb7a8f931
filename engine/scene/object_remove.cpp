// Object removal, numbering and joins between walls and between plan articles.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

void SCENE::SetObjectNumber(int, int) {}

void SCENE::MarkObjectDeleted(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o || (o->state & kObjDeleted)) return;
    o->state |= kObjDeleted;
    o->id = ~o->id;
    orvex::ResetSceneLookupCaches();
}

void SCENE::UndeleteObject(int) {}

void SCENE::UnlinkObjectBeforeRemove(int) {}

int SCENE::RemoveObject(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    const int32_t order = o->order;
    if (rank < store2D.GetEntryNb()) store2D.RemoveEntries(rank, 1);
    if (rank < store3D.GetEntry3DNb() && store3D.ClearEntries3D(rank, 1)) {
        if (rank < store3D.partGroups.clusters.count) store3D.partGroups.RemoveClusters(rank, 1);
        store3D.parts.RemoveClusters(rank, 1);
    }
    RemoveObjectExtraData(rank);
    UseMember(kMemberObjects)->RemoveItem(rank);
    // Orders stay dense: links to the removed object go, the ones above it move down.
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* other = UseObject(i);
        if (other->order > order) --other->order;
        // The record is packed: its links are read and written as values.
        auto relink = [order](int32_t link) {
            return link == order ? -1 : link > order ? link - 1 : link;
        };
        other->host = relink(other->host);
        other->parent = relink(other->parent);
        other->neighbour[0] = relink(other->neighbour[0]);
        other->neighbour[1] = relink(other->neighbour[1]);
    }
    orvex::ResetSceneLookupCaches();
    return 1;
}

void SCENE::UpdateWallJoins(int) {}

int SCENE::JoinWalls(int, int, int* changed) {
    if (changed)
        *changed = 0;
    return 0;
}

void SCENE::JoinLinearPieceEnds(int) {}
