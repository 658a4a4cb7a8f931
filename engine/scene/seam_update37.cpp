// Least forms of operations owned by later modules (prices, grouped quantities, dimension and
// path helpers, undo) that updating objects calls.
// Each does what the update needs of it and nothing the later module will decide.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/view/drawprim.h"

#include <cmath>
#include <cstdlib>

// The elevation view only remembers the object it was set from until the views are built.
int SCENE::SetElevationViewFromObject(OBJECT* object, HWND) {
    if (!object) return 0;
    elevationFromId = object->id;
    return 1;
}

