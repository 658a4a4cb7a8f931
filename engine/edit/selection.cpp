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

// Least form until selection copies come: a single pass needs no copy; more cannot be made yet.
int SCENE::RepeatSelection(int, int n) {
    return n <= 1 ? 1 : 0;
}

// Least form: the objects of the mask are marked deleted and stay in the list for undo.
int SCENE::DeleteSelection(uint32_t mask) {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if ((o->state & kObjDeleted) || !(o->state & mask)) continue;
        MarkObjectDeleted(i);
        ++n;
    }
    return n;
}

int SCENE::GetSelectionNb(uint32_t) const {
    return 0;
}
int SCENE::GetBiSelectionNb(uint32_t, uint32_t) const {
    return 0;
}
int SCENE::GetSelOpenInfo(uint32_t, int*, int*) const {
    return 0;
}
int SCENE::GetSelectedObject(uint32_t, int32_t) const {
    return -1;
}
int SCENE::GetSelectionCommonKind(int) const {
    return -1;
}
int SCENE::GetObjectToPutFromSelRank(int32_t) const {
    return -1;
}
int SCENE::GetSelectionIdList(uint32_t, LIST*) const {
    return 1;
}
int SCENE::SelectSelection(uint32_t, uint32_t, int) {
    return 0;
}
int SCENE::InvertSelection(uint32_t) {
    return 0;
}
int SCENE::SetObjectsStateBits(int, const int*, int, int) {
    return 0;
}
int SCENE::SelectIdList(int, const LIST*) {
    return 0;
}
int SCENE::SelectObjectsInRect2D(uint32_t, const RECT2D*, int, int, int) {
    return 0;
}
int SCENE::SelectObjectsInRect2D(const RECT2D*, int, int) {
    return 0;
}
int SCENE::SelectObjectsByAltitude(int, int, int, int) {
    return 0;
}
int SCENE::MarkLinearsOfOutlineType(int, int, int, int) {
    return 0;
}
int SCENE::CombineSelectionMasks(int, int, int) {
    return 0;
}
int SCENE::MarkObjectsLike(int, const OBJECT*, int, int, int) {
    return 0;
}
int SCENE::MarkConstituents(int, int, int, int) {
    return 0;
}
int SCENE::MarkDependants(int, int, int, int) {
    return 0;
}
int SCENE::MarkMaskAndDependants(int, int, int, int) {
    return 0;
}
int SCENE::MarkSelectionAndDependants(int, int, int) {
    return 0;
}
int SCENE::MarkSelectionKeepingDependants(int, int, int) {
    return 0;
}
int SCENE::MarkSelectionAndShownDependants(int, int) {
    return 0;
}
int SCENE::MarkSelectionAndConstituents(int, int, int) {
    return 0;
}
int SCENE::CollectDependants(int, int, LIST*) const {
    return 1;
}
int SCENE::CollectMaskAndDependants(int, int, LIST*) const {
    return 1;
}
int SCENE::GetMaskRect2D(int, RECT2D*, int) const {
    return 0;
}
int SCENE::GetSelectionCentre(int, POINT3D*, int) const {
    return 0;
}
int SCENE::GetTilesAlongSegment(const POINT2D*, const POINT2D*, int, int, LIST*) const {
    return 1;
}
int SCENE::IsPointInSelection(uint32_t, const POINT2D*, unsigned short) const {
    return 0;
}
int SCENE::ActionOnSelOnly(uint32_t, HINSTANCE, unsigned short) const {
    return 7;
}
