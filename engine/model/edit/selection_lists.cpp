// The selection as a list of object ids, the pivot of a turn of the selection, and the whole
// view marked for redrawing.
#include "engine/model/edit/selection_lists.h"

#include "engine/base/list.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cstring>
#include <vector>

int SCENE_SelectObjectsFromIdList(SCENE* scene, uint32_t mask, const LIST* ids) {
    if (!scene) return 0;
    scene->SelectAllObjects(mask, 0);
    if (!ids || ids->itemSize != 4) return 0;
    std::vector<int32_t> wanted(size_t(ids->count > 0 ? ids->count : 0));
    if (!wanted.empty()) std::memcpy(wanted.data(), ids->UseItems(), wanted.size() * 4);
    std::sort(wanted.begin(), wanted.end());
    // One walk over the objects, each id looked up in the sorted list: a scan of the objects
    // per id would make a long list cost the square of its length.
    std::vector<int> ranks;
    for (int r = 0; r < scene->GetObjectNb() && !wanted.empty(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (o->state & kObjDeleted) continue;
        const int32_t id = o->id; // copied: the record is packed
        if (std::binary_search(wanted.begin(), wanted.end(), id)) ranks.push_back(r);
    }
    if (ranks.empty()) return 0;
    return scene->SetObjectsStateBits(int(mask), ranks.data(), int(ranks.size()), 1);
}

namespace {

bool InMask(const OBJECT* o, uint32_t mask) {
    return o && (o->state & mask) && !(o->state & kObjDeleted);
}

// The end of the one wall of mask that has exactly one neighbour wall outside mask, when
// exactly one wall of mask is like that.
bool FreeWallEnd(const SCENE* scene, uint32_t mask, POINT3D* out) {
    int found = 0, wallRank = -1, wallEnd = -1;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!InMask(o, mask) || o->kind != OBJTYPE_WALL) continue;
        int outside = 0, end = -1;
        for (int e = 0; e < 2; ++e) {
            if (o->neighbour[e] < 0) continue;
            const OBJECT* n = scene->UseObject(scene->GetObjectRankFromOrder(o->neighbour[e]));
            if (!n || n->kind != OBJTYPE_WALL || (n->state & kObjDeleted)) continue;
            if (InMask(n, mask)) continue;
            ++outside;
            end = e;
        }
        if (outside != 1) continue;
        if (++found > 1) return false;
        wallRank = r;
        wallEnd = end;
    }
    if (found != 1) return false;
    POINT3D p{};
    if (!orvex::GetObjectEndPose(const_cast<SCENE*>(scene), wallRank, wallEnd, &p, nullptr))
        return false;
    *out = POINT3D{p.x, p.y, 0, 0};
    return true;
}

} // namespace

int SCENE_GetSelectionPivot(const SCENE* scene, uint32_t mask, POINT3D* out) {
    if (!scene || !out) return 0;
    RECT2D r{};
    if (scene->GetMaskRect2D(int(mask), &r, 0) <= 0 || r.xmax < r.xmin || r.ymax < r.ymin)
        return 0;
    if (FreeWallEnd(scene, mask, out)) return 1;
    // Integer halves truncated toward zero, in 64 bits: the sum of two bounds may not fit.
    *out = POINT3D{int32_t((int64_t(r.xmin) + r.xmax) / 2), int32_t((int64_t(r.ymin) + r.ymax) / 2),
                   0, 0};
    return 1;
}

void SCENE_InvalidateAll(SCENE* scene) {
    // An emptied redraw list holds the whole-view mark alone.
    if (scene) scene->ClearInvalidRects();
}
