// A recording photo renderer library for the photo bridge tests (being built).
#include "platform/outside/ok/ok.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int PHOTO_SetReader(const PHOTOREADER*) {
    return kPhotoOk;
}
FAKE_EXPORT int PHOTO_BuildScene(const void*, HWND, HWND) {
    return kPhotoOk;
}
FAKE_EXPORT int PHOTO_RenderScene(const void*, HDC, HDC, int, int) {
    return kPhotoOk;
}
FAKE_EXPORT int PHOTO_StopImage() {
    return 0;
}
FAKE_EXPORT int PHOTO_EscapeImage() {
    return 0;
}
