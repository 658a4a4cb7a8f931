// The photo-realistic renderer library ("ok.dll", looked for as libok.so in the engine's
// folder) and the table through which it reads a scene.
//
// The engine loads the library, hands it the reader table once (PHOTO_SetReader), then for
// each picture calls PHOTO_BuildScene and PHOTO_RenderScene with the scene's address. The
// library never reads the scene record: it passes the address back to the table's functions,
// which answer only for a scene the engine knows. PHOTO_StopImage and PHOTO_EscapeImage may
// come from another thread while PHOTO_RenderScene runs.
//
// Our stand-in is a small ray tracer: the nearest triangle along each pixel's ray, its colour
// (texture image over the face colour), Lambert shading of every light without fall-off over
// distance, one shadow ray per light, the ambient light, the background where nothing is hit.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The table's layout. Version 2 reads the view with its window; a renderer built to the first
// table (version 1, whose view ends at the render flags) is handed one of those instead, and
// our libraries read either (PhotoReaderAccepted, PhotoReadView below).
constexpr int32_t kPhotoReaderVersion = 2;
constexpr int32_t kPhotoReaderVersion1 = 1;

// Results of the entry points. 5 is the engine's own "library or entry point missing".
constexpr int kPhotoOk = 0;
constexpr int kPhotoUnknownScene = 1; // the table does not know the scene, or no reader set
constexpr int kPhotoNotBuilt = 2;     // rendering a scene that was not built
constexpr int kPhotoTooLarge = 3;     // a count or size beyond the limits, or out of memory
constexpr int kPhotoBadArgument = 4;  // no device context, or a size below 1
constexpr int kPhotoEscaped = 6;      // PHOTO_EscapeImage abandoned the picture

// Limits the library holds to whatever a table answers.
constexpr int kPhotoMaxSide = 16384;          // pixels, each side of a picture
constexpr int kPhotoMaxTriangles = 4000000;   // triangles of one scene
constexpr int kPhotoMaxTextures = 65536;      // texture records of one scene
constexpr int kPhotoMaxLights = 4096;         // lights of one scene
constexpr int kPhotoMaxTextureSide = 8192;    // pixels, each side of a texture image

// Render flag: a final picture (draw mode 5) rather than a quick one (draw mode 6); the quick
// picture casts no shadows.
constexpr uint32_t kPhotoRenderFinal = 0x1000;

// Light kinds.
constexpr int32_t kPhotoLightSun = 0;   // parallel light along -direction (direction points to it)
constexpr int32_t kPhotoLightPoint = 1; // from position in every direction
constexpr int32_t kPhotoLightSpot = 2;  // from position, within cone of direction

// The camera and what surrounds the scene. Lengths in metres, angles in radians.
struct PHOTOVIEW {
    float eye[3];
    float target[3];     // a point the camera looks at
    float up[3];         // the camera's up direction
    float field;         // full horizontal opening angle, above 0 and below pi
    uint32_t background; // COLORREF where no face is hit
    float ambient[3];    // light reaching every face from everywhere, per channel, 0 and up
    uint32_t renderFlags;
    // The part of the view plane at distance 1 from the eye that the picture shows: left,
    // bottom, right, top along the camera's right and up. It is fitted whole into the picture,
    // its proportions kept and its middle on the picture's middle, as the engine fits a view's
    // zoom window. All 0 (or a window that is no rectangle): the field, centred on the target.
    float window[4];
};

// The view of a version-1 table: the same fields without the window.
struct PHOTOVIEW1 {
    float eye[3];
    float target[3];
    float up[3];
    float field;
    uint32_t background;
    float ambient[3];
    uint32_t renderFlags;
};

// One triangle of the scene in metres, counter-clockwise seen from its front. Both sides are
// lit alike: a face seen from behind takes the light of the side it is seen from.
struct PHOTOTRIANGLE {
    float p[3][3];
    float uv[3][2];  // texture coordinates of the corners (read only with a texture)
    int32_t texture; // rank in the texture table, -1 none
    uint32_t colour; // COLORREF of the face
};

