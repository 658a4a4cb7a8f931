// Groups: the objects of a selection gathered under a new group object, and groups taken apart
// with their members left selected.
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene.h"

#include <cstdint>
#include <vector>

int SCENE::GroupSelection(uint32_t mask) {
    RECT2D r;
    if (GetSelectionRect2D(mask, &r, viewMode) <= 0) return -1;
    const int32_t top = GetSelectionTop(mask);
    const int32_t bottom = GetSelectionBottom(mask);
    if (top < bottom) return -1;
    OBJECT group;
    InitSystemObject(&group, OBJTYPE_GROUP);
    group.pos.x = int32_t((int64_t(r.xmin) + r.xmax) / 2);
    group.pos.y = int32_t((int64_t(r.ymin) + r.ymax) / 2);
    group.pos.z = bottom;
    group.size.z = int32_t(int64_t(top) - bottom);
    // The members are the objects of the mask as they stand now.
    std::vector<int> members;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (IsObjectSelected(i, mask) && o->parent == -1 && !(o->state & kObjDeleted))
            members.push_back(i);
    }
    const int g = AddObject(&group);
    if (g < 0) return -1;
    const int32_t order = UseObject(g)->order;
    for (int i : members) {
        // A record inserted before a member shifts it by one.
        const int m = i >= g ? i + 1 : i;
        if (m == g) continue;
        UseObject(m)->parent = order;
        orvex::TallyObjectChangedAt(this, m);
    }
    return g;
}

int SCENE::UngroupSelection(uint32_t mask) {
    int taken = 0;
    for (int g = 0; g < GetObjectNb(); ++g) {
        const OBJECT* o = UseObject(g);
        if (o->kind != OBJTYPE_GROUP || !IsObjectSelected(g, mask) || (o->state & kObjDeleted))
            continue;
        const int32_t order = o->order;
        for (int i = 0; i < GetObjectNb(); ++i) {
            OBJECT* m = UseObject(i);
            if (m->parent == order) {
                m->state |= mask;
                orvex::TallyObjectChangedAt(this, i);
            }
        }
        // Marking the group deleted gives the members its deleted-group form, for undo.
        MarkObjectDeleted(g);
        ++taken;
    }
    return taken;
}
