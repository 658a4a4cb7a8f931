// What a drawing store hands to the decor, photo-texture and renderer modules when it is
// cleared or destroyed, when its flat decor mode changes and when a renderer record is freed.
// Until the renderer is built, its handle release only clears the handle: a store then holds
// no renderer handle that would need releasing.
#pragma once

#include <cstdint>

struct SCENE2D;

// Releases the renderer textures of the store's decor bitmaps.
void STORE_ReleaseDecorTextures(SCENE2D* store);
// Releases the renderer textures of the store's photo textures.
void STORE_ReleasePhotoTextureImages(SCENE2D* store);
// Drops every decor bitmap of the store and marks its decor parts to be built again.
void STORE_InvalidateAllDecor(SCENE2D* store);
// Releases one object handle of the 3D renderer library and sets it to 0.
void STORE_ReleaseRendererHandle(uint32_t* handle);
