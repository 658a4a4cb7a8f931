// Items in clusters and the int16 references other lists hold to them.
#pragma once

#include "engine/catalog/catalog.h"

// A row of the reference table: the holder list, the offset of its first int16 reference in
// each holder item, how many consecutive references, and the list they refer to.
struct CATREFROW {
    int holder;
    int offset;
    int count;
    int referenced;
};

// A collected reference (in-memory only: it points into a holder item).
struct CATREFERENCE {
    int32_t holder;
    int32_t rank;
    int16_t* field;
    int32_t chain; // how many int16 before the field hold its parent, grandparent (0-2)
};

// The reference table, in its fixed order; count in *n.
const CATREFROW* CATALOG_ReferenceRows(int* n);

// Texture references at or above this value are built-in texture codes, never shifted.
constexpr int kBuiltinTextureBase = 0x4000;
