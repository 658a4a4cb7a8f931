// Object hierarchy: the climb through the objects over an object (its parent for a
// constituent with a parent, else its host).
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace {
bool InList(const LSRANKNB* list, int rank) {
    for (int i = 0; i < list->count; ++i) {
        const auto* item = static_cast<const int16_t*>(list->UseItem(i));
        if (item && *item == rank) return true;
    }
    return false;
}
} // namespace

int SCENE::GetObjectOverInRankNbList(int rank, const LSRANKNB* list) const {
    if (!list) return -1;
    // Links read from a file may loop: never more climbs than there are objects.
    int r = rank;
    for (int steps = GetObjectNb(); steps > 0; --steps) {
        r = GetObjectHostOrParentRank(r);
        if (r < 0) return -1;
        if (InList(list, r)) return r;
    }
    return -1;
}
