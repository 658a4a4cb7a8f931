// Drawing primitives of catalogue drawings: the 10-byte PRIMITIVE header, the kind table
// that says which parameter slots a kind has and in which order, the decoded parameter
// records, and the operations over all point parameters of a primitive (listing, moving,
// unit conversion, reference resizing, packing). The parameters of a 2D primitive are
// 16-byte slots (VPOINT2D), those of a 3D primitive 32-byte slots (VPOINT3D).
#pragma once

#include "engine/geometry/vpoint.h"

#include <cstdint>

struct LIST;

// The kinds of drawing primitives: PRIMITIVE::kind in a catalogue's 2D and 3D drawings, and the
// type of the plan and 3D store entries built from them. The values are the .cat file's (every
// stored primitive carries one) and may never change. 2D and 3D drawings share the numbering,
// each using its own kinds (the editors' display orders list them); the kinds marked "engine"
// are never stored in a catalogue: the engine makes them for the entries it draws itself.
namespace primkind {
enum Kind : uint8_t {
    kPolygon = 0,                    // a filled ring; in 3D a flat face that opens a part
    kPolyline = 1,                   // an open line through the points
    kHole = 2,                       // a ring cut out of the polygon or face before it
    kTextBox = 3,                    // a text in a box at a position, size and angle
    kArrow = 4,                      // an arrow from a start to a second point
    kDimension = 5,                  // a dimension line from a start to a second point
    kCall2D = 6,                     // a 2D drawing called at a position, size and angle
    kTiles = 7,                      // a 2D drawing laid as tiles over the points' outline
    kReserved8 = 8,                  // position, size, angle, points: nothing offers or lays it
    kLabelBox = 9,                   // a label in a box at a position, size and angle
    kRightAnchor = 10,               // a snap point a neighbour's left side joins
    kEllipse = 11,                   // an ellipse in a box at a position, size and angle
    kArc = 12,                       // an arc of an ellipse between two angles
    kSector = 13,                    // a sector of an ellipse between two angles
    kReserved14 = 14,                // no parameters; nothing makes or draws it
    kFace = 15,                      // 3D: a face opening a part, smoothed with the next
    kCall3D = 16,                    // 3D: a 3D drawing called at a position, size, angles
    kDecor = 17,                     // 3D: where a decor is laid on the face before it
    kBackgroundMode = 18,            // engine: the background mode of the text after it
    kReserved19 = 19,                // no parameters; nothing makes or draws it
    kWallBody = 20,                  // engine: a wall's body in plan
    kHandle = 21,                    // 2D: a handle's place, drawn from the handle's drawing
    kElevationSymbol = 22,           // engine: the mark of an elevation in plan
    kAngleDimension = 23,            // engine: a dimension of an angle
    kTurnedRect = 24,                // engine: a rectangle at an angle
    kTwoSidedFace = 25,              // 3D: a face seen from both sides, smoothed
    kProfileAlongPath = 26,          // 3D: a profile drawing laid along the points
    kProfileAroundOutline = 27,      // 3D: a profile laid round the points' closed outline
    kBillboardFace = 28,             // 3D: a face that turns to the viewer
    kOverlayFace = 29,               // 3D: a face drawn over the others
    kLeftAnchor = 30,                // a snap point a neighbour's right side joins
    kRightReceiver = 31,             // a snap slot that takes a right anchor
    kLeftReceiver = 32,              // a snap slot that takes a left anchor
    kPointLight = 33,                // 3D: a light shining all round
    kOtherLight = 34,                // 3D: a third sort of light, lit as a point by photos
    kSpotLight = 35,                 // 3D: a light shining at a target
    kCall3DWithPair = 36,            // 3D: a 3D drawing called, a value pair handed down
    kPicture = 37,                   // 2D: a picture file in a box
    kMetafile = 38,                  // engine: a metafile played in a box
    kSnapInnerFace = 39,             // 3D: a face of magnet points inside the drawing
    kSnapOuterFace = 40,             // 3D: a face of magnet points outside the drawing
    kFootprint = 41,                 // 2D: the drawing's outline on the floor, not drawn
    kDecorFrame = 42,                // 3D: a decor laid in a frame of points, two values
    kMouldingAlongPath = 43,         // 2D: a moulding drawing laid along the points
    kMouldingAroundOutline = 44,     // 2D: a moulding laid round the points' closed outline
    kDimensionSegment = 45,          // a segment an automatic dimension measures
    kHorizontalDimensionPoints = 46, // points an automatic dimension measures across
    kVerticalDimensionPoints = 47,   // points an automatic dimension measures up
    kByteTable = 48,                 // 2D: a table of bytes; lays nothing
    kCall2DBetween = 49,             // 2D: a 2D drawing called between two points
    kCall3DBetween = 50,             // 3D: a 3D drawing called between two points
    kTextureFrame = 51,              // 3D: a texture's (u, v) frame on the last face
    kRadiusDimension = 52,           // engine: a dimension of a radius
    kEnhancedMetafile = 53,          // engine: an enhanced metafile played in a box
};
} // namespace primkind

