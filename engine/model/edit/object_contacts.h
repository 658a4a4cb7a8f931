// The contacts of objects (SCENE's methods, in scene.h) and how their contact and overlap
// searches look through the scene's objects.
#pragma once

#include "engine/geometry/rect2d.h"

#include <cstdint>
#include <vector>

struct SCENE;
struct LIST;
struct LSLONG;
struct POINT2D;
struct POINT3D;

namespace orvex {

// On (the default), a search passes over an object whose plan outline's bounds lie apart from
// its probe's before building that outline; off, it builds every outline as it always did (the
// reference of the tests). The former setting.
bool SetContactBoundsFirst(bool on);

// The ranks, ascending, of the objects whose plan outline may meet the probe: those whose
// outline's bounds meet it when the searches read the bounds first, else every object.
std::vector<int32_t> ContactSearchRanks(SCENE* scene, const RECT2D& probe);

// The ranks, ascending, of the objects whose plan outline may cross a strip of the plan: the
// points p with along0 <= p.u <= along1 and across0 <= p.n <= across1, u = (ux, uy) a unit
// vector and n = (-uy, ux); the limits along it may be infinite. With the bounds read first,
// those whose outline's bounds meet the strip within the bounds of everything the plan holds,
// in rectangles that follow a strip at any angle closely; else every object.
std::vector<int32_t> ContactSearchRanksInStrip(SCENE* scene, double ux, double uy, double along0,
                                               double along1, double across0, double across1);

// The plan outline of an object appended to points (POINT2D), closed when asked and offset
// in place by offset when it is not 0; 1, or 0 when it has none or an append fails.
int GetObjectPlanOutline(SCENE* scene, int rank, int32_t offset, int close, LIST* points);
// 1 when the object's span meets the open range (bottom, top) (spans that only touch do
// not) and its plan outline interferes with the polygon; 0 otherwise, also without plan
// outline.
int IsObjectInOutlineAndHeight(SCENE* scene, int rank, const POINT2D* polygon, int count,
                               int32_t top, int32_t bottom);
// Whether the 3D entries of two objects overlap.
int DoObjects3DOverlap(SCENE* scene, int a, int b);
// The position (altitude of the object) and angle of end 0 or 1; 0 for an object without
// ends.
int GetObjectEndPose(SCENE* scene, int rank, int end, POINT3D* out, double* angle);
// Appends the sync points (SYNCPT) of that type (255 all) of the object's plan entry; with
// a point and mode 1 only those within 1 unit of it, with a polygon of mode points (mode
// > 1) only those inside it. Catalogued objects whose drawing has no end-1 point get their
// ends from their pose (code -1). 1, or 0 when an append fails.
int GetObjectSyncPoints(SCENE* scene, int rank, int type, const POINT2D* point, int mode,
                        LIST* out);
// All sync points of the object's 3D entry.
int GetObjectPathSyncPoints(SCENE* scene, int rank, LIST* out);
// Appends to out the objects under or over an object: those whose span meets (bottom, top)
// and whose plan outline meets the object's own grown by shrink on every side (a negative
// shrink draws it in); how many.
int GetObjectsOverlapping(SCENE* scene, int rank, int32_t shrink, int32_t top, int32_t bottom,
                          uint32_t skipMask, LSLONG* out);
// The walls and objects an object touches, widened by margin: the best wall to *wallOut
// (-1 none) and the sync points to dock on in points; 1 when it touches anything.
int GetObjectContacts(SCENE* scene, int rank, int skipRank, uint32_t skipMask, int32_t margin,
                      int* wallOut, LIST* points, int skipWalls);
// The shift that frees an object from the objects it crashes into (aligned: onto the
// nearest corner of one, else pushed out of all), with the whole push in total.
int GetObjectCrashShift(SCENE* scene, int rank, uint32_t mask, int aligned, POINT2D* shift,
                        POINT2D* total, int* cornerIndex);
// The sync points of the path objects outside mask whose 3D entries overlap the object's;
// 1 when any overlaps.
int GetObjectPathContacts(SCENE* scene, int rank, uint32_t mask, LIST* out);
// Moves the objects of mask out of the acute wall corner the object stands in (with wide
// also a right or obtuse one); 1.
int PushObjectOutOfWallCorner(SCENE* scene, int rank, uint32_t mask, int wide);

} // namespace orvex
