// Object paths: the path points an object keeps in its extra data (key 0, counted in 14-byte
// points).
#include "engine/base/list.h"
#include "engine/geometry/point3d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace {
// Reads, transforms and replaces the path points of an object. Readers go through UseObjectPath,
// which turns the extra data into a typed pointer and a count; writers replace the whole block
// with SetObjectExtraData. SetObjectPathFromPoints also rebuilds the object where needed, whereas
// SetObjectPathFromOutline only stores.
constexpr int kPathKey = 0;
}

// The count is zeroed before any check, so a bad rank or an object without a path gives null and
// 0. The points are handed out uncopied.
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

void SCENE::TransformObjectPath(int rank, const TRANSFORM3D* transform) {
    if (!transform) return;
    int32_t n = 0;
    // The points are changed in place, with no rebuild of the object.
    if (POINT3D* points = UseObjectPath(rank, &n))
        POINT3D::Tab_ApplyTransform(points, n, transform);
}

int SCENE::IsObjectPathFlat(int rank) const {
    int32_t n = 0;
    const POINT3D* points = UseObjectPath(rank, &n);
    // Heights are compared exactly with the first point's; no path, or a single point, counts as
    // flat.
    for (int32_t i = 1; points && i < n; ++i)
        if (points[i].z != points[0].z) return 0;
    return 1;
}

int SCENE::GetObjectPath(int rank, LIST* list) const {
    if (!list) return 0;
    list->Clear();
    int32_t n = 0;
    const POINT3D* p = UseObjectPath(rank, &n);
    // No path is a success with an empty list; 0 comes only from a null list or AddItems.
    return p ? list->AddItems(p, n) : 1;
}

int SCENE::GetObjectPathVertices(int rank, LIST* list) const {
    return GetObjectPath(rank, list);
}

int SCENE::GetObjectPathFromCuts(int, int, LIST*) const {
    return 0;
}

// The given points, else those of scene path n, become the object's path (extra data key 0);
// a wall or an object that had a path is rebuilt.
int SCENE::SetObjectPathFromPoints(int rank, LIST* points, int32_t path) {
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    // Decided before storing, since afterwards the new path itself would make the test true.
    const bool rebuild = o->kind == OBJTYPE_WALL || HasObjectExtraData(rank, 0);
    int stored = 0;
    if (points && points->count > 0) {
        stored = SetObjectExtraData(rank, 0, points->UseItems(), points->count);
    } else {
        int32_t n = 0;
        const POINT3D* p = UsePath(path, &n);
        if (p && n > 0) {
            // Copied aside before the extra data grows.
            LIST copy;
            copy.Create(16, int(sizeof(POINT3D)));
            stored = copy.AddItems(p, n) && SetObjectExtraData(rank, 0, copy.UseItems(), n);
            copy.Destroy();
        }
    }
    // Runs even when nothing was stored; a negative result gives 0 although the new path may
    // already be in place.
    if (rebuild && UpdateObject(rank, 0x80) < 0) return 0;
    return stored ? 1 : 0;
}

int SCENE::SetObjectPathIfChanged(int, const POINT3D*, int, int) {
    return 0;
}

int SCENE::ClipObjectPath(int, const POINT2D*, int) {
    return 1;
}

int SCENE::ApplyPathToObject(int rank, int32_t path) {
    return SetObjectPathFromPoints(rank, nullptr, path);
}

int SCENE::GetObjectPathPoints(int, int32_t, LIST*, LIST*) {
    return 1;
}

int SCENE::GetObjectOutline2D(OBJECT*, int, LIST*) {
    return 0;
}

int SCENE::GetObjectOutline3D(int, LIST*, int) {
    return 0;
}

int SCENE::SetObjectPathFromOutline(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    POINT2D outline[4];
    o->GetFootprint2D(outline);
    POINT3D points[4];
    // All four corners take the object's own altitude, so the resulting path is flat.
    for (int i = 0; i < 4; ++i)
        points[i] = POINT3D{outline[i].x, outline[i].y, o->pos.z, 0};
    return SetObjectExtraData(rank, 0, points, 4);
}

int SCENE::FindObjectsWithSameExtraData(int, int, int, LSLONG*) const {
    return 1;
}

int SCENE::StoreObjectsFinishesText() {
    return 1;
}

int SCENE::RestoreObjectsFinishesText() {
    return 1;
}
