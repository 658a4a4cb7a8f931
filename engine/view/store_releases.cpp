#include "engine/view/store_releases.h"
#include "engine/view/scene2d.h"

void STORE_ReleaseDecorTextures(SCENE2D*) {}

void STORE_ReleasePhotoTextureImages(SCENE2D*) {}

void STORE_InvalidateAllDecor(SCENE2D*) {}

void STORE_ReleaseRendererHandle(uint32_t* handle) {
    if (handle) *handle = 0;
}

// Decor bitmaps and photo textures are not made yet: a part holds neither, so there is
// nothing to give back.
void SCENE2D::ReleasePartDecorBitmap(int) {}

void SCENE2D::ReleasePartPhotoTexture(int) {}

void SCENE2D::MarkInteractivityChanged() {}
