// The scene's operations: zoom and pixel conversion (engine/model/view/scene_zoom.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct POINT2D;
struct RECT2D;
struct RECT;
struct SCENE;

namespace orvex {

// Maps a DC onto the current view's zoom window fitted isotropically into the image
// rectangle (margins narrow it in plan and elevation).
void SetupDC(const SCENE* scene, HDC dc, const RECT* image, int marginX, int marginY);
// The view's zoom window from a rectangle; 0 when refused (perspective, wholly outside).
int SetZoomRect2D(SCENE* scene, const RECT2D* rect, int view);
int ZoomOnRect2D(SCENE* scene, const RECT2D* rect, int view);
// 1 when zoomed, 0 when the mask gives an empty rectangle (the zoom then stays).
int SetZoom(SCENE* scene, int view, uint32_t mask);
RECT2D* GetZoomRect2D(SCENE* scene, RECT2D* out, int view, uint32_t mask);
RECT2D* GetZoomWindowRect2D(const SCENE* scene, RECT2D* out, int view);
// The perspective's window on what it shows of the objects from its camera: the box of
// the projected 3D boxes of the objects shown wholly in front of the eye, with a margin,
// within the widest field the perspective clips to; 0 when none is.
int GetPerspectiveFitRect2D(SCENE* scene, RECT2D* out);
// The perspective's window on what lies in its camera's field: the rectangle of the
// projected entries of the kitchen (the room's walls, openings, floor and ceiling when the
// field holds none of the kitchen) cut to the field, with a margin; 0 when the field holds
// nothing. A picture fitted on it shows what the camera looks at, however far the room's
// walls run past it on either side.
int GetPerspectiveFieldFitRect2D(SCENE* scene, RECT2D* out);
// Moves the perspective's eye back along its line of sight until every shown object of the
// kitchen (not the room's walls, openings, floor and ceiling) stands in front of it and inside
// its field, from over the floor and inside the room where it can: a camera looking away from
// the kitchen is first moved across its view to look through its middle, and one turned up so
// far that the floor would hold the eye first is turned down about what it looks at. The walls
// then standing between the eye and the kitchen are left out of the picture; 1 when it moved.
int StepPerspectiveEyeBack(SCENE* scene);
// The walls the perspective leaves out of its picture because they stand between its eye and
// the kitchen (the room's other pieces when no part of the kitchen is shown): the view's own
// leaving out, as an elevation leaves out what it does not show, never the designer's hiding.
// A wall left out comes back as soon as it no longer stands between; with `leaveNew` those
// now standing between are left out too. Nothing outside the perspective view.
void UpdateWallsLeftOut(SCENE* scene, bool leaveNew);
RECT2D* GetZoomRect2DFromPoint(const SCENE* scene, RECT2D* out, int width, int height, int marginX,
                               int marginY, int x, int y, int percentage);
RECT2D* GetMovedZoomRect2D(const SCENE* scene, RECT2D* out, int width, int height, int marginX,
                           int marginY, int x1, int y1, int x2, int y2);
RECT2D* GetRect2DFromPixelRect(const SCENE* scene, RECT2D* out, int width, int height, int marginX,
                               int marginY, int x1, int y1, int x2, int y2);
// Pixels of an image (y downwards) and scene points of the current view (y upwards).
void PixelToPoint2D(const SCENE* scene, int width, int height, int marginX, int marginY,
                    const POINT2D* pixel, POINT2D* out);
void PixelXYToPoint2D(const SCENE* scene, int width, int height, int marginX, int marginY, int x,
                      int y, POINT2D* out);
// The first point is copied to pixels, then n points of pixels are converted in place
// (for n above 1 pass the same array twice).
void Point2DToPixels(const SCENE* scene, int width, int height, int marginX, int marginY,
                     const POINT2D* points, POINT2D* pixels, int n);
void Point2DToPixel(const SCENE* scene, int width, int height, int marginX, int marginY,
                    const POINT2D* point, POINT2D* pixel);
int32_t ConvertPixelCoord(const SCENE* scene, int width, int height, int marginX, int marginY,
                          int32_t value, int isX, int toPixels);
// The scene length of 8 pixels along x.
int32_t GetPixelTolerance(const SCENE* scene, int width, int height, int marginX, int marginY);
int32_t GetPickToleranceFromImage(const SCENE* scene, int width, int height, int marginX,
                                  int marginY);

} // namespace orvex
