// Selection: state bits on the scene's objects, the marks that reach the objects hanging on
// another one, and the selection's extents. Least forms until selection editing is built: the
// rectangle is the union of the selected objects' own rectangles in the current view (their
// constituents and group members included), the altitudes those of the selected objects
// themselves.
#include "engine/geometry/rect2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <climits>
#include <vector>

namespace {

bool InMask(const SCENE* s, int rank, uint32_t mask) {
    const OBJECT* o = s->UseObject(rank);
    if (!o || (o->state & kObjExcludedMask)) return false;
    return mask == 0 || (o->state & mask);
}

} // namespace

int SCENE::GetSelectionRect2D(uint32_t mask, RECT2D* out, int32_t) const {
    if (!out) return 0;
    *out = RECT2D{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    int covered = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        if (!InMask(this, i, mask)) continue;
        RECT2D r;
        if (!GetObjectRect2D(i, &r, 1, 0)) continue;
        out->Union(out, &r);
        ++covered;
    }
    return covered;
}

int32_t SCENE::GetSelectionTop(uint32_t mask) const {
    int32_t best = INT32_MIN;
    for (int i = 0; i < GetObjectNb(); ++i) {
        if (!InMask(this, i, mask)) continue;
        int32_t top = 0;
        UseObject(i)->GetTopBottom(&top, nullptr);
        if (top > best) best = top;
    }
    return best;
}

int32_t SCENE::GetSelectionBottom(uint32_t mask) const {
    int32_t best = INT32_MAX;
    for (int i = 0; i < GetObjectNb(); ++i) {
        if (!InMask(this, i, mask)) continue;
        int32_t bottom = 0;
        UseObject(i)->GetTopBottom(nullptr, &bottom);
        if (bottom < best) best = bottom;
    }
    return best;
}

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
