// Scene paths: the working paths of a scene, points in a VLIST of member lists 30 (one
// cluster per path) and 31 (14-byte points).
#include "engine/base/vlist.h"
#include "engine/scene/scene.h"

namespace {
const VLIST* Paths(const SCENE* s) {
    return reinterpret_cast<const VLIST*>(s->UseMember(kMemberPathClusters));
}

bool SamePoint(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The same points in the same cyclic order, from any start.
bool SameRing(const POINT3D* a, const POINT3D* b, int n) {
    for (int start = 0; start < n; ++start) {
        int k = 0;
        while (k < n && SamePoint(a[k], b[(start + k) % n]))
            ++k;
        if (k == n) return true;
    }
    return false;
}
} // namespace

POINT3D* SCENE::UsePath(int path, int32_t* count) const {
    if (count) *count = 0;
    if (path == -2) path = currentPath;
    const VLIST* paths = Paths(this);
    if (path < 0 || path >= paths->clusters.count) return nullptr;
    int32_t n = 0;
    auto* p = static_cast<POINT3D*>(paths->UseCluster(path, &n));
    if (!p) return nullptr;
    if (count) *count = n;
    return p;
}

int SCENE::FindSamePath(const POINT3D* points, int count, int skip) const {
    if (!points || count <= 0) return -1;
    const VLIST* paths = Paths(this);
    for (int i = 0; i < paths->clusters.count; ++i) {
        if (i == skip) continue;
        int32_t n = 0;
        const POINT3D* p = UsePath(i, &n);
        if (p && n == count && SameRing(points, p, count)) return i;
    }
    return -1;
}
