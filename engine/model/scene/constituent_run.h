// The run of constituents that follows an object in the object list: what the hierarchy's
// listings, absence and the refreshing of constituents (in the edit theme) all walk.
#pragma once

#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

namespace orvex::hierarchy {

// The rank after the run of constituents that follows an object.
inline int RunEnd(const SCENE* s, int rank) {
    const OBJECT* o = s->UseObject(rank);
    const int n = s->GetObjectNb();
    int j = rank + 1;
    if (!o) return j;
    for (; j < n; ++j) {
        const OBJECT* c = s->UseObject(j);
        if (!(c->state & kObjComponent) || c->parent < o->order) break;
    }
    return j;
}

} // namespace orvex::hierarchy
