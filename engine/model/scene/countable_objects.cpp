/*
 * One flag test decides which objects count, and both the total and the id lookup apply it afresh
 * over the object list, so ranks from 0 to the total less one stay valid only while the scene is
 * unchanged.
 */
#include "engine/model/scene/countable_objects.h"

#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

namespace {
constexpr uint16_t kBlockTitle = 0x0020;   // title line, never an object of its own
constexpr uint32_t kSecondOutOfCount = 0x0400;
constexpr uint32_t kSecondLowByteLimit = 64; // 0x40 and 0x80: absent, absent under a parent
} // namespace

int SCENE_IsObjectCountable(const SCENE* scene, int rank) {
    if (!scene) return 0;
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    if (o->blockFlags & kBlockTitle) return 0;
    if (o->state & kObjExcludedMask) return 0;
    if (o->flags2 & kSecondOutOfCount) return 0;
    // Below 64 means bits 0x40 and 0x80 are both clear; the lower six don't matter: 0x3F counts,
    // 0x40 doesn't.
    return (o->flags2 & 0xFFu) < kSecondLowByteLimit ? 1 : 0;
}

int SCENE_GetCountableObjectNb(const SCENE* scene) {
    if (!scene) return 0;
    int n = 0;
    for (int i = 0; i < scene->GetObjectNb(); ++i)
        n += SCENE_IsObjectCountable(scene, i);
    return n;
}

int32_t SCENE_GetCountableObjectId(const SCENE* scene, int rank) {
    if (!scene || rank < 0) return -1;
    int seen = 0;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        if (!SCENE_IsObjectCountable(scene, i)) continue;
        // Compares before incrementing: if list ranks 0, 2 and 3 count, rank 1 gives the object at
        // 2.
        if (seen++ == rank) return scene->GetObjectIdFromRank(i);
    }
    return -1;
}
