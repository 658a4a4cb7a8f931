// The save of the selected objects only: copied into a scene of their own made from this one's
// header, which is saved as any scene is.
#include "engine/base/msg.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/edit/clipboard.h"
#include "engine/model/edit/selection_save.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "platform/kernel/heap.h"

#include <cstring>

namespace {

// A scene record in global memory, zeroed; freed with the scene destroyed first.
SCENE* AllocateScene() {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(SCENE));
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    GlobalUnlock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    std::memset(p, 0, sizeof(SCENE));
    return static_cast<SCENE*>(p);
}

void FreeScene(SCENE* scene) {
    if (!scene) return;
    scene->Destroy();
    if (HGLOBAL h = GlobalHandle(scene)) GlobalFree(h);
}

} // namespace

namespace orvex {

int SaveSelection(SCENE* scene, uint32_t mask, const char* path) {
    SCENE* work = AllocateScene();
    if (!work) return ERR_MEMORY;
    work->CreateFromHeader(scene);
    const int flags = (scene->options1 & kSceneCursorMode) ? orvex::kCopyKeepCursor : 0;
    const int result =
        CopySelectionTo(scene, mask, work, flags) ? work->SetForSaveAndSave(path) : ERR_MEMORY;
    FreeScene(work);
    return result;
}

} // namespace orvex