// Bits of a kind's flag word.
constexpr uint32_t kPrimPosition = 0x0001;
constexpr uint32_t kPrimAngle = 0x0002;
constexpr uint32_t kPrimDimension = 0x0004;
constexpr uint32_t kPrimPair = 0x0008;
constexpr uint32_t kPrimText = 0x0010;
constexpr uint32_t kPrimPoints = 0x0020;
constexpr uint32_t kPrimLabel = 0x0040;
constexpr uint32_t kPrimPair2 = 0x0080;
constexpr uint32_t kPrimFace = 0x0100;
constexpr uint32_t kPrim3DValue = 0x0200;
constexpr uint32_t kPrimStart = 0x0400;
constexpr uint32_t kPrimSecond = 0x0800;
constexpr uint32_t kPrimLength = 0x1000;
constexpr uint32_t kPrimHandle = 0x2000;
constexpr uint32_t kPrimBlockCall = 0x4000;
constexpr uint32_t kPrimShort0 = 0x8000;
constexpr uint32_t kPrimShort1 = 0x10000;
constexpr uint32_t kPrimExtra = 0x20000;
constexpr uint32_t kPrimByteTable = 0x40000;
constexpr uint32_t kPrimPairs = 0x80000;
constexpr uint32_t kPrimTextureUV = 0x100000;
constexpr uint32_t kPrimLights = 0x80000000;

// Display flags B: the point parameters are stored packed.
constexpr uint8_t kPrimPacked = 0x80;

#pragma pack(push, 1)

struct PRIMITIVE {
    uint8_t kind;
    uint8_t colourClass; // 1: the class and texture of the calling block
    int16_t texture;     // rank in the textures list, -1 none
    uint8_t flagsA;      // display flags A
    uint8_t flagsB;      // display flags B
    uint8_t layer;       // added to the caller's layer number
    uint8_t reserved[3];

    void Init(uint8_t newKind);
    int32_t GetDrawFlags(int32_t drawFlags) const;
    int IsPacked() const { return (flagsB & kPrimPacked) != 0; }
};

// Decoded 2D parameters, held only in memory (its pointers are native, so it is larger than
// the 150 bytes of the 32-bit record). Text and points point into the parameter list they
// were decoded from and stay valid while that list is unchanged.
struct PRIM2DPARAMS {
    int32_t kind;
    VPOINT2D position;
    VPOINT2D second;
    VPOINT2D dimension;
    int16_t angle;     // 0x0002
    int16_t length;    // 0x1000
    int16_t pair[2];   // 0x0008 (drawing pair), -1 -1 by default
    int16_t pair2[2];  // 0x0080
    int16_t single[3]; // 0x8000, 0x10000, 0x2000 (handle reference)
    int32_t hasPairs;
    VREFPAIR pairs[16];
    const char* text;
    const VPOINT2D* points;
    int32_t pointCount;

    void Build(int newKind, const LIST* params);
    // Appends the slots of the record laid out for the given kind; 0 when the list cannot
    // grow or is not a list of 16-byte slots.
    int ToList(int newKind, LIST* out) const;
};

// Decoded 3D parameters (284 bytes in the 32-bit record; native pointers here).
struct PRIM3DPARAMS {
    int32_t kind;
    VPOINT3D position;
    VPOINT3D second;
    VPOINT3D dimension;
    int16_t angles[3];
    int16_t value; // 0x0200 (a 3D drawing number), -1 by default
    int16_t pair[2];
    VPOINT3D extra;
    VPOINT3D light[2];
    int32_t hasPairs;
    VREFPAIR pairs[16];
    const VPOINT3D* points;
    int32_t pointCount;

    void Build(int newKind, const LIST* params);
    int ToList(int newKind, LIST* out) const;
};

// A row of the colour-class table of PRIMITIVE_RemapColourClass.
struct PRIMCLASSMAP {
    int32_t colourClass; // 255 keeps
    int32_t texture;     // -1 keeps
};
// A row of the parameter table of PRIMITIVE_ResolveExtraBlock.
struct PRIMPARAMVALUE {
    int16_t key;
    int16_t value;
};

#pragma pack(pop)

