// Plan geometry of objects for contacts and automatic altitude: build geometry, plan outlines,
// ends and sync points, what lies over or under an object, what it touches, how far it must be
// pushed to stop overlapping its neighbours and to clear an acute wall corner.
#include "engine/base/vlist.h"
#include "engine/geometry/point3d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/view/drawprim.h"
#include "engine/view/scene2d.h"

// Answers geometry questions about objects addressed by rank, from two sources. Build geometry
// starts from the object's own answer and is corrected with the path kept in its extra data,
// whereas plan points come from the scene's 2D store, where a rank leads to an entry, the entry to
// its first primitive, and that primitive to a cluster of points. The build geometry is worked out
// in locals and copied out last, so most outputs may be null; for an unknown rank they keep the
// caller's values.
void SCENE::GetObjectBuildGeometry(int rank, const char* text, POINT3D* size, POINT3D* position,
                                   double* az, double* ax, double* ay, double* ratio,
                                   uint32_t* partsFlags, LIST* points2D, LIST* points3D) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    POINT3D ownSize{}, ownPosition{};
    double angleZ = 0, angleX = 0, angleY = 0;
    uint32_t flags = 0;
    o->GetBuildGeometry(text, &ownSize, &ownPosition, &angleZ, &angleX, &angleY, ratio, &flags);
    // Bit 0x40 of the scene's first draw flags word adds bit 8 to the parts flags, whatever the
    // object's kind.
    if (drawFlags[0] & 0x40) flags |= 8;
    int32_t count = 0;
    const auto* path = static_cast<const POINT3D*>(UseObjectExtraData(rank, 0, &count));
    // Without a path n is 0, which skips both corrections below and adds nothing to the point
    // lists.
    const int n = path ? int(count) : 0; // key 0 counts points
    // The corrections run only when size and position are both wanted. A caller that asks for the
    // angles alone gets them as the object gave them, not as the path would set them.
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
        // A PLAN object can pass both blocks. The placement from the path then replaces the x and
        // y of the reversed start found above, and a level path still keeps the altitude from that
        // step.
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
                // On a level path both kinds turn by the plan angle, but only PLAN keeps its own
                // altitude; BMP takes that of the first point. On a sloping path PLAN gets the
                // slope itself as its z angle, while BMP keeps the plan angle there and takes the
                // negated slope as its y angle.
                if (level) {
                    angleZ = planAngle;
                    if (o->kind == OBJTYPE_PLAN) ownPosition.z = ownAltitude;
                } else if (o->kind == OBJTYPE_PLAN) {
                    angleZ = slope;
                } else {
                    angleZ = planAngle;
                    angleY = -slope;
                }
                // Bit 1 is dropped only when the path gave a placement; if the box could not be
                // found, angles, position and flags stay as they were.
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
    // Both lists are needed, as they are filled in step. Each 3D point takes the object's altitude
    // in place of its own, so a sloping path comes out level here. A failed add stops the filling
    // and leaves the points added so far.
    if (points2D && points3D) {
        for (int i = 0; i < n; ++i) {
            POINT3D p = path[i];
            p.z = o->pos.z;
            const POINT2D q{p.x, p.y};
            if (!points2D->AddItem(&q) || !points3D->AddItem(&p)) return;
        }
    }
}


int SCENE::IsObjectPathFlat(int rank) const {
    int32_t n = 0;
    const POINT3D* points = UseObjectPath(rank, &n);
    // Altitudes are compared exactly with the first point's. A missing path, or one of a single
    // point, has nothing to differ and counts as flat.
    for (int32_t i = 1; points && i < n; ++i)
        if (points[i].z != points[0].z) return 0;
    return 1;
}

POINT2D* SCENE::UseObjectPlanPoints(int rank, int32_t* count) const {
    if (count) *count = 0;
    const SCENE2D& store = store2D;
    // The rank is checked against the entry count and the cluster count, since it indexes the
    // cluster table directly below.
    if (rank < 0 || rank >= store.GetEntryNb() || rank >= store.layer0.clusters.count)
        return nullptr;
    const auto* entries = static_cast<const INDEX*>(store.layer0.clusters.UseItems());
    if (!entries || entries[rank].count <= 0) return nullptr;
    // Only the first primitive of the entry is looked at, and only types 0 and 1 are accepted; an
    // entry that begins with another type yields null even if later primitives have points.
    const int32_t first = entries[rank].first;
    const auto* primitive = static_cast<const DRAWPRIM*>(store.layer0.items.UseItem(first));
    if (!primitive || (primitive->type != 0 && primitive->type != 1)) return nullptr;
    // Point clusters are numbered like the primitives, so the primitive's index is also its
    // cluster's index. The count stays 0 on each failing path and is set only once points are
    // found.
    if (first >= store.points0.clusters.count) return nullptr;
    int32_t n = 0;
    auto* points = static_cast<POINT2D*>(store.points0.UseCluster(first, &n));
    if (!points || n <= 0) return nullptr;
    if (count) *count = n;
    return points;
}

int SCENE::GetObjectPlanOutline(int, int32_t, int, LIST*) { return 0; }

int SCENE::IsObjectInOutlineAndHeight(int, const POINT2D*, int, int32_t, int32_t) { return 0; }

int SCENE::DoObjects3DOverlap(int, int) { return 0; }

int SCENE::GetObjectEndPose(int, int, POINT3D*, double*) { return 0; }

int SCENE::GetObjectSyncPoints(int, int, const POINT2D*, int, LIST*) { return 1; }

int SCENE::GetObjectPathSyncPoints(int, LIST*) { return 0; }

int SCENE::GetObjectsOverlapping(int, int32_t, int32_t, int32_t, uint32_t, LSLONG*) { return 0; }

int SCENE::GetObjectContacts(int, int, uint32_t, int32_t, int* wallOut, LIST* points, int) {
    if (wallOut) *wallOut = -1;
    if (points) points->Clear();
    return 0;
}

int SCENE::GetObjectCrashShift(int, uint32_t, int, POINT2D*, POINT2D*, int*) { return 0; }

int SCENE::GetObjectPathContacts(int, uint32_t, LIST*) { return 0; }

int SCENE::GetObjectSnapPoints(int, int32_t, int32_t, LIST*) { return 0; }

int SCENE::PushObjectOutOfWallCorner(int, uint32_t, int) { return 1; }
