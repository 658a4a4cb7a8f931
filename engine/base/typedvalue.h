// TYPEDVALUE: a description of a value held elsewhere (its address, a buffer size for texts
// and a type code), and the one converter between such values and their texts. The keyword
// layer reads and writes scene and user settings through it.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

// Type codes: the value's storage.
enum TypedValueType : int32_t {
    kTvText = 0,         // text buffer of maxLength bytes
    kTvShort = 1,        // int16
    kTvDate = 2,         // DATE_STRUCT; text YYYYMMDD in
    kTvLong = 3,         // int32
    kTvHundredths = 4,   // int32 in hundredths
    kTvPlanStart = 5,    // PLANDATE, its start date
    kTvPlanEnd = 6,      // PLANDATE, its end date
    kTvPlanWeek = 7,     // PLANDATE; text YYYYWW in
    kTvPlanDay = 8,      // PLANDATE; text YYYYMMDD in
    kTvDouble = 9,       // double
    kTvShort2 = 10,      // int16 on at least two digits
    kTvLongDate = 11,    // int32 long date shown as a short date
    kTvLongDateYMD = 12, // int32 long date shown as YYYYMMDD
    kTvWeekText = 13,    // char[7] "YYYYWW"
    kTvChar = 14,        // signed 8-bit
    kTvByte = 15,        // unsigned 8-bit
    kTvFloat = 16,       // float
    kTvTime = 17,        // int32 seconds since 1970; the time of day as HHMMSS
};

// Held only in memory, for the duration of one conversion: the address is a native pointer.
struct ORVEX_API TYPEDVALUE {
    void* value;
    int32_t maxLength; // buffer size of a type-0 value written from a text
    int32_t type;

    // Text of the value by its type, at most maxLength - 1 characters (an unknown type or an
    // invalid date gives an empty text). Returns 1.
    int ToText(char* text, int maxLength) const;
    // Stores the value read from text by its type; a text that cannot be read leaves the
    // value as each type states.
    void FromText(const char* text);
};
