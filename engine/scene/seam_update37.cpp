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

int SCENE::FitObjectToPathSegment(long rank) {
    LIST gaps;
    gaps.Create(8, int(sizeof(int32_t)));
    const int r = FitObjectToPath(int(rank), &gaps, 1);
    gaps.Destroy();
    return r;
}

// No cut changes an outline until cuts are built.
int SCENE::ApplyCutsToOutline(long, LIST*) {
    return 1;
}

// The elevation view only remembers the object it was set from until the views are built.
int SCENE::SetElevationViewFromObject(OBJECT* object, HWND) {
    if (!object) return 0;
    elevationFromId = object->id;
    return 1;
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

int SCENE::MoveObjectsToSuccessorCatalogs() {
    return 0;
}
