// Placeholder bodies, replaced by the object and material look-ups of entries.
#include "engine/base/material.h"
#include "engine/view/scene2d.h"

OBJECT* SCENE2D::UseEntryObject(int) const { return nullptr; }
CATALOG* SCENE2D::UseEntryCatalog(int, int*) const { return nullptr; }
// The rank becomes -1 so that it cannot be taken for a catalogue index. The text buffer and the
// last output are left as the caller had them.
CATALOG* SCENE2D::UseEntryMaterialCatalog(int, const DRAWPRIM*, int* rank, char*, int,
                                          int*) const {
    if (rank) *rank = -1;
    return nullptr;
}
int SCENE2D::GetEntryPrimitiveMaterial(int, int, int, MATERIALEX*) const { return 0; }
COLORREF SCENE2D::GetEntryBackColor(int, uint32_t) const { return 0; }
// Answers 1 for every entry, unlike the look-ups above.
int SCENE2D::EntryHasMaterialContrast(int, uint32_t) const { return 1; }
