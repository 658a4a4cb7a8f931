// The scene exports of the view: draw mode with its automatic camera and zoom, the
// perspective observer's angles and eye, zooming by pixels, the conversion between image
// pixels and scene coordinates, and picking an object under a pixel.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

struct SCENE;

ORVEX_EXPORT int SV0000(int32_t session, int drawMode);
ORVEX_EXPORT int SV0001(int32_t session);
ORVEX_EXPORT int SV0002(int32_t session);
ORVEX_EXPORT int SV0003(int32_t session);
ORVEX_EXPORT int SV0004(int32_t session, int degrees);
ORVEX_EXPORT int SV0005(int32_t session, int degrees);
ORVEX_EXPORT int SV0006(int32_t session);
ORVEX_EXPORT int SV0007(int32_t session);
ORVEX_EXPORT int SV0008(int32_t session);
ORVEX_EXPORT int SV0009(int32_t session, int value);
ORVEX_EXPORT int SV0010(int32_t session, int value);
ORVEX_EXPORT int SV0011(int32_t session, int value);
ORVEX_EXPORT int SZ1000(int32_t session, int width, int height, int x1, int y1, int x2, int y2);
ORVEX_EXPORT int SZ1001(int32_t session, int width, int height, int x, int y, int percentage);
ORVEX_EXPORT int SZ1002(int32_t session, int width, int height, int x1, int y1, int x2, int y2);
ORVEX_EXPORT int SE1018(int32_t session, int width, int height, int pixelX);
ORVEX_EXPORT int SE1019(int32_t session, int width, int height, int pixelY);
ORVEX_EXPORT int SE1020(int32_t session, int width, int height, int sceneX);
ORVEX_EXPORT int SE1021(int32_t session, int width, int height, int sceneY);
// The point text into a buffer of 128 bytes.
ORVEX_EXPORT int SE1022(int32_t session, int width, int height, int pixelX, int pixelY, int margin,
                        char* out);
ORVEX_EXPORT int32_t SG1000(int32_t session, int width, int height, int pixelX, int pixelY,
                            int32_t previousId);

// The session scene's coordinate of a pixel (toPixels 0) or pixel of a coordinate (1) in an
// image of width x height pixels without margins; 0 without a scene.
int SCN_ConvertCoord(int32_t session, int width, int height, int value, int isX, int toPixels);
// Sets the draw mode with its automatic camera and zoom (the body of SV0000).
int SCN_SetDrawModeAndView(SCENE* scene, int drawMode);
// Brings the automatic dimensions of the current view up to date when the view shows them:
// before the view is drawn, and before a zoom takes in what it will draw.
void SCN_UpdateShownDimensions(SCENE* scene);
// Zooms the current view on the rectangle of a zoom mask (orvex::GetZoomRect2D) with what it
// draws: its automatic dimensions brought up to date first and, in plan and elevation, a margin
// round it, so that no figure stands on the picture's edge; as orvex::SetZoom answers.
int SCN_ZoomOnView(SCENE* scene, uint32_t mask);
// Frames the plan on all objects when its stored window shows none of them: a window never set
// (a scene built through these calls and saved before its plan was ever drawn, a template) or
// lying off the objects. A window that shows any of them is the designer's and is kept. 1 when
// the plan was framed.
int SCN_FramePlanShowingNothing(SCENE* scene);
