// Selection edits: moving the objects of a selection mask.
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cmath>
#include <vector>

// Moves the objects of a mask together with what hangs on them, and marks the objects of a mask
// deleted. TransformSelection gathers its set with kObjTempMark, using MarkHostedObjects to reach
// hosted objects and constituents, turns the marks into a list of ids, then moves each object and
// has UpdateObject rebuild it. Its result counts the objects whose rebuild succeeded.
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
        // Tests the mask and not the temporary mark: MarkHostedObjects already follows links to
        // any depth, so what it marks needs no walk of its own.
        if ((o->state & mask) && !(o->state & kObjExcludedMask))
            MarkHostedObjects(o->order, kObjTempMark, 1);
    }
    for (int r = 0; r < GetObjectNb(); ++r) {
        OBJECT* o = UseObject(r);
        if (o->state & kObjTempMark) {
            // Cleared as the id is taken, so no mark is left to pull this object into a later
            // move.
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
        // With source (100, 0), target (500, 200) and no turn, an object at (160, 0) has local
        // (60, 0) and lands at (560, 200).
        const POINT2D local{o->pos.x - source->x, o->pos.y - source->y};
        POINT2D turned;
        PT219(&local, 1, &turned, target->x, target->y, turn);
        o->pos.x = turned.x;
        o->pos.y = turned.y;
        // Height follows the z of the two points; sourceZ and targetZ are angles and act only
        // through turn.
        o->pos.z += target->z - source->z;
        o->angle += turn;
        // A failed rebuild lowers the count, but the object keeps its new position.
        if (UpdateObject(r, 0) >= 0) ++moved;
    }
    return moved;
}

int SCENE::RepeatSelection(int, int n) {
    return n <= 1 ? 1 : 0;
}

int SCENE::DeleteSelection(uint32_t mask) {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        // A mask of 0 matches nothing here, and objects already deleted are not counted again.
        if ((o->state & kObjDeleted) || !(o->state & mask)) continue;
        MarkObjectDeleted(i);
        ++n;
    }
    return n;
}

int SCENE::DeleteObjectsWithState(int) { return 0; }
int SCENE::RemoveObjectsByRanks(LIST*) { return 0; }
int SCENE::MarkObjectsDeletedFromList(LIST*) { return 0; }
int SCENE::HideSelection(uint32_t, int) { return 0; }
int SCENE::OpenSelection(uint32_t, int) { return 0; }
void SCENE::MoveSelectionInPlanOfView(int, const POINT2D*) {}
int SCENE::CopyAndTransformSelection(int, const POINT3D*, double, double, double, const POINT3D*,
                                     double, double, double) {
    return 0;
}
void SCENE::SelectionMove3D(const POINT3D*, double, double, double, const POINT3D*, double, double,
                            double, int, int, int) {}
int SCENE::SymSelection(uint32_t, const POINT3D*, double, int, int) { return 0; }
int SCENE::MirrorSelection(int, const POINT3D*, double, int) { return 0; }
int SCENE::ReverseSelection(uint32_t) { return 0; }
int SCENE::SetSelectionGenericHeight(int, int) { return 0; }
int SCENE::PasteAttributesToMask(int, const OBJECT*, int, int) { return 0; }
void SCENE::InvalidateMarkedObjects(int) {}
void SCENE::MoveObjectsEntries(int32_t, int, int32_t, int32_t, int32_t) {}
double SCENE::GetObjectScaledValue(const OBJECT*, double) const { return 0; }
void SCENE::SetObjectScaledValue(OBJECT*, double) const {}
