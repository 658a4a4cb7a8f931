// An object's generic and the height it takes from it.
#include "engine/base/list.h"
#include "engine/scene/generic.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cstring>

namespace {

// Moves the marked objects and their constituents that follow their generic's height to the
// new height; how many moved.
int MoveMarkedToGenericHeight(SCENE* s, int height) {
    int moved = 0;
    for (int i = s->GetObjectNb() - 1; i >= 0; --i) {
        OBJECT* o = s->UseObject(i);
        if (!o || !(o->state & kObjWorkMark)) continue;
        LSLONG parts;
        std::memset(&parts, 0, sizeof parts);
        parts.Create(16, 4);
        s->GetObjectComponentList(i, &parts, 1, 1, 0);
        // Index -1 stands for the marked object itself, so an object with two constituents gives
        // three passes: 1, 0, then -1.
        for (int k = parts.count - 1; k >= -1; --k) {
            int32_t rank = i;
            if (k >= 0) parts.GetItem(&rank, k, 0);
            OBJECT* target = s->UseObject(rank);
            // Only a target that follows its generic's height and whose SetGenericHeight returns
            // non-zero is counted.
            if (target && target->FollowsGenericHeight() && target->SetGenericHeight(height))
                ++moved;
        }
        parts.Destroy();
    }
    return moved;
}

} // namespace

int SCENE::SetObjectGeneric(int rank, int generic, int updateHeading) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    o->generic = int16_t(generic);
    // The generic must be stored before this call, which reads it back from the object.
    ApplyGenericHeightToObject(rank);
    if (updateHeading) UpdateObjectHeading(rank);
    return 1;
}

void SCENE::ApplyGenericHeightToObject(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o || o->generic < 0 || !o->FollowsGenericHeight()) return;
    const LIST* generics = UseMember(kMemberGenerics);
    const auto* g = static_cast<const GENERIC*>(generics ? generics->UseItem(o->generic) : nullptr);
    // An object already at the generic's height ends here, so its constituents are not visited
    // either.
    if (!g || g->height == o->genericHeight) return;
    const int height = g->height;
    // The mark is how the helper learns which object to treat: it scans the whole scene for it, so
    // it is set just before and cleared just after.
    o->state |= kObjWorkMark;
    MoveMarkedToGenericHeight(this, height);
    o = UseObject(rank);
    o->state &= ~kObjWorkMark;
}
