#include "engine/base/date.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/cp1252.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int64_t kDay = 86400;

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int64_t y, int64_t m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// What the C library's local-time normalisation accepts back unchanged: a real date.
bool Valid(int64_t y, int64_t m, int64_t d) {
    return y > 1980 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// Local midnight of a day taken as standard time; false when it cannot be represented.
bool LongOf(int64_t y, int64_t m, int64_t d, int64_t* out) {
    if (y < -100000 || y > 100000 || m < -1000 || m > 1000 || d < -100000 || d > 100000)
        return false;
    struct tm t {};
    t.tm_year = int(y - 1900);
    t.tm_mon = int(m - 1);
    t.tm_mday = int(d);
    t.tm_isdst = 0;
    bool ok = false;
    int64_t v = platform::UnixOfLocalTime(t, &ok);
    if (!ok) return false;
    *out = v;
    return true;
}

bool DateOf(int64_t longDate, tagSS_DATE* date) {
    struct tm t {};
    if (!platform::LocalTimeOf(longDate, &t)) return false;
    date->day = t.tm_mday;
    date->month = t.tm_mon + 1;
    date->year = t.tm_year + 1900;
    return true;
}

// The long date of a valid date, in 64 bits (the arithmetic runs past 2038).
bool Long64(const tagSS_DATE* date, int64_t* out) {
    if (!date || !Valid(date->year, date->month, date->day)) return false;
    return LongOf(date->year, date->month, date->day, out);
}

bool g_settingsRead = false;
char g_pattern[16];
char g_separator = '/';

void ReadSettings() {
    if (g_settingsRead) return;
    GetProfileStringA("intl", "sShortDate", "dd/MM/yyyy", g_pattern, sizeof g_pattern);
    platform::Cp1252UpperInPlace(g_pattern);
    char sep[8] = "";
    GetProfileStringA("intl", "sDate", "/", sep, sizeof sep);
    g_separator = sep[0] ? sep[0] : '/';
    g_settingsRead = true;
}

void Empty(char* text) {
    if (text) text[0] = 0;
}

} // namespace

