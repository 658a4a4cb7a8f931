// An article's image is drawn in a scene of its own: the catalogue's scene (or a new one when
// the catalogue has none) in the caller's zeroed record, the article placed in it as an object,
// the view exported, then the scene destroyed. The caller's scenes are never touched.
#include "engine/model/view/catalog_scene_hooks.h"

#include "engine/base/inifile.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_export.h"

namespace {

SCENE* Scene(void* record) {
    return static_cast<SCENE*>(record);
}

int LoadCatalogScene(void* scene, CATALOG*, const char* catalogueName) {
    if (!scene || !catalogueName || !*catalogueName) return 0;
    Scene(scene)->LoadCatalogScene(catalogueName, INIFILE_Get());
    // A name with no scene file of its own leaves the record zeroed: a new scene then.
    if (!(Scene(scene)->options1 & kSceneOfCatalog)) {
        Scene(scene)->New(INIFILE_Get(), nullptr);
        Scene(scene)->options1 |= kSceneOfCatalog;
    }
    return 1;
}

int SetMeasureUnit(void* scene, int unit) {
    Scene(scene)->SetMeasureUnit(unit);
    return 1;
}

int ExportBlockImage(void* scene, CATALOG*, const char* catalogueName, int32_t element,
                     int objectFlags, int viewMode, const char* fileName, int width, int height,
                     const char* background, int transparent, int quality, int antiAliasing) {
    if (!catalogueName || !fileName || !*fileName || element < 0) return 0;
    return orvex::ExportBlockImage(Scene(scene), fileName, viewMode, width, height,
                                   background ? background : "", transparent, quality, antiAliasing,
                                   catalogueName, element, (objectFlags & 0x0100) ? 1 : 0);
}

void DestroyScene(void* scene) {
    Scene(scene)->Destroy();
}

const CATALOGSCENEHOOKS kSceneHooks = {
    nullptr, nullptr, LoadCatalogScene, SetMeasureUnit, ExportBlockImage, DestroyScene,
};

} // namespace

void VIEW_InstallCatalogSceneHooks() {
    CATALOG_SetSceneHooks(&kSceneHooks);
}
