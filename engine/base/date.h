// Calendar dates: the day-month-year record, the 6-byte record stored in scene and
// catalogue records, and the long date (seconds since 1970 of a day's local midnight, taken
// without daylight saving time). Every clock reading and local-time conversion goes through
// platform/kernel/clock.h, so a pinned clock and time zone govern them all.
#pragma once

#include "engine/base/api.h"

#include <cstdint>
#include <ctime>
#include <string>

#pragma pack(push, 1)

struct tagSS_DATE {
    int32_t day;   // 1-31
    int32_t month; // 1-12
    int32_t year;  // four digits
};

// 1 January 1901 stands for "no date" (it is invalid).
struct ORVEX_API DATE_STRUCT {
    int16_t year;
    uint16_t month;
    uint16_t day;

    // Year after 1980 and a real calendar date.
    int IsValid() const;
    int IsBefore(const DATE_STRUCT& other) const;
    void GetCurrent();                    // today's local date
    void Set(const tagSS_DATE& date);     // values cut to 16 bits, no check
    int FromDate(const tagSS_DATE& date); // Set, then 1901-01-01 and 0 when invalid
    void ToDate(tagSS_DATE* date) const;
    void FromLong(int32_t longDate);
    int32_t ToLong() const; // 0 when invalid
    // Short-date text (at least kDateTextMax bytes); empty when invalid.
    char* ToString(char* text) const;
    char* ToYMDString(char* text) const; // "%04d%02d%02d"; empty when invalid
    char* FromLongToYMDString(int32_t longDate, char* text);
};

#pragma pack(pop)

static_assert(sizeof(tagSS_DATE) == 12);
static_assert(sizeof(DATE_STRUCT) == 6);

// Size of the buffers the date texts are written into.
constexpr int kDateTextMax = 16;

// The "no date" value.
constexpr DATE_STRUCT kNoDate = {1901, 1, 1};

int DATE_IsValid(const tagSS_DATE* date);
int DATE_IsBefore(const tagSS_DATE* a, const tagSS_DATE* b);
void DATE_GetCurrent(tagSS_DATE* date); // today's local date
// Reads the user's short-date form: three fields cut at the user's separator (defaults 1, 1,
// 1901 by position), taken in the user's order; a day or month out of range becomes 1; a
// year up to 80 is taken as 20xx, 81 to 99 as 19xx. Never fails (no calendar check).
void DATE_FromString(tagSS_DATE* date, const char* text);
// Local date of a long date (nothing set when it cannot be converted).
void DATE_FromLong(tagSS_DATE* date, int32_t longDate);
int32_t DATE_ToLong(const tagSS_DATE* date); // 0 when invalid or beyond the 32-bit range
// Three two-digit fields in the user's order, joined by the user's separator (the year by
// its last two digits); text holds kDateTextMax bytes.
char* DATE_ToString(const tagSS_DATE* date, char* text);
char* DATE_LongToString(int32_t longDate, char* text);
int DATE_AddDays(tagSS_DATE* date, int32_t n); // 0 (nothing changed) for an invalid date
int32_t DATE_SubtractDates(const tagSS_DATE* a, const tagSS_DATE* b); // a - b in days
int DATE_GetWeekDay(const tagSS_DATE* date);                          // 0 Sunday ... 6 Saturday
void DATE_GetFirstThursday(tagSS_DATE* date, int32_t year);
int DATE_ToWeek(const tagSS_DATE* date); // 0 .. 53; week 1 holds the year's first Thursday
// The Monday of a week, or 1 January of the year when that Monday lies in the year before.
void DATE_FromWeek(tagSS_DATE* date, int32_t year, int32_t week);

// The current local time.
void TIME_GetCurrent(int32_t* hour, int32_t* minute, int32_t* second);
// Splits a duration in milliseconds into hours, minutes (0-59) and seconds (0-59).
void TIME_MilliSecToHms(int32_t milliseconds, int16_t* hours, int16_t* minutes, int16_t* seconds);
// The user's long date, a blank and the time without seconds, of a time value in seconds
// since 1970 (null: now); the C library's ctime text when the locale form cannot be made.
// The text lives in one shared buffer of kTimeTextMax bytes that the next call overwrites.
const char* TIME_GetString(const int64_t* time);
// The same two locale-formatted parts for given values, into text (size bytes); returns the
// length written, 0 (text empty) when the values make no date.
int TIME_FormatLocal(char* text, int size, int day, int month, int year, int hour, int minute);

constexpr int kTimeTextMax = 128;

namespace orvex {
// The user's date settings, read once from [intl] of WIN.INI: the short-date pattern
// (sShortDate, upper-cased, default "DD/MM/YYYY") and the separator (sDate, default "/").
const char* DateFormatPattern();
char DateSeparator();
void ResetDateSettings(); // read them again on next use (tests)
// Expands a Windows date or time picture ("dddd d MMMM yyyy", "HH:mm") for a broken-down
// local time, with the day and month names of the user's language (sLanguage of [intl]).
std::string FormatDatePicture(const char* picture, const struct tm& t);
} // namespace orvex
