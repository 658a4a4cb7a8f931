// Least versions of operations whose own modules are not built yet (the finish filter,
// display names and the views' drawing record). Each goes when its module lands; callers keep
// their names.
#pragma once

#include "engine/base/penbrush.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_embedded.h"

#include <cstdint>
#include <string>

// The new value of a constant in the catalogue's 2D and 3D geometry.
int CATALOG_ApplyConstantToGeometry(CATALOG* catalogue, int constant, int oldValue, int newValue);
// Whether a block or element passes the finish filter of a finish code and option.
int CATALOG_ItemPassesFinishFilter(const CATALOG* catalogue, int list, int rank,
                                   const char* finishCode, const char* finishOption);
// The display name and display height number of an item.
std::string CATALOG_GetItemDisplayName(const CATALOG* catalogue, int list, int rank, int translate);
int CATALOG_GetItemDisplayHeight(const CATALOG* catalogue, int list, int rank);

// The 2D drawing record of the views that the primitive colours fill.
#pragma pack(push, 1)
// A drawing primitive of a 2D view entry, as far as the catalogue fills it.
struct DRAWPRIM {
    uint8_t type;
    uint8_t colourClass; // 255 none
    int16_t value;       // texture rank of a catalogue primitive
    int16_t flags;       // 0x80 set on request
    uint8_t level;
    uint8_t baseClass;
    SPEN pen;
    SBRUSH brush;
    uint8_t penBase[3];   // blue, green, red
    uint8_t brushBase[3]; // blue, green, red
    uint8_t reserved32[2];

    DRAWPRIM* SavePenBaseColour();
    DRAWPRIM* SaveBrushBaseColour();
};
#pragma pack(pop)
static_assert(sizeof(DRAWPRIM) == 34);
