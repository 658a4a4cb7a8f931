// Least forms of operations owned by later modules (prices, grouped quantities, dimension and
// path helpers, undo, catalogue successors) that updating objects calls.
// Each does what the update needs of it and nothing the later module will decide.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/view/drawprim.h"

#include <cmath>
#include <cstdlib>

// No dimension follows a path until paths are built: no gaps.
int SCENE::FitObjectToPath(int, LIST* gaps, int) {
    if (gaps) gaps->Clear();
    return 0;
}

// A dimension hosted by an object shows the host's width (its height when the dimension
// stands upright across it), in scene units rounded half away from zero.
int SCENE::SetObjectWidthFromHost(OBJECT* object) {
    if (!object || object->host < 0) return 0;
    const OBJECT* host = UseObjectFromOrder(object->host);
    if (!host || host == object) return 0;
    const int degrees = int(std::trunc(object->angleY * 180.0 / M_PI)) % 360;
    const bool upright = object->size.z != 0 && degrees != 0 && std::abs(degrees) != 180;
    const int32_t own = upright ? host->size.z : host->size.x;
    const double hostMm = host->mmPerUnit > 0 ? host->mmPerUnit : 1.0;
    const double units = double(own) * hostMm / (mmPerUnit > 0 ? mmPerUnit : 1.0);
    object->size.x = int32_t(std::lround(units));
    return 1;
}

// The given points, else those of scene path n, become the object's path (extra data key 0);
// a wall or an object that had a path is rebuilt.
int SCENE::SetObjectPathFromPoints(int rank, LIST* points, int32_t path) {
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    const bool rebuild = o->kind == OBJTYPE_WALL || HasObjectExtraData(rank, 0);
    int stored = 0;
    if (points && points->count > 0) {
        stored = SetObjectExtraData(rank, 0, points->UseItems(), points->count);
    } else {
        int32_t n = 0;
        const POINT3D* p = UsePath(path, &n);
        if (p && n > 0) {
            // Copied aside before the extra data grows.
            LIST copy;
            copy.Create(16, int(sizeof(POINT3D)));
            stored = copy.AddItems(p, n) && SetObjectExtraData(rank, 0, copy.UseItems(), n);
            copy.Destroy();
        }
    }
    if (rebuild && UpdateObject(rank, 0x80) < 0) return 0;
    return stored ? 1 : 0;
}

int SCENE::MoveObjectsToSuccessorCatalogs() {
    return 0;
}
