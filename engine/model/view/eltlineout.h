// The outline of an element that follows the placement cursor while the element is being
// placed: its plan outline (as it is and reversed), its elevation rectangles and its box in
// perspective, drawn inverting (NOT-XOR) so that a second drawing at the same place erases
// it. The host allocates the record and creates its two lists before the first Set, and
// destroys them; Set only empties and fills them.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "platform/gdi/gdi_types.h"

#include <cstdint>

struct SCENE;
struct OBJECT;
struct CURSOR;

#pragma pack(push, 1)

struct ORVEX_API ELTLINEOUT {
    int32_t setValue; // the value given to Set
    int32_t altitude; // the object's position z, scene units
    int32_t kind;     // the object's kind
    LIST outline;     // POINT2D: the plan outline
    LIST reversed;    // POINT2D: the plan outline of the object reversed
    // The elevation rectangle upwards (0,0) (0,l) (w,l) (w,0), then downwards (0,0) (0,-l)
    // (w,-l) (w,0); l is the depth for a tile, the height otherwise.
    POINT2D elevation[8];
    POINT3D box[2]; // (w, d, h) and (w, -d, h)
    int32_t symbolX; // a technical symbol's two offsets, else 0
    int32_t symbolY;
    int32_t set; // 1 once Set has run

    // Fills the outline from the object; the box size and altitude also go to the 3D
    // store's navigation record for the renderer library.
    void Set(SCENE* scene, OBJECT* object, int value);
    // Draws the outline at the cursor in the scene's current view mode (inverting). Nothing
    // before Set when the cursor has a type.
    int Draw(HDC dc, CURSOR* cursor, SCENE* scene, int flag);
};

#pragma pack(pop)

static_assert(sizeof(ELTLINEOUT) == 156);
