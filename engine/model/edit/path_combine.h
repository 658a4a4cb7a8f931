// The scene's operations: path offsets and combinations (engine/model/edit/path_combine.cpp).
#pragma once

#include <cstdint>

struct LIST;
struct POINT2D;
struct POINT3DD;
struct SCENE;

namespace orvex {

// Offsets of the points of a path: segment -1 for the selected points (all of them under
// two selected), all for every point, plain ends for a perpendicular offset at a free end;
// with out the new points are appended there and the path stays. 1, 0 under two points.
int ShiftPath(SCENE* scene, int path, int segment, int32_t d, int all, int plainEnds, LIST* out);
// ShiftPath of every segment whose first point has the kind; the number of segments.
int ShiftPathSegmentsOfKind(SCENE* scene, int path, int32_t d, int kind);
// Closes the path into the band between it and its offset by d; 1, 0 under two points.
int BuildPolygonFromPath(SCENE* scene, int path, int32_t d);
// The path turned horizontal with normal (its own when null) as POINT2D into list, the two
// angles to turn back and the plane's z; 1, 0 for a path without points.
int GetPathPolygon2D(SCENE* scene, int path, LIST* list, double* az, double* ax, int32_t* z,
                     const POINT3DD* normal);
// Union (flags 1) or intersection (flags 2) of the selected path with the coplanar paths.
int CombineSelPathes(SCENE* scene, int flags, const POINT3DD* normal);
// The selected path less the other coplanar paths, intersected with path k.
int GetPathDifference(SCENE* scene, const POINT3DD* normal, int k);
// One vertical rectangle path per segment of a level path from z1 to z2; 1 or 0.
int ExtrudePath(SCENE* scene, int path, int32_t z1, int32_t z2, int32_t t, const POINT3DD* normal);
// Paths taken from objects: the stored path, the plan outline, the elevation rectangle,
// the axis of a chain of walls.
int AddPathFromObject(SCENE* scene, int rank);
int AddPathsFromObjectPath(SCENE* scene, int rank, int key);
int AddPathFromWallChain(SCENE* scene, int rank);
int AddPathFromSelection(SCENE* scene, uint32_t mask);
// Replaces the path by its part on the face of the wall of order wallOrder less the faces
// of the other walls and openings in its plane. 1.
int CutPathByFaces(SCENE* scene, int path, int32_t wallOrder);
// Whether a wall within the height range meets the plan outline; its edges into list.
int GetWallsMeetingOutline(SCENE* scene, const POINT2D* outline, int n, int32_t top, int32_t bottom,
                           LIST* list);

} // namespace orvex
