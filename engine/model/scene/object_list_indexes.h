// The checks every index kept beside a scene's object list makes before it answers: that the
// list is still the one it read (the same block and count), or, told of one object added or
// taken away, that it read the list as it was just before. An index that fails either is
// dropped (valid false) and reads the list again when next asked. An index is any record with
// the fields valid, block and count.
#pragma once

#include "engine/base/list.h"

namespace orvex {

template <typename Index> Index* IfStillDescribes(Index* x, const LIST* objects) {
    if (!x || !x->valid) return nullptr;
    if (x->block != objects->data || x->count != objects->count) {
        x->valid = false;
        return nullptr;
    }
    return x;
}

// delta 1 for an object added, -1 for one taken away.
template <typename Index> Index* IfDescribedBefore(Index* x, const LIST* objects, int delta) {
    if (!x || !x->valid) return nullptr;
    if (objects->count != x->count + delta) {
        x->valid = false;
        return nullptr;
    }
    return x;
}

} // namespace orvex
