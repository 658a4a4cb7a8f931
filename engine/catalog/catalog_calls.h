// Block calls: the records built from the tokens of a block script (one per call, group
// bracket and directive), their building with the cursor of '+' and '/' and the numbering of
// runs in braces, and their regeneration as script text. The records hold pointers into the
// token texts of their LSBLOCKCALL and live in memory only.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_script.h"
#include "engine/geometry/point3d.h"

#include <cstdint>

struct CATALOG;

constexpr int16_t kCallUnset = 0x7FFF;
constexpr int kCallGrowStep = 8;
constexpr int kCallTextCount = 11; // 2D, 3D, DEC, TC, TL, GAB, CLASSE, TYPECONSTR, COLOR ...

// Indexes of BLOCKCALL::texts.
enum : int {
    kCallText2D,
    kCallText3D,
    kCallTextDec,
    kCallTextTC,
    kCallTextTL,
    kCallTextGab,
    kCallTextClasse,
    kCallTextTypeConstr,
    kCallTextColor,
    kCallTextColorInt,
    kCallTextColorExt
};

// callFlags
constexpr uint32_t CALLF_PREFIX = 0x1;
constexpr uint32_t CALLF_BANG = 0x2;
constexpr uint32_t CALLF_X = 0x04;
constexpr uint32_t CALLF_Y = 0x08;
constexpr uint32_t CALLF_Z = 0x10;
constexpr uint32_t CALLF_NL = 0x20;
constexpr uint32_t CALLF_CAT = 0x40;
constexpr uint32_t CALLF_CD = 0x80;
constexpr uint32_t CALLF_ANCHOR2 = 0x100;
constexpr uint32_t CALLF_NF = 0x800;
constexpr uint32_t CALLF_G = 0x1000;
constexpr uint32_t CALLF_D = 0x2000;
constexpr uint32_t CALLF_POINTS = 0x10000;
constexpr uint32_t CALLF_N2D = 0x80000;
constexpr uint32_t CALLF_N3D = 0x100000;
constexpr uint32_t CALLF_HANDING = 0x200000;
constexpr uint32_t CALLF_FILL = 0x400000;
constexpr uint32_t CALLF_FILP = 0x800000;
constexpr uint32_t CALLF_S = 0x1000000;
constexpr uint32_t CALLF_S_ON = 0x2000000;
constexpr uint32_t CALLF_REQ = 0x10000000;
constexpr uint32_t CALLF_NONSEL = 0x80000000;
// callFlags2
constexpr uint32_t CALLF2_MARQ = 0x01;
constexpr uint32_t CALLF2_NMARQ = 0x02;
constexpr uint32_t CALLF2_FINNH = 0x20000000;
// callFlags3
constexpr uint32_t CALLF3_ZH = 0x04;
constexpr uint32_t CALLF3_SREF = 0x10;

// The fields follow the order of the stored description, but the record holds native
// pointers and never leaves memory: it keeps its natural alignment and its own sizeof.
struct BLOCKCALL {
    char code[32];
    VPOINT3D position;
    VPOINT3D size;
    VPOINT3D anchor2;
    VPOINT3D start;
    VPOINT3D end;
    uint8_t positionSigns;
    uint8_t sizeSigns;
    int32_t minimums[3];
    int32_t maximums[3];
    int16_t angles[3]; // OZ, OX, OY in degrees
    uint16_t handingWord;
    uint32_t callFlags;
    uint32_t callFlags2;
    uint32_t callFlags3;
    int16_t drawingAltitude;
    int16_t assortment;
    int16_t dimensionCodes[4]; // PC, PCA, DF, DL
    int16_t priceCount;
    int16_t constantOverrides[16][2]; // {number, value}; number 0 a free slot
    char texture[9];
    char texture2D[9];
    const char* texts[kCallTextCount];
    char finish[128];
    int16_t viewAngles[3]; // AH, AV, OA
    int16_t runNumber;
    int16_t tokenIndex;
    int16_t previousKind;
    int16_t kind;
    const char* text;
    int32_t variableValue;
    int16_t clearances[4];
    int32_t quantity;
    char categoryLinkName[22];
    uint8_t categoryLinkNumber1;
    uint8_t categoryLinkNumber2;
    uint8_t constructionKind;
    uint8_t finishTexture;
    uint8_t finishTexture2D;
    int16_t sizeExtensions[6];
    uint8_t edgeCount;
    uint8_t placeCount;
    int8_t zone;
    uint8_t pgnt;
    uint8_t nbpgnp;
    uint8_t nbpgnt;
    uint8_t nolin;
    int16_t trade;
    int16_t layer;
    int32_t ecoPart;

