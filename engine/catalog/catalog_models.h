// Models (list 24), model finish types (list 29) and model choices (list 32), handles
// included: their records, their editing exports and the handle rules.
#pragma once

#include "engine/catalog/catalog.h"

#include <cstddef>
#include <cstdint>

struct POINT2D;
struct VPOINT2D;

// Model choice flags (int16 at 40).
constexpr uint16_t MCF_OWN_DECORS = 0x0004;
constexpr uint16_t MCF_GRAIN = 0x0040;
constexpr uint16_t MCF_LINKED = 0x0080;
constexpr uint16_t MCF_ADDED = 0x0100;
constexpr uint16_t MCF_PER_ARTICLE = 0x0400;
constexpr uint16_t MCF_PLACED = 0x0800; // a handle placed by its position primitive
constexpr uint16_t MCF_VERTICAL = 0x1000;
constexpr uint16_t MCF_CENTRED_H = 0x2000;
constexpr uint16_t MCF_CENTRED_V = 0x4000;
constexpr uint16_t MCF_HANDLE = 0x8000;

// The catalogue uses the fronts system of handles (extended flags): the bit a new catalogue
// gets with its hexadecimal model-choice identifiers.
constexpr uint32_t CATEXT_FRONTS = CATEXT_HEX_IDS;

#pragma pack(push, 1)

struct MODELCHOICE {
    char name[31];
    char code[9];
    uint16_t flags;      // MCF_*
    uint8_t prices[20];  // price list per article (a LIST header)
    int16_t textures[8]; // 62
    int32_t price;       // 78: hundredths
    uint8_t pricing;     // 82: for a handle, its handle class (13, 14, 15)
    uint8_t handleKind;  // 83
    int16_t decorSet;    // 84: geometry set of its own decors, -1 none
    int16_t drawing;     // 86: the handle's 2D drawing, -1 none
    int16_t minWidth;    // 88
    int16_t maxWidth;    // 90
    int16_t width;       // 92
    int16_t minHeight;   // 94
    int16_t maxHeight;   // 96
    int16_t height;      // 98
    int16_t link;        // 100: rank in list 32, -1 none
    int16_t slots[6];    // 102: finish types opened; a handle has three, then margin and mask
    int16_t word114;     // 114: 1 at creation
    int16_t reserved116;
    int16_t chainNumber;   // 118
    int16_t drawingIndex;  // 120: rank of its drawing's shape in list 34
    int16_t marginV;       // 122
    int32_t purchasePrice; // 124: hundredths

    void Init(int handle);
    bool IsHandle() const { return flags & MCF_HANDLE; }
    int SlotCount() const { return IsHandle() ? 3 : 6; }
    int16_t MarginH() const { return slots[3]; }
    uint32_t FrontsMask() const;
    void SetFrontsMask(uint32_t mask);
};

#pragma pack(pop)

static_assert(sizeof(MODELCHOICE) == 128);
static_assert(offsetof(MODELCHOICE, flags) == 40);
static_assert(offsetof(MODELCHOICE, price) == 78);
static_assert(offsetof(MODELCHOICE, decorSet) == 84);
static_assert(offsetof(MODELCHOICE, link) == 100);
static_assert(offsetof(MODELCHOICE, slots) == 102);
static_assert(offsetof(MODELCHOICE, chainNumber) == 118);
static_assert(offsetof(MODELCHOICE, purchasePrice) == 124);

// A model (list 24) read by place: its name (31 bytes) and code (9) open the record as in
// every price-bearing head, and its price column ("GP"), an int16, lies behind that head.
constexpr int kModelRecordNameOffset = 0;
constexpr int kModelRecordNameSize = 31;
constexpr int kModelRecordCodeOffset = 31;
constexpr int kModelRecordCodeSize = 9;
constexpr int kModelRecordPriceColumnOffset = 78;

// Whether a model finish type kind is a handle kind: IsHandleType in catalog.h.

// Models: append, insert, move, replace, read, remove; a finish type added to a model.
ORVEX_EXPORT int D2100(CATALOG* c, const void* record, const LIST* texts, const LSSHORT* types);
ORVEX_EXPORT int D2101(CATALOG* c, const void* record, const LIST* texts, const LSSHORT* types,
                       int rank);
ORVEX_EXPORT int D2102(CATALOG* c, int rank, int target);
ORVEX_EXPORT int D2103(CATALOG* c, const void* record, const LIST* texts, const LSSHORT* types,
                       int rank);
ORVEX_EXPORT int D2104(const CATALOG* c, void* record, LIST* texts, LSSHORT* types, int rank);
ORVEX_EXPORT int D2105(CATALOG* c, int rank);
ORVEX_EXPORT int D2107(CATALOG* c, int model, int finishType);
// Model finish types with their finishes.
ORVEX_EXPORT int D2110(CATALOG* c, const void* record, const LSSHORT* finishes);
ORVEX_EXPORT int D2111(CATALOG* c, const void* record, const LSSHORT* finishes, int rank);
ORVEX_EXPORT int D2112(CATALOG* c, const void* record, const LSSHORT* finishes, int rank);
ORVEX_EXPORT int D2113(const CATALOG* c, void* record, LSSHORT* finishes, int rank);
ORVEX_EXPORT int D2114(CATALOG* c, int rank);
ORVEX_EXPORT int D2115(CATALOG* c, int rank, int target, int merge);
// Model choices.
ORVEX_EXPORT int CTMC1(CATALOG* c, const void* record);
ORVEX_EXPORT int CTMC2(CATALOG* c, const void* record, int rank);
ORVEX_EXPORT int CTMC3(CATALOG* c, const void* record, int rank, int confirm);
ORVEX_EXPORT int CTMC4(const CATALOG* c, void* record, int rank);
ORVEX_EXPORT int CTMC5(CATALOG* c, int rank);
ORVEX_EXPORT int CTMC6(CATALOG* c, int sourceType, int source, int targetType, int target,
                       int merge);
ORVEX_EXPORT int CTMC7(const CATALOG* c, int rank, LSSHORT* out);

// The front number a drawing's name gives its handle positions (bit n of a fronts mask), -1.
int CATALOG_FrontOfDrawingName(const char* name);
// Forgets the handle count kept for a catalogue.
void CATALOG_ForgetHandleCount(const CATALOG* catalogue);

// The handle an object's own handle choices (a LIST of MODELCHOICE records) give a door of a
// size: the first record of that handle kind whose width and height ranges hold the size, else
// the first of that kind, else the first record; -1 when the list holds none.
int CATALOG_ChooseHandleInList(const LIST* handles, int kind, int width, int height);
// Places a handle record on a door: as CATALOG::PlaceHandle2D, for a record given as it is
// (a copy may have its quarter turn toggled); 0 without a record.
int CATALOG_PlaceHandleRecord2D(const MODELCHOICE* handle, const VPOINT2D* point,
                                int32_t doorWidth, int32_t doorHeight, double scale, double angle,
                                POINT2D* position, POINT2D* size, double* angleOut);
