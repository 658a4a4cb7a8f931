// The current view of a scene written as an image file (metafile, BMP, JPEG, TGA or what the
// outside image library knows), or as pixel rings for an image map; the image of one object
// or catalogue element through a copy inserted into a scratch scene.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::ExportDrawing(const char*, int, int, int, int, int, uint32_t, uint32_t) { return 0; }

int SCENE::ExportDrawingEx(const char*, char*, int, int, int, int, int, COLORREF, int, int, int,
                           uint32_t, uint32_t, int32_t, int32_t, double) {
    return 0;
}

HBITMAP SCENE::CreateViewDibSection(int, int, int, COLORREF, uint32_t, uint32_t, int32_t,
                                    int32_t, double, VLIST*) {
    return 0;
}

void SCENE::DrawViewForExport(HBITMAP, int, int, int, COLORREF, uint32_t, uint32_t, int32_t,
                              int32_t, double, VLIST*) {}

int SCENE::ExportMetafile(const char*, int, int) { return 0; }

int SCENE::ExportObjectImage(const char*, int, int, int, int, COLORREF, int, int, int,
                             const OBJECT*, const POINT3D*, int) {
    return 0;
}

int SCENE::ExportBlockImage(const char*, int, int, int, const char*, int, int, int, const char*,
                            int, int) {
    return 0;
}
