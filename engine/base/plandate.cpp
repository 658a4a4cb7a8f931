/*
 * Fills, reads and prints a planned date that is held as a kind and a pair of dates. Each setter
 * tests its input before it writes a field, so a refused call returns 0 and leaves the record as
 * it was. The readers test the stored dates again, since a record loaded as raw bytes has passed
 * through no setter. Validate settles such a record by dropping dates that do not hold.
 */
#include "engine/base/plandate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

int PLANDATE::Clear() {
    kind = kNone;
    start = {0, 0, 0};
    end = {0, 0, 0};
    return 1;
}

int PLANDATE::SetDay(const DATE_STRUCT& date) {
    if (!date.IsValid()) return 0;
    kind = kDay;
    start = date;
    end = date;
    return 1;
}

int PLANDATE::SetWeek(int32_t week, int32_t year) {
    if (week < 1 || week > 53 || year < 0) return 0;
    // Year 24 becomes 2024 here, before the week 53 test, which needs the full year.
    if (year < 100) year += 2000;
    // Week 53 exists only in a year whose 28 December lies in it; elsewhere its Monday would
    // be the Monday of week 1 of the next year.
    if (week == 53) {
        tagSS_DATE last{28, 12, year};
        if (DATE_ToWeek(&last) != 53) return 0;
    }
    tagSS_DATE monday{};
    DATE_FromWeek(&monday, year, week);
    if (!DATE_IsValid(&monday)) return 0;
    tagSS_DATE sunday = monday;
    // Both ends are worked out in locals first, so a failure here still leaves the record
    // unchanged.
    if (!DATE_AddDays(&sunday, 6)) return 0;
    kind = kWeek;
    start.Set(monday);
    end.Set(sunday);
    return 1;
}

int PLANDATE::SetPeriod(const DATE_STRUCT* startDate, const DATE_STRUCT* endDate) {
    // Only dates passed in are tested; one kept through null stays as it is, valid or not.
    if ((startDate && !startDate->IsValid()) || (endDate && !endDate->IsValid())) return 0;
    kind = kPeriod;
    if (startDate) start = *startDate;
    if (endDate) end = *endDate;
    return 1;
}

int PLANDATE::GetDay(DATE_STRUCT* date) const {
    bool valid = start.IsValid();
    if (date) *date = valid ? start : kNoDate;
    return valid;
}

void PLANDATE::GetWeek(int32_t* week, int32_t* year) const {
    int32_t w = 1, y = 0;
    if (start.IsValid()) {
        tagSS_DATE d;
        start.ToDate(&d);
        w = DATE_ToWeek(&d);
        y = start.year;
    }
    if (week) *week = w;
    if (year) *year = y;
}

void PLANDATE::GetPeriod(DATE_STRUCT* startDate, DATE_STRUCT* endDate) const {
    if (startDate) *startDate = start.IsValid() ? start : kNoDate;
    if (endDate) *endDate = end.IsValid() ? end : kNoDate;
}

char* PLANDATE::ToText(char* text, int size) const {
    if (!text || size <= 0) return text;
    std::string s;
    char a[kDateTextMax], b[kDateTextMax];
    switch (kind) {
    case kPeriod:
        s = std::string(start.ToString(a)) + ' ' + end.ToString(b);
        break;
    case kWeek: {
        int32_t week, year;
        GetWeek(&week, &year);
        if (week != 0) s = std::to_string(year) + '-' + std::to_string(week);
        break;
    }
    case kDay:
        s = start.ToString(a);
        break;
    default:
        break;
    }
    // The cut leaves room for the NUL: size 11 copies at most 10 characters, size 1 gives an empty
    // text.
    size_t n = std::min(s.size(), size_t(size - 1));
    std::memcpy(text, s.data(), n);
    text[n] = 0;
    return text;
}

void PLANDATE::SetComment(const char* text) {
    // All 32 bytes are cleared first, so no rest of a longer old comment stays in the stored
    // record.
    std::memset(comment, 0, sizeof comment);
    if (text) std::memcpy(comment, text, strnlen(text, sizeof comment - 1));
}

void PLANDATE::Validate() {
    // One bad date is enough to drop both; the comment is kept.
    if (start.IsValid() && end.IsValid()) return;
    kind = kNone;
    start = kNoDate;
    end = kNoDate;
}
