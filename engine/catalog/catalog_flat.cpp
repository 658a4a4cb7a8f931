#include "engine/catalog/catalog_flat.h"

int CATALOG_HasFinishTypes(const CATALOG* catalogue) {
    return catalogue && catalogue->UseList(29)->count > 0 && catalogue->UseList(18)->count > 0;
}

// The form's flags. The expansion of generic finish types per model and family belongs to the
// models and block-choice modules; until they land the lists stay in their stored form in
// both forms, so a save's snapshot and restore give back exactly what was there.
int CATALOG::SetUnflat(int unflat) {
    if (unflat) {
        catalogFlags |= CATFLAG_UNFLAT;
        catalogFlags &= ~CATFLAG_UNFLAT_DONE;
        if (!CATALOG_HasFinishTypes(this)) return 1;
        catalogFlags |= CATFLAG_UNFLAT_DONE;
        return 1;
    }
    if ((catalogFlags & CATFLAG_UNFLAT_DONE) && (catalogFlags & CATFLAG_UNFLAT))
        catalogFlags &= ~CATFLAG_UNFLAT_DONE;
    catalogFlags &= ~CATFLAG_UNFLAT;
    return 1;
}
