// Boolean operations on plane polygons of POINT2D (union, intersection, difference), clipping
// of an open path by a polygon, and clipping by a region with holes. Results are rings (or
// path pieces) appended to a VLIST of POINT2D, one cluster each. The member functions are
// declared with POINT2D (point2d.h); this header adds the walk record and the free functions.
#pragma once

#include "engine/geometry/point2d.h"

#include <cstdint>

struct LIST;
struct VLIST;

// Flags of POINT2D::Polygon_Boolean.
constexpr int kPolyUnion = 0x1;
constexpr int kPolyIntersection = 0x2;
constexpr int kPolySecondMinusFirst = 0x4;
constexpr int kPolyReverseSecond = 0x8;
constexpr int kPolyOneRing = 0x100;
constexpr int kPolyCloseRings = 0x200;

// Marks of the walked outline's points.
constexpr int kMarkPlain = 0;
constexpr int kMarkIn = 1;
constexpr int kMarkOut = -1;
constexpr int kMarkCrossing = -2;
constexpr int kMarkSameWay = 2;
constexpr int kMarkOppositeWay = 3;

#pragma pack(push, 1)

// One point of the walked outline: the vertex whose edge holds it, its offset from that
// vertex, and its mark.
struct PIECEPOINT {
    int32_t vertex;
    double dx;
    double dy;
    int32_t mark;
};

#pragma pack(pop)

static_assert(sizeof(PIECEPOINT) == 24);

constexpr int kPiecePointStep = 18;

// Inserts the point at its place (by vertex, then outward along the edge; after an equal one).
int PIECEPOINT_InsertSorted(LIST* list, const PIECEPOINT* point);
// Sets the mark of the vertex's own point (the first point with that vertex index).
void PIECEPOINT_SetVertexMark(LIST* list, int vertex, int mark);

// Clips polygon Q (closed 1) or path Q (closed 0) by a region: cluster 0 its outline, further
// clusters its holes. Returns the result of the last operation run (1 on success).
int POINT2D_ClipToRegion(const VLIST* region, const POINT2D* Q, int nQ, int closed, VLIST* out,
                         int oneRing);
