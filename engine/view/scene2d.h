// SCENE2D: the store of drawing entries that the views draw. Entry n of a store belongs to
// object n of the scene: its state, its primitive cluster n in each layer and, for each of
// those primitives in order, one point cluster of the layer's point list. The 3D store keeps
// per object a 3D entry made of parts, each part being one entry of the store.
//
// The record is embedded twice in the scene file header and written byte for byte, so its
// 2,302 bytes and offsets are fixed. Only the observers, the lighting record and the cached
// decor settings mean anything in a file; the lists are rebuilt after a load. The two slots
// that named live memory (the scene's object list at 0, the navigation record at 2018) hold
// checked handles of this module in memory, are written as 0 and are never read from a file.
// A handle answers only for the store that made it: a copy of the record has no links.
#pragma once

#include "engine/base/light.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/view/drawprim.h"
#include "engine/view/observer.h"

#include <cstddef>
#include <cstdint>

struct INTERACTIVITY;
struct RECT2D;

// Store flags (int32 at offset 12).
constexpr int32_t kStorePlan = 0x0001;
constexpr int32_t kStoreParallel = 0x0002;
constexpr int32_t kStore3D = 0x0004;
constexpr int32_t kStoreProjectionOld = 0x0008;
constexpr int32_t kStoreOrderOld = 0x0010;
constexpr int32_t kStoreShadowsOld = 0x0080;
constexpr int32_t kStoreShadowProjectionOld = 0x0100;
constexpr int32_t kStoreFlatDecor = 0x1000;
constexpr int32_t kStoreDecorToClean = 0x2000;
constexpr int32_t kStoreInteractivity = 0x4000;

// Entry state bits (first byte of an ENTRYSTATE).
constexpr uint8_t kEntryHiddenByUser = 0x01;
constexpr uint8_t kEntryLayerHidden = 0x02;
constexpr uint8_t kEntryNotShown = 0x04;
constexpr uint8_t kEntryDeleted = 0x08;
constexpr uint8_t kEntryHidden = 0x10;
constexpr uint8_t kEntryNotDrawn = 0x1e; // any of these: not drawn, picked or measured

#pragma pack(push, 1)

// The drawing state of one entry.
struct ENTRYSTATE {
    uint8_t bits;     // state bits above
    uint8_t grey;     // percentage toward the colours' own grey
    uint8_t light;    // then percentage toward white
    uint8_t patterns; // low four bits brush pattern, high four bits pen pattern
};

// One part of a 3D entry.
struct ENTRY3DPART {
    int32_t flags; // part flags
    POINT3DD normal;
    int32_t bounds[6]; // view x, view y, depth minima, then maxima
    int16_t drawing;   // catalogue drawing rank, -1 none
    int16_t link;      // group index or top-level primitive index, -1 none
    int32_t firstTexCoord;
    int16_t photoTexture;
    int16_t decor;
};

// One catalogue drawing expanded into a 3D entry.
struct PARTGROUP {
    int16_t drawing;
    int16_t depth;     // call depth, 0 for the object's own drawing
    int32_t firstPart; // from the first part of its 3D entry
    int16_t partCount;
    int16_t options;
};

// A synchronisation point: anchors (10, 30) and receivers (31, 32) of the snapping.
struct SYNCPT {
    int32_t x;
    int32_t y;
    double angle; // radians
    char type;
    int32_t code;  // the primitive's value, -1 none
    int32_t entry; // rank of the entry it belongs to

    SYNCPT* Init(int32_t x, int32_t y, double angle, char type, int32_t code, int32_t entry);
};

