// The view queries: what the scene and its editing ask of the drawing entries of the plan store
// and the 3D store beyond their own records: outlines, vertices, sync points, dimension points
// and overlaps. The editing reaches them only through this table, which the views answer from
// the entries they built.
//
// Every query takes the store first, then the entry rank (an object's rank) and its arguments.
// The production queries answer from the plan primitives the stores hold: polygons (type 0)
// and polylines (type 1) are outlines; the point primitives of types 10 and 30 (anchors) and 31
// and 32 (receivers) are sync points, each with its position in its first slot, its angle as a
// double in its second slot and its code in the primitive's value. The queries over 3D entries
// answer from the parts of the 3D store (its points, outlines and extents operations).
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/point_list_queries.h"

#include <cstdint>

struct LIST;
struct SCENE2D;
struct SYNCPT;

// Modes of SCENE2D_MatchSyncPoints.
constexpr unsigned kMatchEqualCodes = 0x1;   // the two points' codes must be equal
constexpr unsigned kMatchNearestFirst = 0x2; // rank by distance, then by turn
constexpr unsigned kMatchWeightByTurn = 0x4; // the distance grows with the turn
constexpr unsigned kMatchNoTurn = 0x8;       // the plain distance, no turn

struct VIEWQUERIES {
    virtual ~VIEWQUERIES() = default;

    // Sync points (SYNCPT lists).
    // Appends the entry's sync points of a type (kSyncAllTypes: all). Mode 1 stops after the
    // first one found; mode 2 gives anchors and receivers at both ends of every edge of the
    // outline. With a point and count 1 only those within 1 unit of it on x and y; with a
    // polygon of count points (count > 1) only those inside it. 1, or 0 when an append fails.
    virtual int GetEntrySyncPoints(SCENE2D* store, int rank, int type, int mode,
                                   const POINT2D* points, int count, LIST* out) = 0;
    // Position and angle of the entry's first sync point of that type; 0 when there is none.
    virtual int GetEntrySyncPointPos(SCENE2D* store, int rank, int type, POINT3D* out,
                                     double* angle) = 0;
    // Whether the entry has an anchor (type 30 or 10) whose code is not -3.
    virtual int EntryHasAnchor(SCENE2D* store, int rank) = 0;

    // Plan outlines and vertices.
    // Appends as SEGMENT2D items the point lists of the first m polygon and polyline
    // primitives of each of n visible entries from `first` (annotation classes 35 to 42
    // skipped), polygons closed. The number of segments appended, -1 when an append fails.
    virtual int GetEntriesOutlines(SCENE2D* store, int first, int n, int m, LIST* out) = 0;
    // Over the entry's first outline (3 points or more): the vertex nearest to point within
    // the tolerance and nearer to it than *best, written to *best, with the angle of the edge
    // that ends there when asked. 1 when it found one.
    virtual int GetEntryVertexNearPoint(SCENE2D* store, int rank, const POINT2D* point,
                                        POINT2D* best, double* angle, int tolerance) = 0;
    // The vertex of the entry's first primitive nearest to point; 0 when it has none.
    virtual int GetEntryNearestVertex(SCENE2D* store, int rank, const POINT2D* point,
                                      POINT2D* out) = 0;
    // GetEntryVertexNearPoint over the vertices of all the polygon and polyline primitives of
    // the entry, a vertex as near as *best taking its place too; 0 at once when the point lies
    // on the entry's first outline.
    virtual int GetEntryOutlinePointNear(SCENE2D* store, int rank, const POINT2D* point,
                                         POINT2D* best, double* angle, int tolerance) = 0;
    // Appends to a POINT2D list the vertices of the entry's first outline that it does not
    // already hold within dx, dy; hidden entries add nothing. The number appended.
    virtual int AddEntryVerticesUnic(SCENE2D* store, int rank, LIST* points, int dx, int dy) = 0;
    // The two ends of the entry's extent along the direction of its outline's segment (the
    // pair of points from the start and its mirror pair from the end); 1 when there is one.
    virtual int GetEntryAxisExtent(SCENE2D* store, int rank, int segment, POINT3D* start,
                                   POINT3D* end) = 0;

