// The production release services of the drawing stores: the decor bitmaps, the photo
// textures and the 3D renderer's handles, which this theme keeps.
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/store_release_services.h"
#include "engine/model/scene/store_releases.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/decor_bitmaps.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/photo_textures.h"

namespace {

// Passes each request on to a view function and keeps no data of its own, so one object can serve
// several stores.
struct ViewStoreReleases final : StoreReleaseServices {
    // The orvex:: prefix is needed: inside the class the bare name would find this method, which
    // would call itself without end.
    void ReleaseDecorTextures(SCENE2D* store) override { orvex::ReleaseDecorTextures(store); }
    void ReleasePhotoTextureImages(SCENE2D* store) override {
        orvex::ReleasePhotoTextureImages(store);
    }
    void InvalidateAllDecor(SCENE2D* store) override { orvex::InvalidateAllEntriesDecor(store); }
    void ReleaseRendererHandle(uint32_t* handle) override { DIRECT3D_ReleasePointer(handle, 1); }
    void ReleasePartDecorBitmap(SCENE2D* store, int part) override {
        orvex::ReleasePartDecorBitmap(store, part);
    }
    void ReleasePartsTextures(SCENE2D* store, int first, int n) override {
        orvex::ReleasePartsTextures(store, first, n);
    }
    void ReleaseEntries3DTextures(SCENE2D* store, int rank, int n) override {
        orvex::ReleaseEntries3DTextures(store, rank, n);
    }
};

} // namespace

StoreReleaseServices* STORE_ProductionReleaseServices() {
    // Built on the first call and kept until the program ends. Every call returns the same object,
    // which the caller must not delete.
    static ViewStoreReleases services;
    return &services;
}