struct SCENE2D {
    uint32_t objectListLink; // checked handle in memory, 0 in files
    double unitFactor;       // millimetres per scene unit
    int32_t flags;
    OBSERVER spareObserver; // travels with the record, nothing reads it
    OBSERVER elevation;
    OBSERVER perspective;
    LIGHT light;
    uint8_t lightExtra[40]; // copied with the light, not otherwise used
    float lightIntensity;   // of the last lighting set-up, as a fraction
    int32_t decorDrawFlags; // with which the decor was last built
    int32_t decorByte;
    uint32_t decorBackground;   // COLORREF
    VLIST parts;                // ENTRY3DPART, one cluster per 3D entry
    VLIST partGroups;           // PARTGROUP, one cluster per 3D entry
    VLIST points3D0;            // POINT3D, one cluster per layer-0 primitive of the 3D store
    VLIST points3D2;            // POINT3D, one cluster per layer-2 primitive
    VLIST vertexBytes;          // renderer vertex data, one cluster per entry
    LIST decors;                // 28-byte decor records
    LIST photoTextures;         // 256-byte MATERIALEX
    LIST texCoords;             // 8-byte texture coordinates
    LIST lights;                // 60-byte renderer lights
    uint32_t interactivityLink; // checked handle in memory, 0 in files
    LIST states;                // ENTRYSTATE, one per entry
    VLIST layer0;               // DRAWPRIM, one cluster per entry
    VLIST layer1;
    VLIST layer2;
    VLIST points0; // POINT2D, one cluster per layer-0 primitive
    VLIST points1;
    VLIST points2;
    LIST drawOrder; // int32 entry ranks

    // Life of the store. Create expects lists that hold no memory (a new record, or one
    // destroyed); observers, lighting and decor settings are left as they are. It returns
    // the navigation record (null without flag 0x4000 or when it cannot be allocated).
    INTERACTIVITY* Create(uint16_t creationFlags);
    void Destroy();
    void Clear();
    // 0 when the flat-decor flag already has that value, else 1.
    int SetFlatDecorMode(int flag);
    // Member lists by row of the member table (0-27, or 1-28); null outside.
    LIST* GetMember(int index);
    LIST* GetMemberFrom1(int index);
    // The primitive and point lists of layer 0, 1 or 2 (any other value: 2).
    void GetLayerLists(int layer, VLIST** primitives, VLIST** points);

    // Live links beside the record.
    INTERACTIVITY* UseInteractivity() const;
    void SetObjectList(LIST* objects);
    LIST* UseObjectList() const;

    // The file image: the record with its two link slots at 0.
    void ToFileRecord(uint8_t* out) const;
    // Takes from a file image what survives a load (observers, lighting, decor settings);
    // the lists, flags and links stay. 0 and nothing taken when the size is not the record's.
    int ReadFileRecord(const uint8_t* bytes, int size);

    // Entries.
    int GetEntryNb() const { return states.count; }
    // Appends an empty entry; 0 and nothing added when memory runs out.
    int NewEntry();
    // Inserts an empty entry at a rank (0 .. count); ranks of the draw order from it up grow
    // by one and it takes its own position there. 0 and the store unchanged on a failure.
    int InsertEntry(int rank);
    // Removes n entries with their primitives and points (a layer that does not reach the
    // range is left alone) and takes them out of the draw order.
    int RemoveEntries(int rank, int n);
    // The same for ascending ranges that do not overlap (empty ones are skipped). 0 and the
    // store unchanged when a range is bad or the work memory cannot be had.
    int RemoveEntryRanges(const int32_t* ranks, const int32_t* counts, int number);
    // Removes n 3D entries (clusters of the part list) with the store entries of their
    // parts, those parts' 3D points and their renderer records. 0 and the store unchanged
    // when the range lies outside the 3D entries or the store is out of step.
    int RemoveEntries3D(int rank, int n);
    // Sets or clears state bits on the store entries of the parts of n 3D entries (clamped);
    // a change of bit 0x2 also sends the changed records to the renderer again. 0 when the
    // rank lies outside the 3D entries.
    int SetEntries3DStateBits(int rank, int n, int bits, int set);
    // Empties n entries and keeps them.
    int ClearEntries(int rank, int n);
    // Appends a copy of an entry (state, layer-0 primitives and points, empty layer 1) moved
    // by (dx, dy); 0 and nothing added on a failure.
    int DuplicateEntry(int rank, int32_t dx, int32_t dy);
    // Moves the layer-0 points of n entries that place their primitives.
    int MoveEntries(int rank, int n, int32_t dx, int32_t dy);
    // The low four state bits and the three appearance bytes of n entries (clamped to the
    // entries); 0 when the rank lies outside them.
    int SetEntriesStateAndColor(int rank, int n, int lowBits, uint8_t grey, uint8_t lighten,
                                uint8_t patterns);
    // Sets or clears state bits of n entries (clamped); 0 when the rank lies outside them.
    int SetEntriesStateBits(int rank, int n, int bits, int set);

