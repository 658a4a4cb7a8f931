// Polygons of POINT3D lying in arbitrary planes: normals, boxes and placement in a face's own
// plane, tests of points against a face, clipping by planes, merging of coplanar faces that
// share an edge, the intersection of two faces on the second face's surface, spacings along
// a direction and the grid cells of a face. The member functions are declared with POINT3D
// (point3d.h) and POINT3DF (floatvec.h).
#pragma once

#include "engine/geometry/point3d.h"

#include <cstdint>

struct LIST;

#pragma pack(push, 1)

// Normal of a clipping plane; a point p stays when N.(p - P) >= 0 with P the plane's point.
struct PLANENORMAL {
    int32_t x;
    int32_t y;
    int32_t z;
};

// One point of a walked outline in space: its offset from the walked vertex (dz an absolute
// height where the walk says so), the vertex index and the mark of the plane walk.
struct PIECEPOINT3D {
    double dx;
    double dy;
    double dz;
    int16_t vertex;
    int16_t mark;
};

#pragma pack(pop)

static_assert(sizeof(PLANENORMAL) == 12);
static_assert(sizeof(PIECEPOINT3D) == 28);

constexpr int kPiecePoint3DStep = 16;

// Inserts the point at its place: by vertex, then outward along the edge; points at one plan
// position by dz, ascending (descending with reverseZ); after an equal one.
int PIECEPOINT3D_InsertSorted(LIST* list, const PIECEPOINT3D* point, int reverseZ);
// Sets the mark (or dz) of the vertex's own point, the first one with that vertex index.
void PIECEPOINT3D_SetVertexMark(LIST* list, int vertex, int mark);
void PIECEPOINT3D_SetVertexHeight(LIST* list, int vertex, double dz);

// Removes repeated points, spikes and points within 1 of the line through their neighbours
// from a closed list of POINT3D; 1 when something was removed.
int POINT3D_ListRemoveCollinear(LIST* list);
