// Picking: the object under the pointer in a view, the active object, and the geometric
// searches that placement and resizing ask of the objects.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::GetTopPointedObject(const POINT2D*, int, uint32_t, uint32_t, unsigned char, int32_t) {
    return -1;
}
int SCENE::GetPointedObject(const POINT2D*, int, uint32_t, uint32_t, int32_t) {
    return -1;
}
void SCENE::SetActiveObject(int32_t) {}
int32_t SCENE::GetActiveObjectOrder() const {
    return -1;
}
int32_t SCENE::RemoveActiveObject() {
    return -1;
}
int SCENE::GetRadiusFromPoint(const POINT2D*, int32_t, int32_t*, int32_t*, POINT2D*, POINT2D*) {
    return 0;
}
int SCENE::GetObjectAtPoint3D(const POINT3D*, int, int) const {
    return -1;
}
int SCENE::GetNearestOutlineCrossing(const POINT3D*, const POINT2D*, POINT3D*, double,
                                     int) const {
    return 0;
}
int SCENE::GetObjectPossibleCuts(int32_t rank) {
    return rank;
}
void SCENE::ObservePoint3D(const POINT3D*, int, POINT2D*) const {}
