// The scene's operations: the elevation's automatic dimensions
// (engine/model/edit/elevation_dimensions.cpp).
#pragma once

struct LIST;
struct POINT3D;
struct SCENE;
struct VLIST;

namespace orvex {

// Elevation pass: the chains on the four sides of the elevation view.
int UpdateElevationDimensions(SCENE* scene, int mask, int keepRemoved);
// The elevation runs of the four sides (points[4]: POINT3D clusters; flags[4]: one int32
// per run, 1 a segment run, 0 a point run); the number of runs made.
int GetElevationDimensionPoints(SCENE* scene, int mask, VLIST* points, LIST* flags);
// Adds the elevation-plane point of an abscissa and a height to a cluster, once.
int AddDimensionPoint(SCENE* scene, VLIST* list, int cluster, int x, int height);
// The scene point of the elevation plane at an abscissa and a height of the elevation
// frame: (x, 0, height) turned by the elevation camera's angle and put on its plane. 1.
int ElevationPosToPoint3D(const SCENE* scene, POINT3D* out, int x, int height);

} // namespace orvex
