// Pictures of catalogue items (a 2D drawing in plan or a 3D drawing in perspective, drawn
// through a temporary drawing store holding one fake placed object), the DXF file of an
// element's 3D shape, and the tab-separated text of element prices.
#pragma once

#include "engine/base/api.h"
#include "engine/base/penbrush.h"
#include "engine/catalog/catalog.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"

#include <cstdint>

// The fake placed object: a zero-filled object record with the catalogue name, kind and the
// "catalogue item" flag set.
constexpr int kPictureObjectSize = 1051;
constexpr int kPictureObjectNameOffset = 0; // char[16], the catalogue file's title
constexpr int kPictureObjectNameSize = 16;
constexpr int kPictureObjectKindOffset = 16;
constexpr int kPictureObjectFlagsOffset = 17; // first flag word
constexpr uint16_t kPictureObjectFlag = 0x40;

// Store modes (the low three bits of the store's flags).
constexpr int kPictureStorePlan = 1;
constexpr int kPictureStore3D = 4;

// Draw flags of a picture.
constexpr int kPictureFlagShift = 0x10;
constexpr int kPictureDrawBase2D = 7;
constexpr int kPictureDrawBaseTop = 31;
constexpr int kPictureDrawBase3D = 159;
constexpr int kPictureDrawFew = 0x2000000;
constexpr int kPictureFewDecor = 30;

// The view subsystem's drawing store as the pictures and the DXF export use it, installed
// by that subsystem (or a test). A missing entry makes the operation that needs it fail
// quietly (nothing drawn, 0 answered).
struct CATALOGPICTUREHOOKS {
    // A zero-filled store set up with its flags and the object list; null on failure.
    void* (*createStore)(int flags, LIST* objects);
    void (*destroyStore)(void* store);
    // The low three bits of the store's flags.
    void (*setStoreMode)(void* store, int mode);
    int (*newEntry)(void* store);
    int (*newEntry3D)(void* store);
    // The current entry's object size and position, and its angle.
    void (*placeEntry)(void* store, const POINT2D* size, const POINT2D* position, double angle);
    int (*buildEntry2D)(void* store, CATALOG* catalogue, HFILE file, int set, int drawing,
                        const POINT2D* position, const POINT2D* size, double angle,
                        int finishOption, int block, int flags);
    int (*setEntry3DFromBlock)(void* store, CATALOG* catalogue, HFILE file, int drawing,
                               const POINT3D* position, const POINT3D* size, int finishOption,
                               int block, int flags);
    void (*resetPartsVisibility)(void* store);
    // The second observer: sizes, horizontal and vertical view angles and field angle (whole
    // degrees).
    void (*setObserver)(void* store, int width, int depth, int height, int viewH, int viewV,
                        int field);
    void (*setLight)(void* store, double angle1, double angle2, int value1, int value2);
    void (*observe)(void* store);
    void (*sortHiddenFaces)(void* store);
    int (*buildEntry3DDecor)(void* store, CATALOG* catalogue, HFILE file, int decorBlock,
                             int finishOption, int block, int flags);
    // Recolours the colour classes first .. first + count - 1 (2D or 3D entries).
    int (*setPensAndBrushes)(void* store, int is3D, int firstClass, int count,
                             const int16_t* textures, const SPEN* pens, const SBRUSH* brushes);
    int (*getEntriesRect)(void* store, RECT2D* out);
    int (*countDecorPrimitives)(void* store);
    int (*drawEntries)(void* store, HDC dc, int flags, int value1, int value2);
    int (*drawSyncPoints)(void* store, HDC dc, int colour, int size);
    int (*buildEntries3DFromCalls)(void* store, CATALOG* catalogue, const void* calls, int count,
                                   int options);
    // Writes one POLYLINE with its VERTEX records per face; non-zero when written.
    int (*writeEntries3DDxf)(void* store, HFILE file);
    // Builds primitive `primitive` of 3D drawing `drawing` alone into the store's last 3D
    // entry: at position 0, with the sizes given, no turn, and the colour class and texture
    // given for the primitive. 1, or 0 when the drawing cannot be read or a list cannot grow.
    int (*buildPrimitive3D)(void* store, CATALOG* catalogue, int drawing, int primitive,
                            const POINT3D* size, int colourClass, int texture);
    // Writes the faces, lines and holes of the store's 3D entries into 3D drawing `drawing`
    // from primitive index `index` on (-1: at its end); the result of the last insertion.
    int (*exportEntry3DToCatalog)(void* store, CATALOG* catalogue, int drawing, int index);
};
// Installs the hooks (null: none); returns the previous ones.
const CATALOGPICTUREHOOKS* CATALOG_SetPictureHooks(const CATALOGPICTUREHOOKS* hooks);
// The hooks installed; null when none.
const CATALOGPICTUREHOOKS* CATALOG_GetPictureHooks();

// Gets the catalogue from the spool and draws the item into the window; nothing when the
// catalogue cannot be had.
ORVEX_EXPORT void CATALOG_DrawItemInWindow(
    const char* catalogueName, int set, int drawing2D, int drawing3D, const POINT3D* sizes,
    int kind, int finishOption, int block, const SPEN* pens, const SBRUSH* brushes, int decorBlock,
    int model, const int16_t* modelChoices, int modelChoiceCount, const int16_t* blockChoices,
    int blockChoiceCount, int drawFlags, int syncPoints, int extraFlags, HWND window);

// Writes an element's 3D shape as a DXF file: 0 on success; kDxfNoElement when the element
// cannot be read, expanded or built (no file is written); 2005 when the file cannot be
// created; 2008 when writing fails.
constexpr int kDxfNoElement = 2002;
ORVEX_EXPORT int D2056(CATALOG* catalogue, int category, int block, int index, int ignored,
                       const char* path);
