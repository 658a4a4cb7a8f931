#include "engine/catalog/catalog_geometry.h"

// The hexadecimal text form of a drawing's primitives comes with the primitives module: until
// then a drawing reads as an empty text and a text is not taken.
int CATALOG::GetPrimitivesText(LSCHAR* text, int list, int rank, HFILE file) const {
    (void)list;
    (void)rank;
    (void)file;
    if (!text) return 0;
    text->Clear();
    char nul = 0;
    return text->AddItem(&nul);
}

int CATALOG::SetPrimitivesFromText(const LSCHAR* text, int list, int rank) {
    (void)text;
    (void)list;
    (void)rank;
    return 0;
}
