// Selection: state bits on the scene's objects and the marks that reach the objects hanging on
// another one.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <vector>

int SCENE::MarkHostedObjects(int32_t order, uint32_t bits, int set) {
    if (order < 0) return 0;
    // Orders still to visit; each object is reached once, so links that lead round in a
    // circle end the walk.
    const int n = GetObjectNb();
    std::vector<char> reached(size_t(n), 0);
    std::vector<int32_t> pending{order};
    int count = 0;
    while (!pending.empty()) {
        const int32_t over = pending.back();
        pending.pop_back();
        for (int r = 0; r < n; ++r) {
            OBJECT* o = UseObject(r);
            if (reached[size_t(r)] || o->order == order) continue;
            const bool hosted = o->host == over;
            const bool constituent = (o->state & kObjComponent) && o->parent == over;
            if (!hosted && !constituent) continue;
            reached[size_t(r)] = 1;
            if (set)
                o->state |= bits;
            else
                o->state &= ~bits;
            ++count;
            pending.push_back(int32_t{o->order});
        }
    }
    return count;
}

int SCENE::SelectAllObjects(uint32_t bits, int set) {
    int changed = 0;
    for (int r = 0; r < GetObjectNb(); ++r) {
        OBJECT* o = UseObject(r);
        const uint32_t before = o->state;
        if (set)
            o->state |= bits;
        else
            o->state &= ~bits;
        if (o->state != before) ++changed;
    }
    return changed;
}
