// Components of a block: one 256-byte record per part of a block made of other blocks
// (list 17, clustered by block), the record made from a block call, the choice of a
// component's element, and the recursive placement list used to draw or export an element.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/vpoint.h"
#include "engine/geometry/point3d.h"

#include <cstdint>

struct CATALOG;

// COMPONENT::flags (offset 75)
constexpr uint16_t COMPF_BY_INDEX = 0x0001;
constexpr uint16_t COMPF_NOT_INVOICED = 0x0002;
constexpr uint16_t COMPF_2D = 0x0004;
constexpr uint16_t COMPF_3D = 0x0008;
constexpr uint16_t COMPF_NOT_MARKED = 0x0010;
constexpr uint16_t COMPF_STANDALONE = 0x0020;
constexpr uint16_t COMPF_BY_STEPS = 0x0040;
constexpr uint16_t COMPF_ONLY_D = 0x0100;
constexpr uint16_t COMPF_ONLY_G = 0x0200;
constexpr uint16_t COMPF_HANDING = 0x0800;
constexpr uint16_t COMPF_NEAREST_W = 0x1000;
constexpr uint16_t COMPF_NEAREST_D = 0x2000;
constexpr uint16_t COMPF_NEAREST_H = 0x4000;
// COMPONENT::flags2 (offset 87)
constexpr uint16_t COMPF2_SELECTABLE = 0x0001;
constexpr uint16_t COMPF2_FROM_CALL = 0x0002;
constexpr uint16_t COMPF2_SIZE = 0x0004;
constexpr uint16_t COMPF2_SREF = 0x0008;
constexpr uint16_t COMPF2_NOT_NL = 0x0010;
constexpr uint16_t COMPF2_POINTS = 0x0020;
constexpr uint16_t COMPF2_REQ = 0x0040;
constexpr uint16_t COMPF2_FINNH = 0x0080;
constexpr uint16_t COMPF2_ANCHORED = 0x0800;
constexpr uint16_t COMPF2_FILL = 0x1000;
constexpr uint16_t COMPF2_FILP = 0x2000;

constexpr int kPlacementGrowStep = 11;

#pragma pack(push, 1)

struct COMPONENT {
    char name[31];
    int16_t category; // -1 with a category link
    int16_t rank;
    int16_t element;
    VPOINT3D position;
    int16_t angles[3]; // hundredths of a degree about z, x, y
    uint16_t flags;
    int32_t quantity; // hundredths
    int16_t stepBase;
    int16_t stepModulus;
    int16_t stepDivisor;
    uint16_t flags2;
    VPOINT3D size;
    VPOINT3D point1;
    VPOINT3D point2;
    uint8_t constructionKind;
    uint8_t linkNumber1;
    uint8_t linkNumber2;
    char linkName[16];
    char linkCode[32];
    uint16_t handingWord;
    uint16_t extras; // 0x0001 the call carries extensions, colours, texts or overrides
    int32_t callIndex;
    uint8_t reserved[12];
};

struct PLACEMENT {
    int16_t zero;
    int16_t drawing2D;
    int16_t drawing3D;
    int32_t position[3];
    int16_t positionFlags;
    int32_t dims[3];
    double angles[3]; // radians about z, x, y
    int16_t drawingAltitude;
    uint8_t textureKind;
    int16_t texture1;
    int32_t block;
};

#pragma pack(pop)

static_assert(sizeof(COMPONENT) == 256);
static_assert(offsetof(COMPONENT, category) == 31);
static_assert(offsetof(COMPONENT, position) == 37);
static_assert(offsetof(COMPONENT, angles) == 69);
static_assert(offsetof(COMPONENT, flags) == 75);
static_assert(offsetof(COMPONENT, quantity) == 77);
static_assert(offsetof(COMPONENT, stepBase) == 81);
static_assert(offsetof(COMPONENT, flags2) == 87);
static_assert(offsetof(COMPONENT, size) == 89);
static_assert(offsetof(COMPONENT, point1) == 121);
static_assert(offsetof(COMPONENT, point2) == 153);
static_assert(offsetof(COMPONENT, constructionKind) == 185);
static_assert(offsetof(COMPONENT, linkName) == 188);
static_assert(offsetof(COMPONENT, linkCode) == 204);
static_assert(offsetof(COMPONENT, handingWord) == 236);
static_assert(offsetof(COMPONENT, extras) == 238);
static_assert(offsetof(COMPONENT, callIndex) == 240);
static_assert(sizeof(PLACEMENT) == 65);

// Flat component edits; the cluster is that of block (category, rank). 1 or 0.
int D2080(CATALOG* c, const COMPONENT* component, int category, int rank);
int D2081(CATALOG* c, const COMPONENT* component, int category, int rank, int index);
int D2082(CATALOG* c, const COMPONENT* component, int category, int rank, int index);
int D2083(CATALOG* c, COMPONENT* component, int category, int rank, int index);
int D2084(CATALOG* c, int category, int rank, int index, int count);
