// The scene's operations: automatic dimensions (engine/model/edit/auto_dimensions.cpp).
#pragma once

struct LIST;
struct POINT3D;
struct SCENE;

namespace orvex {

// Rebuilds the automatic dimensions of an object at a level (-1 all); how many changed.
int UpdateObjectAutomaticDimensions(SCENE* scene, int rank, int level, int keepRemoved);
// Keeps the automatic dimensions of the current view in step with the design; the number
// of dimension updates made, 0 when none apply.
int UpdateAutomaticDimensions(SCENE* scene);
// The plan pass of the automatic update over walls and dimensioned objects.
int UpdatePlanAutomaticDimensions(SCENE* scene, int keepRemoved);
// Hides (state 0x1000) the automatic dimensions hosted by the object.
int HideAutomaticDimensionsOf(SCENE* scene, int rank);
// Finds, makes, hides or refits one automatic dimension of an owner: 1 when an existing one
// was handled, 0 otherwise.
int SetAutomaticDimension(SCENE* scene, int type, int index, int ownerRank, int level,
                          const POINT3D* points, int count, int keepRemoved);
// The zones in front of every wall's face (OBJECTZONE items, value = the wall's rank).
int GetWallFrontZones(SCENE* scene, LIST* zones);

} // namespace orvex