    // 3D entries.
    // Appends as SEGMENT2D items the closed outline of the object's 3D entry in the view.
    virtual int AddEntry3DOutlineEdges(SCENE2D* store, int rank, LIST* segments) = 0;
    // Appends as SEGMENT3D items, once each, the 3D edges of the entry's parts.
    virtual int AddEntry3DEdges3D(SCENE2D* store, int rank, LIST* out) = 0;
    // AddEntryVerticesUnic over the projected vertices of the 3D entry's parts (projected
    // first when out of date): the number appended, -1 when an append fails.
    virtual int AddEntry3DVerticesUnic(SCENE2D* store, int rank, LIST* points, int dx, int dy) = 0;
    // Over the visible parts: a projected outline vertex within the tolerance and nearer to
    // point than *best (written there), its 3D point and the plan angle of the edge ending
    // there. 1 when found.
    virtual int GetEntry3DVertexNearPoint(SCENE2D* store, int rank, const POINT2D* point,
                                          POINT2D* best, POINT3D* out3D, double* angle,
                                          int tolerance) = 0;
    // The 3D point of the entry nearest to point; 1 when there is any.
    virtual int GetEntry3DNearestPoint3D(SCENE2D* store, int rank, const POINT3D* point,
                                         POINT3D* out) = 0;
    // Appends the entry's dimension features as COTEITEM items: segments, horizontal points
    // and vertical points (each list may be null). View 0 takes them in 3D: with an axis of
    // two points, segments start at the end nearer the axis start in plan and are kept only
    // when their direction lies at most one degree counterclockwise of the axis; view 1 takes
    // the projected points, projecting first, and keeps only segments seen at their length;
    // other views take the projected points as they stand. An item already in its list is not
    // added again; *count counts those added.
    virtual int GetEntry3DCotePoints(SCENE2D* store, int rank, int view, const POINT3D* axis,
                                     LIST* segments, LIST* horizontal, LIST* vertical,
                                     int* count) = 0;
    // 1 when the 3D entries of a and b overlap.
    virtual int DoEntries3DOverlap(SCENE2D* store, int a, int b) = 0;

    // Contour edges (CONTOUREDGE lists). A stand-in that has no contour answers nothing.
    // Appends one edge per segment of each polyline of the entry whose colour class is
    // 35 + code: both ends at the height, the start's flag byte the kind code of the
    // polyline's brush, the tag the rank, the edge flags from its pen style (solid: anchor,
    // dashed: dropped when it dangles, dash-dot: marked). 1, or 0 when an append fails.
    virtual int GetEntryCodeSegments(SCENE2D* store, int rank, int code, int32_t height,
                                     LIST* edges);
    // Appends the (up to eight) outline edges of a wall's plan entry at height 0, tagged with
    // the rank: anchors for its long sides when they run parallel, every other edge dropped
    // when it dangles. 1, or 0 when the entry has no wall outline or an append fails.
    virtual int GetWallEntrySegments(SCENE2D* store, int rank, LIST* edges);
};

// The queries in use; never null.
VIEWQUERIES& ViewQueries();
// Installs other queries (null: the production ones again); returns those in use before.
VIEWQUERIES* SetViewQueries(VIEWQUERIES* queries);
// The production queries, over the plan primitives the stores hold.
VIEWQUERIES& ProductionViewQueries();

// The best pair of an anchor of a and a receiver of b (type 30 with 32, 10 with 31) by the
// mode bits above; without kMatchNoTurn the turn is b's angle less a's in [0, 2 pi) and a's
// point is turned by it about centre before the distance to b's point is taken. The bests
// start at the values given (2147483647 when null). 1 with both indexes (and the bests) when
// a pair was found, else 0 and nothing written.
int SCENE2D_MatchSyncPoints(const LIST* a, const LIST* b, const POINT2D* centre, unsigned flags,
                            double* bestDistance, double* bestTurn, int* ia, int* ib);
