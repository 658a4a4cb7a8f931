// Selection edits: moving the objects of a selection mask.
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cmath>
#include <vector>

int SCENE::TransformSelection(uint32_t mask, const POINT3D* source, double sourceZ, double, double,
                              const POINT3D* target, double targetZ, double, double) {
    if (!source || !target || mask == 0) return 0;
    // The objects of the mask, then what they host, each once (by id: updates may shift ranks).
    std::vector<int32_t> ids;
    for (int r = 0; r < GetObjectNb(); ++r) {
        OBJECT* o = UseObject(r);
        if ((o->state & mask) && !(o->state & kObjExcludedMask)) o->state |= kObjTempMark;
    }
    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* o = UseObject(r);
        if ((o->state & mask) && !(o->state & kObjExcludedMask))
            MarkHostedObjects(o->order, kObjTempMark, 1);
    }
    for (int r = 0; r < GetObjectNb(); ++r) {
        OBJECT* o = UseObject(r);
        if (o->state & kObjTempMark) {
            o->state &= ~kObjTempMark;
            ids.push_back(int32_t{o->id});
        }
    }
    // The frame change about Z: each point is turned about the source by the angle
    // difference and moved onto the target.
    const double turn = targetZ - sourceZ;
    int moved = 0;
    for (const int32_t id : ids) {
        const int r = GetObjectRankFromId(id);
        OBJECT* o = UseObject(r);
        if (!o) continue;
        const POINT2D local{o->pos.x - source->x, o->pos.y - source->y};
        POINT2D turned;
        PT219(&local, 1, &turned, target->x, target->y, turn);
        o->pos.x = turned.x;
        o->pos.y = turned.y;
        o->pos.z += target->z - source->z;
        o->angle += turn;
        if (UpdateObject(r, 0) >= 0) ++moved;
    }
    return moved;
}
