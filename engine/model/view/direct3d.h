// The bridge to the interactive 3D renderer library, "d3.dll": loaded once per process, by
// absolute path from the engine's folder, at the first device creation; one device for the
// process. It draws the scene into a window, a file or a DIB section, makes textures of the
// decor bitmaps and photo textures, and hands out the keyboard and mouse state that moves the
// camera. Without the library or without a device every drawing call answers 0 (or null), the
// texture calls make no texture and the input reads fail.
//
// Scenes and stores handed to the exports are checked against the engine's live objects; a
// texture is a handle of the library's own table, never an address.
#pragma once

#include "engine/base/api.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct SCENE;
struct SCENE2D;
struct POINT3DF;
struct PHOTOLIGHT;
struct D3READER;

// ---- exports ----
// Loads the library when not tried yet; 0 when it or its "d3_CreateDevice" is missing, else
// the library's answer, which becomes the device.
ORVEX_EXPORT int DIRECT3D_CreateDevice(HWND window);
ORVEX_EXPORT void DIRECT3D_ReleaseDevice();
// Non-zero while a renderer device exists.
ORVEX_EXPORT int DIRECT3D_IsDeviceCreated();
// Prepares the scene and draws it into the window; render flag 0x1000 (final picture) set for
// a non-zero flag while it draws. Always 0.
ORVEX_EXPORT int DIRECT3D_DrawSceneInWindow(SCENE* scene, HWND window, HWND information,
                                            int flag);
// Renders the scene into an image file (BMP, JPEG or TGA by its extension); non-zero when
// written, 0 without a device.
ORVEX_EXPORT int DIRECT3D_DrawSceneInFile(SCENE* scene, int width, int height, int flag,
                                          const char* file);
// A new DIB section of that size holding the rendered scene; null on any failure.
ORVEX_EXPORT HBITMAP DIRECT3D_GetSceneDibSection(SCENE* scene, int width, int height, int flag);
// The shadow volumes of the parts of one object (or of all, rank -1) lit along the light
// direction: 18 floats (two triangles, metres) per outline edge into output when given;
// *vertexCount receives the number of vertices (6 per edge) either way. 1, or 0 for a store
// the engine does not know.
ORVEX_EXPORT int SCENE3D_BuildShadowVolumes(SCENE2D* store, int rank, const POINT3DF* light,
                                            float* output, int* vertexCount);

// ---- inside the engine ----
// Counts the devices made in this process: a texture handle made under another count names
// nothing the current device knows.
uint32_t DIRECT3D_DeviceGeneration();
// A texture from an image file that is open as a platform file handle (_lopen).
uint32_t DIRECT3D_CreateTextureFromFile(int file);
// A texture from an image file in memory (a TGA block); its handle, 0 when none is made.
uint32_t DIRECT3D_CreateTextureFromMemory(const uint8_t* image, int size);
// Releases the texture the handle names and sets the handle to 0.
void DIRECT3D_ReleasePointer(uint32_t* texture, int one);
// The 272-byte input state (mouse, then 256 key bytes); 0 when it cannot be read.
int DIRECT3D_GetInputState(uint8_t* state);
// At the engine's end: the device released and the library freed; the next device creation
// looks for the library again.
void DIRECT3D_Unload();
// The weight by which a light is kept for the renderer (the eye in metres, the horizontal
// angle of the line of sight and the full field angle in radians): the largest double for a
// light that is not positioned (point or spot).
double DIRECT3D_LightWeight(const PHOTOLIGHT& light, const float eye[3], double viewAngle,
                            double field);
// At most eight lights left in the store's list: the positioned ones of least weight go
// first (the first of equal ones); with none positioned left, the first eight stay. The
// number left.
int DIRECT3D_ChooseLights(SCENE2D* store);

// Navigation speeds, engine-wide (for tests and hosts that show them).
float DIRECT3D_MoveSpeed();
float DIRECT3D_TurnSpeed();
// Back to the speeds at load and to no poll yet.
void DIRECT3D_ResetNavigation();

// Mouse state at the head of the input state, then the key bytes.
constexpr int kD3InputSize = 272;
