/*
 * Loads a layers file, copies the named set view by view into the scene's layer tables through a
 * temporary list, then updates the objects' layers once.
 */
#include "engine/model/scene/scene_layer_sets.h"

#include "engine/base/layerset.h"
#include "engine/base/list.h"
#include "engine/model/scene/scene.h"

#include <cstring>

int SCENE_ApplyLayerSet(SCENE* scene, const char* file, const char* setName) {
    if (!scene || !file || !*file) return 0;
    LAYERSETS sets;
    std::memset(&sets, 0, sizeof sets);
    if (!sets.Load(file)) return 0;
    for (int view = 0; view < kLayerViewKinds; ++view) {
        LIST records;
        records.Create(kLayerLevels, kLayerRecordSize);
        // Every table takes the set of the file's first group, as the layer sets are kept.
        if (setName && sets.GetSet(&records, 0, setName) && records.count > 0) {
            LIST* table = scene->UseMember(kMemberLayers2D + view);
            // The tables must stay consecutive members in view order: view 1 takes member
            // kMemberLayers2D + 1.
            if (table && table->itemSize == kLayerRecordSize)
                table->ReplaceItemsAt(0, table->count, records.UseItems(), records.count);
        }
        records.Destroy();
    }
    sets.Destroy();
    scene->UpdateAllObjectsLayers();
    // Also reached when no table took the set.
    return 1;
}
