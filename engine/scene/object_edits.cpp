// Edits of one placed object: moves.
#include "engine/geometry/point2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::MoveObjectByDistance(int rank, double angle, int32_t distance) {
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    const POINT2D along{distance, 0};
    POINT2D shift;
    PT218(&along, 1, &shift, angle);
    POINT3D to = o->pos;
    to.x += shift.x;
    to.y += shift.y;
    return MoveObjectToPos(rank, &to);
}
