// Import of panel files: the outside panel library reads the file into an import block; the
// engine turns it into textures, 2D drawings and 3D drawings that call a few base drawings
// made once per catalogue ("ALK_RECT", "ALK_PAN0"-"ALK_PAN3", "ALK_CHAN", "ALK_CYL",
// "ALK_DIM").
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"

#pragma pack(push, 1)

// The import block the library fills, one entry per panel in each table.
struct ALKIMPORT {
    char name[32];
    double width;
    double depth;
    double height;
    char folder[260]; // of the texture files
    LIST materials;   // MATERIALEX
    VLIST outlines;   // VPOINT3D
    LIST dimensions;  // VPOINT3D
    LIST in3D;        // int32: built in 3D
    LIST cylinder;    // int32
    LIST faceKind;    // int32: 35 drawn in 2D only
    LIST secondKind;  // int32
    VLIST edges;      // int32 per outline edge
    LIST shift;       // int32: the outline's start shift

    void Create();
    void Destroy();
};

#pragma pack(pop)

static_assert(sizeof(ALKIMPORT) == 536);

// The folder the panel library is loaded from (an engine path); null or empty: the folder of
// the running program. For hosts and tests that keep the library elsewhere.
void CATALOG_SetAlkLibraryFolder(const char* folder);

// Builds the drawings from a filled block (kind 0: 2D, 1: 3D, 2: both); 1, or 0 when an
// append failed (what was added until then stays).
int CATALOG_ImportAlkData(CATALOG* catalogue, const ALKIMPORT* data, int kind, int* drawing2D,
                          int* drawing3D);

// The library's dimension query passed through; 0 when the library or entry is missing.
ORVEX_EXPORT int32_t CATALOG_AlkGetDim(int32_t a, int32_t b);