namespace orvex {

const char* DateFormatPattern() {
    ReadSettings();
    return g_pattern;
}

char DateSeparator() {
    ReadSettings();
    return g_separator;
}

void ResetDateSettings() {
    g_settingsRead = false;
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Day-month-year

int DATE_IsValid(const tagSS_DATE* date) {
    return date && Valid(date->year, date->month, date->day);
}

int DATE_IsBefore(const tagSS_DATE* a, const tagSS_DATE* b) {
    if (!a || !b) return 0;
    if (a->year != b->year) return a->year < b->year;
    if (a->month != b->month) return a->month < b->month;
    return a->day < b->day;
}

void DATE_FromLong(tagSS_DATE* date, int32_t longDate) {
    if (!date) return;
    tagSS_DATE d;
    if (DateOf(longDate, &d)) *date = d;
}

int32_t DATE_ToLong(const tagSS_DATE* date) {
    int64_t v;
    if (!Long64(date, &v) || v < INT32_MIN || v > INT32_MAX) return 0;
    return int32_t(v);
}

char* DATE_ToString(const tagSS_DATE* date, char* text) {
    if (!text) return text;
    text[0] = 0;
    if (!date) return text;
    int d = date->day, m = date->month, y = date->year % 100;
    int a = d, b = m, c = y;
    char first = orvex::DateFormatPattern()[0];
    if (first == 'M') {
        a = m;
        b = d;
    } else if (first == 'Y') {
        a = y;
        c = d;
    }
    char sep = orvex::DateSeparator();
    std::snprintf(text, kDateTextMax, "%.2d%c%.2d%c%.2d", a, sep, b, sep, c);
    return text;
}

char* DATE_LongToString(int32_t longDate, char* text) {
    tagSS_DATE d{};
    if (!DateOf(longDate, &d)) {
        Empty(text);
        return text;
    }
    return DATE_ToString(&d, text);
}

int DATE_AddDays(tagSS_DATE* date, int32_t n) {
    int64_t v;
    if (!Long64(date, &v)) return 0;
    tagSS_DATE d;
    if (!DateOf(v + int64_t(n) * kDay, &d)) return 0;
    *date = d;
    return 1;
}

int32_t DATE_SubtractDates(const tagSS_DATE* a, const tagSS_DATE* b) {
    int64_t la = 0, lb = 0;
    if (!a || !b) return 0;
    // Invalid dates count as long date 0, as their long date is.
    if (!Long64(a, &la)) la = 0;
    if (!Long64(b, &lb)) lb = 0;
    return int32_t(std::lround(double(la - lb) / double(kDay)));
}

int DATE_GetWeekDay(const tagSS_DATE* date) {
    int64_t v;
    if (!date || !LongOf(date->year, date->month, date->day, &v)) return 0;
    struct tm t {};
    if (!platform::LocalTimeOf(v, &t)) return 0;
    return t.tm_wday;
}

void DATE_GetFirstThursday(tagSS_DATE* date, int32_t year) {
    if (!date) return;
    *date = {1, 1, year};
    int w = DATE_GetWeekDay(date);
    int add = w <= 4 ? 4 - w : 11 - w;
    *date = {1 + add, 1, year};
}

int DATE_ToWeek(const tagSS_DATE* date) {
    if (!date) return 0;
    tagSS_DATE t;
    DATE_GetFirstThursday(&t, date->year);
    int w = DATE_GetWeekDay(date);
    int d = w == 0 ? 7 : w;
    int64_t v;
    if (!LongOf(date->year, date->month, date->day, &v)) return 0;
    tagSS_DATE thursday;
    if (!DateOf(v + int64_t(4 - d) * kDay, &thursday)) return 0;
    int64_t lt, ld;
    if (!LongOf(t.year, t.month, t.day, &lt) ||
        !LongOf(thursday.year, thursday.month, thursday.day, &ld))
        return 0;
    int32_t days = int32_t(std::lround(double(ld - lt) / double(kDay)));
    return days / 7 + 1;
}

void DATE_FromWeek(tagSS_DATE* date, int32_t year, int32_t week) {
    if (!date) return;
    tagSS_DATE t;
    DATE_GetFirstThursday(&t, year);
    int64_t v;
    tagSS_DATE monday;
    if (!LongOf(t.year, t.month, t.day, &v) ||
        !DateOf(v + (int64_t(7) * (int64_t(week) - 1) - 3) * kDay, &monday))
        return;
    if (monday.year < year)
        *date = {1, 1, year};
    else
        *date = monday;
}

// ---------------------------------------------------------------------------------------
// DATE_STRUCT

int DATE_STRUCT::IsValid() const {
    return Valid(year, month, day);
}

int DATE_STRUCT::IsBefore(const DATE_STRUCT& other) const {
    if (year != other.year) return year < other.year;
    if (month != other.month) return month < other.month;
    return day < other.day;
}

void DATE_STRUCT::Set(const tagSS_DATE& date) {
    year = int16_t(uint16_t(uint32_t(date.year)));
    month = uint16_t(uint32_t(date.month));
    day = uint16_t(uint32_t(date.day));
}

int DATE_STRUCT::FromDate(const tagSS_DATE& date) {
    Set(date);
    if (IsValid()) return 1;
    *this = kNoDate;
    return 0;
}

void DATE_STRUCT::ToDate(tagSS_DATE* date) const {
    if (date) *date = {day, month, year};
}

void DATE_STRUCT::FromLong(int32_t longDate) {
    tagSS_DATE d;
    if (DateOf(longDate, &d)) Set(d);
}

int32_t DATE_STRUCT::ToLong() const {
    tagSS_DATE d;
    ToDate(&d);
    return DATE_ToLong(&d);
}

char* DATE_STRUCT::ToString(char* text) const {
    if (!text) return text;
    if (!IsValid()) {
        text[0] = 0;
        return text;
    }
    tagSS_DATE d;
    ToDate(&d);
    return DATE_ToString(&d, text);
}

char* DATE_STRUCT::ToYMDString(char* text) const {
    if (!text) return text;
    if (!IsValid()) {
        text[0] = 0;
        return text;
    }
    char work[32];
    std::snprintf(work, sizeof work, "%04d%02d%02d", int(year), int(month), int(day));
    size_t n = std::min(std::strlen(work), size_t(kDateTextMax - 1));
    std::memcpy(text, work, n);
    text[n] = 0;
    return text;
}

char* DATE_STRUCT::FromLongToYMDString(int32_t longDate, char* text) {
    FromLong(longDate);
    return ToYMDString(text);
}
