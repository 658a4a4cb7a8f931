// Walls and wall-hosted objects: host walls, openings put on their walls, hosted objects and
// dimensions that follow a wall, opening lists and spans, chains of joined walls.
#include "engine/edit/walls.h"

#include "engine/base/list.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::FindHostWall(OBJECT*) { return -1; }
int SCENE::SetHostWall(OBJECT*) { return -1; }
int SCENE::PlaceObjectOnHostWall(OBJECT* object, int) { return object && object->host >= 0; }
int SCENE::UpdateWallHostedObjects(int32_t) { return 0; }
int SCENE::UpdateHostedCotes(int32_t, int32_t) { return 0; }
int SCENE::GetWallOpenings(int32_t, char, LIST*) const { return 1; }
int SCENE::GetWallOpeningSpans(int32_t, LIST*) const { return 1; }
void SCENE::GetWallFreeSpan(int32_t, const POINT2D*, int, int32_t* start, int32_t* end) const {
    if (start) *start = 0;
    if (end) *end = 0;
}
OBJECT* SCENE::UseJoinedWall(int32_t rank, int end) const {
    const OBJECT* o = UseObject(rank);
    if (!o || end < 0 || end > 1) return nullptr;
    return UseObjectFromOrder(o->neighbour[end]);
}
int SCENE::GetNextJoinedWall(int32_t, int32_t, int32_t* out) const {
    if (out) *out = -1;
    return 0;
}
int32_t SCENE::GetWallChainStart(int32_t rank) const { return rank; }
int SCENE::GetWallChain(int32_t*, LIST*, LIST*) const { return 1; }
int SCENE::StretchWallChain(int32_t, int32_t) { return 1; }
int SCENE::GetHostedObjectDistances(int32_t, int32_t* fromStart, int32_t* fromEnd) const {
    if (fromStart) *fromStart = 0;
    if (fromEnd) *fromEnd = 0;
    return 0;
}
int SCENE::SetHostedObjectDistance(int32_t, int32_t, int) { return 0; }