// One texture of the texture table: an image laid over the faces that name it. A 32-bit image
// covers the face colour by its alpha; other images replace it.
struct PHOTOTEXTUREINFO {
    uint32_t colour; // COLORREF, the record's colour
    int32_t flags;   // 1 no texture found, 0x800 black
    char file[260];  // the TGA file of the image (an engine path), "" none
};

// One light. colour is the light's colour times its intensity, 0 and up per channel.
struct PHOTOLAMP {
    int32_t kind;
    float position[3];
    float direction[3]; // the sun: towards it; a spot: along its axis
    float colour[3];
    float cone; // a spot: half opening angle, radians
};

// Receives triangles in runs; answers 0 to stop the reading.
typedef int (*PHOTOTRIANGLESINK)(void* context, const PHOTOTRIANGLE* triangles, int count);

// Every function answers -1 when it does not know the scene.
struct PHOTOREADER {
    int32_t version; // kPhotoReaderVersion
    int32_t size;    // sizeof(PHOTOREADER)
    // The camera and surroundings; 0, or -1.
    int (*ReadView)(const void* scene, PHOTOVIEW* out);
    // Every triangle, in runs to the sink; the number delivered.
    int (*ReadTriangles)(const void* scene, PHOTOTRIANGLESINK sink, void* context);
    // The texture records; the number there are, of which at most max are written.
    int (*ReadTextures)(const void* scene, PHOTOTEXTUREINFO* out, int max);
    // The lights; the number there are, of which at most max are written.
    int (*ReadLights)(const void* scene, PHOTOLAMP* out, int max);
};

// Whether a table is one our libraries read: version 1 or 2, of its size, every function given.
inline bool PhotoReaderAccepted(const PHOTOREADER* r) {
    return r && (r->version == kPhotoReaderVersion || r->version == kPhotoReaderVersion1) &&
           r->size == int32_t(sizeof(PHOTOREADER)) && r->ReadView && r->ReadTriangles &&
           r->ReadTextures && r->ReadLights;
}

// The view through an accepted table: a version-1 table fills the shorter record, and the
// window is then all 0 (the field, centred on the target). The table's answer.
inline int PhotoReadView(const PHOTOREADER& r, const void* scene, PHOTOVIEW* out) {
    *out = PHOTOVIEW{};
    if (r.version != kPhotoReaderVersion1) return r.ReadView(scene, out);
    PHOTOVIEW1 v{};
    const int answer = r.ReadView(scene, reinterpret_cast<PHOTOVIEW*>(&v));
    static_assert(sizeof(PHOTOVIEW1) == offsetof(PHOTOVIEW, window));
    std::memcpy(static_cast<void*>(out), &v, sizeof v);
    return answer;
}

// The entry points, looked up by name.
extern "C" {
// The reader table, kept until the next call (null forgets it); 0, or kPhotoUnknownScene when
// its version or size is not the one this library reads.
typedef int (*PHOTOSETREADERPROC)(const PHOTOREADER* reader);
// Reads the scene through the table and prepares it; the windows are not read.
typedef int (*PHOTOBUILDSCENEPROC)(const void* scene, HWND window1, HWND window2);
// Renders the built scene at width x height pixels onto dc2 (dc1 when dc2 is 0), its device
// pixels from the top-left corner, whatever its mapping.
typedef int (*PHOTORENDERSCENEPROC)(const void* scene, HDC dc1, HDC dc2, int width, int height);
// Ask a running rendering to end: Stop keeps and shows what is done (the rest background),
// Escape abandons the picture. 1 when a rendering was running, else 0.
typedef int (*PHOTOSTOPIMAGEPROC)();
typedef int (*PHOTOESCAPEIMAGEPROC)();
}