    // The defaults of every field (size 1/1 of L, P, H; unset values 0x7FFF).
    void Init();
    // 'G' 1, 'D' 2 or 0 from the flags and the handing word.
    int GetHanding() const;
    int HasCategoryLink() const { return (callFlags & CALLF_CAT) ? 1 : 0; }
};

struct LSBLOCKCALL {
    LIST calls;  // BLOCKCALL, grow step 8
    LIST tokens; // SCRIPTTOKEN, grow step 14
    VLIST texts; // token texts
    CATALOG* catalogue;
    int mode; // 1: positions accumulated and group attributes applied; 0: as written

    // Makes the three lists (empty).
    void Create();
    // Tokenizes the text and builds the records from the tokens at depth 0; 1, or 0 when
    // tokenizing or an append failed. Records made before a failure stay.
    int Set(CATALOG* catalogue, int mode, const LSCHAR* text);
    int Set(CATALOG* catalogue, int mode, const char* text);
    void Destroy();

    int Count() const { return calls.count; }
    const BLOCKCALL* Call(int i) const { return static_cast<const BLOCKCALL*>(calls.UseItem(i)); }
    const SCRIPTTOKEN* Token(int i) const {
        return static_cast<const SCRIPTTOKEN*>(tokens.UseItem(i));
    }
};

// Applies one attribute token's text to a call record (the record's own constant overrides
// and the script's variables feed its expressions).
void BLOCKCALL_ApplyAttribute(BLOCKCALL* call, const char* attributeText, int quoting,
                              const SCRIPTCONTEXT& context);

// ---------------------------------------------------------------------------------------
// Placed calls of an element: its own block and, recursively, the blocks its components call,
// each where it lands when the element stands at the origin unturned.

#pragma pack(push, 1)

struct PLACEDCALL {
    int16_t set;             // geometry set of the 2D drawing: 0
    int16_t drawing2D;       // -1 none
    int16_t drawing3D;       // -1 none
    POINT3D position;        // of the part
    POINT3D size;            // width, depth, height of the part's element
    double angles[3];        // radians about z, x, y
    int16_t drawingAltitude; // the block's
    uint8_t colourClass;     // the block's texture kind
    int16_t texture;         // the block's first texture
    int32_t decor;           // -1: no decor
};

#pragma pack(pop)

static_assert(sizeof(PLACEDCALL) == 67);
static_assert(offsetof(PLACEDCALL, drawing3D) == 4);
static_assert(offsetof(PLACEDCALL, position) == 6);
static_assert(offsetof(PLACEDCALL, size) == 20);
static_assert(offsetof(PLACEDCALL, angles) == 34);
static_assert(offsetof(PLACEDCALL, colourClass) == 60);
static_assert(offsetof(PLACEDCALL, texture) == 61);
static_assert(offsetof(PLACEDCALL, decor) == 63);

constexpr int kPlacedCallSize = int(sizeof(PLACEDCALL));

// Expands element (category, rank, index) into its placed calls: `calls` (made a list of
// PLACEDCALL when it is not one) is emptied, then receives the element's own part followed by
// those of its components, the components of the other handing left out. 1, or 0 when the
// element cannot be read or an append fails.
int CATALOG_ExpandElementCalls(const CATALOG* catalogue, int category, int rank, int index,
                               LIST* calls, HFILE file);
