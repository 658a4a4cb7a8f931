#include "engine/model/scene/store_releases.h"

#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"

namespace {
// Renderer record flag, and navigation state bit, telling the renderer the lighting changed.
constexpr int32_t kRendererLightingChanged = 0x02;
// The services the start-up installs; none before it.
StoreReleaseServices* g_releases = nullptr;
} // namespace

StoreReleaseServices* STORE_SetReleaseServices(StoreReleaseServices* services) {
    StoreReleaseServices* previous = g_releases;
    g_releases = services;
    return previous;
}

void STORE_ReleaseDecorTextures(SCENE2D* store) {
    if (store && g_releases) g_releases->ReleaseDecorTextures(store);
}

void STORE_ReleasePhotoTextureImages(SCENE2D* store) {
    if (store && g_releases) g_releases->ReleasePhotoTextureImages(store);
}

void STORE_InvalidateAllDecor(SCENE2D* store) {
    if (store && g_releases) g_releases->InvalidateAllDecor(store);
}

void STORE_ReleaseRendererHandle(uint32_t* handle) {
    if (!handle) return;
    if (g_releases) g_releases->ReleaseRendererHandle(handle);
    else *handle = 0;
}

void STORE_ReleasePartDecorBitmap(SCENE2D* store, int part) {
    if (store && g_releases) g_releases->ReleasePartDecorBitmap(store, part);
}

void STORE_ReleasePartsTextures(SCENE2D* store, int first, int n) {
    if (store && g_releases) g_releases->ReleasePartsTextures(store, first, n);
}

void STORE_ReleaseEntries3DTextures(SCENE2D* store, int rank, int n) {
    if (store && g_releases) g_releases->ReleaseEntries3DTextures(store, rank, n);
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
