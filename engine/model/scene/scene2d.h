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
//
// The methods follow the data in one block, the scene theme's, that defines them all; inside
// it each source that defines methods has one section, headed with its path. This header is
// the header others call such a source by. The view and edit themes define no methods of the
// store: their operations on it (plan and 3D builders, decor, textures, shadows, drawing) are
// free functions of orvex taking the store first, declared in the theme's header beside the
// source that defines them (engine/model/view/<source>.h).
// tests/support/check_scene_sections.py checks every declaration against the objects that
// define it, as it does for scene.h (`make test` runs it; its --fix moves a declaration to
// its file).
#pragma once

#include "engine/draw/light.h"
#include "engine/base/list.h"
#include "engine/draw/texquad.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/draw/drawprim.h"
#include "engine/draw/observer.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <cstdint>

struct BLOCK3DBUILD;
struct BOX3D;
struct CATALOG;
struct DECOR3DBUILD;
struct DECORBLOCK2D;
struct DECORCALL;
struct DECORFACE;
struct INTERACTIVITY;
struct MATERIALEX;
struct OBJECT;
struct PANEL3D;
struct SHAPE3D;
struct TEXTUREWORK;
struct RECT2D;
struct WALL3DGEOMETRY;
struct WALLOPENING;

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

// Drawing sets of a block's 2D drawings, and the set value of a block call that repeats the
// call once per set of the caller's list.
constexpr int kSetTopViews = 0;
constexpr int kSetDecors = 1;
constexpr int kSetPresentations = 2;
constexpr int kSetEachListed = 4;

// Shape forms of the plan shape entries (orvex::SetShapeEntry) beyond those the scene names.
constexpr int kShapeFormRectangle = 5;
constexpr int kShapeFormAngleDimension = 3;
constexpr int kShapeFormRadiusDimension = 10;

// Part flags (ENTRY3DPART::flags).
constexpr int32_t kPartElevationOnly = 0x00000001; // shown only in an elevation projection
constexpr int32_t kPartOverlay = 0x00000002;       // drawn after the sorted parts
constexpr int32_t kPartLight = 0x00000004;
constexpr int32_t kPartTwoSided = 0x00000008;
constexpr int32_t kPartBillboard = 0x00000020; // turned to face the observer
constexpr int32_t kPartSnapInner = 0x00000040;
constexpr int32_t kPartSnapOuter = 0x00000080;
constexpr int32_t kPartHoles = 0x00000100; // concave outline, or several rings
constexpr int32_t kPartClipped = 0x00000200;
constexpr int32_t kPartOutside = 0x00000400;
constexpr int32_t kPartBackFace = 0x00000800;
constexpr int32_t kPartHasFront = 0x00001000; // while the overlap graph is built
constexpr int32_t kPartEmitted = 0x00002000;  // while the sort runs
constexpr int32_t kPartDecor = 0x00004000;
constexpr int32_t kPartDecorToBuild = 0x00008000;
constexpr int32_t kPartBackOfTwoSided = 0x00010000;
constexpr int32_t kPartPathPlane = 0x00040000;
constexpr int32_t kPartFaceHoles = 0x00080000;
constexpr int32_t kPartSmooth = 0x00100000;
constexpr int32_t kPartTextured = 0x00800000;
constexpr int32_t kPartMirrored = 0x01000000;
constexpr int32_t kPartChanged = 0x08000000;
constexpr int32_t kPartFinePlane = 0x10000000; // triangle edges at most 0.5 m
// Parts that take no part in the overlap graph, and in the sort.
constexpr int32_t kPartNotSorted = 0xcc6;
constexpr int32_t kPartNotPending = 0x2cc6;