    // Entry n made empty, or appended when n is the entry count; 0 when it cannot be.
    int ResetEntry(int n);
    // Entry n (below the count) becomes a copy of entry `from` (its layer-0 primitives and
    // points; the state stays) moved by (dx, dy). 0 and entry n untouched on a failure.
    int CopyEntryOver(int n, int from, int32_t dx, int32_t dy);
    // Entry n (below the count) gets exactly these layer-0 primitives, primitive i with
    // pointCounts[i] points from points (one run after the other). Written in place when the
    // entry already has primitives of the same point counts, so that rebuilding an unchanged
    // object moves no other entry's data. 0 and entry n empty on a failure.
    int PutEntryPrimitives(int n, const DRAWPRIM* primitives, int count, const POINT2D* points,
                           const int32_t* pointCounts);
    // Appends a primitive with its points to the layer-0 cluster of entry n; 1 or 0.
    int AddEntryPrimitive(int n, const DRAWPRIM& primitive, const POINT2D* points, int count);
    // Colours by colour class over the layer-0 and layer-1 primitives of n entries: values
    // recode or redirect classes (-1 keeps), a brush of style -1 leaves its class alone. 1
    // when any primitive changed.
    int SetEntriesPensAndBrushes(int rank, int n, int firstClass, int classCount,
                                 const int16_t* values, const SPEN* pens, const SBRUSH* brushes);
    // Pen and brush of the first layer-0 primitive of a class, in their base colours; 0 none.
    int GetEntriesPenAndBrush(int rank, int n, int colourClass, SPEN* pen, SBRUSH* brush) const;

    // 3D entries: cluster n of the part list; each part is one entry of the store.
    int GetEntry3DNb() const { return parts.clusters.count; }
    // The store entries that the parts of count 3D entries from a rank occupy.
    int GetEntry3DSpan(int rank, int count, int32_t* first, int32_t* total) const;
    int NewEntry3D();
    int InsertEntry3D(int rank);
    // Removes the parts of n 3D entries and the store entries they own; the 3D entries stay.
    int ClearEntries3D(int rank, int n);
    int ResetEntry3D(int n);
    // Marks for rebuilding (part flag 0x8000) the decor of every part flagged 0x40 of count 3D
    // entries from a rank (clipped to the entries there are); the number of parts marked.
    int InvalidateEntries3DDecor(long rank, int count);
    int SetEntries3DPensAndBrushes(int rank, int n, int firstClass, int classCount,
                                   const int16_t* values, const SPEN* pens,
                                   const SBRUSH* brushes);
    int GetEntries3DPenAndBrush(int rank, int n, int colourClass, SPEN* pen,
                                SBRUSH* brush) const;

    // Bounds, labels and pointed parts (scene2d_bounds.cpp). The bounding rectangle of n
    // entries' primitives in layer 0 or 1 (entries hidden by the user or not drawn skipped);
    // 0 when nothing counted.
    int GetEntriesRect2D(int rank, int n, RECT2D* out, int layer) const;
    // The same over the parts of n 3D entries.
    int GetEntries3DRect2D(int rank, int n, RECT2D* out, int layer, int clipped) const;
    // Position and angle (kept readable) of the entry's last label box; 0 when it has none.
    int GetEntryLabelPos(int rank, POINT2D* out, double* angle) const;
    // Appends the projected points of the 3D entry's faces (items of three int32); 1 when any.
    int GetEntry3DFacePoints2D(int rank, LIST* points, int mode) const;
    // The part of a 3D entry under a point that follows a previous one (by draw order: the
    // one drawn latest below it); -1 when none is pointed.
    int GetNextPointedEntry(int rank, const POINT2D* point, int previous, int indexMode,
                            int byDrawOrder) const;

