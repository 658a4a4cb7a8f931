// The save variants of a scene: the ordinary save with the finishes kept as text, a save without
// the sales prices, and the scene that belongs to a catalogue, kept beside the catalogue file
// (the save of the selected objects only copies them: engine/model/edit/selection_save.cpp).
#include "engine/base/msg.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene_estimate.h"
#include "platform/kernel/heap.h"

#include <cstring>

namespace {

// The path of a catalogue's own scene: the spool's path of the catalogue with the extension
// "scn". Only a plain catalogue name is taken, so that a name with a folder, a drive or ".."
// never makes the path: the scene stays beside a catalogue of the catalogues folder.
bool CatalogScenePath(const char* catalogName, char* path) {
    path[0] = 0;
    if (!CATALOG_IsPlainFileName(catalogName, kSpoolPathSize)) return false;
    if (!CATALOGSPOOL_GetCatalogPath(catalogName, path) || !path[0]) return false;
    STSEX1Sized(path, kSpoolPathSize, "scn");
    return true;
}

} // namespace

int SCENE::SetForSaveAndSave(const char* path) {
    // The finishes travel as text: a catalogue that renumbers its choices leaves them readable.
    StoreObjectsFinishesText();
    return WriteFile(path);
}

int SCENE::SaveWithoutPrices(const char* path) {
    LIST* objects = UseMember(kMemberObjects);
    const orvex::TallyPause pause(this);
    // The list as it stands, put back once the file is written, whatever the outcome.
    LIST kept;
    std::memset(&kept, 0, sizeof kept);
    kept.Create(objects->growStep > 0 ? objects->growStep : 1, objects->itemSize);
    if (objects->count > 0 && !kept.Copy(objects, 0)) {
        kept.Destroy();
        return ERR_MEMORY;
    }
    for (int r = 0; r < GetObjectNb(); ++r) {
        OBJECT* o = UseObject(r);
        if (!o) continue;
        o->pointValue = 1.0;
        o->bottomCoef = 1.0;
        o->defaultCoef = 1.0;
        o->purchaseCoef = 1.0;
        // Every price the recomputation gives goes into the file, the purchase and cost
        // prices too: a file for a customer carries none of the maker's own purchase prices.
        SCENE_UseEstimateServices().CalcObjectRefAndBrutPrices(this, o, nullptr);
    }
    const int result = SetForSaveAndSave(path);
    // Saving changes no object count, so the kept bytes go back over the same items.
    if (kept.count == objects->count && kept.count > 0)
        std::memcpy(objects->UseItems(), kept.UseItems(),
                    size_t(kept.count) * size_t(kept.itemSize));
    else if (kept.count > 0 || objects->count > 0)
        objects->SetItems(kept.UseItems(), kept.count);
    kept.Destroy();
    orvex::TallyObjectsReplaced(this);
    return result;
}

int SCENE::LoadCatalogScene(const char* catalogName, const char* iniPath) {
    char path[kSpoolPathSize];
    // A name that is no plain catalogue name has no scene: the record stays unused.
    if (!CatalogScenePath(catalogName, path)) {
        std::memset(static_cast<void*>(this), 0, sizeof(SCENE));
        return ERR_OPEN;
    }
    if (Load(path) != 0) {
        // A reader that failed late leaves its lists behind; a zeroed record has nothing.
        Destroy();
        New(iniPath, nullptr);
        options1 |= kSceneOfCatalog;
        AppendGeneric(catalogName);
    }
    SetConfig(iniPath, UseTmem(), UseSuplist());
    options1 |= kSceneOfCatalog;
    return 0;
}

int SCENE::SaveCatalogScene(const char* catalogName) {
    char path[kSpoolPathSize];
    if (!CatalogScenePath(catalogName, path)) return ERR_OPEN;
    return SetForSaveAndSave(path);
}
