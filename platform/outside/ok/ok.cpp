// The photo-realistic renderer's stand-in (being built): it takes the reader table and
// answers that nothing is built yet.
#include "platform/outside/ok/ok.h"

#define OK_EXPORT extern "C" __attribute__((visibility("default")))

OK_EXPORT int PHOTO_SetReader(const PHOTOREADER*) {
    return kPhotoOk;
}
OK_EXPORT int PHOTO_BuildScene(const void*, HWND, HWND) {
    return kPhotoUnknownScene;
}
OK_EXPORT int PHOTO_RenderScene(const void*, HDC, HDC, int, int) {
    return kPhotoNotBuilt;
}
OK_EXPORT int PHOTO_StopImage() {
    return 0;
}
OK_EXPORT int PHOTO_EscapeImage() {
    return 0;
}
