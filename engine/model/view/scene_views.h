// The scene's operations: observers and view modes (engine/model/view/scene_views.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct POINT2D;
struct POINT3D;
struct RECT2D;
struct SCENE;

namespace orvex {

// The rectangle of all objects in the current view mode; 0 when there is none.
int GetIncludingRect2D(const SCENE* scene, RECT2D* out);
// The weighted mean of the centres of the objects that show in 3D (with a non-zero mask,
// of those that have a bit of it), each weighing the product of its sizes; (0, 0, 0) when
// none counts.
void GetGravityCenter(const SCENE* scene, uint32_t mask, POINT3D* out);
// The perspective observer on the room, level, looking at the origin from the +y side.
void SetDefaultObserver(SCENE* scene);
// The perspective observer looking at the gravity centre of all objects, 5 degrees down.
void SetTheBestObserver(SCENE* scene);
// Aims the perspective observer at the gravity centre of the selection (or of all).
void SetObserverForGravityCenter(SCENE* scene);
// The 3D drawing rank of the object or of its first following constituent; -1 none.
int GetObjectDrawingRank(const SCENE* scene, int rank);
// The perspective observer for an image of one object.
void SetObserverOnObject(SCENE* scene, int rank);
// The elevation observer on the object's front frame; 0 when its kind has none.
int SetElevationFrameFromObject(SCENE* scene, int rank);
// The same, remembering the object and marking the store (rebuilding all objects under
// option bit 0x800). 1, or 0 for a rank out of range.
int SetElevationViewFromObject(SCENE* scene, int rank, HWND window);
// Switches the view mode (0 plan, 1 elevation, 2 perspective); 1 when it changed.
int SetViewMode(SCENE* scene, int mode);
// The square cursor on the object's put point.
void MoveSquareOnObject(SCENE* scene, int rank);
// The two cursors on the wall's corners nearest to the point.
void PutCursorsOnWall(SCENE* scene, int rank, const POINT2D* point);
// The rank of the background DXF object; 1 when there is one, else 0.
int GetBackgroundDxf(const SCENE* scene, int32_t* rank);
// The object's cursor position and angle for the receiver of a side (0 or 1): its
// receiver sync point when it has one, else its put position. 0 for kinds without one.
int GetObjectCursorPos(SCENE* scene, int rank, int side, POINT3D* position, double* angle);
// The projection of scene points into the current view.
void ObservePoint3D(const SCENE* scene, const POINT3D* points, int n, POINT2D* out);

} // namespace orvex
