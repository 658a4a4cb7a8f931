// The photo renderer bridge (being built): a photo view answers as with the library missing.
#include "engine/view/photo_renderer.h"

#include "engine/scene/scene.h"

int SCENE::BuildForPhoto(HWND, TexQuadAbortProc) { return 1; }
int SCENE::DrawWithPhotoRenderer(HWND, HWND, HDC, HDC, int, int, int) { return 5; }
int _PHOTO_BuildScene(void*, HWND, HWND) { return 5; }
int _PHOTO_RenderScene(void*, HDC, HDC, int, int) { return 5; }
int _PHOTO_StopImage() { return 0; }
int _PHOTO_EscapeImage() { return 0; }
int PHOTO_ReleaseRenderer() { return 1; }
int PHOTO_GetFolder(char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}
const PHOTOREADER* PHOTO_UseReader() { return nullptr; }
