// HEADING: one estimate heading, a named filter over the scene's objects with its own VAT
// coefficients, discount, sort keys and merge rule. Member list 14 of the scene holds these
// records and the scene file stores them raw: packed, little-endian, 148 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Sizes of the older heading record (scene files of data version 14 or less) and of the
// current one.
constexpr int kHeadingOldSize = 128;
constexpr int kHeadingSize = 148;
// Room for a heading line: 120 characters as the configuration file keeps them, and the NUL.
constexpr int kHeadingTextSize = 121;
// VAT coefficient of a heading line without one.
constexpr double kHeadingDefaultVat = 1.196;

// Room for a heading's display name.
constexpr int kHeadingNameSize = 64;

// Flags of an estimate list request.
constexpr unsigned short kListParentMode = 0x1;      // constituents listed with their parent
constexpr unsigned short kListMerge = 0x2;           // identical objects merged
constexpr unsigned short kListDisplayHeadings = 0x4; // the headings as displayed (grouping)
constexpr unsigned short kListAlternateLines = 0x8;  // alternate-line marks on the objects

// Heading flags.
constexpr uint32_t kHeadingNumbered = 0x1;
constexpr uint32_t kHeadingHasModel = 0x2;
constexpr uint32_t kHeadingPriced = 0x4;
constexpr uint32_t kHeadingSelectedOnly = 0x8;
constexpr uint32_t kHeadingComponentsOnly = 0x10;
constexpr uint32_t kHeadingNotGeneric = 0x100;
constexpr uint32_t kHeadingNotTopic = 0x200;
constexpr uint32_t kHeadingNotSubTopic = 0x400;
constexpr uint32_t kHeadingNotNumbered = 0x800;
constexpr uint32_t kHeadingNotModel = 0x1000;
constexpr uint32_t kHeadingNotPriced = 0x2000;
constexpr uint32_t kHeadingNotCategories = 0x4000;
constexpr uint32_t kHeadingSortDescending1 = 0x10000; // keys 2 to 4: the next bits
constexpr uint32_t kHeadingMerge = 0x100000;
constexpr uint32_t kHeadingMergeAnyPrice = 0x200000;

#pragma pack(push, 1)

struct HEADING {
    char name[32];       // 0
    int8_t topics[4];    // 32: the first one -1 means no topic criterion
    uint32_t masks[4];   // 36: sub-topic mask of each topic, 0 admits all
    uint32_t flags;      // 52
    uint8_t sortKeys[4]; // 56: 0 none, 1 to 10
    double vat[3];       // 60: per VAT index; 0 means the scene's
    double discountPercent;
    double discountAmount; // 92: VAT excluded
    int32_t generic;       // 100: -1 none
    int32_t type;          // 104: computed from the first topic
    uint8_t reserved[40];  // 108: zero

    // Fills this heading from a 128-byte heading of an older scene file. A record whose
    // unused tail is not zero is not an old heading: this heading is then left all zero.
    void FromOldRecord(const void* oldRecord);
    // The line of the [Headings] section of the configuration file: name, generic, four pairs
    // of topic and hexadecimal sub-topic mask, hexadecimal flags, four sort keys, three VAT
    // coefficients. ToText writes at most kHeadingTextSize bytes (the NUL included); FromText
    // fills every field from the line, a missing or unreadable field taking its default.
    void ToText(char* buffer) const;
    void FromText(const char* line);
};

// A catalogue category range of an estimate heading: an object falls in it when its catalogue
// name equals the name (case ignored) and its category rank lies between first and last.
struct HEADINGCAT {
    char catalog[9];
    int16_t first; // 9
    int16_t last;  // 11
    uint8_t reserved[19];
};