// Build flags of the plan builds from catalogue drawings (PLANDRAWING::drawFlags, and the
// flags of ClipEntryToPolygon). A block call passes them on as its primitive's own flags
// change them (PRIMITIVE::GetDrawFlags).
enum Build2DFlag : uint32_t {
    kBuild2DSkipA04 = 0x0002, // skip primitives whose option byte A has 0x04
    kBuild2DSkipA02 = 0x0004, // ... 0x02
    kBuild2DMirrorX = 0x0010,
    kBuild2DMirrorY = 0x0020,
    // Laid along the outline: a band between two offsets of it, once along each ring of an
    // outline of several rings.
    kBuild2DAlongOutline = 0x0100,
    kBuild2DOutlineNoDepth = 0x0200, // along the outline without the drawing's depth
    kBuild2DOutlineOnEdge = 0x0400,  // along the outline, the band's outer side on it
    kBuild2DOutlineModes = 0x0700,   // any: the drawing follows the outline, never cut to it
    kBuild2DPlanStrip = 0x0600,      // a moulding's profile laid first as a strip in plan
    kBuild2DKeepOutside = 0x0800,    // a clip keeps what lies outside the polygon
    kBuild2DNoSnaps = 0x2000,        // snap points left out
    kBuild2DCalled = 0x4000,         // a drawing another one calls
    kBuild2DNoDefaultSnaps = 0x6000, // any: a top view gets no default snap points
    kBuild2DOpenEnds = 0x8000,       // an open path or band: its end pieces go
    kBuild2DSkipB08 = 0x10000,       // skip primitives whose option byte B has 0x08
    kBuild2DSkipB04 = 0x20000,       // ... 0x04
    // A moulding's strips take the mark as given; without it, those not steep take the other.
    kBuild2DMarkAsGiven = 0x80000,
    kBuild2DMarkStrips = 0x100000, // a moulding's strips marked (primitive flag 0x200)
    kBuild2DHandles3D = 0x200000,  // a handle keeps its 3D drawing's record for the 3D side
};

struct CONSTVAL;

// The catalogue drawing a plan build draws and how: the drawing (its set, the sets a call to
// "each listed set" goes through), the scale (null or not above zero: the drawing's own
// size), the caller's colour class, value and intensity offset, the object's constants (null:
// the catalogue's) and the build flags. Built by the caller for the block, tile and moulding
// builds alike.
struct PLANDRAWING {
    const CATALOG* catalog = nullptr;
    HFILE file = 0;
    int set = 0;
    int drawing = 0;
    const int32_t* sets = nullptr;
    int setCount = 0;
    const double* scale = nullptr;
    uint8_t colourClass = 0;
    int32_t value = 0;
    int8_t intensityOffset = 0;
    const CONSTVAL* constants = nullptr;
    uint32_t drawFlags = 0; // Build2DFlag bits
};

#pragma pack(push, 1)

// The object's values of catalogue constants: 16 pairs {constant number, value}, number 0 a
// free pair.
struct CONSTVAL {
    int16_t pairs[16][2];
};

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

// One light of the store's light list, as the renderers read it.
struct PHOTOLIGHT {
    float position[3]; // metres
    float target[3];   // spot target in metres; for the sun, its direction
    float intensity;   // percent / 100
    float values[2];   // light values 2 and 3 of the catalogue primitive
    int16_t shorts[3]; // light values 4 to 6
    uint8_t zero[2];
    float colour[3]; // 0 to 1
    int16_t last;    // light value 7; 0 and 3 for the two sun records
    uint8_t kind;    // 0 sun, 1 point, 2 spot, 3 a primkind::kOtherLight
    uint8_t percent; // the primitive's intensity byte
};

// A chain of linear dimensions to draw, in scene units: from its origin (x, y) along angle a,
// the whole length c, drawn d across from what it measures; its partial lengths (n of them,
// none when null) laid end to end, the last span running to c. f is the text and arrow size;
// mode the drawing's bits; slant the angle of the measured line off the chain's, which
// shortens the extension lines of a projected oblique measure.
struct DIMENSIONCHAIN {
    int32_t x = 0, y = 0;
    int32_t c = 0, d = 0;
    double a = 0;
    const int32_t* partial = nullptr;
    int n = 0;
    int32_t f = 0;
    int mode = 0;
    double slant = 0;
};

// The view bounds of one 3D entry over its parts.
struct ENTRY3DVIEWBOUNDS {
    int32_t minX, minY, minDepth;
    int32_t maxX, maxY, maxDepth;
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

