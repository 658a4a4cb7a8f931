// Object paths: the path points an object keeps in its extra data (key 0), 14-byte points.
#include "engine/geometry/point3d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace {
constexpr int kPathKey = 0;
}

POINT3D* SCENE::UseObjectPath(int rank, int32_t* count) const {
    if (count) *count = 0;
    if (rank < 0 || rank >= GetObjectNb()) return nullptr;
    int32_t length = 0;
    void* data = UseObjectExtraData(rank, kPathKey, &length);
    const int32_t n = length / int32_t(sizeof(POINT3D));
    if (!data || n <= 0) return nullptr;
    if (count) *count = n;
    return static_cast<POINT3D*>(data);
}

void SCENE::TransformObjectPath(int rank, const TRANSFORM3D* transform) {
    if (!transform) return;
    int32_t n = 0;
    if (POINT3D* points = UseObjectPath(rank, &n))
        POINT3D::Tab_ApplyTransform(points, n, transform);
}

int SCENE::IsObjectPathFlat(int rank) const {
    int32_t n = 0;
    const POINT3D* points = UseObjectPath(rank, &n);
    for (int32_t i = 1; points && i < n; ++i)
        if (points[i].z != points[0].z) return 0;
    return 1;
}
