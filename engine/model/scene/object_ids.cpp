#include "engine/model/scene/object_ids.h"

#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <vector>

namespace orvex {

int32_t LowestFreeObjectId(const SCENE* scene) {
    const ObjectArray objects(scene);
    std::vector<int32_t> held;
    held.reserve(size_t(std::max(scene->GetObjectNb(), 0)));
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = objects[r];
        // A deleted object holds the complement of its id until it is removed for good.
        const int32_t id = (o->state & kObjDeleted) ? ~int32_t(o->id) : int32_t(o->id);
        if (id >= 0) held.push_back(id);
    }
    std::sort(held.begin(), held.end());
    int32_t free = 0;
    for (const int32_t id : held) {
        if (id > free) return free;
        if (id == free) {
            if (free == INT32_MAX) return -1;
            ++free;
        }
    }
    return free;
}

int32_t NextObjectId(const SCENE* scene) {
    const int32_t next = scene->nextObjectId;
    // Below the top every id the counter has not reached yet is free: no search.
    if (next >= 0 && next < INT32_MAX) return next;
    return LowestFreeObjectId(scene);
}

void ObjectIdGiven(SCENE* scene) {
    // At the top the counter stays: the next id is searched for again.
    if (scene->nextObjectId >= 0 && scene->nextObjectId < INT32_MAX) ++scene->nextObjectId;
}

} // namespace orvex
