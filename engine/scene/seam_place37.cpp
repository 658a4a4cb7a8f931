// What placing objects asks of modules that are not here yet: active object and hierarchy
// climbs, headings, removal, host walls, scene paths and object paths, constituents, absence,
// generics and finishes, placing along paths and worktop joins. Each function keeps its
// owner's name and arguments and does only what placing needs; the owners replace the bodies.
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cmath>
#include <cstring>

namespace {

VLIST* PathClusters(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters));
}

} // namespace

int SCENE::GetActiveObject() const {
    for (int i = 0; i < GetObjectNb(); ++i)
        if (UseObject(i)->state & kObjActive) return i;
    return -1;
}

int SCENE::UpdateObjectHeading(int rank) {
    return UseObject(rank) ? 1 : 0;
}

int SCENE::IsPathOkForObject(int32_t path, const OBJECT*) const {
    int32_t n = 0;
    return UsePath(path, &n) && n >= 2 ? 1 : 0;
}

int32_t SCENE::GetOutermostPath(int32_t path) const {
    return path;
}

int SCENE::IsPathInAnother(int32_t) const {
    return 0;
}

int SCENE::AddPath(const void* header, const POINT3D* points, int count) {
    if (!points || count <= 0) return 0;
    LIST* headers = UseMember(kMemberPaths);
    const uint8_t zero[3] = {0, 0, 0};
    if (!headers->AddItem(header ? header : zero)) return 0;
    if (!PathClusters(this)->AddCluster(points, count)) {
        headers->RemoveItem(headers->count - 1);
        return 0;
    }
    return 1;
}

int SCENE::RemovePathes(int32_t first, int count) {
    VLIST* paths = PathClusters(this);
    LIST* headers = UseMember(kMemberPaths);
    if (first == -2) first = currentPath;
    if (first == -1) {
        first = 0;
        count = paths->clusters.count;
    }
    if (first < 0 || count <= 0 || first >= paths->clusters.count) return 0;
    if (count > paths->clusters.count - first) count = paths->clusters.count - first;
    if (!paths->RemoveClusters(first, count)) return 0;
    if (first < headers->count)
        headers->RemoveItems(first, headers->count - first < count ? headers->count - first : count);
    return count;
}

int SCENE::SetObjectPathFromOutline(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    POINT2D outline[4];
    o->GetFootprint2D(outline);
    POINT3D points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = POINT3D{outline[i].x, outline[i].y, o->pos.z, 0};
    return SetObjectExtraData(rank, 0, points, 4);
}

int SCENE::InitObjectGenericAndFinishes(OBJECT*, uint16_t) {
    return 0;
}

int SCENE::PutObjectOnPathes(const OBJECT* article, int, int32_t path, uint32_t) {
    if (!article) return 0;
    const int before = GetObjectNb();
    const int paths = PathClusters(this)->clusters.count;
    for (int p = 0; p < paths; ++p) {
        if (path != -1 && p != path) continue;
        OBJECT o;
        std::memcpy(&o, article, sizeof o);
        InsertObjectWithConstituents(&o, p, 0);
    }
    return GetObjectNb() - before;
}