    // ======== the store's own operations (engine/model/scene) ========

    // ---- life of the store and its entries (engine/model/scene/scene2d.cpp) ----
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
    // Empties n entries and keeps them.
    int ClearEntries(int rank, int n);
    // The same for ascending ranges that do not overlap, in one pass per list: 1, or 0 and
    // nothing emptied for a bad range or when the work memory cannot be had.
    int ClearEntryRanges(const int32_t* ranks, const int32_t* counts, int number);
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
    // pointCounts[i] points from points (one run after the other), and loses its layer-1
    // primitives. Written in place when the entry already has primitives of the same point
    // counts, so that rebuilding an unchanged object moves no other entry's data. 0 and entry
    // n as it was on a failure.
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

    // Entry n's cluster in layer 0 (layer 1 with the flag) and its point clusters become all
    // the layer-0 primitives and points of the source store, entry after entry. 0 and entry n
    // as it was when n is not an entry or memory runs out.
    int PutEntryFromScene2D(int n, const SCENE2D* source, int layer1);
    // Appends a primitive to the last entry's layer-0 cluster with a new point cluster holding
    // the points; 0 and nothing added on a failure.
    int AddLastEntryPrimitive(const DRAWPRIM* primitive, const POINT2D* points, int count);
    // Inserts a primitive at a position of an entry's layer-0 cluster (clamped to its end) with
    // its point cluster at the matching place; 0 and nothing added on a failure.
    int InsertEntryPrimitive(const DRAWPRIM* primitive, const POINT2D* points, int count,
                             int entry, int position);
    // Removes count primitives from a position of an entry's layer-0 cluster with their point
    // clusters (clamped to the cluster; nothing for an entry beyond the last).
    int RemoveEntryPrimitives0(int entry, int position, int count);

    // ---- reading entries (engine/model/scene/scene2d_read.cpp) ----
    // A slot is read only when the primitive's point cluster holds it.
    // 1 when both entries have the same primitives (type, classes, value, flags, intensity,
    // base colours) with as many points in layers 0 and 1, the points of layer 1 equal too.
    int AreEntriesEqual(int a, int b) const;
    int FindEntryPrimitive(int entry, int type) const;
    POINT2D* FindEntryPrimitivePoints(int entry, int type, int* count) const;
    POINT2D* FindEntryLayer1PrimitivePoints(int entry, int type, int* count) const;
    int GetEntryAnchorPos(int entry, POINT2D* position, double* angle) const;
    int GetEntrySyncPointPos(int entry, int type, POINT2D* position, double* angle) const;
    int EntryHasAnchor(int entry) const;
    // Appends SYNCPT items; mode 0 all, 1 the first, 2 both ends of the first polygon's edges.
    int GetEntrySyncPoints(int entry, int type, int mode, const POINT2D* filter, int filterCount,
                           LIST* out) const;
    int GetEntryVertexNearPoint(int entry, const POINT2D* point, POINT2D* best, double* angle,
                                int tolerance) const;
    int GetEntryOutlinePointNear(int entry, const POINT2D* point, POINT2D* best, double* angle,
                                 int tolerance) const;
    int GetEntryNearestVertex(int entry, const POINT2D* point, POINT2D* out) const;
    int GetEntriesMarkRect2D(int rank, int n, RECT2D* out) const;
    // Appends SEGMENT2D items without duplicates; the number appended, -1 when the list
    // cannot grow.
    int GetEntriesOutlines(int rank, int n, int m, LIST* segments) const;
    int DoEntriesOverlap(int rank, int n, int otherRank, int otherN) const;
    int DoEntries3DOverlap(int a, int b) const;
    int GetEntryAxisExtent(int entry, int k, POINT2D* start, POINT2D* end) const;
    // Append CONTOUREDGE items.
    int GetEntryCodeSegments(int entry, int code, int32_t value, LIST* edges) const;
    int GetWallEntrySegments(int entry, LIST* edges) const;
    // The entry's first type-5 primitive: position and size (z 0), the angle slot as two int32,
    // then, when asked, the bytes after the first int32 of slot 4 (null without five slots),
    // that int32 (0 without) and the mode word of slot 3.
    int GetEntryBoxPrimitive(int entry, POINT3D* position, POINT3D* size, int32_t* angleLow,
                             int32_t* angleHigh, const uint8_t** extraRun = nullptr,
                             int32_t* extra = nullptr, int16_t* mode = nullptr) const;

