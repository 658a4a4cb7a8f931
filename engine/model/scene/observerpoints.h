// Space points seen through a camera (OBSERVER): projection to view points and their drawing,
// the space point behind a view point on a plane, camera axes and clipping by the camera's
// planes, and the 12-edge wireframe of a placed box as segment lists. The POINT3D members
// are declared in point3d.h.
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct LIST;
struct OBSERVER;

#pragma pack(push, 1)

// Items of the segment lists.
struct SEGMENT3D {
    POINT3D start;
    POINT3D end;
};
struct SEGMENT2D {
    POINT2D start;
    POINT2D end;
};

#pragma pack(pop)

static_assert(sizeof(SEGMENT3D) == 28);
static_assert(sizeof(SEGMENT2D) == 16);

// Box wireframe flags.
constexpr int kBoxWireDiagonals = 1; // the two diagonals of the back face (y = depth)
constexpr int kBoxWireFootprint = 2; // the footprint on the floor when the box is raised

// Projects the points and draws their handles with their property bytes (mark flags as
// POINT2D_DrawMark takes them); nothing for n = 0.
void PT33(const POINT3D* pts, int n, OBSERVER* observer, HDC dc, int markFlags);
// Projects the points and draws them as PT25 does; the mode is not read.
void PT34(const POINT3D* pts, int n, OBSERVER* observer, HDC dc, int mode);

// The point where the view ray through a view point meets the plane through planePoint with
// the given normal; 1, or 0 with out = (0, 0, 0) when the ray runs along the plane or the
// point lies beyond the coordinate range.
int POINT3D_FromViewPointOnPlane(POINT3D* out, const POINT2D* view, OBSERVER* observer,
                                 const POINT3D* planePoint, const POINT3DD* normal);

// Segment lists (LIST of SEGMENT3D, of SEGMENT2D); 0 when a list cannot grow.
int POINT3D_AddEdgesToSegmentList(LIST* list, const POINT3D* pts, int n);
int POINT3D_AddBoxEdgesToSegmentList(LIST* list, const POINT3D* size, int32_t dx, int32_t dy,
                                     int32_t dz, double az, double ax, double ay, int flags,
                                     OBSERVER* observer);
void POINT3D_MoveSegmentList(LIST* list, int32_t dx, int32_t dy, int32_t dz, int32_t cx, int32_t cy,
                             double angle);
int POINT3D_ProjectSegmentList(const LIST* list3D, LIST* list2D, int32_t dx, int32_t dy, int32_t dz,
                               int32_t cx, int32_t cy, double angle, OBSERVER* observer);
int POINT3D_DrawBoxWireframe(LIST* list, const POINT3D* size, int32_t dx, int32_t dy, int32_t dz,
                             double az, double ax, double ay, int flags, OBSERVER* observer,
                             HDC dc);
