// The scene's operations: picking (engine/model/edit/picking.cpp).
#pragma once

#include <cstdint>

struct POINT2D;
struct POINT3D;
struct SCENE;

namespace orvex {

// Picking: ranks, -1 for none. view 0 asks the plan store, 1 and 2 the 3D store; current
// is the rank the previous click at this place picked (-1 none).
int GetTopPointedObject(SCENE* scene, const POINT2D* point, int view, uint32_t tolerance,
                        uint32_t excludedMask, unsigned char kind, int32_t current);
int GetPointedObject(SCENE* scene, const POINT2D* point, int view, uint32_t tolerance,
                     uint32_t excludedMask, int32_t current);
void SetActiveObject(SCENE* scene, int32_t rank);
// Deletes the active object and activates the one before it: the new active object's id,
// or -1.
int32_t RemoveActiveObject(SCENE* scene);
int GetRadiusFromPoint(SCENE* scene, const POINT2D* point, int32_t tolerance, int32_t* rank,
                       int32_t* radius, POINT2D* pointOut, POINT2D* centreOut);
int GetObjectAtPoint3D(const SCENE* scene, const POINT3D* point, int excludedRank, int blockBit);
int GetNearestOutlineCrossing(const SCENE* scene, const POINT3D* a, const POINT2D* b, POINT3D* out,
                              double maxDistance, int excludedRank);

} // namespace orvex