    // ---- bounds and labels (engine/model/scene/scene2d_bounds.cpp) ----
    // The bounding rectangle of n
    // entries' primitives in layer 0 or 1 (entries deleted or hidden skipped);
    // 0 when nothing counted.
    int GetEntriesRect2D(int rank, int n, RECT2D* out, int layer) const;
    // Position and angle (kept readable) of the entry's last label box; 0 when it has none.
    int GetEntryLabelPos(int rank, POINT2D* out, double* angle) const;

    // ---- pointing and containment (engine/model/scene/scene2d_pick.cpp) ----
    // The outline of an entry is its first
    // layer-0 primitive when that is a polygon or a polyline; an entry hidden, not shown,
    // deleted or dimmed (state 0x2, 0x4, 0x8, 0x10) or without one holds no point.
    // Inside (or, with onEdge, on) the outline.
    int IsPoint2DInEntry(int rank, const POINT2D* point, int onEdge) const;
    // Inside or on the outline and, with a tolerance, within that distance of it (a vertex,
    // or an edge by perpendicular distance).
    int IsEntryPointed(int rank, const POINT2D* point, int tolerance) const;
    // Every point of the outline lies in the rectangle (edges included).
    int IsEntryInRect2D(int rank, const RECT2D* rect) const;
    // Picking in the projected store.
    int AddEntryVerticesUnic(int entry, LIST* points, int dx, int dy) const;
    int AddEntry3DVerticesUnic(int rank, LIST* points, int dx, int dy);
    int IsPoint2DInEntry3D(int rank, const POINT2D* point, int onEdge) const;
    int IsEntry3DPointed(int rank, const POINT2D* point, int tolerance);
    // Appends int32 part indexes (index mode) or component links.
    int ListPointedParts(int rank, const POINT2D* point, LIST* out, int indexMode) const;
    int GetNextPointedEntry(int rank, const POINT2D* point, int previous, int indexMode,
                            int byDrawOrder) const;
    int IsEntry3DInRect2D(int rank, const RECT2D* rect) const;

