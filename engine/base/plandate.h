// PLANDATE: a planned date of the customer file (delivery, installation), stored byte for
// byte in the scene header and the parameter tables: a period, a week or a single day.
#pragma once

#include "engine/base/api.h"
#include "engine/base/date.h"

#include <cstdint>

#pragma pack(push, 1)

struct ORVEX_API PLANDATE {
    enum Kind : int16_t { kNone = 0, kPeriod = 1, kWeek = 2, kDay = 3 };

    int16_t kind;
    DATE_STRUCT start; // start of the period, Monday of the week, or the day
    DATE_STRUCT end;   // end of the period, Sunday of the week, or the day
    char comment[32];

    int Clear(); // kind 0, both dates zero; the comment stays
    // Kind 3 on a valid day; 0 and no change otherwise.
    int SetDay(const DATE_STRUCT& date);
    // Kind 2, Monday to Sunday of the week (1-52, and 53 in a year that has one; a year
    // below 100 counts from 2000); 0 and no change for a bad week or year, or when the Monday
    // is not a valid date.
    int SetWeek(int32_t week, int32_t year);
    // Kind 1 with the given dates (null keeps a date); 0 and no change when a given one is
    // invalid.
    int SetPeriod(const DATE_STRUCT* startDate, const DATE_STRUCT* endDate);
    int GetDay(DATE_STRUCT* date) const;              // the start when valid (1), else no date (0)
    void GetWeek(int32_t* week, int32_t* year) const; // week 1, year 0 without a valid start
    void GetPeriod(DATE_STRUCT* startDate, DATE_STRUCT* endDate) const;
    // Text form, cut to size - 1 characters: a period as two short dates joined by a blank,
    // a week as "year-week", a day as its short date, nothing else as an empty text.
    char* ToText(char* text, int size) const;
    void SetComment(const char* text); // at most 31 characters
    void Validate(); // an invalid start or end makes the record kind 0 without dates
};

#pragma pack(pop)

static_assert(sizeof(PLANDATE) == 46);
