// Object paths: the path points an object keeps in its extra data (key 0).
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

POINT3D* SCENE::UseObjectPath(int, int32_t* count) const {
    if (count) *count = 0;
    return nullptr;
}

void SCENE::TransformObjectPath(int, const TRANSFORM3D*) {}

int SCENE::IsObjectPathFlat(int) const { return 1; }
