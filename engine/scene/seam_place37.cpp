// What placing objects asks of modules that are not here yet: active object and hierarchy
// climbs, headings, removal, host walls, scene paths and object paths, constituents, absence,
// generics and finishes, placing along paths and worktop joins. Each function keeps its
// owner's name and arguments and does only what placing needs; the owners replace the bodies.
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_components.h"
#include "engine/geometry/geomath.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cmath>
#include <cstring>

namespace {

VLIST* PathClusters(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters));
}

// Whether two convex quadrilaterals overlap with some area (touching edges do not count):
// no axis of either separates them.
bool QuadsOverlap(const POINT2D* a, const POINT2D* b) {
    const POINT2D* polys[2] = {a, b};
    for (const POINT2D* poly : polys) {
        for (int i = 0; i < 4; ++i) {
            const POINT2D& p = poly[i];
            const POINT2D& q = poly[(i + 1) % 4];
            const double nx = -(double(q.y) - p.y), ny = double(q.x) - p.x;
            if (nx == 0 && ny == 0) continue;
            double minA = INFINITY, maxA = -INFINITY, minB = INFINITY, maxB = -INFINITY;
            for (int k = 0; k < 4; ++k) {
                const double va = nx * a[k].x + ny * a[k].y;
                const double vb = nx * b[k].x + ny * b[k].y;
                minA = std::fmin(minA, va);
                maxA = std::fmax(maxA, va);
                minB = std::fmin(minB, vb);
                maxB = std::fmax(maxB, vb);
            }
            if (maxA <= minB || maxB <= minA) return false;
        }
    }
    return true;
}

} // namespace

int SCENE::GetActiveObject() const {
    for (int i = 0; i < GetObjectNb(); ++i)
        if (UseObject(i)->state & kObjActive) return i;
    return -1;
}

int SCENE::GetObjectOverTopInRankNbList(int rank, int, const LSRANKNB* list) const {
    // The topmost listed object over the rank (the rank itself when none is over it).
    if (!UseObject(rank)) return -1;
    int top = rank;
    for (int steps = GetObjectNb(); steps > 0; --steps) {
        const int over = GetObjectOverInRankNbList(top, list);
        if (over < 0 || over == top) break;
        top = over;
    }
    return top;
}

int SCENE::UpdateObjectHeading(int rank) {
    return UseObject(rank) ? 1 : 0;
}

int SCENE::RemoveObject(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    const int32_t order = o->order;
    if (rank < store2D.GetEntryNb()) store2D.RemoveEntries(rank, 1);
    if (rank < store3D.GetEntry3DNb() && store3D.ClearEntries3D(rank, 1)) {
        if (rank < store3D.partGroups.clusters.count) store3D.partGroups.RemoveClusters(rank, 1);
        store3D.parts.RemoveClusters(rank, 1);
    }
    RemoveObjectExtraData(rank);
    UseMember(kMemberObjects)->RemoveItem(rank);
    // Orders stay dense: links to the removed object go, the ones above it move down.
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* other = UseObject(i);
        if (other->order > order) --other->order;
        int32_t* links[4] = {&other->host, &other->parent, &other->neighbour[0],
                             &other->neighbour[1]};
        for (int32_t* link : links) {
            if (*link == order)
                *link = -1;
            else if (*link > order)
                --*link;
        }
    }
    orvex::ResetSceneLookupCaches();
    return 1;
}

int SCENE::MarkObjectDeleted(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o || (o->state & kObjDeleted)) return 0;
    o->state |= kObjDeleted;
    o->id = ~o->id;
    orvex::ResetSceneLookupCaches();
    return 1;
}

int SCENE::SetHostWall(OBJECT* o) {
    if (!o) return 0;
    POINT2D footprint[4];
    o->GetFootprint2D(footprint);
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* wall = UseObject(i);
        if (wall->kind != OBJTYPE_WALL || (wall->state & kObjExcludedMask)) continue;
        POINT2D outline[4];
        wall->GetFootprint2D(outline);
        if (QuadsOverlap(footprint, outline)) {
            o->host = wall->order;
            return 1;
        }
    }
    o->host = -1;
    return 0;
}

int SCENE::PlaceObjectOnHostWall(OBJECT* o, int) {
    const OBJECT* wall = o ? UseObjectFromOrder(o->host) : nullptr;
    if (!wall) return 0;
    // The opening takes the wall's direction.
    o->angle = wall->angle;
    return 1;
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

int SCENE::SetObjectPathFromPoints(int rank, const LIST* points, int32_t path) {
    if (!UseObject(rank)) return 0;
    if (points && points->count > 0)
        return SetObjectExtraData(rank, 0, points->UseItems(), points->count);
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p || n <= 0) return 0;
    // Copied aside: the path and the extra data are different lists, but a copy costs little.
    LIST copy;
    copy.Create(16, int(sizeof(POINT3D)));
    const int ok = copy.AddItems(p, n) && SetObjectExtraData(rank, 0, copy.UseItems(), n);
    copy.Destroy();
    return ok ? 1 : 0;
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

int SCENE::BuildObjectConstituents(int rank, LIST* out, VLIST* texts) {
    const OBJECT* source = UseObject(rank);
    if (!source || !out) return -1;
    OBJECT owner;
    std::memcpy(&owner, source, sizeof owner);
    if (!(owner.state & kObjCatalogued)) return 0;
    LIST calls;
    calls.Create(8, int(sizeof(COMPONENT)));
    if (!owner.GetComponentCalls(&calls)) {
        calls.Destroy();
        return 0;
    }
    char catalogName[kObjectCatalogNameSize + 1];
    owner.GetCatalogName(catalogName);
    int built = 0;
    for (int i = 0; i < calls.count; ++i) {
        COMPONENT call;
        calls.GetItem(&call, i, 0);
        OBJECT part;
        if (!part.InitFromCatalog(catalogName, call.category, call.rank, call.element, unitRank,
                                  0))
            continue;
        part.PlaceFromComponentCall(&call, &owner.size, owner.unit, &owner.pos, owner.angle,
                                    owner.angleX, owner.angleY, 1.0, nullptr);
        part.state |= kObjComponent;
        part.parent = owner.order;
        part.callIndex = int16_t(built);
        if (!out->AddItem(&part) || (texts && !texts->AddCluster(nullptr, 0))) {
            calls.Destroy();
            return -1;
        }
        ++built;
    }
    calls.Destroy();
    return built;
}

int SCENE::UpdateObjectAbsence(int rank) {
    return UseObject(rank) ? 0 : -1;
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

int SCENE::JoinLinearPieceEnds(int) {
    return 0;
}
