#include "engine/view/store_releases.h"

#include "engine/view/interactivity.h"
#include "engine/view/scene2d.h"

namespace {
// Renderer record flag, and navigation state bit, telling the renderer the lighting changed.
constexpr int32_t kRendererLightingChanged = 0x02;
} // namespace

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

// Until decor drawings are built, a decor part keeps its mark and nothing is drawn on it.
int SCENE2D::BuildEntry3DDecor(int, const CATALOG*, HFILE, int, const int16_t*, int, int,
                               const int16_t*, int, const double*, uint8_t, int16_t,
                               const SPEN*, const SBRUSH*, uint32_t, uint8_t, const char*,
                               const char*, double, int* built) {
    if (built) *built = 0;
    return 1;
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
