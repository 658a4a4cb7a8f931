#include "engine/model/view/store_releases.h"

#include "engine/model/view/direct3d.h"
#include "engine/model/view/interactivity.h"
#include "engine/model/view/scene2d.h"

namespace {
// Renderer record flag, and navigation state bit, telling the renderer the lighting changed.
constexpr int32_t kRendererLightingChanged = 0x02;
} // namespace

void STORE_ReleaseDecorTextures(SCENE2D* store) {
    if (store) store->ReleaseDecorTextures();
}

void STORE_ReleasePhotoTextureImages(SCENE2D* store) {
    if (store) store->ReleasePhotoTextureImages();
}

void STORE_InvalidateAllDecor(SCENE2D* store) {
    if (store) store->InvalidateAllEntriesDecor();
}

void STORE_ReleaseRendererHandle(uint32_t* handle) {
    if (handle) DIRECT3D_ReleasePointer(handle, 1);
}

void SCENE2D::MarkInteractivityChanged() {
    INTERACTIVITY* record = UseInteractivity();
    if (!record) return;
    // In whole-scene mode one record stands for the whole scene and belongs to the renderer
    // library; the navigation state carries the news instead.
    if (record->wholeScene) {
        record->state |= kRendererLightingChanged;
        return;
    }
    auto* records = static_cast<RENDERREC*>(record->records.UseItems());
    for (int k = 0; records && k < record->records.count; ++k)
        records[k].flags |= kRendererLightingChanged;
}
