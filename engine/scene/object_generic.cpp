// An object's generic and the height it takes from it.
#include "engine/scene/generic.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::SetObjectGeneric(int rank, int generic, int updateHeading) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    o->generic = int16_t(generic);
    ApplyGenericHeightToObject(rank);
    if (updateHeading) UpdateObjectHeading(rank);
    return 1;
}

void SCENE::ApplyGenericHeightToObject(int) {}
