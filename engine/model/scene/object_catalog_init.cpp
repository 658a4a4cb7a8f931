// An object record filled from a catalogue before it enters the scene: the catalogue's element,
// then the scene's defaults (wall pens and brushes, the new-object mark), generic and finishes.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene.h"

#include <cstring>

namespace {

// Second flag word: new-object mark.
constexpr uint32_t kObj2NewObject = 0x0100;
// First option word: new objects get no new-object mark.
constexpr uint32_t kSceneNoNewObjectMark = 0x00000002u;

} // namespace

void SCENE::ApplyObjectSceneDefaults(OBJECT* object) {
    if (!object) return;
    if (object->kind == OBJTYPE_WALL) {
        object->SetKind(OBJTYPE_WALL);
        orvex::TallyObjectChanged(this, object);
        std::memcpy(object->pens, wallPens, sizeof object->pens);
        std::memcpy(object->brushes, wallBrushes, sizeof object->brushes);
    }
    if (!(options1 & kSceneNoNewObjectMark)) object->flags2 |= kObj2NewObject;
}

int SCENE::InitObjectFromCatalog(OBJECT* object, const char* catalogName, int16_t category,
                                 int16_t block, int16_t element) {
    if (!object || !catalogName) return 0;
    const int ok = object->InitFromCatalog(catalogName, category, block, element, unitRank, 0);
    if (ok) ApplyObjectSceneDefaults(object);
    return ok;
}

int SCENE::InitObjectFromReference(OBJECT* object, const char* catalogName, const char* reference,
                                   int handing, int width, int depth, int height, int x, int y,
                                   int altitude, int altitudeType, double angleDegrees, int open) {
    if (!object || !catalogName || !reference) return 0;
    if (!object->InitFromReferenceAt(catalogName, reference, handing, width, depth, height, x, y,
                                     altitude, altitudeType, angleDegrees, open, unitRank))
        return 0;
    ApplyObjectSceneDefaults(object);
    InitObjectGenericAndFinishes(object, 3);
    return 1;
}

int SCENE::InitObjectFromCatalogRank(OBJECT* object, const char* catalogName, int elementRank,
                                     int open) {
    if (!object || !catalogName) return 0;
    int handle = 0;
    const CATALOG* c = LCUCS1(catalogName, &handle);
    if (!c) return 0;
    int16_t category = -1, block = -1, element = -1;
    // An element rank outside the catalogue gives no record: reported like a missing item.
    if (elementRank < 0 || !c->EltFromRank(elementRank, &category, &block, &element)) return 0;
    if (!InitObjectFromCatalog(object, catalogName, category, block, element)) return 0;
    if (open) object->state |= kObjOpen;
    InitObjectGenericAndFinishes(object, 2);
    return 1;
}
