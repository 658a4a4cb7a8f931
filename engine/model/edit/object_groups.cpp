// Groups: the objects of a selection gathered under a new group object, and groups taken apart
// with their members left selected.
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_groups.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene.h"

#include <cstdint>
#include <vector>

namespace orvex {

int GroupSelection(SCENE* scene, uint32_t mask) {
    RECT2D r;
    if (scene->GetSelectionRect2D(mask, &r, scene->viewMode) <= 0) return -1;
    const int32_t top = scene->GetSelectionTop(mask);
    const int32_t bottom = scene->GetSelectionBottom(mask);
    if (top < bottom) return -1;
    OBJECT group;
    InitSystemObject(scene, &group, OBJTYPE_GROUP);
    group.pos.x = int32_t((int64_t(r.xmin) + r.xmax) / 2);
    group.pos.y = int32_t((int64_t(r.ymin) + r.ymax) / 2);
    group.pos.z = bottom;
    group.size.z = int32_t(int64_t(top) - bottom);
    // The members are the objects of the mask as they stand now.
    std::vector<int> members;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        const OBJECT* o = scene->UseObject(i);
        if (scene->IsObjectSelected(i, mask) && o->parent == -1 && !(o->state & kObjDeleted))
            members.push_back(i);
    }
    const int g = AddObject(scene, &group);
    if (g < 0) return -1;
    const int32_t order = scene->UseObject(g)->order;
    for (int i : members) {
        // A record inserted before a member shifts it by one.
        const int m = i >= g ? i + 1 : i;
        if (m == g) continue;
        scene->UseObject(m)->parent = order;
        orvex::TallyObjectChangedAt(scene, m);
    }
    return g;
}

int UngroupSelection(SCENE* scene, uint32_t mask) {
    int taken = 0;
    for (int g = 0; g < scene->GetObjectNb(); ++g) {
        const OBJECT* o = scene->UseObject(g);
        if (o->kind != OBJTYPE_GROUP || !scene->IsObjectSelected(g, mask) ||
            (o->state & kObjDeleted))
            continue;
        const int32_t order = o->order;
        for (int i = 0; i < scene->GetObjectNb(); ++i) {
            OBJECT* m = scene->UseObject(i);
            if (m->parent == order) {
                m->state |= mask;
                orvex::TallyObjectChangedAt(scene, i);
            }
        }
        // Marking the group deleted gives the members its deleted-group form, for undo.
        scene->MarkObjectDeleted(g);
        ++taken;
    }
    return taken;
}

} // namespace orvex
