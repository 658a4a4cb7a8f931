// Heading records: conversion of the older 128-byte heading.
#include "engine/model/scene/heading.h"

#include "engine/base/number.h"
#include "engine/base/string.h"

#include <charconv>
#include <cmath>
#include <cstdio>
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

// Fields of a heading line.
constexpr int kFieldName = 0;
constexpr int kFieldGeneric = 1;
constexpr int kFieldTopics = 2; // topic, mask, topic, mask ...
constexpr int kFieldFlags = 10;
constexpr int kFieldSortKeys = 11;
constexpr int kFieldVat = 15;

// One field of the line, blanks trimmed; empty when the line has fewer fields.
void Field(const char* line, int n, char* out) {
    ST4(line, out, kHeadingTextSize, ',', n);
}

// A decimal integer at the start of the field (a sign, then digits); false when there is none.
// Values past the 32-bit range stop at its bounds.
bool ReadInt(const char* text, int32_t* out) {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= INT64_C(0x100000000)) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    *out = int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    return true;
}

// A decimal number (the "%lf" fields); false when the field does not start with a finite one.
bool ReadDouble(const char* text, double* out) {
    const char* p = text;
    if (*p == '+') ++p;
    const char* end = p + std::strlen(p);
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return false;
    if (r.ec != std::errc() || r.ptr == p || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

} // namespace

void HEADING::ToText(char* buffer) const {
    if (!buffer) return;
    // The name is cut at its field even when a damaged record fills all 32 bytes.
    char n[sizeof name + 1] = {};
    std::memcpy(n, name, sizeof name);
    int len = std::snprintf(buffer, kHeadingTextSize, "%s, %d, ", n, int(generic));
    auto append = [&](const char* format, auto... values) {
        if (len < 0 || len >= kHeadingTextSize) return;
        const int k =
            std::snprintf(buffer + len, size_t(kHeadingTextSize - len), format, values...);
        len = k < 0 ? kHeadingTextSize : len + k;
    };
    for (int i = 0; i < 4; ++i)
        append("%d,%X,", int(topics[i]), unsigned(masks[i]));
    append(" %X ", unsigned(flags));
    for (int i = 0; i < 4; ++i)
        append(",%d", int(sortKeys[i]));
    for (int i = 0; i < 3; ++i)
        append(",%f", vat[i]);
}

void HEADING::FromText(const char* line) {
    std::memset(this, 0, sizeof *this);
    if (!line) line = "";
    char f[kHeadingTextSize];
    Field(line, kFieldName, f);
    std::snprintf(name, sizeof name, "%.31s", f);
    int32_t v = 0;
    Field(line, kFieldGeneric, f);
    generic = ReadInt(f, &v) ? v : -1;
    for (int i = 0; i < 4; ++i) {
        Field(line, kFieldTopics + 2 * i, f);
        topics[i] = int8_t(ReadInt(f, &v) ? uint8_t(v) : 255);
        Field(line, kFieldTopics + 2 * i + 1, f);
        masks[i] = ST26(f); // "%lX" fields: 32-bit values, longer runs keep their low bits
    }
    Field(line, kFieldFlags, f);
    flags = ST26(f);
    for (int i = 0; i < 4; ++i) {
        Field(line, kFieldSortKeys + i, f);
        sortKeys[i] = ReadInt(f, &v) ? uint8_t(v) : 0;
    }
    for (int i = 0; i < 3; ++i) {
        Field(line, kFieldVat + i, f);
        double d = 0;
        vat[i] = ReadDouble(f, &d) ? d : kHeadingDefaultVat;
    }
}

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
