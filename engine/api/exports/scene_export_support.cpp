// The scratch scene of the preview exports and the checks the scene exports share.
#include "engine/api/exports/scene_export_support.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/heap.h"

#include <cmath>

namespace orvex {

ScratchScene::ScratchScene(SCENE* parent) {
    if (!parent) return;
    handle_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(SCENE));
    if (!handle_) return;
    auto* s = static_cast<SCENE*>(GlobalLock(handle_));
    if (!s) return;
    // A child that could not take its parent's generics is destroyed already.
    if (!s->CreateChildScene(parent)) {
        GlobalUnlock(handle_);
        return;
    }
    scene_ = s;
}

ScratchScene::~ScratchScene() {
    if (scene_) {
        scene_->Destroy();
        GlobalUnlock(handle_);
    }
    if (handle_) GlobalFree(handle_);
}

void ScratchScene::SetUpForCatalog(const char* catalogName) {
    if (!scene_) return;
    LIGHT& light = scene_->store3D.light;
    light.horizontal = -M_PI / 4;
    light.vertical = -M_PI / 4;
    light.value1 = 80;
    light.value2 = 30;
    if (!catalogName || !*catalogName) return;
    int handle = 0;
    if (const CATALOG* c = LCUCS1(catalogName, &handle)) scene_->SetMeasureUnit(c->unitRank);
}

bool SceneIsBuilt(const SCENE* scene) {
    return scene && scene->store2D.GetEntryNb() >= scene->GetObjectNb();
}

} // namespace orvex
