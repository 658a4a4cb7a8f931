// The interactive 3D renderer library ("d3.dll", looked for as libd3.so in the engine's
// folder) and the table through which it reads a scene.
//
// The engine loads the library once, hands it the reader table (d3_SetReader), creates one
// device, then asks it to draw a scene into a window, an image file or a DIB section. The
// library never reads the scene record: it passes the address back to the table's functions,
// which answer only for a scene the engine knows. The camera, triangles, texture records and
// lights come through the photo renderer's reading table (ok.h); this table adds the
// renderer textures of the texture records and the overlay of the scene's paths.
//
// Our stand-in is a software rasterizer: a depth buffer, perspective-correct textures, flat
// lighting (a quick picture) or Gouraud lighting (a final picture, render flag 0x1000) from at
// most eight lights, the overlay lines drawn over the picture.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"
#include "platform/outside/ok/ok.h"

#include <cstdint>

// The table's layout; the library refuses another one.
constexpr int32_t kD3ReaderVersion = 1;

// Limits the library holds to whatever a table or a caller gives.
constexpr int kD3MaxSide = 16384;          // pixels, each side of a picture or a texture
constexpr int kD3MaxTriangles = 4000000;   // triangles of one scene
constexpr int kD3MaxLights = 8;            // lights taken, the first ones
constexpr int kD3MaxTextures = 65536;      // textures alive at once

// Drawing flag (the scene's drawing flags of the full perspective): textured faces.
constexpr int32_t kD3TexturedFaces = 0x2000000;

// Receives one overlay polyline in pixels of the picture (x, y pairs); answers 0 to stop.
typedef int (*D3POLYLINESINK)(void* context, const int32_t* xy, int count);

// Every function answers -1 when it does not know the scene.
struct D3READER {
    int32_t version; // kD3ReaderVersion
    int32_t size;    // sizeof(D3READER)
    const PHOTOREADER* photo; // camera, triangles, texture records, lights
    // The renderer texture of each texture record (0 none), in the order of ReadTextures; the
    // number of records, of which at most max are written.
    int (*ReadTextureHandles)(const void* scene, uint32_t* out, int max);
    // The overlay colour (COLORREF) and line width, then every path as a polyline in pixels
    // of the window the scene was prepared for; the number of polylines delivered.
    int (*ReadOverlay)(const void* scene, uint32_t* colour, float* width, D3POLYLINESINK sink,
                       void* context);
};

// Input state filled by di_GetState: the mouse (movements since the last read, buttons with
// bit 0x80 pressed), then 256 key bytes by DirectInput key code (bit 0x80 down).
#pragma pack(push, 1)
struct D3MOUSESTATE {
    int32_t x, y, wheel;
    uint8_t buttons[4]; // left, right, middle, fourth
};
struct D3INPUTSTATE {
    D3MOUSESTATE mouse;
    uint8_t keys[256];
};
#pragma pack(pop)
static_assert(sizeof(D3INPUTSTATE) == 272);

// DirectInput key codes the engine reads.
constexpr int kDikE = 18;
constexpr int kDikLeftControl = 29;
constexpr int kDikS = 31;
constexpr int kDikD = 32;
constexpr int kDikX = 45;
constexpr int kDikUp = 200;
constexpr int kDikPageUp = 201;
constexpr int kDikLeft = 203;
constexpr int kDikRight = 205;
constexpr int kDikDown = 208;
constexpr int kDikPageDown = 209;

// The entry points, looked up by name.
extern "C" {
// "d3_SetReader": the reader table, kept until the next call (null forgets it); 0, or 1 when
// its version or size is not the one this library reads.
typedef int (*D3SETREADERPROC)(const D3READER* reader);
// "d3_CreateDevice": non-zero when the device exists (one per process).
typedef int (*D3CREATEDEVICEPROC)(HWND window);
typedef void (*D3RELEASEDEVICEPROC)();
// "d3_DrawInWindow": the picture at the window's client size, shown in the window.
typedef void (*D3DRAWINWINDOWPROC)(const void* scene, int drawingFlags, HWND window);
// "d3_DrawInFile": BMP, JPEG ("jpg", "jpeg") or TGA by the file's extension; non-zero when
// written.
typedef int (*D3DRAWINFILEPROC)(const void* scene, int drawingFlags, int width, int height,
                                const char* file);
// "d3_DrawInDibSection": into a 24- or 32-bit DIB section at its size; 0 on failure.
typedef int (*D3DRAWINDIBSECTIONPROC)(const void* scene, int drawingFlags, HBITMAP section);
// "d3_CreateTextureFromFile": a texture from an image file open as a platform file handle,
// read from its position to its end; 0 on failure.
typedef uint32_t (*D3CREATETEXTUREFROMFILEPROC)(int file);
// "d3_CreateTextureFromFileInMemory": a texture from an image file in memory (TGA or a packed
// DIB), read within the size given; 0 on failure.
typedef uint32_t (*D3CREATETEXTUREFROMMEMORYPROC)(const void* image, int size);
// "d3_ReleasePointer": releases the texture *texture names (a stale or unknown handle is left
// alone) and sets *texture to 0.
typedef void (*D3RELEASEPOINTERPROC)(uint32_t* texture, int one);
// "di_GetState": fills a D3INPUTSTATE; 0 on failure.
typedef int (*DIGETSTATEPROC)(void* state);
}
