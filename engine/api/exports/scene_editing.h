// The editing and selection family of the flat interface: placing catalogue articles at an
// image pixel or a scene point, the linear articles, replacing the selection, rectangle
// selection, the one-argument edit commands, undo and redo state, and reading, setting, moving
// and turning the selection of a session's scene.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

// Placing
ORVEX_EXPORT int32_t SE1011(int32_t session, const char* catalogFile, const char* reference,
                            int handing, int width, int depth, int height, int imageWidth,
                            int imageHeight, int pixelX, int pixelY, int altitude,
                            int altitudeType, double angleXY, int opened, int percussion,
                            int pool);
ORVEX_EXPORT int32_t SE1012(int32_t session, const char* catalogFile, const char* reference,
                            int handing, int width, int depth, int height, int x, int y,
                            int altitude, int altitudeType, double angleXY, int opened,
                            int percussion, int pool);
ORVEX_EXPORT int SE1013(int32_t session, const char* catalogFile, const char* reference,
                        const char* finishes, int place);
ORVEX_EXPORT int SE1014(int32_t session, const char* catalogFile, const char* reference,
                        int handing, int width, int depth, int height, int opened);
// Rectangle selection
ORVEX_EXPORT int SE1017(int32_t session, int imageWidth, int imageHeight, int x1, int y1, int x2,
                        int y2, int multiple);
// The one-argument commands
ORVEX_EXPORT int SE1000(int32_t session); // undo (a second call redoes)
ORVEX_EXPORT int SE1010(int32_t session); // delete the selection
ORVEX_EXPORT int SE1023(int32_t session); // remove the active object
ORVEX_EXPORT int SE1015(int32_t session); // select all
ORVEX_EXPORT int SE1016(int32_t session); // invert the selection
ORVEX_EXPORT int SSL000(int32_t session); // count the selection
ORVEX_EXPORT int SSL007(int32_t session); // dimension the selection
ORVEX_EXPORT int SSL008(int32_t session); // open
ORVEX_EXPORT int SSL009(int32_t session); // close
ORVEX_EXPORT int SSL010(int32_t session); // hide
ORVEX_EXPORT int SSL011(int32_t session); // show
ORVEX_EXPORT int SZ1003(int32_t session); // zoom out (the zoom window doubled)
ORVEX_EXPORT int SZ1004(int32_t session); // zoom on the room
ORVEX_EXPORT int SZ1005(int32_t session); // zoom on all objects
ORVEX_EXPORT int SZ1006(int32_t session); // zoom to the host window's size
// Undo, redo, table view
ORVEX_EXPORT int SE1001(int32_t session);
ORVEX_EXPORT int SE1002(int32_t session);
ORVEX_EXPORT int SE1003(int32_t session);
// The selection
ORVEX_EXPORT int32_t SSL001(int32_t session, int rank);
ORVEX_EXPORT int SSL002(int32_t session, char* out, int size);
ORVEX_EXPORT int SSL003(int32_t session, const char* ids);
ORVEX_EXPORT int SSL004(int32_t session, int imageWidth, int imageHeight, int originX, int originY,
                        double originAngleXY, int endX, int endY, double endAngleXY,
                        double distance, int duplicate, int percussion);
ORVEX_EXPORT int SSL005(int32_t session, int originX, int originY, int originZ,
                        double originAngleXY, double originAngleYZ, double originAngleZX, int endX,
                        int endY, int endZ, double endAngleXY, double endAngleYZ,
                        double endAngleZX, double distance, int duplicate, int percussion);
ORVEX_EXPORT int SSL006(int32_t session, double angleXY, double angleYZ, double angleZX);

// The dispatcher of the one-argument commands (0 undo ... 14 zoom to the window): the
// command's result, 0 for a number outside 0 to 14 or a session without a scene, or the
// error code of a failed rebuild.
int SCN_RunEditCommand(int32_t session, int command);
