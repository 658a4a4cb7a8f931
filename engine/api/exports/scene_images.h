// The scene's image exports: the current view, the selection layer, marks and frames as
// images or ring texts, and previews of catalogue articles, scripted articles and blocks built
// in a scratch scene or placed in the session's scene.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

struct IDATA;

ORVEX_EXPORT int SF1005(int32_t session, const char* file, int width, int height,
                        const char* colour, int transparent, int quality, int antiAliasing);
ORVEX_EXPORT int SF1006(int32_t session, const char* file, int width, int height,
                        const char* colour, int transparent);
ORVEX_EXPORT int SF1007(int32_t session, char* out, int size, int width, int height);
ORVEX_EXPORT int SF1008(int32_t session, int imageWidth, int imageHeight, int pixelX, int pixelY,
                        double degrees, const char* file, int width, int height, const char* colour,
                        int transparent);
ORVEX_EXPORT int SF1009(int32_t session, int pixelX, int pixelY, double degrees, char* out,
                        int size, int width, int height);
ORVEX_EXPORT int SF1017(int32_t session, const char* file, int width, int height,
                        const char* colour, int transparent);
ORVEX_EXPORT int SF1010(int32_t session, const char* catalogFile, const char* reference,
                        int handing, int articleWidth, int articleDepth, int articleHeight,
                        int opened, const char* file, int width, int height, double degrees,
                        const char* colour, int transparent);
ORVEX_EXPORT int SF1011(int32_t session, const char* catalogFile, const char* reference,
                        int handing, int articleWidth, int articleDepth, int articleHeight,
                        int opened, char* out, int size, int width, int height, double degrees);
ORVEX_EXPORT int SF1012(int32_t session, const char* catalogFile, const char* reference,
                        int handing, int opened, int drawMode, const char* file, int width,
                        int height, const char* colour, int transparent, int quality,
                        int antiAliasing);
ORVEX_EXPORT int SF1013(int32_t session, const char* catalogFile, const char* script, int handing,
                        int articleWidth, int articleDepth, int articleHeight, int opened,
                        int drawMode, const char* file, int width, int height, const char* colour,
                        int transparent, int quality, int antiAliasing);
ORVEX_EXPORT int SF1014(int32_t session, const char* catalogFile, const char* script, int handing,
                        int articleWidth, int articleDepth, int articleHeight, int x, int y,
                        int altitude, int altitudeType, double degrees, int opened, int drawMode,
                        const char* file, int width, int height, const char* colour,
                        int transparent, int quality, int antiAliasing, int adjustedZoom);
ORVEX_EXPORT int SF1015(int32_t session, const char* catalogFile, const char* blocks, int handing,
                        int opened, int drawMode, const char* file, int width, int height,
                        const char* colour, int transparent, int quality, int antiAliasing);

// The view of the session's scene as an image file or, without a file, as ring text.
int SCN_ExportView(int32_t session, const char* file, char* out, int size, int width, int height,
                   const char* colour, int transparent, int quality, int antiAliasing,
                   uint32_t drawFlags, uint32_t exportFlags, int32_t pivotX, int32_t pivotY,
                   double angle);
// Places a catalogue article in the session's scene (the record filled from the reference,
// then inserted with its constituents); the rank of the new object, or -1.
int SCN_PlaceReference(IDATA* session, const char* catalogFile, const char* reference, int handing,
                       int width, int depth, int height, int x, int y, int altitude,
                       int altitudeType, double degrees, int opened);
