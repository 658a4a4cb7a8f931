// The scene's operations: automatic dimensions (engine/model/edit/auto_dimensions.cpp).
#pragma once

#include <cstdint>

struct LIST;
struct POINT3D;
struct SCENE;
struct VLIST;

namespace orvex {

// Rebuilds the automatic dimensions of an object at a level (-1 all); how many changed.
int UpdateObjectAutomaticDimensions(SCENE* scene, int rank, int level, int keepRemoved);
// Keeps the automatic dimensions of the current view in step with the design; the number
// of dimension updates made, 0 when none apply.
int UpdateAutomaticDimensions(SCENE* scene);
// Dimensions the objects of the mask in the current view; how many were made or updated,
// -1 when a dimension could not be added.
int CoteSelection(SCENE* scene, uint32_t mask);
// The plan pass of the automatic update over walls and dimensioned objects.
int UpdatePlanAutomaticDimensions(SCENE* scene, int keepRemoved);
// Hides (state 0x1000) the automatic dimensions hosted by the object.
int HideAutomaticDimensionsOf(SCENE* scene, int rank);
// Finds, makes, hides or refits one automatic dimension of an owner: 1 when an existing one
// was handled, 0 otherwise.
int SetAutomaticDimension(SCENE* scene, int type, int index, int ownerRank, int level,
                          const POINT3D* points, int count, int keepRemoved);
// The dimension points of an object, one cluster per level (POINT3D items).
int GetObjectDimensionPoints(SCENE* scene, int rank, VLIST* out);
// The zones in front of every wall's face (OBJECTZONE items, value = the wall's rank).
int GetWallFrontZones(SCENE* scene, LIST* zones);
// Elevation pass: the chains on the four sides of the elevation view.
int UpdateElevationDimensions(SCENE* scene, int mask, int keepRemoved);
// The elevation runs of the four sides (points[4]: POINT3D clusters; flags[4]: one int32
// per run, 1 a segment run, 0 a point run); the number of runs made.
int GetElevationDimensionPoints(SCENE* scene, int mask, VLIST* points, LIST* flags);
// Adds the elevation-plane point of an abscissa and a height to a cluster, once.
int AddDimensionPoint(SCENE* scene, VLIST* list, int cluster, int x, int height);
// Per-object dimensions of the objects of a mask; how many were made or updated, -1 on a
// failed addition.
int CotePlanSelection(SCENE* scene, int mask);
// The scene point of the elevation plane at an abscissa and a height of the elevation
// frame: (x, 0, height) turned by the elevation camera's angle and put on its plane. 1.
int ElevationPosToPoint3D(const SCENE* scene, POINT3D* out, int x, int height);

} // namespace orvex
