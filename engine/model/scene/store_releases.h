// What a drawing store hands to the decor, photo-texture and renderer modules when it is
// cleared or destroyed, when its flat decor mode changes, when parts go and when a renderer
// record is freed. Those modules draw, so they live above the store: they answer through
// services the engine's start-up installs (the view's production services). Without services
// a release does nothing, and a renderer handle is only cleared: a store then holds no renderer
// handle that would need releasing.
#pragma once

#include <cstdint>

struct SCENE2D;

struct StoreReleaseServices {
    virtual ~StoreReleaseServices() = default;
    virtual void ReleaseDecorTextures(SCENE2D* store) = 0;
    virtual void ReleasePhotoTextureImages(SCENE2D* store) = 0;
    virtual void InvalidateAllDecor(SCENE2D* store) = 0;
    virtual void ReleaseRendererHandle(uint32_t* handle) = 0;
    // The decor bitmap of one part, the textures of n parts from first, and the textures of
    // the parts of n 3D entries from rank.
    virtual void ReleasePartDecorBitmap(SCENE2D* store, int part) = 0;
    virtual void ReleasePartsTextures(SCENE2D* store, int first, int n) = 0;
    virtual void ReleaseEntries3DTextures(SCENE2D* store, int rank, int n) = 0;
};

// The production services are the view's (engine/model/view/store_release_services.h), which
// the engine's start-up installs; none before it.
// Installs the services (null removes them); returns the previous ones.
StoreReleaseServices* STORE_SetReleaseServices(StoreReleaseServices* services);

// Releases the renderer textures of the store's decor bitmaps.
void STORE_ReleaseDecorTextures(SCENE2D* store);
// Releases the renderer textures of the store's photo textures.
void STORE_ReleasePhotoTextureImages(SCENE2D* store);
// Drops every decor bitmap of the store and marks its decor parts to be built again.
void STORE_InvalidateAllDecor(SCENE2D* store);
// Releases one object handle of the 3D renderer library and sets it to 0.
void STORE_ReleaseRendererHandle(uint32_t* handle);
// Releases the decor bitmap of one part of the store.
void STORE_ReleasePartDecorBitmap(SCENE2D* store, int part);
// Releases the textures of n parts from first.
void STORE_ReleasePartsTextures(SCENE2D* store, int first, int n);
// Releases the textures of the parts of n 3D entries from rank.
void STORE_ReleaseEntries3DTextures(SCENE2D* store, int rank, int n);