// An estimate entry, the 16-byte item of an LSRANKNB list: one object, or several identical
// objects merged under the first one.
// The entry's object rank is read and written through ObjectRank and SetObjectRank: a rank up
// to 32,767 is the 16-bit field, the last four bytes zero, as readers of the 16-bit entry
// (answer files, keyword requests) know it; a greater rank sets the 16-bit field to -1, which
// names no object for such a reader, and is kept whole in the last four bytes.
struct RANKNB {
    int16_t rank;      // 0: the object's rank, -1 past 32,767
    int32_t quantity;  // 2: hundredths, summed over the merged objects
    int16_t flags;     // 6: bit 0 the object hangs on another one (host or parent)
    int16_t nbFlagged; // 8: merged objects whose second flag word has bit 0x10
    int16_t nbMerged;  // 10: from 1, at most 32,767 (an identical object more starts an entry)
    int32_t wideRank;  // 12: the object's rank past 32,767, else 0

    static constexpr int kShortRankMax = 32767;
    static constexpr int kMergedMax = 32767;

    int ObjectRank() const {
        const int16_t shortRank = rank;
        const int32_t wide = wideRank;
        return shortRank == -1 && wide > kShortRankMax ? wide : shortRank;
    }
    void SetObjectRank(int objectRank) {
        const bool fits = objectRank <= kShortRankMax;
        rank = fits ? int16_t(objectRank) : int16_t(-1);
        wideRank = fits ? 0 : int32_t(objectRank);
    }
    // Whether a reader of the 16-bit entry reads this entry's object.
    bool HasShortRank() const { return ObjectRank() <= kShortRankMax; }
};
constexpr int16_t kRankNbHangs = 0x1;

// One line of the detailed cutting list of panels and parts: every text is cut to its field.
struct DETAILEDLISTLINE {
    int32_t parentRank;     // 0: rank of the part's constituent parent
    int32_t line;           // 4: from 1
    int32_t numberInParent; // 8: within the run of lines of the same parent, from 1
    char contremarque[256]; // 12
    char articleNumber[8];  // 268
    char articleRef[32];    // 276
    char articleName[32];   // 308
    char partType[32];      // 340
    char parentName[32];    // 372
    char quantity[16];      // 404
    char length[32];        // 420
    char width[16];         // 452
    char thickness[16];     // 468
    char material[128];     // 484: block name, a blank and the material name
    char partRef[16];       // 612
    char grain[32];         // 628
    char articleField[32];  // 660
};

#pragma pack(pop)

static_assert(sizeof(RANKNB) == 16);
static_assert(sizeof(DETAILEDLISTLINE) == 692);
static_assert(offsetof(DETAILEDLISTLINE, articleNumber) == 268);
static_assert(offsetof(DETAILEDLISTLINE, partType) == 340);
static_assert(offsetof(DETAILEDLISTLINE, quantity) == 404);
static_assert(offsetof(DETAILEDLISTLINE, material) == 484);
static_assert(offsetof(DETAILEDLISTLINE, grain) == 628);
static_assert(offsetof(DETAILEDLISTLINE, articleField) == 660);
static_assert(offsetof(RANKNB, quantity) == 2);
static_assert(offsetof(RANKNB, nbMerged) == 10);
static_assert(offsetof(RANKNB, wideRank) == 12);
static_assert(sizeof(HEADING) == kHeadingSize);
static_assert(offsetof(HEADING, topics) == 32);
static_assert(offsetof(HEADING, masks) == 36);
static_assert(offsetof(HEADING, flags) == 52);
static_assert(offsetof(HEADING, sortKeys) == 56);
static_assert(offsetof(HEADING, vat) == 60);
static_assert(offsetof(HEADING, discountPercent) == 84);
static_assert(offsetof(HEADING, discountAmount) == 92);
static_assert(offsetof(HEADING, generic) == 100);
static_assert(offsetof(HEADING, type) == 104);
static_assert(offsetof(HEADING, reserved) == 108);
static_assert(sizeof(HEADINGCAT) == 32);
static_assert(offsetof(HEADINGCAT, first) == 9);
static_assert(offsetof(HEADINGCAT, last) == 11);
