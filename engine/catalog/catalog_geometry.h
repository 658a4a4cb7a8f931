// Catalogue geometry: geometry sets (2D drawings with their primitives and points), moving
// and copying sets with the references to them, the set chooser, list-control fills and the
// renumbering of point references across 3D drawing calls.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/geometry/primitive.h"

#pragma pack(push, 1)

// A geometry set: item of list 33, five LIST headers.
struct GEOMSET {
    LIST drawings;    // 32-byte 2D drawings
    VLIST primitives; // clusters by drawing, 10-byte PRIMITIVE items
    VLIST points;     // clusters by primitive, 16-byte parameter slots

    int Init();
    void Destroy();
    int Clear();
    int Write(HFILE file) const;
    int Read(HFILE file);
    int32_t SetFileOffsets(int32_t offset);
    PRIMITIVE* UsePrimitive(int rank, VPOINT2D** points, int32_t* count) const;
    PRIMITIVE* UsePrimitiveAt(int drawing, int item, VPOINT2D** points, int32_t* count) const;
    int PutPrimitive(int drawing, int item, const PRIMITIVE* primitive, const VPOINT2D* points,
                     int count);
    int CopyFrom(const GEOMSET* source, int from, int to, int shift);
};

// An entry of the set chooser.
struct SETCHOOSERENTRY {
    char name[64];
    int16_t set;
    uint8_t reserved[2];
};

#pragma pack(pop)

static_assert(sizeof(GEOMSET) == kGeometrySetSize);
static_assert(sizeof(SETCHOOSERENTRY) == 68);

// A drawing name that marks a drawing generated from a block script ("Script " first).
int CATALOG_IsScriptDrawingName(const char* name);
// The int16 pair {set, drawing} that a 2D call, tiles or moulding primitive calls, or null.
int16_t* CATALOG_Use2DCallPair(const PRIMITIVE* primitive, VPOINT2D* points, int count);
