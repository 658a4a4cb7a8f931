// An object's path as its extra data holds it (key 0, in points): the points in place, copied
// into a list, the vertices without arc control points, and the objects holding the same data.
#include "engine/base/list.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstring>

namespace {
constexpr int kPathKey = 0;
} // namespace

POINT3D* SCENE::UseObjectPath(int rank, int32_t* count) const {
    if (count) *count = 0;
    if (rank < 0 || rank >= GetObjectNb()) return nullptr;
    // The path's length is kept in points.
    int32_t n = 0;
    void* data = UseObjectExtraData(rank, kPathKey, &n);
    if (!data || n <= 0) return nullptr;
    if (count) *count = n;
    return static_cast<POINT3D*>(data);
}

int SCENE::GetObjectPath(int rank, LIST* list) const {
    if (!list || list->itemSize != int(sizeof(POINT3D))) return 0;
    list->Clear();
    int32_t n = 0;
    const POINT3D* p = UseObjectPath(rank, &n);
    return p ? (list->AddItems(p, n) ? 1 : 0) : 1;
}

int SCENE::GetObjectPathVertices(int rank, LIST* list) const {
    if (!list || list->itemSize != int(sizeof(POINT3D))) return 0;
    list->Clear();
    int32_t n = 0;
    const POINT3D* p = UseObjectPath(rank, &n);
    for (int32_t i = 0; p && i < n; ++i)
        if (!POINT3D::Polygon_IsACircleArcCtrlPoint(p, n, i) && !list->AddItem(&p[i])) return 0;
    return 1;
}

int SCENE::FindObjectsWithSameExtraData(int rank, int key, int sameKind, LSLONG* ranks) const {
    const OBJECT* o = UseObject(rank);
    if (!o || !ranks) return 0;
    int32_t length = 0;
    const void* data = UseObjectExtraData(rank, key, &length);
    if (!data || length <= 0) return 1;
    const size_t bytes = size_t(length) * (key == kPathKey ? sizeof(POINT3D) : 1);
    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* other = UseObject(r);
        if (!other || (sameKind && other->kind != o->kind)) continue;
        int32_t n = 0;
        const void* d = UseObjectExtraData(r, key, &n);
        if (!d || n != length || std::memcmp(d, data, bytes)) continue;
        const int32_t item = r;
        if (!ranks->AddItem(&item)) return 0;
    }
    return 1;
}