    // ---- 3D entries and their parts (engine/model/scene/entry3d_store.cpp) ----
    // 3D entry n is cluster n of the part list and of the part-group list; each part is one
    // entry of the store, whose layer-0 primitives each own one 3D point cluster and one
    // projected 2D point cluster.
    int GetEntry3DNb() const { return parts.clusters.count; }
    // The store entries that the parts of count 3D entries from a rank occupy.
    int GetEntry3DSpan(int rank, int count, int32_t* first, int32_t* total) const;
    // Appends an empty 3D entry (and its renderer record); 0 and nothing added when memory
    // runs out.
    int NewEntry3D();
    // Inserts an empty 3D entry at a rank (0 .. count) with its renderer record; 0 and the
    // store unchanged when the rank is outside or an insert fails.
    int InsertEntry3D(int rank);
    // Appends a copy of the part to the last 3D entry with a new store entry; with the link
    // flag the part's link names the entry's last part group. Part flag 0x8000000 and store
    // flags 0x190 are set. 0 and nothing added on a failure.
    int AddEntry3DPart(const ENTRY3DPART* part, int link);
    // Appends a primitive with its 3D points to the last layer-0 cluster (layer 2 for the
    // shadow form) and its 3D point list; both or neither. 1 or 0.
    int AddLastEntryPrimitive3D(const DRAWPRIM* primitive, const POINT3D* points, int count);
    int AddLastShadowPrimitive3D(const DRAWPRIM* primitive, const POINT3D* points, int count);
    // The primitive list and 3D point list of layer 0 (shadow 0) or layer 2 (shadow 1).
    void UseLayerVLists(int shadow, VLIST** primitives, VLIST** points3D);
    // Appends count parts of a 3D entry from a part within it, with their layer-0 primitives
    // and 3D points, to the last 3D entry of the target. 1, or 0 at the first failure.
    int CopyEntry3DParts(int rank, int firstPart, int count, SCENE2D* target);
    // Removes count parts of a 3D entry from a part within it; nothing for a bad range.
    int RemoveEntry3DParts(int rank, int firstPart, int count);
    // Removes n 3D entries (the count cut at the last one) with their parts, those parts'
    // store entries and 3D points and their renderer records. 0 and the store unchanged when
    // the rank lies outside the 3D entries or the store is out of step.
    int RemoveEntries3D(int rank, int n);
    // The same for several ascending ranges in one pass per list. The result of the renderer
    // records' removal (0 without a navigation record); 0 and nothing removed when the work
    // memory cannot be had.
    int RemoveEntry3DRanges(const int32_t* ranks, const int32_t* counts, int number);
    // Empties n 3D entries (the count cut at the last one) and keeps them, their renderer
    // records freed.
    int ClearEntries3D(int rank, int n);
    // The same for several ascending ranges in one pass per list: 1, or 0 and nothing emptied
    // for a bad range or when the work memory cannot be had.
    int ClearEntry3DRanges(const int32_t* ranks, const int32_t* counts, int number);
    // 3D entry n emptied, or appended when n is the count.
    int ResetEntry3D(int n);
    // 3D entry n replaced by the first 3D entry of the scratch store; with keep, the entry's
    // own part groups without option 0x40 stay with their parts. 1.
    int PutEntry3DFromScene2D(int rank, SCENE2D* scratch, int keep);
    // Moves n 3D entries: points, renderer vertices, decor marks.
    int MoveEntries3D(int rank, int n, int32_t dx, int32_t dy, int32_t dz);
    // Marks for rebuilding (part flag 0x8000) every decor part (0x4000) of count 3D entries
    // from a rank (clipped to the entries there are); the number of parts marked.
    int InvalidateEntries3DDecor(long rank, int count);
    // State, colours and pens over the store entries of the parts of n 3D entries.
    int SetEntries3DStateAndColor(int rank, int n, int bits, uint8_t grey, uint8_t lighten,
                                  uint8_t patterns);
    int SetEntries3DStateBits(int rank, int n, int bits, int set);
    int SetEntries3DPensAndBrushes(int rank, int n, int firstClass, int classCount,
                                   const int16_t* values, const SPEN* pens,
                                   const SBRUSH* brushes);
    int GetEntries3DPenAndBrush(int rank, int n, int colourClass, SPEN* pen,
                                SBRUSH* brush) const;

    // ---- 3D entries: points, outlines, extents (engine/model/scene/entry3d_query.cpp) ----
    // Operations that read a store whose projection is out of date project it first.
    int AddEntry3DOutlineEdges(int rank, LIST* segments);
    // *best keeps the best view point across calls; out3D the matching 3D point, angle the
    // plan angle of the edge ending there. 1 when a vertex was found.
    int GetEntry3DVertexNearPoint(int rank, const POINT2D* point, POINT2D* best, POINT3D* out3D,
                                  double* angle, int tolerance);
    int GetEntry3DNearestPoint3D(int rank, const POINT3D* point, POINT3D* best) const;
    // The 3D points of the entry's first primitive; null and 0 without one.
    POINT3D* UseEntryPoints3D(int entry, int* count) const;
    // The 3D points of part `part` (-1 the last) of 3D entry `rank` (-1 the last).
    POINT3D* UseEntry3DPartPoints3D(int rank, int part, int* count) const;
    POINT2D* UseEntry3DOutlinePoints(int rank, int* count) const;
    // Appends SEGMENT3D items, ends ordered, without duplicates.
    int AddEntry3DEdges3D(int rank, LIST* segments) const;
    // Snap points in elevation: 12-byte items {x, y, value}; 1 when any point exists.
    int GetEntry3DFacePoints2D(int rank, LIST* points, int inner, int skipOutside);
    int IsEntry3DInvisible(int rank) const;
    int GetEntries3DRect2D(int rank, int n, RECT2D* out, int layer, int clipped);
    int GetEntries3DMarkRect2D(int rank, int n, RECT2D* out) const;
    int GetEntries3DBox3D(int rank, int n, BOX3D* out) const;
    // Dimension points: mode 0 in 3D, 1 projected (projecting first), other projected as they
    // stand. Segments are two POINT3D, points one POINT3D.
    int GetEntry3DCotePoints(int rank, int mode, const POINT3D* reference, LIST* segments,
                             LIST* horizontal, LIST* vertical, int* count);

