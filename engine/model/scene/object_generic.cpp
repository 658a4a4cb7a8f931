// An object's generic and the height it takes from it.
#include "engine/base/list.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"

// Stores the generic's rank on the object before anything else, because ApplyGenericHeightToObject
// reads it back from the record. The heading is refreshed last, if asked. A negative rank leaves
// the height as it is.
int SCENE::SetObjectGeneric(int rank, int generic, int updateHeading) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    o->generic = int16_t(generic);
    ApplyGenericHeightToObject(rank);
    if (updateHeading) SCENE_UseEstimateServices().UpdateObjectHeading(this, rank);
    return 1;
}

void SCENE::ApplyGenericHeightToObject(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o || o->generic < 0 || !o->FollowsGenericHeight()) return;
    const LIST* generics = UseMember(kMemberGenerics);
    const auto* g = static_cast<const GENERIC*>(generics ? generics->UseItem(o->generic) : nullptr);
    if (!g || g->height == o->genericHeight) return;
    const int height = g->height;
    // The object and its dependants move together, as a selection of one.
    o->state |= kObjWorkMark;
    // The mark is what makes this a selection of one, so it is set just before the call.
    // Afterwards the object is looked up afresh rather than through the old pointer.
    SCENE_UseObjectRebuild().SetSelectionGenericHeight(this, int(kObjWorkMark), height);
    if ((o = UseObject(rank)) != nullptr) o->state &= ~kObjWorkMark;
}
