// Catalogue drawings: the 2D drawings of the geometry sets and the 3D drawings of lists 34-38,
// with their primitives and parameter clusters. Primitives whose points are plain ratios are
// stored packed; every read gives them back as parameter slots. Moves keep every reference to
// a drawing valid, and the walks over drawing calls end on a cycle.
#pragma once

#include "engine/base/api.h"
#include "engine/catalog/catalog.h"
#include "engine/geometry/primitive.h"

constexpr int k2DDrawingSize = 32;
constexpr int k3DDrawingSize = 64;
constexpr int kPrimitiveRecordSize = 10;
constexpr int k2DSlotSize = 16;
constexpr int k3DSlotSize = 32;
constexpr int kMaxPrimitiveKind = primkind::kTextureFrame; // the last kind a catalogue stores

// The fields of a 3D drawing record (list 34) that its builders read.
constexpr int k3DDrawingOptions = 37;      // uint16 option word; its low byte the options below
constexpr int k3DDrawingEntityNumber = 40; // int16; a numbered drawing lets classes 17 and 18
                                           // be remapped with the rest of its finishes
// The drawing options: the part flags every part of the drawing takes.
constexpr uint8_t k3DDrawingSmooth = 0x01;           // smooth parts (vertex normals)
constexpr uint8_t k3DDrawingNoShadowReceived = 0x02;
constexpr uint8_t k3DDrawingNoShadowCast = 0x10;

// The lists of one drawing group: a geometry set's five lists, or the catalogue's 34-38.
struct DRAWINGGROUP {
    int drawings;   // drawing records
    int primitives; // PRIMITIVE items, clustered by drawing
    int params;     // parameter slots, clustered by primitive
    int slotSize;   // 16 (2D) or 32 (3D)
    int is3D;
};
DRAWINGGROUP CATALOG_2DGroup(int set);
DRAWINGGROUP CATALOG_3DGroup();

// The flag word of a primitive (bytes 4 and 5 read together).
inline int PRIMITIVE_FlagWord(const PRIMITIVE* p) {
    return p ? int(p->flagsA) | (int(p->flagsB) << 8) : 0;
}

// Reads the primitive at (drawing, index) of a group into *out with its parameter slots as
// they are edited (packed points rebuilt as reduced fractions of 16384); 0 when out of range.
int CATALOG_GetGroupPrimitive(const CATALOG* c, const DRAWINGGROUP& g, int drawing, int index,
                              PRIMITIVE* out, LIST* params);
// Inserts (index -1: appends) a primitive, packed when its points allow; 0 and nothing
// changed on failure.
int CATALOG_InsertGroupPrimitive(CATALOG* c, const DRAWINGGROUP& g, const PRIMITIVE* prim,
                                 const void* slots, int count, int drawing, int index);
// Rewrites a primitive keeping byte 7 of the stored record.
int CATALOG_PutGroupPrimitive(CATALOG* c, const DRAWINGGROUP& g, const PRIMITIVE* prim,
                              const void* slots, int count, int drawing, int index);
// Rewrites a primitive exactly as given (record and stored slot items).
int CATALOG_PutGroupPrimitiveRaw(CATALOG* c, const DRAWINGGROUP& g, const PRIMITIVE* prim,
                                 const void* items, int count, int drawing, int index);
// The number of primitives of a drawing, -1 when it does not exist.
int CATALOG_GetGroupPrimitiveNb(const CATALOG* c, const DRAWINGGROUP& g, int drawing);
// The absolute rank of primitive `index` of a drawing, -1 when out of range.
int CATALOG_GetGroupPrimitiveRank(const CATALOG* c, const DRAWINGGROUP& g, int drawing, int index);

// The 3D drawing a primitive calls, -1 when none.
int CATALOG_Get3DCalled(const CATALOG* c, int rank);
// Whether a primitive is left out of the decor positions (flag bits 0x0402).
int CATALOG_IsDecorSkipped(const PRIMITIVE* p);

// Appends one line "time : catalogue : message" to "debugcat.txt" beside the engine.
int CATALOG_LogDebug(const CATALOG* catalogue, const char* message);

// Flat exports (the catalogue first).
ORVEX_EXPORT int D2150(CATALOG* c, const void* record, int set);
ORVEX_EXPORT int D2151(CATALOG* c, const void* record, int set, int index);
ORVEX_EXPORT int D2152(CATALOG* c, const void* record, int set, int index);
ORVEX_EXPORT int D2153(CATALOG* c, void* record, int set, int index);
ORVEX_EXPORT int D2154(CATALOG* c, int set, int index);
ORVEX_EXPORT int CTRA2(CATALOG* c, int set);
ORVEX_EXPORT int D2155(CATALOG* c, int fromSet, int from, int toSet, int to, int replace);
ORVEX_EXPORT int CTRSM2D(CATALOG* c);
ORVEX_EXPORT int D2160(CATALOG* c, const PRIMITIVE* prim, const VPOINT2D* slots, int count, int set,
                       int drawing);
ORVEX_EXPORT int D2161(CATALOG* c, const PRIMITIVE* prim, const VPOINT2D* slots, int count, int set,
                       int drawing, int index);
ORVEX_EXPORT int D2162(CATALOG* c, const PRIMITIVE* prim, const LIST* params, int set, int drawing,
                       int index);
ORVEX_EXPORT int D2163(CATALOG* c, PRIMITIVE* prim, LIST* params, int set, int drawing, int index);
ORVEX_EXPORT int D2164(CATALOG* c, int set, int drawing, int index);
ORVEX_EXPORT int D2304(CATALOG* c, int drawing);
ORVEX_EXPORT int CTRA3(CATALOG* c);
ORVEX_EXPORT int D2305(CATALOG* c, int from, int to, int replace);
ORVEX_EXPORT int D2311(CATALOG* c, const PRIMITIVE* prim, const LIST* params, int drawing,
                       int index);
ORVEX_EXPORT int D2312(CATALOG* c, const PRIMITIVE* prim, const LIST* params, int drawing,
                       int index);
ORVEX_EXPORT int D2313(CATALOG* c, PRIMITIVE* prim, LIST* params, int drawing, int index);
ORVEX_EXPORT int D2314(CATALOG* c, int drawing, int index, int count);
// Replaces 3D primitive `index` of drawing `drawing` by the plain faces (faces, lines and
// holes) it builds at the drawing's sizes, in its place. 1; 0 and nothing changed for a
// drawing or primitive that is not there, a catalogue read on demand, or a primitive that
// gives no face or whose faces cannot all be written.
ORVEX_EXPORT int D2315(CATALOG* c, int drawing, int index);
ORVEX_EXPORT int CTTM3D(CATALOG* c, int drawing);

// The new value of a constant in the catalogue's 2D and 3D geometry (catalog_geolists.cpp).
int CATALOG_ApplyConstantToGeometry(CATALOG* catalogue, int constant, int oldValue, int newValue);
