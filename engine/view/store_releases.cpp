#include "engine/view/store_releases.h"

void STORE_ReleaseDecorTextures(SCENE2D*) {}

void STORE_ReleasePhotoTextureImages(SCENE2D*) {}

void STORE_InvalidateAllDecor(SCENE2D*) {}

void STORE_ReleaseRendererHandle(uint32_t* handle) {
    if (handle) *handle = 0;
}
