// The scene's operations: snapping and selection frames (engine/model/edit/snapping.cpp).
#pragma once

#include <cstdint>

struct POINT2D;
struct POINT3D;
struct SCENE;

namespace orvex {

// Snaps a pointer of the current view to the sources asked (bits of sources: 0x1 active
// object, 0x10/0x20 cursors, 0x2 objects, 0x4 room, 0x8 grid, 0x40 paths, 0x1000 the
// pointer itself); 1 when the outputs were set.
int GetSynchroPoint3D(SCENE* scene, const POINT2D* point, int32_t altitude, POINT2D* out2D,
                      POINT3D* out3D, double* outAngle, int32_t tolerance, uint16_t sources);
// Nearest outline vertex of the objects of mask (all for 0) in the plan store (0) or the
// 3D store (1 elevation, 2 perspective); 1 when found.
int GetObjectsSynchroPoint(SCENE* scene, int mask, const POINT2D* point, POINT2D* out2D,
                           POINT3D* out3D, double* outAngle, int altitude, int tolerance,
                           int store);
// Nearest point of the objects of mask and their displayed dependants; 1 when any.
int GetNearestSyncPt(SCENE* scene, uint32_t mask, const POINT3D* point, POINT3D* out,
                     uint16_t inStore3D);
// How far the sliding constituents of mask may move back and forward; 1 when any.
int GetSelectionMoveSeg(SCENE* scene, uint32_t mask, POINT3D* back, POINT3D* forward);

} // namespace orvex