static_assert(sizeof(PRIMITIVE) == 10);
static_assert(sizeof(PRIMCLASSMAP) == 8);
static_assert(sizeof(PRIMPARAMVALUE) == 4);

// Kind table
uint32_t PRIMITIVE_GetParamFlags(uint8_t kind);
int PRIMITIVE_GetPosDimNb(uint8_t kind);

// The display orders of the editors: row of a kind (-1 when absent) and kind of a row (-1
// outside the table).
int CATALOG_2DKindToRank(int kind);
int CATALOG_2DKindFromRank(int rank);
int CATALOG_3DKindToRank(int kind);
int CATALOG_3DKindFromRank(int rank);

// The second int16 of the drawing pair (the 2D calls, tiles and mouldings), of the 3D drawing
// number (the 3D calls and profiles) or of a decor frame's first slot; null for other kinds or
// when the slot is missing.
int16_t* PRIMITIVE_Use2DShortPair(const PRIMITIVE* prim, VPOINT2D* slots, int count);
int16_t* PRIMITIVE_Use3DShortPair(const PRIMITIVE* prim, VPOINT3D* slots, int count);
int16_t* PRIMITIVE_UseType42ShortPair(const PRIMITIVE* prim, VPOINT3D* slots, int count);

void PRIMITIVE_RemapColourClass(PRIMITIVE* prim, const PRIMCLASSMAP* table);

// Point parameters: position, second point, dimension (when asked), then the point list.
// The list holds pointers (items of pointer size); 0 when it cannot grow.
int PRIMITIVE_List2DPointParams(const PRIMITIVE* prim, VPOINT2D* slots, int count,
                                int withDimension, LIST* out);
int PRIMITIVE_List3DPointParams(const PRIMITIVE* prim, VPOINT3D* slots, int count,
                                int withDimension, LIST* out);
int PRIMITIVE_GetExtraBlockIndex(const PRIMITIVE* prim, int listed, int count, int is2D,
                                 int* index);

void PRIMITIVE_Move2DPoints(const PRIMITIVE* prim, VPOINT2D* slots, int count,
                            const VPOINT2D* offset);
void PRIMITIVE_Move3DPoints(const PRIMITIVE* prim, VPOINT3D* slots, int count,
                            const VPOINT3D* offset);
void PRIMITIVE_Convert2DOffsets(const PRIMITIVE* prim, VPOINT2D* slots, int count, int fromRank,
                                int toRank);
void PRIMITIVE_Convert3DOffsets(const PRIMITIVE* prim, VPOINT3D* slots, int count, int fromRank,
                                int toRank);
int32_t PRIMITIVE_Resize2DOffsets(const PRIMITIVE* prim, VPOINT2D* slots, int count, int r,
                                  int32_t oldSize, int32_t newSize, int withPairs);
int32_t PRIMITIVE_Resize3DOffsets(const PRIMITIVE* prim, VPOINT3D* slots, int count, int r,
                                  int32_t oldSize, int32_t newSize, int withPairs);
int PRIMITIVE_Collect2DRefs(const PRIMITIVE* prim, const VPOINT2D* slots, int count, LIST* refs,
                            LIST* sizes, LIST* axes);
int PRIMITIVE_Collect3DRefs(const PRIMITIVE* prim, const VPOINT3D* slots, int count, LIST* refs,
                            LIST* sizes, LIST* axes);

// Packing of ratio-only point primitives.
int PRIMITIVE_Can2DBePacked(const PRIMITIVE* prim, const VPOINT2D* points, int n);
int PRIMITIVE_Can3DBePacked(const PRIMITIVE* prim, const VPOINT3D* points, int n);
int PRIMITIVE_Pack2DPoints(const PRIMITIVE* src, const VPOINT2D* points, int n, PRIMITIVE* dst,
                           LIST* out);
int PRIMITIVE_Pack3DPoints(const PRIMITIVE* src, const VPOINT3D* points, int n, PRIMITIVE* dst,
                           LIST* out);

// The 16 pairs with parameter references (-127 .. -1) replaced from the table (16 rows or
// null); a reference left unresolved clears the pair's reference.
void PRIMITIVE_ResolveExtraBlock(VREFPAIR* dst, const VREFPAIR* pairs, const PRIMPARAMVALUE* table);

// Changes the kind of a primitive: only the kind byte when both kinds have the same flag word
// (3D: bit 0x100 aside), else the parameter list is decoded with the old kind and laid out
// again for the new one. 0 when memory runs out (header and list then unchanged).
int PRIMITIVE_Change2DKind(PRIMITIVE* prim, LIST* params, uint8_t newKind);
int PRIMITIVE_Change3DKind(PRIMITIVE* prim, LIST* params, uint8_t newKind);
