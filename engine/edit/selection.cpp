// Selection extents. Least forms until selection editing is built: the rectangle is the
// union of the selected objects' own rectangles in the current view (their constituents and
// group members included), the altitudes those of the selected objects themselves.
#include "engine/geometry/rect2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <climits>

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