    // ---- parts' geometry for the renderers (engine/model/scene/entry3d_geometry.cpp) ----
    // Lengths in metres are floats: units times 0.001 times the store's millimetres per unit.
    int CountDecorPrimitives() const;
    // Ring descriptors (two int32: first point, count) and 12-byte float points. These three
    // empty their lists and answer the number of rings, points or triangles, -1 when memory
    // runs out.
    int GetPartRingsInMetres(int part, LIST* rings, LIST* points);
    int GetPartOutlineInMetres(int part, LIST* points);
    // 36-byte triangles of three float points in metres.
    int TriangulatePart(int part, LIST* triangles, int flag);
    // Three (u, v) float pairs; null without a texture uv.
    const float* UsePartTextureUV(int part, int* count) const;
    // 1 parallel, 2 perspective; 1 when the mode was valid.
    int SetView3DProjectionMode(int mode);
    void ResetPartsVisibility();
    static void GetPlanDirection(POINT3DD* out, double angle);
    // The 74-byte lighting record: LIGHT then 40 bytes.
    void SetLight(const uint8_t* record);
    int AddPhotoLights(LIST* lights);
    int BuildPhotoLights(int options, int dimming, int share, int32_t roomHeight);
    // Number of vertices of the part's renderer cluster (three floats each), then normals.
    int UsePartVertices(int part, float** first, float** normals, int* count) const;
    void ComputePartNormals();
    int BuildRendererVertices(int outline);
    void SmoothEntry3DNormals(int rank);
    // The navigation record's state and overlay lines; 0 on a store without one.
    int ClearInteractivity();
    float SetD3DLine2D_Lines(const POINT* points, int count, float width);

    // ---- the 3D renderer told of changes (engine/model/scene/store_releases.cpp) ----
    // Tells the 3D renderer that the lighting changed.
    void MarkInteractivityChanged();

    // ---- projection of the 3D store (engine/model/scene/entry3d_project.cpp) ----
    // The cancel callback answers non-zero to stop.
    int Observe(HDC dc, TexQuadAbortProc cancel);
    // what: 1 camera axes and faces, 2 clip, 4 2D points.
    int ProjectEntries3D(int first, int count, int what, HDC dc, TexQuadAbortProc cancel);
};

#pragma pack(pop)

static_assert(sizeof(ENTRYSTATE) == 4);
static_assert(sizeof(ENTRY3DPART) == 64);
static_assert(sizeof(PARTGROUP) == 12);
static_assert(sizeof(SYNCPT) == 25);
static_assert(sizeof(PHOTOLIGHT) == 60);
static_assert(offsetof(PHOTOLIGHT, colour) == 44);
static_assert(sizeof(ENTRY3DVIEWBOUNDS) == 24);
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
// How many times the stores have renumbered the ranks of a draw order where they stand (as
// entries come and go), which may leave the order's count and block as they were.
uint32_t SCENE2D_DrawOrderRenumberings();

// A store of its own with one empty entry (one empty 3D entry for a 3D store), destroyed with
// the holder: builders draw into it aside and put the finished entry in place. store is null
// when memory runs out.
struct SCENE2DSCRATCH {
    SCENE2D* store = nullptr;
    explicit SCENE2DSCRATCH(uint16_t flags = uint16_t(kStorePlan), double unitFactor = 0);
    ~SCENE2DSCRATCH();
    SCENE2DSCRATCH(const SCENE2DSCRATCH&) = delete;
    SCENE2DSCRATCH& operator=(const SCENE2DSCRATCH&) = delete;
    // Empties the store down to one empty entry (or 3D entry); false when it cannot.
    bool Reset();
};
