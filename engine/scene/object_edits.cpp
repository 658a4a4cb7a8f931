// Edits of one placed object: moves.
#include "engine/geometry/point2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::MoveObjectByDistance(int rank, double angle, int32_t distance) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    const POINT2D along{distance, 0};
    POINT2D shift;
    PT218(&along, 1, &shift, angle);
    o->pos.x += shift.x;
    o->pos.y += shift.y;
    // An opening keeps to its wall and rewrites its distance along it.
    return UpdateObject(rank, kUpdatePutOnHost) >= 0 ? 1 : 0;
}
