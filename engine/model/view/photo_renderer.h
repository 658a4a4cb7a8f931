// The bridge to the photo-realistic renderer library, "ok.dll": loaded once from the engine's
// folder and kept, handed the reader table through which it reads scenes, called for each
// photo picture. The flat exports forward to the library's entry points of the same names
// without the leading underscore.
#pragma once

#include "engine/base/api.h"
#include "engine/draw/texquad.h"
#include "platform/kernel/types.h"
#include "platform/outside/ok/ok.h"

// The scene is checked against the engine's live scenes: an unknown one gives 5, as does a
// missing library or entry point.
ORVEX_EXPORT int _PHOTO_BuildScene(void* scene, HWND window1, HWND window2);
ORVEX_EXPORT int _PHOTO_RenderScene(void* scene, HDC dc1, HDC dc2, int width, int height);
// The library's answer, or 0 when no library is loaded or the entry point is missing.
ORVEX_EXPORT int _PHOTO_StopImage();
ORVEX_EXPORT int _PHOTO_EscapeImage();

// Frees the library unless a call is using it (at the engine's end, or to look for it again
// in another folder); 1 when no library is loaded afterwards.
int PHOTO_ReleaseRenderer();
// The folder, owned by the engine, that the texture files of the photo renderer go into: one
// per process under the system's temporary folder, made by the engine itself (never one that
// was already there), made again when it went missing; 0 when it cannot be had.
int PHOTO_GetFolder(char* out, int size);
// Deletes the photo folder with the files written into it (at the engine's end); the next
// PHOTO_GetFolder makes a new one.
void PHOTO_RemoveFolder();

struct SCENE;

namespace orvex {

// Prepares the 3D store for the renderers: object list and background, decor rebuilt for
// the perspective view's draw flags, photo textures and texture coordinates, the photo
// camera and the light list, camera positions recorded or replayed in draw mode 9. The
// cancel callback is not read. 1, or 0 when the decor update failed.
int BuildForPhoto(SCENE* scene, HWND information, TexQuadAbortProc cancel);
// The photo renderer: 0 when rendered, 5 when the renderer library or one of its entry
// points is missing or the photo build failed, else the library's own result. The flag
// sets render flag 0x1000 (a final image) while the library renders.
int DrawWithPhotoRenderer(SCENE* scene, HWND window1, HWND window2, HDC dc1, HDC dc2, int width,
                          int height, int flag);

} // namespace orvex
