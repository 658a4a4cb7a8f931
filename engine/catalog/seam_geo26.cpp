/*
 * Appends a texture by inserting it into list 4 at the position given by the list's current count.
 */
#include "engine/catalog/seam_geo26.h"

#include "engine/catalog/catalog.h"

int D2030(CATALOG* catalogue, const void* material, const void* render, const LIST* texts,
          const LIST* texts2) {
    if (!catalogue || !material) return 0;
    return catalogue->InsertItemInCluster(4, material, render, texts, texts2, 0,
                                          catalogue->UseList(4)->count);
}
