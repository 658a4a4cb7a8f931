// The block (list 9) and element (list 15) records as they lie in the catalogue's lists and
// files: packed, little-endian, without alignment. Code that reads or writes a whole item
// copies it into one of these (items in lists need not be aligned); the byte offsets below
// are also what the reference table and the typed cells address.
#pragma once

#include <cstddef>
#include <cstdint>

struct LIST;

#pragma pack(push, 1)

// A category (list 5): its display name and a four-character code, blank-padded and not
// terminated.
struct CATEGORY {
    char name[31]; // '@' first: not listed; '>' first: listed with a suffix
    char code[4];  // 0xFF reads as a blank; '@' first marks a standard category

    void Init();
    void SetCode(const char* text);
    int GetCode(char* out) const; // buffer of 5; the code without trailing blanks
    int HasCode(const char* text) const;
};

struct BLOCK {
    uint16_t flags0;   // 0x02-0x20: finish kinds the family does not enable; 0x0200 expanded
    uint8_t kind;      // 5 worktop, 6 linear trim, ...
    uint16_t flags;    // BLOCKF_*
    uint16_t flags2;   // 0x0002 decor primitives, 0x2000 references from choice codes
    int16_t minWidth;  // 7
    int16_t minDepth;  // 9
    int16_t minHeight; // 11
    int16_t ecoLow;    // 13: low half of the eco-participation price
    int16_t maxWidth;  // 15; 0x7FFF unset
    int16_t maxDepth;
    int16_t maxHeight;
    int16_t ecoHigh;    // 21: high half of the eco-participation price
    int16_t widthStep;  // 23
    int16_t depthStep;  // 25
    int16_t heightStep; // 27
    uint8_t reserved29[2];
    uint8_t installation;      // 31: "Pose"
    int16_t altitude;          // 32
    uint8_t layer;             // 34: 255 none
    uint8_t assortment;        // 35
    int16_t drawing2D;         // 36: rank in geometry set 0
    int16_t drawing3D;         // 38: rank in list 34
    int16_t family;            // 40: rank in list 44
    int16_t drawingAltitude;   // 42
    int16_t texture1;          // 44
    int16_t finishTypes[8];    // 46: ranks in list 18
    int16_t fixedChoices[8];   // 62: ranks in list 21
    int16_t clearances[5];     // 78
    uint8_t reserved88[2];     //
    int16_t modelPriceBase;    // 90: first row in the per-model price lists
    uint8_t pricing;           // 92: "Tarification"
    uint8_t trade;             // 93: "Métier"
    uint8_t byte94;            // 94: 2
    uint8_t textureKind;       // 95
    int16_t optionPriceBase;   // 96: first row in the per-option price lists
    uint8_t priceCount;        // 98
    uint8_t inherited99[4];    // 99: taken over from the first called block
    int16_t dimensionCodes[4]; // 103
    uint8_t subKind;           // 111: 255 none
    char code[10];             // 112: not necessarily terminated
    uint8_t linearType;        // 122: 255 none
    uint8_t linearType2;       // 123
    uint16_t flags3;           // 124
    uint8_t nolin;             // 126
    uint8_t reserved127;

    void Init();
    void InitStandard(int type); // Init, then row `type` (0-15) of the built-in blocks
    void SetCode(const char* text);
    int GetCode(char* out) const; // buffer of 11
    void SetEcoPartPrice(int32_t price);
    int32_t GetEcoPartPrice() const;
    void AdaptToVersion(int version);
    int GetFinishTypes(LIST* types) const; // int16 items
    int GetFamilyFlags() const;
};

struct ELEMENT {
    char reference[32];    // zero-terminated; the code is packed behind it
    uint16_t flags;        // ELEMF_*
    int16_t width;         // 34
    int16_t depth;         // 36
    int16_t height;        // 38
    int32_t price;         // 40: hundredths
    int16_t choice;        // 44: rank in list 21, -1 none
    int16_t linkCategory;  // 46
    int16_t linkRank;      // 48
    int32_t sortedRank;    // 50: entry of the reference index
    int32_t purchasePrice; // 54: hundredths
    char codeSpill[6];     // 58: the tail of a long code

