// The scene's operations: view and image export (engine/model/view/scene_export.cpp).
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct OBJECT;
struct POINT3D;
struct SCENE;
struct VLIST;

namespace orvex {

// 0 or an engine error code.
int ExportDrawing(SCENE* scene, const char* file, int drawMode, int clip, int width, int height,
                  int factor, uint32_t drawFlags, uint32_t exportFlags);
int ExportDrawingEx(SCENE* scene, const char* file, char* text, int textSize, int drawMode,
                    int clip, int width, int height, COLORREF background, int transparent,
                    int quality, int factor, uint32_t drawFlags, uint32_t exportFlags,
                    int32_t pivotX, int32_t pivotY, double angle);
// A 24-bit section of the size with the view drawn in it; null when it cannot be made.
HBITMAP CreateViewDibSection(SCENE* scene, int drawMode, int width, int height, COLORREF background,
                             uint32_t drawFlags, uint32_t exportFlags, int32_t pivotX,
                             int32_t pivotY, double angle, VLIST* rings);
void DrawViewForExport(SCENE* scene, HBITMAP image, int drawMode, int width, int height,
                       COLORREF background, uint32_t drawFlags, uint32_t exportFlags,
                       int32_t pivotX, int32_t pivotY, double angle, VLIST* rings);
int ExportMetafile(SCENE* scene, const char* file, int drawMode, int clip);
int ExportObjectImage(SCENE* scene, const char* file, int drawMode, int clip, int width, int height,
                      COLORREF background, int transparent, int quality, int factor,
                      const OBJECT* object, const POINT3D* path, int pathCount);
// 1 when the image was written, else 0.
int ExportBlockImage(SCENE* scene, const char* file, int drawMode, int width, int height,
                     const char* colourText, int transparent, int quality, int factor,
                     const char* catalogFile, int elementRank, int open);

} // namespace orvex
