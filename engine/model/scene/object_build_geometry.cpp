// What an object is built from, read off the scene: its build geometry (size, position, angles,
// the path prepared for building), whether its path lies level, and the points of its plan
// entry.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene.h"

void SCENE::GetObjectBuildGeometry(int rank, const char* text, POINT3D* size, POINT3D* position,
                                   double* az, double* ax, double* ay, double* ratio,
                                   uint32_t* partsFlags, LIST* points2D, LIST* points3D) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    POINT3D ownSize{}, ownPosition{};
    double angleZ = 0, angleX = 0, angleY = 0;
    uint32_t flags = 0;
    o->GetBuildGeometry(text, &ownSize, &ownPosition, &angleZ, &angleX, &angleY, ratio, &flags);
    if (drawFlags[0] & 0x40) flags |= 8;
    if (o->kind == OBJTYPE_PLAN && (o->state & kObjCatalogued) && (size || position)) {
        // A plan article is as wide and deep as its catalogue element says.
        HFILE file = 0;
        ELEMENT element{};
        if (const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
            c && OBJECT_ReadElement(c, o, &element, file)) {
            ownSize.x = element.width;
            ownSize.y = element.depth;
        }
        o = UseObject(rank);
    }
    int32_t count = 0;
    const auto* path = static_cast<const POINT3D*>(UseObjectExtraData(rank, 0, &count));
    const int n = path ? int(count) : 0; // key 0 counts points
    if (size && position && n > 0) {
        if ((o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_TILE) && (o->state & kObjReversed)) {
            // The reversed form starts at the far end of its width, in the plane of its path.
            const int32_t down =
                o->altitudeType == ALTITUDETYPE_UNDER ? -o->ObjectToSceneUnit(o->size.z) : 0;
            POINT3D moved{};
            POINT3D::Polygon_OffsetPointInPlane(
                path, n, &ownPosition, o->ObjectToSceneUnit(o->size.x), 0, down, o->angle, &moved);
            ownPosition = moved;
        }
        if ((o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_BMP) &&
            (o->state & kObjPlacedFromPath)) {
            POINT2D box{};
            POINT3D first{};
            double planAngle = 0, slope = 0;
            int level = 0;
            if (POINT3D::Polygon_GetBoxPlacement(path, n, &box, &first, &planAngle, &slope,
                                                 &level)) {
                const int32_t ownAltitude = ownPosition.z;
                ownPosition = first;
                if (level) {
                    angleZ = planAngle;
                    if (o->kind == OBJTYPE_PLAN) ownPosition.z = ownAltitude;
                } else if (o->kind == OBJTYPE_PLAN) {
                    angleZ = slope;
                } else {
                    angleZ = planAngle;
                    angleY = -slope;
                }
                flags &= ~1u;
            }
        }
    }
    if (size) *size = ownSize;
    if (position) *position = ownPosition;
    if (az) *az = angleZ;
    if (ax) *ax = angleX;
    if (ay) *ay = angleY;
    if (partsFlags) *partsFlags = flags;
    // The path prepared for building, at the object's bottom: a hanging piece (a plinth under
    // the carcasses, a pelmet under the wall units) keeps its top at its altitude.
    if (points2D && points3D) {
        int32_t bottom = o->pos.z;
        o->GetTopBottom(nullptr, &bottom);
        SCENE_UseObjectRebuild().GetObjectPathPoints(this, rank, bottom, points2D, points3D);
    }
}

int SCENE::IsObjectPathFlat(int rank) const {
    int32_t n = 0;
    const POINT3D* points = UseObjectPath(rank, &n);
    for (int32_t i = 1; points && i < n; ++i)
        if (points[i].z != points[0].z) return 0;
    return 1;
}

POINT2D* SCENE::UseObjectPlanPoints(int rank, int32_t* count) const {
    if (count) *count = 0;
    const SCENE2D& store = store2D;
    if (rank < 0 || rank >= store.GetEntryNb() || rank >= store.layer0.clusters.count)
        return nullptr;
    const auto* entries = static_cast<const INDEX*>(store.layer0.clusters.UseItems());
    if (!entries || entries[rank].count <= 0) return nullptr;
    const int32_t first = entries[rank].first;
    const auto* primitive = static_cast<const DRAWPRIM*>(store.layer0.items.UseItem(first));
    if (!primitive ||
        (primitive->type != primkind::kPolygon && primitive->type != primkind::kPolyline))
        return nullptr;
    if (first >= store.points0.clusters.count) return nullptr;
    int32_t n = 0;
    auto* points = static_cast<POINT2D*>(store.points0.UseCluster(first, &n));
    if (!points || n <= 0) return nullptr;
    if (count) *count = n;
    return points;
}
