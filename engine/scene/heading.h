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
};

#pragma pack(pop)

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
