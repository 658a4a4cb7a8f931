// The production release services of the drawing stores: the decor bitmaps, the photo
// textures and the 3D renderer's handles, which this theme keeps.
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/store_release_services.h"
#include "engine/model/scene/store_releases.h"
#include "engine/model/view/direct3d.h"

namespace {

struct ViewStoreReleases final : StoreReleaseServices {
    void ReleaseDecorTextures(SCENE2D* store) override { store->ReleaseDecorTextures(); }
    void ReleasePhotoTextureImages(SCENE2D* store) override { store->ReleasePhotoTextureImages(); }
    void InvalidateAllDecor(SCENE2D* store) override { store->InvalidateAllEntriesDecor(); }
    void ReleaseRendererHandle(uint32_t* handle) override { DIRECT3D_ReleasePointer(handle, 1); }
    void ReleasePartDecorBitmap(SCENE2D* store, int part) override {
        store->ReleasePartDecorBitmap(part);
    }
    void ReleasePartsTextures(SCENE2D* store, int first, int n) override {
        store->ReleasePartsTextures(first, n);
    }
    void ReleaseEntries3DTextures(SCENE2D* store, int rank, int n) override {
        store->ReleaseEntries3DTextures(rank, n);
    }
};

} // namespace

StoreReleaseServices* STORE_ProductionReleaseServices() {
    static ViewStoreReleases services;
    return &services;
}
