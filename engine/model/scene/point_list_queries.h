// The point-list forms of the store's queries: edge angles, vertices, axis extents,
// dimension items, sync point filters and contour edges read off the point lists of entries.
// The store's own readers answer through them, as do the view queries and stand-ins that
// answer from shapes of their own.
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"

#include <cstdint>

struct LIST;
struct SYNCPT;

// Sync point types.
constexpr char kSyncAnchor = 10;      // matches a receiver of type 31 (end 1)
constexpr char kSyncAnchorFirst = 30; // matches a receiver of type 32 (end 0)
constexpr char kSyncReceiverEnd1 = 31;
constexpr char kSyncReceiverEnd0 = 32;
constexpr int kSyncAllTypes = 255;

#pragma pack(push, 1)

// An item of the dimension point lists: two points and the rank of the object that owns them
// (-1 none). Of a horizontal or vertical point only the first point counts (the second is 0).
struct COTEITEM {
    POINT3D a;
    POINT3D b;
    int32_t owner;
};

#pragma pack(pop)

static_assert(sizeof(COTEITEM) == 32);

// Point-list forms of the queries, shared by the production queries and by stand-ins that
// answer from shapes of their own.
namespace vq {

// The direction of the edge that arrives at vertex i of a closed outline, from the previous
// vertex (the one before it when that one coincides with the vertex); 0 when all coincide.
double ArrivingEdgeAngle(const POINT2D* pts, int n, int i);
// The vertex of the outline near point (within the tolerance of the outline, the vertex
// within it on both axes) strictly nearer than *best, written there with the arriving edge's
// angle; its index, or -1.
int VertexNearPoint(const POINT2D* pts, int n, const POINT2D* point, POINT2D* best, double* angle,
                    int tolerance);
// The vertex nearest to point (the first of equals); its index, or -1 for no points.
int NearestVertex(const POINT2D* pts, int n, const POINT2D* point, POINT2D* out);
// Appends to a POINT2D list the points it holds no point within dx, dy of; the number
// appended, -1 when the list cannot grow.
int AddVerticesUnic(LIST* list, const POINT2D* pts, int n, int dx, int dy);
// The ends of the extent of the outline along its segment k (see GetEntryAxisExtent); 0 when
// the outline has no such segment.
int AxisExtent(const POINT2D* pts, int n, int k, POINT3D* start, POINT3D* end);
// Appends a dimension item unless the list holds it already; with an axis (two points) the
// item is ordered to start nearer the axis start and left out unless it runs within one degree
// of the axis direction. 1 added, 0 left out, -1 when the list cannot grow.
int AddCoteItem(LIST* list, const COTEITEM& item, const POINT3D* axis);
// Whether a sync point passes the filter of GetEntrySyncPoints: no points, one point within 1
// unit on both axes, or inside or on the polygon of count points.
bool PassesSyncFilter(const SYNCPT& p, const POINT2D* points, int count);
// The edge flags that a contour polyline's pen style gives (0 solid: anchor, 1 dashed: dropped
// when it dangles, 3 dash-dot: marked, others none).
int16_t ContourFlagsOfPenStyle(int style);
// Appends one CONTOUREDGE per segment of the open polyline pts (n points) at the height, with
// the kind in the start's flag byte, the tag and the flags. 1, or 0 when an append fails.
int AddContourEdges(LIST* edges, const POINT2D* pts, int n, int32_t height, int kind, int32_t tag,
                    int16_t flags);
// Appends the edges of a wall outline of eight points or more: from the last point to the
// first, then along the first eight points, zero-length edges left out; edges 0 and 4 are anchors
// when the sides run parallel (the directions 6 to 1 and 7 to 0 within a quarter turn), every
// other edge dropped when it dangles. 1, 0 for a shorter outline or when an append fails.
int AddWallContourEdges(LIST* edges, const POINT2D* pts, int n, int32_t tag);

} // namespace vq