    // Pointing and containment (scene2d_pick.cpp). The outline of an entry is its first
    // layer-0 primitive when that is a polygon or a polyline; an entry hidden, not shown,
    // deleted or dimmed (state 0x2, 0x4, 0x8, 0x10) or without one holds no point.
    // Inside (or, with onEdge, on) the outline.
    int IsPoint2DInEntry(int rank, const POINT2D* point, int onEdge) const;
    // Inside or on the outline and, with a tolerance, within that distance of it (a vertex,
    // or an edge by perpendicular distance).
    int IsEntryPointed(int rank, const POINT2D* point, int tolerance) const;
    // Every point of the outline lies in the rectangle (edges included).
    int IsEntryInRect2D(int rank, const RECT2D* rect) const;
    // The same over the store entries of a 3D entry's parts, the last part first; 0 when the
    // 3D entry does not exist or has no part.
    int IsEntry3DPointed(int rank, const POINT2D* point, int tolerance) const;
    int IsPoint2DInEntry3D(int rank, const POINT2D* point, int onEdge) const;
    // Every drawn part lies in the rectangle (hidden parts are skipped; at least one drawn).
    int IsEntry3DInRect2D(int rank, const RECT2D* rect) const;
    // The 3D points of part `part` (-1 the last) of a 3D entry and their count; null and 0
    // when there are none.
    POINT3D* UseEntry3DPartPoints3D(int rank, int part, int* count) const;
};

#pragma pack(pop)

static_assert(sizeof(ENTRYSTATE) == 4);
static_assert(sizeof(ENTRY3DPART) == 64);
static_assert(sizeof(PARTGROUP) == 12);
static_assert(sizeof(SYNCPT) == 25);
static_assert(sizeof(SCENE2D) == 2302);
static_assert(offsetof(SCENE2D, unitFactor) == 4);
static_assert(offsetof(SCENE2D, flags) == 12);
static_assert(offsetof(SCENE2D, spareObserver) == 16);
static_assert(offsetof(SCENE2D, elevation) == 560);
static_assert(offsetof(SCENE2D, perspective) == 1104);
static_assert(offsetof(SCENE2D, light) == 1648);
static_assert(offsetof(SCENE2D, lightIntensity) == 1722);
static_assert(offsetof(SCENE2D, decorDrawFlags) == 1726);
static_assert(offsetof(SCENE2D, decorByte) == 1730);
static_assert(offsetof(SCENE2D, decorBackground) == 1734);
static_assert(offsetof(SCENE2D, parts) == 1738);
static_assert(offsetof(SCENE2D, vertexBytes) == 1898);
static_assert(offsetof(SCENE2D, decors) == 1938);
static_assert(offsetof(SCENE2D, lights) == 1998);
static_assert(offsetof(SCENE2D, interactivityLink) == 2018);
static_assert(offsetof(SCENE2D, states) == 2022);
static_assert(offsetof(SCENE2D, layer0) == 2042);
static_assert(offsetof(SCENE2D, points0) == 2162);
static_assert(offsetof(SCENE2D, drawOrder) == 2282);

// One row of the member table: where a list header lies in the record and its item size.
struct SCENE2DMEMBER {
    int32_t offset;
    int32_t itemSize;
    int32_t minusOne;
    int32_t zero1;
    int32_t zero2;
};
constexpr int kScene2DMemberCount = 28;
const SCENE2DMEMBER* SCENE2D_MemberTable();
