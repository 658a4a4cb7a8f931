// The scratch scene of the preview exports and the checks the scene exports share.
#include "engine/api/exports/scene_export_support.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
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

void RemoveTemporaryBlocks(CATALOG* catalog) {
    const VLIST* blocks =
        catalog && !catalog->IsOnDemand() ? catalog->UseVList(kCatListBlocks) : nullptr;
    const LIST* sections = catalog ? catalog->UseList(kCatListCategories) : nullptr;
    if (!blocks || !sections) return;
    // From the last block down, so that the ranks still to look at do not move.
    for (int b = blocks->items.count - 1; b >= 0; --b) {
        int32_t section = -1, at = -1;
        if (!blocks->ItemToClusterAndItem(b, &section, &at, 0) || section < 0 ||
            section >= sections->count)
            continue;
        CATEGORY category;
        std::memcpy(static_cast<void*>(&category), sections->UseItem(section), sizeof category);
        BLOCK block;
        std::memcpy(static_cast<void*>(&block), blocks->items.UseItem(b), sizeof block);
        char code[11] = {};
        block.GetCode(code);
        if (category.HasCode(kTempSection) && std::strcmp(code, kTempBlock) == 0)
            catalog->DeleteItems(9, section, at, 1);
    }
}

} // namespace orvex
