// Heading records: conversion of the older 128-byte heading.
#include "engine/scene/heading.h"

#include "engine/base/number.h"

#include <cstring>

namespace {

// Byte offsets of the older 128-byte heading.
constexpr int kOldName = 0;
constexpr int kOldTopics = 32;
constexpr int kOldMasks = 36;
constexpr int kOldGeneric = 52; // int8
constexpr int kOldFlags = 53;
constexpr int kOldSortKeys = 57;
constexpr int kOldDiscountPercent = 61; // float
constexpr int kOldDiscountAmount = 65;  // double
constexpr int kOldVat = 73;             // three floats
constexpr int kOldType = 85;            // int8
constexpr int kOldTail = 86;            // 42 bytes that must be zero

} // namespace

void HEADING::FromOldRecord(const void* oldRecord) {
    // The old record may be this heading's own bytes (a list widened in place).
    uint8_t old[kHeadingOldSize] = {};
    if (oldRecord) std::memcpy(old, oldRecord, sizeof old);
    std::memset(this, 0, sizeof *this);
    if (!oldRecord) return;
    // A non-zero tail means the bytes are not an old heading at all: nothing is taken over.
    for (int i = kOldTail; i < kHeadingOldSize; ++i)
        if (old[i] != 0) return;
    std::memcpy(name, old + kOldName, sizeof name);
    name[sizeof name - 1] = 0;
    std::memcpy(topics, old + kOldTopics, sizeof topics);
    std::memcpy(masks, old + kOldMasks, sizeof masks);
    generic = int8_t(old[kOldGeneric]);
    std::memcpy(&flags, old + kOldFlags, sizeof flags);
    std::memcpy(sortKeys, old + kOldSortKeys, sizeof sortKeys);
    float f;
    std::memcpy(&f, old + kOldDiscountPercent, sizeof f);
    discountPercent = MATH_RoundFloatToDouble(f);
    std::memcpy(&discountAmount, old + kOldDiscountAmount, sizeof discountAmount);
    for (int i = 0; i < 3; ++i) {
        std::memcpy(&f, old + kOldVat + 4 * i, sizeof f);
        vat[i] = MATH_RoundFloatToDouble(f);
    }
    type = int8_t(old[kOldType]);
}
