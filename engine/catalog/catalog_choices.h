// Block choices (list 21) and block finish types (list 18). VLIST 19/20 holds, per finish
// type, the ranks of the choices it offers; one choice may be offered by several finish
// types. VLIST 22/23 holds each choice's own decors.
#pragma once

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_variant.h"

#include <cstdint>

#pragma pack(push, 1)

// A block finish type (list 18); model finish types (list 29) share the layout.
struct OPTION {
    char name[30];
    uint8_t kind;  // 0 none; equal non-zero kinds are interchangeable
    uint8_t flags; // OPTF_*
};

struct BLOCKCHOICE {
    char name[31];
    char code[9];
    uint16_t flags;        // BCF_*
    uint8_t prices[20];    // the price LIST per article
    int16_t textures[8];   // 62
    int16_t slots78[3];    // 78: the int16 at 80 is the choice's 3D drawing
    int32_t price;         // 84: hundredths
    uint8_t pricing;       // 88: 255 unset
    int16_t priceGroup;    // 89
    int16_t chain;         // 91: the choice that comes with this one, -1 none
    int16_t subOptions[6]; // 93: ranks in list 18
    int16_t slots105[3];   // 105
    int16_t width;         // 111
    int16_t slot113;       // 113
    int16_t depth;         // 115
    int16_t height;        // 117
    int16_t chainNumber;   // 119
    uint8_t reserved121[3];
    int32_t purchasePrice; // 124

    void Init();
    // A cut choice's kind and the end it cuts (0, 1, or 2 for both), inside the slots above.
    uint8_t CutKind() const { return reinterpret_cast<const uint8_t*>(this)[109]; }
    uint8_t CutEnd() const { return reinterpret_cast<const uint8_t*>(this)[110]; }
    VARIANTBASE* AsVariant() { return reinterpret_cast<VARIANTBASE*>(this); }
    const VARIANTBASE* AsVariant() const { return reinterpret_cast<const VARIANTBASE*>(this); }
};

#pragma pack(pop)

static_assert(sizeof(OPTION) == 32);
static_assert(sizeof(BLOCKCHOICE) == 128);
static_assert(offsetof(BLOCKCHOICE, prices) == 42);
static_assert(offsetof(BLOCKCHOICE, price) == 84);
static_assert(offsetof(BLOCKCHOICE, priceGroup) == 89);
static_assert(offsetof(BLOCKCHOICE, chain) == 91);
static_assert(offsetof(BLOCKCHOICE, subOptions) == 93);
static_assert(offsetof(BLOCKCHOICE, chainNumber) == 119);
static_assert(offsetof(BLOCKCHOICE, purchasePrice) == 124);

// OPTION::flags
constexpr uint8_t OPTF_GENERIC = 0x01;
constexpr uint8_t OPTF_CHOICE_MODE_A = 0x02;
constexpr uint8_t OPTF_CODE_IN_REFERENCE = 0x04;
constexpr uint8_t OPTF_CHOICE_MODE_B = 0x08;
constexpr uint8_t OPTF_CHAINED = 0x10;
constexpr uint8_t OPTF_STANDARD = 0x40;
constexpr uint8_t OPTF_SAMPLE = 0x80;

// BLOCKCHOICE::flags
constexpr uint16_t BCF_OWN_DECORS = 0x0010;
constexpr uint16_t BCF_GRAIN = 0x0040;
constexpr uint16_t BCF_PER_ARTICLE = 0x0080;
constexpr uint16_t BCF_ADDED = 0x0100;
// The choice is a cut: its slots at 109 to 118 hold a cut (kind, end, values) rather than a
// finish's data, and the finishes never apply it. The bit is the .cat file's and may never
// change.
constexpr uint16_t BCF_CUT = 0x1000;

// A (finish type, choice) pair of the sample lists.
struct FINISHPAIR {
    int16_t finishType;
    int16_t choice;
};

// Rebuilds the finishes of every generic finish type from the ordinary ones of its kind;
// the first failure stops the run and is returned.
int CATALOG_ResetGenericOptions(CATALOG* catalogue);
// Empties the finishes of every generic finish type.
int CATALOG_EmptyGenericOptions(CATALOG* catalogue);

// Editing families of list 21; each returns 1 on success, 0 on failure or refusal.
ORVEX_EXPORT int CTBC1(CATALOG* catalogue, const BLOCKCHOICE* record);
ORVEX_EXPORT int CTBC2(CATALOG* catalogue, const BLOCKCHOICE* record, int rank);
ORVEX_EXPORT int CTBC3(CATALOG* catalogue, const BLOCKCHOICE* record, int rank, int confirm);
ORVEX_EXPORT int CTBC4(CATALOG* catalogue, BLOCKCHOICE* record, int rank);
ORVEX_EXPORT int CTBC5(CATALOG* catalogue, int rank);
// The finish types offering a choice: -1 none, the rank for one, minus the count otherwise.
ORVEX_EXPORT int CTBC6(CATALOG* catalogue, int rank, LSSHORT* finishTypes);
ORVEX_EXPORT int CTBC7(CATALOG* catalogue, int sourceType, int sourcePosition, int targetType,
                       int targetPosition, int merge);
// Editing families of list 18.
ORVEX_EXPORT int D2120(CATALOG* catalogue, const OPTION* record, const LSSHORT* finishes);
ORVEX_EXPORT int D2121(CATALOG* catalogue, const OPTION* record, const LSSHORT* finishes, int rank);
ORVEX_EXPORT int D2122(CATALOG* catalogue, const OPTION* record, const LSSHORT* finishes, int rank);
ORVEX_EXPORT int D2123(CATALOG* catalogue, OPTION* record, LSSHORT* finishes, int rank);
ORVEX_EXPORT int D2124(CATALOG* catalogue, int rank, int confirm);
ORVEX_EXPORT int D2125(CATALOG* catalogue, int rank, int target, int merge);
// Whether one of the finish type's finishes has its own prices.
ORVEX_EXPORT int CTIOPE(CATALOG* catalogue, int finishType);
// The blocks whose finish types hold the finish type: -1 none, the rank for one, minus the
// count for several.
ORVEX_EXPORT int CTGOB1(CATALOG* catalogue, int finishType, LSSHORT* blocks);
// Sets price item index in the lists of the finish type's per-article finishes of one price
// group; how many lists were set.
ORVEX_EXPORT int CTSTEP1(CATALOG* catalogue, int finishType, int priceGroup, int index,
                         int32_t value);
// Gives every block choice without a code a new code "_%04d".
ORVEX_EXPORT int CTMBR1(CATALOG* catalogue);
