// Edits of one placed object: moves.
#include "engine/geometry/point2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

// Moves one placed object in plan by a distance along an angle, by working out a target position
// and leaving the move itself to MoveObjectToPos. The target is built on a copy, so the record is
// not changed here, and the altitude is carried over as it stands. An unknown rank gives 0;
// otherwise the result is that of MoveObjectToPos.
int SCENE::MoveObjectByDistance(int rank, double angle, int32_t distance) {
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    // The distance is laid along the x axis first, and PT218 derives the shift from it and the
    // angle.
    const POINT2D along{distance, 0};
    POINT2D shift;
    PT218(&along, 1, &shift, angle);
    POINT3D to = o->pos;
    // With a position of (100, 50) and a shift of (30, 0) the target is (130, 50).
    to.x += shift.x;
    to.y += shift.y;
    return MoveObjectToPos(rank, &to);
}

int SCENE::InitObjectFromCatalog(OBJECT*, const char*, int16_t, int16_t, int16_t) {
    return 0;
}
int SCENE::InitObjectFromReference(OBJECT*, const char*, const char*, int, int, int, int, int, int,
                                   int, int, double, int) {
    return 0;
}
int SCENE::InitObjectFromCatalogRank(OBJECT*, const char*, int, int) {
    return 0;
}
void SCENE::ApplyObjectSceneDefaults(OBJECT*) {}
int SCENE::CheckObjectCatalogItem(int) {
    return 0;
}
int SCENE::DuplicateObject(int, const POINT3D*, double, double, double, int, int) {
    return -1;
}
int SCENE::MoveObject(int, uint8_t, const POINT3D*, double, double, double, int, int) {
    return 0;
}
int SCENE::GetObjectParametricPlacement(int, VPOINT3D*, VPOINT3D*) {
    return 0;
}
int SCENE::SetObjectParametricPlacement(int, const VPOINT3D*, const VPOINT3D*, POINT3D*) {
    return 0;
}
int SCENE::PasteObjectAttrib(int, const OBJECT*, int, uint32_t, uint32_t) {
    return 0;
}
int SCENE::SetObjectHeadingRank(int, int) {
    return 0;
}
int SCENE::SetObjectOutOfEstimate(int, int) {
    return 0;
}
int SCENE::SetObjectOutOfPrice(int, int) {
    return 0;
}
int SCENE::SetObjectFlag64(int, int, int) {
    return 0;
}