    void Init();
    void SetReference(const char* text); // keeps the code
    void SetCode(const char* text);
    int GetCode(char* out) const; // buffer of 32
    int SetRefLinkedToChoiceFlag();
    const char* GetHandingText() const;
    int GetHandingNumber() const;
    // Presents this element (of a linked block) as the article of the linking element.
    void MergeLink(const ELEMENT& linking);
    int IsOtherHandOf(const ELEMENT& other) const;
};

#pragma pack(pop)

static_assert(sizeof(CATEGORY) == 35);
static_assert(sizeof(BLOCK) == 128);
static_assert(offsetof(BLOCK, flags) == 3);
static_assert(offsetof(BLOCK, ecoLow) == 13);
static_assert(offsetof(BLOCK, ecoHigh) == 21);
static_assert(offsetof(BLOCK, installation) == 31);
static_assert(offsetof(BLOCK, layer) == 34);
static_assert(offsetof(BLOCK, family) == 40);
static_assert(offsetof(BLOCK, finishTypes) == 46);
static_assert(offsetof(BLOCK, fixedChoices) == 62);
static_assert(offsetof(BLOCK, modelPriceBase) == 90);
static_assert(offsetof(BLOCK, optionPriceBase) == 96);
static_assert(offsetof(BLOCK, dimensionCodes) == 103);
static_assert(offsetof(BLOCK, code) == 112);
static_assert(offsetof(BLOCK, flags3) == 124);
static_assert(sizeof(ELEMENT) == 64);
static_assert(offsetof(ELEMENT, flags) == 32);
static_assert(offsetof(ELEMENT, price) == 40);
static_assert(offsetof(ELEMENT, choice) == 44);
static_assert(offsetof(ELEMENT, sortedRank) == 50);
static_assert(offsetof(ELEMENT, purchasePrice) == 54);
static_assert(offsetof(ELEMENT, codeSpill) == 58);

// The block record's bytes that the object's fields read by place, where the fields above
// keep older names: the article's priority (an int16 in reserved88), its price type
// ("Tarification", pricing) and its VAT type (byte94).
constexpr size_t kBlockPriorityOffset = offsetof(BLOCK, reserved88);
constexpr size_t kBlockPriceTypeOffset = offsetof(BLOCK, pricing);
constexpr size_t kBlockVatTypeOffset = offsetof(BLOCK, byte94);
static_assert(kBlockPriorityOffset == 88 && kBlockPriceTypeOffset == 92 && kBlockVatTypeOffset == 94);

// BLOCK::flags
constexpr uint16_t BLOCKF_FAMILY_TYPES = 0x0002; // finish types from the family
constexpr uint16_t BLOCKF_WIDTH_VARIABLE = 0x0004;
constexpr uint16_t BLOCKF_DEPTH_VARIABLE = 0x0008;
constexpr uint16_t BLOCKF_HEIGHT_VARIABLE = 0x0010;
constexpr uint16_t BLOCKF_PRICED = 0x0100;       // the elements carry prices
constexpr uint16_t BLOCKF_MODEL_PRICES = 0x0200; // variants are the models
constexpr uint16_t BLOCKF_CATALOG_WIDE = 0x0400; // set for all blocks by property 1008
constexpr uint16_t BLOCKF_FIXED_DIMENSIONS = 0x4000;

// ELEMENT::flags
constexpr uint16_t ELEMF_LEFT = 0x0100;          // handing "G"
constexpr uint16_t ELEMF_RIGHT = 0x0200;         // handing "D"
constexpr uint16_t ELEMF_LINK = 0x0400;          // stands for another block's elements
constexpr uint16_t ELEMF_LINK_RESTORED = 0x0800; // link re-established after a copy
constexpr uint16_t ELEMF_FOR_CHOICE = 0x1000;    // made for one finish choice
constexpr uint16_t ELEMF_CHOICE_MARKER = 0x2000; // the reference carries a choice marker

// BLOCK::flags2
constexpr uint16_t BLOCKF2_DECOR_PRIMITIVES = 0x0002;
constexpr uint16_t BLOCKF2_CHOICE_REFERENCES = 0x2000;

// The finish choice a reference names after its first '_' ("ABC_#2=OAK_"): 1 with the rank
// and the code (shorter than size), 0 otherwise.
int REFERENCE_GetLinkedFinishCode(const char* reference, int* rank, char* code, int size);
