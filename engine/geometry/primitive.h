// Drawing primitives of catalogue drawings: the 10-byte PRIMITIVE header, the kind table
// that says which parameter slots a kind has and in which order, the decoded parameter
// records, and the operations over all point parameters of a primitive (listing, moving,
// unit conversion, reference resizing, packing). The parameters of a 2D primitive are
// 16-byte slots (VPOINT2D), those of a 3D primitive 32-byte slots (VPOINT3D).
#pragma once

#include "engine/geometry/vpoint.h"

#include <cstdint>

struct LIST;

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

// The second int16 of the drawing pair (2D kinds 6, 7, 43, 44, 49), of the 3D drawing
// number (3D kinds 16, 26, 27, 36, 50) or of kind 42's first slot; null for other kinds or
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
