/*
 * Converts calendar dates between day-month-year fields, long dates (seconds since 1970 at local
 * standard midnight), week numbers and text. Day arithmetic goes through LongOf and DateOf in 64
 * bits, and the public calls narrow the result at the end. The DATE_STRUCT methods hold the same
 * dates in 16-bit fields and mostly delegate to the DATE_ functions. Field order, separator and
 * names come from the [intl] profile settings; pattern and separator are cached in file-level
 * variables until ResetDateSettings, without any locking. TIME_GetString also returns a shared
 * buffer.
 */
#include "engine/base/date.h"

#include "engine/base/string.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/text_encoding.h"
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

// The month must be 1 to 12, as it indexes the table; Valid tests it before calling.
int DaysInMonth(int64_t y, int64_t m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// What the C library's local-time normalisation accepts back unchanged: a real date.
bool Valid(int64_t y, int64_t m, int64_t d) {
    // The first accepted year is 1981, which is also where two-digit years start in
    // DATE_FromString.
    return y > 1980 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// Local midnight of a day taken as standard time; false when it cannot be represented.
bool LongOf(int64_t y, int64_t m, int64_t d, int64_t* out) {
    // The fields need not form a real date here; the limits only keep the int conversions below in
    // range.
    if (y < -100000 || y > 100000 || m < -1000 || m > 1000 || d < -100000 || d > 100000)
        return false;
    struct tm t {};
    t.tm_year = int(y - 1900);
    t.tm_mon = int(m - 1);
    t.tm_mday = int(d);
    // Standard time all year keeps long dates a whole number of 86400-second days apart across a
    // clock change. In summer the value falls at 01:00 local time, still on the same day, so
    // DateOf gives the date back.
    t.tm_isdst = 0;
    bool ok = false;
    int64_t v = platform::UnixOfLocalTime(t, &ok);
    if (!ok) return false;
    *out = v;
    return true;
}

bool DateOf(int64_t longDate, tagSS_DATE* date) {
    // The date is written only on success; several callers rely on it being untouched otherwise.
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
    // Upper case lets the callers find the field order by comparing the first letter with M or Y
    // alone.
    platform::Cp1252UpperInPlace(g_pattern);
    char sep[8] = "";
    GetProfileStringA("intl", "sDate", "/", sep, sizeof sep);
    // Only the first character of the separator counts; an empty setting falls back to a slash.
    g_separator = sep[0] ? sep[0] : '/';
    g_settingsRead = true;
}

void Empty(char* text) {
    if (text) text[0] = 0;
}

bool Now(struct tm* t) {
    return platform::LocalTimeOf(platform::UnixTimeNow(), t);
}

// Indexed by tm_wday, so each table of days starts on Sunday; the month tables are indexed by
// tm_mon, from 0.
const char* const kFrenchDays[] = {"dimanche", "lundi",    "mardi", "mercredi",
                                   "jeudi",    "vendredi", "samedi"};
const char* const kFrenchShortDays[] = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
const char* const kFrenchMonths[] = {"janvier",   "février", "mars",     "avril",
                                     "mai",       "juin",    "juillet",  "août",
                                     "septembre", "octobre", "novembre", "décembre"};
const char* const kFrenchShortMonths[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                          "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
const char* const kEnglishDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
const char* const kEnglishShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kEnglishMonths[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
const char* const kEnglishShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The names follow the user's language: French for a French installation, English else.
bool FrenchNames() {
    char language[8] = "";
    GetProfileStringA("intl", "sLanguage", "fra", language, sizeof language);
    return (language[0] == 'f' || language[0] == 'F') && (language[1] == 'r' || language[1] == 'R');
}

// A time picture without its seconds, as the locale's "no seconds" form drops them: each
// run of s and the separator text (quoted text included) between it and the picture letter
// before it go.
std::string WithoutSeconds(const char* picture) {
    // For HH:mm:ss, the second colon is noted as starting at position 5 of the output, and the s
    // run erases from there, leaving HH:mm. In h:mm:ss tt the space comes after the seconds and
    // stays, giving h:mm tt.
    std::string in = picture ? picture : "", out;
    bool quoted = false;
    size_t separator = std::string::npos; // where the text after the last letter starts in out
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        bool letter = !quoted && std::strchr("hHmst", c) != nullptr;
        // Letters inside quotes are plain text, so an s in a quoted word is not taken for seconds.
        if (c == '\'') quoted = !quoted;
        if (!letter) {
            if (separator == std::string::npos) separator = out.size();
            out += c;
            continue;
        }
        if (c == 's') {
            if (separator != std::string::npos) out.erase(separator);
            while (i + 1 < in.size() && in[i + 1] == 's')
                ++i;
        } else {
            out += c;
        }
        // A picture letter ends the separator text, so a later s run erases only what follows that
        // letter.
        separator = std::string::npos;
    }
    return out;
}

// The user's long-date and time pictures, from [intl] of WIN.INI.
std::string LongDatePicture() {
    char picture[80] = "";
    GetProfileStringA("intl", "sLongDate", "dddd d MMMM yyyy", picture, sizeof picture);
    return picture;
}

std::string TimePicture() {
    char picture[80] = "";
    GetProfileStringA("intl", "sTimeFormat", "HH:mm:ss", picture, sizeof picture);
    return WithoutSeconds(picture);
}

// Shared by all calls of TIME_GetString; each call overwrites the text the one before returned.
char g_timeText[kTimeTextMax];

} // namespace

namespace orvex {

// The pointer leads into the cached buffer, so its text changes when the settings are read again.
const char* DateFormatPattern() {
    ReadSettings();
    return g_pattern;
}

char DateSeparator() {
    ReadSettings();
    return g_separator;
}

// Call this after the profile settings change; the next use of the pattern or separator reads both
// again.
void ResetDateSettings() {
    g_settingsRead = false;
}

std::string FormatDatePicture(const char* picture, const struct tm& t) {
    std::string out;
    if (!picture) return out;
    bool french = FrenchNames();
    // Values outside the tables fall back to the first name instead of indexing past them.
    int wday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
    int mon = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    int year = t.tm_year + 1900;
    char number[16];
    auto two = [&](int v, int width) {
        std::snprintf(number, sizeof number, width == 2 ? "%02d" : "%d", v);
        out += number;
    };
    for (const char* p = picture; *p;) {
        char c = *p;
        // A run of equal letters is one field whose length picks its form: for the 5th, d gives 5,
        // dd gives 05, ddd the short day name and dddd the full one.
        size_t run = 1;
        while (p[run] == c)
            ++run;
        switch (c) {
        case 'd':
            if (run <= 2)
                two(t.tm_mday, int(run));
            else if (run == 3)
                out += french ? kFrenchShortDays[wday] : kEnglishShortDays[wday];
            else
                out += french ? kFrenchDays[wday] : kEnglishDays[wday];
            break;
        case 'M':
            if (run <= 2)
                two(mon + 1, int(run));
            else if (run == 3)
                out += french ? kFrenchShortMonths[mon] : kEnglishShortMonths[mon];
            else
                out += french ? kFrenchMonths[mon] : kEnglishMonths[mon];
            break;
        case 'y':
            if (run <= 2) {
                // Adding 100 before the second remainder keeps the two digits positive even for a
                // negative year.
                two(((year % 100) + 100) % 100, int(run));
            } else {
                std::snprintf(number, sizeof number, "%04d", year);
                out += number;
            }
            break;
        case 'H':
            two(t.tm_hour, run >= 2 ? 2 : 1);
            break;
        case 'h':
            // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
            two(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, run >= 2 ? 2 : 1);
            break;
        case 'm':
            two(t.tm_min, run >= 2 ? 2 : 1);
            break;
        case 's':
            two(t.tm_sec, run >= 2 ? 2 : 1);
            break;
        case 't':
            out += t.tm_hour < 12 ? (run >= 2 ? "AM" : "A") : (run >= 2 ? "PM" : "P");
            break;
        case 'g':
            break; // no era in the Gregorian calendar's pictures we show
        case '\'':
            // Quoted text; two quotes stand for one, inside quoted text or out of it.
            run = 1;
            // The run counted above is of no use for quotes, so it is counted afresh from here. At
            // three o'clock, h 'o''clock' gives 3 o'clock: the doubled quote adds one and the last
            // quote closes the text.
            if (p[1] == '\'') {
                out += '\'';
                run = 2;
                break;
            }
            for (;;) {
                // An unclosed quote takes the rest of the picture; stopping at the NUL keeps p
                // from running past it.
                if (!p[run]) break;
                if (p[run] == '\'') {
                    if (p[run + 1] == '\'') {
                        out += '\'';
                        run += 2;
                        continue;
                    }
                    ++run;
                    break;
                }
                out += p[run++];
            }
            break;
        default:
            out.append(run, c);
            break;
        }
        p += run;
    }
    return out;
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

// The date is left as it was when there is no date or the local time cannot be found.
void DATE_GetCurrent(tagSS_DATE* date) {
    struct tm t {};
    if (!date || !Now(&t)) return;
    *date = {t.tm_mday, t.tm_mon + 1, t.tm_year + 1900};
}

void DATE_FromString(tagSS_DATE* date, const char* text) {
    if (!date) return;
    // Absent or empty fields keep these defaults. A missing year thus gives 1901, which
    // DATE_IsValid refuses.
    int32_t fields[3] = {1, 1, 1901};
    char sep = orvex::DateSeparator();
    for (int i = 0; i < 3 && text; ++i) {
        char field[16];
        if (ST4(text, field, sizeof field, sep, i) && field[0]) fields[i] = orvex::Atol32(field);
    }
    int32_t day = fields[0], month = fields[1], year = fields[2];
    // The first letter of the pattern decides the order: M for month-day-year, Y for
    // year-month-day, anything else for day-month-year.
    char first = orvex::DateFormatPattern()[0];
    if (first == 'M') {
        month = fields[0];
        day = fields[1];
    } else if (first == 'Y') {
        year = fields[0];
        month = fields[1];
        day = fields[2];
    }
    // Only the plain ranges are enforced, so 31 February passes through here and is left for
    // DATE_IsValid to refuse.
    if (day < 1 || day > 31) day = 1;
    if (month < 1 || month > 12) month = 1;
    // Two-digit years cover 1981 to 2080: 24 becomes 2024, 80 becomes 2080 and 81 becomes 1981.
    // Years from 100 up are kept.
    if (year <= 80)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    *date = {day, month, year};
}

void DATE_FromLong(tagSS_DATE* date, int32_t longDate) {
    if (!date) return;
    tagSS_DATE d;
    if (DateOf(longDate, &d)) *date = d;
}

int32_t DATE_ToLong(const tagSS_DATE* date) {
    int64_t v;
    // 0 stands for an invalid date or one past the 32-bit range, which ends in January 2038. No
    // valid date yields 0 itself, since they start in 1981.
    if (!Long64(date, &v) || v < INT32_MIN || v > INT32_MAX) return 0;
    return int32_t(v);
}

// The date is not validated. Writing two digits of the year means that only 1981 to 2080 come back
// unchanged through DATE_FromString. The buffer must hold kDateTextMax characters.
char* DATE_ToString(const tagSS_DATE* date, char* text) {
    if (!text) return text;
    text[0] = 0;
    if (!date) return text;
    int d = date->day, m = date->month, y = date->year % 100;
    int a = d, b = m, c = y;
    char first = orvex::DateFormatPattern()[0];
    // For 5 March 2024 and a slash, the result is 03/05/24 when the pattern starts with M,
    // 24/03/05 with Y and 05/03/24 otherwise.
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
    // The sum is made in 64 bits, so a large n cannot overflow, and the caller's date changes only
    // when the result converts. A negative n goes back in time.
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
    // Rounding to the nearest day absorbs a difference that is off by an hour or so, as when a
    // zone changes its standard time; cutting off the fraction could lose a day.
    return int32_t(std::lround(double(la - lb) / double(kDay)));
}

// Returns 0 for Sunday to 6 for Saturday, and also 0 on failure. It goes through LongOf without
// Valid, so years before 1981 work too.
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
    // Steps from 1 January to the first Thursday. In 2024 that day is a Monday (1), so 3 days are
    // added, giving the 4th; in 2021 it is a Friday (5), so 6 are added, giving the 7th.
    int add = w <= 4 ? 4 - w : 11 - w;
    *date = {1 + add, 1, year};
}

int DATE_ToWeek(const tagSS_DATE* date) {
    if (!date) return 0;
    tagSS_DATE t;
    DATE_GetFirstThursday(&t, date->year);
    int w = DATE_GetWeekDay(date);
    // Weeks run from Monday to Sunday, so Sunday counts as day 7 and belongs to the week before
    // the next Monday.
    int d = w == 0 ? 7 : w;
    int64_t v;
    if (!LongOf(date->year, date->month, date->day, &v)) return 0;
    tagSS_DATE thursday;
    if (!DateOf(v + int64_t(4 - d) * kDay, &thursday)) return 0;
    int64_t lt, ld;
    if (!LongOf(t.year, t.month, t.day, &lt) ||
        !LongOf(thursday.year, thursday.month, thursday.day, &ld))
        return 0;
    // Compares the Thursday of the date's week with the first Thursday of its year. For 15 January
    // 2024 these are the 18th and the 4th: 14 days, so week 3. The count stays within the date's
    // own year: 1 January 2021 lies in the week of 31 December 2020, 7 days earlier, and gives 0.
    int32_t days = int32_t(std::lround(double(ld - lt) / double(kDay)));
    return days / 7 + 1;
}

void DATE_FromWeek(tagSS_DATE* date, int32_t year, int32_t week) {
    if (!date) return;
    tagSS_DATE t;
    DATE_GetFirstThursday(&t, year);
    int64_t v;
    tagSS_DATE monday;
    // Week 1 holds the first Thursday and its Monday is 3 days earlier. Week 3 of 2024 is 4
    // January + 14 - 3, the 15th. On failure the date stays unchanged.
    if (!LongOf(t.year, t.month, t.day, &v) ||
        !DateOf(v + (int64_t(7) * (int64_t(week) - 1) - 3) * kDay, &monday))
        return;
    // A week that begins in the year before starts at 1 January instead: week 1 of 2025 has its
    // Monday on 30 December 2024, so 1 January 2025 is returned.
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

// Keeps the date already held when the local time cannot be found.
void DATE_STRUCT::GetCurrent() {
    tagSS_DATE d{};
    struct tm t {};
    if (!Now(&t)) return;
    d = {t.tm_mday, t.tm_mon + 1, t.tm_year + 1900};
    Set(d);
}

int DATE_STRUCT::IsBefore(const DATE_STRUCT& other) const {
    if (year != other.year) return year < other.year;
    if (month != other.month) return month < other.month;
    return day < other.day;
}

void DATE_STRUCT::Set(const tagSS_DATE& date) {
    // Narrowing keeps the low 16 bits. Month and day are unsigned, so a month of -1 becomes 65535,
    // which IsValid refuses.
    year = int16_t(uint16_t(uint32_t(date.year)));
    month = uint16_t(uint32_t(date.month));
    day = uint16_t(uint32_t(date.day));
}

int DATE_STRUCT::FromDate(const tagSS_DATE& date) {
    Set(date);
    // Checked after narrowing, so the test sees the values really stored; a refused date is
    // replaced by kNoDate.
    if (IsValid()) return 1;
    *this = kNoDate;
    return 0;
}

void DATE_STRUCT::ToDate(tagSS_DATE* date) const {
    if (date) *date = {day, month, year};
}

void DATE_STRUCT::FromLong(int32_t longDate) {
    tagSS_DATE d;
    // A long date that cannot be converted leaves the fields as they were.
    if (DateOf(longDate, &d)) Set(d);
}

int32_t DATE_STRUCT::ToLong() const {
    tagSS_DATE d;
    ToDate(&d);
    return DATE_ToLong(&d);
}

char* DATE_STRUCT::ToString(char* text) const {
    if (!text) return text;
    // An invalid date gives empty text here, whereas DATE_ToString formats whatever fields it
    // gets.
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
    // For 5 March 2024 this is 20240305. With four-digit years, such texts sort in date order. The
    // copy below is cut to kDateTextMax, which the caller's buffer must hold.
    std::snprintf(work, sizeof work, "%04d%02d%02d", int(year), int(month), int(day));
    size_t n = std::min(std::strlen(work), size_t(kDateTextMax - 1));
    std::memcpy(text, work, n);
    text[n] = 0;
    return text;
}

char* DATE_STRUCT::FromLongToYMDString(int32_t longDate, char* text) {
    // The object itself takes the new date, so this is more than a formatting call.
    FromLong(longDate);
    return ToYMDString(text);
}

// ---------------------------------------------------------------------------------------
// Times

void TIME_GetCurrent(int32_t* hour, int32_t* minute, int32_t* second) {
    // Starts at zero, so a failed clock reading gives 0:00:00.
    struct tm t {};
    Now(&t);
    if (hour) *hour = t.tm_hour;
    if (minute) *minute = t.tm_min;
    if (second) *second = t.tm_sec;
}

void TIME_MilliSecToHms(int32_t milliseconds, int16_t* hours, int16_t* minutes, int16_t* seconds) {
    // Fractions of a second are dropped. 5025000 ms is 5025 s, which gives 1 hour, 23 minutes and
    // 45 seconds. The hours are a total and reach at most 596, well within 16 bits.
    int32_t s = milliseconds / 1000;
    if (hours) *hours = int16_t(milliseconds / 3600000);
    if (minutes) *minutes = int16_t((s % 3600) / 60);
    if (seconds) *seconds = int16_t(s % 60);
}

int TIME_FormatLocal(char* text, int size, int day, int month, int year, int hour, int minute) {
    if (!text || size <= 0) return 0;
    // Emptied first, so a refused date leaves an empty text along with the 0 returned.
    text[0] = 0;
    // The locale calls take only real dates and times (their calendar runs from 1601).
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return 0;
    struct tm t {};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    // The day of the week, from the days since a known Sunday (1 January 1601 was a Monday).
    int64_t days = 0;
    for (int y = 1601; y < year; ++y)
        days += IsLeap(y) ? 366 : 365;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    days += day - 1;
    // Counted from the calendar alone, so neither the time zone nor the range of long dates
    // matters. 1 January 1601 has 0 days before it and gives 1, Monday; the next day gives 2.
    t.tm_wday = int((days + 1) % 7);
    std::string s = orvex::FormatDatePicture(LongDatePicture().c_str(), t) + ' ' +
                    orvex::FormatDatePicture(TimePicture().c_str(), t);
    // A text too long for the buffer is cut to size - 1 characters; the returned length leaves out
    // the NUL.
    size_t n = std::min(s.size(), size_t(size - 1));
    std::memcpy(text, s.data(), n);
    text[n] = 0;
    return int(n);
}

const char* TIME_GetString(const int64_t* time) {
    // A null time means now.
    int64_t when = time ? *time : platform::UnixTimeNow();
    g_timeText[0] = 0;
    struct tm t {};
    if (!platform::LocalTimeOf(when, &t)) return g_timeText;
    // TIME_FormatLocal returns 0 for a year outside 1601 to 30827, and the fixed English form
    // below then takes over.
    if (TIME_FormatLocal(g_timeText, sizeof g_timeText, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                         t.tm_hour, t.tm_min) > 0)
        return g_timeText;
    // ctime's text, without its line feed.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::snprintf(g_timeText, sizeof g_timeText, "%s %s %2d %02d:%02d:%02d %d",
                  kDays[(t.tm_wday % 7 + 7) % 7], kMonths[(t.tm_mon % 12 + 12) % 12], t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return g_timeText;
}
