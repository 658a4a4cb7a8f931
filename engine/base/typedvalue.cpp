/*
 * Converts values held elsewhere in memory to text and back, choosing the form by type code.
 * ToText gathers its result in one string and cuts it to the caller's buffer at the end; FromText
 * parses the text and stores the result straight at the value's address. The plan and time types
 * change only part of what is stored, so FromText reads the current value first and it must
 * already be initialised.
 */
#include "engine/base/typedvalue.h"

#include "engine/base/plandate.h"
#include "engine/base/date.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using orvex::Atol32;

// atol of the characters [from, from + n) of a text (fewer when the text ends first).
int32_t AtolPart(const char* text, size_t from, size_t n) {
    // The field is copied out so that the number stops at its end: in "20240315", from 4 with
    // length 2 gives 3, not 315. A field beyond the end of the text counts as 0.
    size_t len = std::strlen(text);
    if (from >= len) return 0;
    std::string part(text + from, std::min(n, len - from));
    return Atol32(part.c_str());
}

// YYYYMMDD as a day-month-year record, fields stored as they are.
tagSS_DATE YmdOf(const char* text) {
    // "20240315" gives {15, 3, 2024}; nothing is checked here, and missing parts are 0.
    return {AtolPart(text, 6, 2), AtolPart(text, 4, 2), AtolPart(text, 0, 4)};
}

DATE_STRUCT DateStructOf(const char* text) {
    DATE_STRUCT d;
    d.Set(YmdOf(text));
    return d;
}

std::string Decimal(int32_t v) {
    return std::to_string(v);
}

std::string Db0(double v, int n) {
    char text[kDb0TextMax];
    return DB0Sized(v, text, sizeof text, n);
}

// Reads and writes through unaligned-safe copies: the values live in packed records.
template <class T> T Load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void Store(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

} // namespace

int TYPEDVALUE::ToText(char* text, int maxLength) const {
    if (!text || maxLength <= 0) return 1;
    // Emptied before the value is looked at, so a null value still leaves a terminated text.
    text[0] = 0;
    if (!value) return 1;
    std::string s;
    char buffer[kDateTextMax];
    switch (type) {
    case kTvText:
        s = static_cast<const char*>(value);
        break;
    case kTvShort:
        s = Decimal(Load<int16_t>(value));
        break;
    case kTvDate:
        s = Load<DATE_STRUCT>(value).ToString(buffer);
        break;
    case kTvLong:
        s = Decimal(Load<int32_t>(value));
        break;
    case kTvHundredths:
        s = Db0(Load<int32_t>(value) / 100.0, 2);
        break;
    case kTvPlanStart:
        s = Load<PLANDATE>(value).start.ToString(buffer);
        break;
    case kTvPlanEnd:
        s = Load<PLANDATE>(value).end.ToString(buffer);
        break;
    case kTvPlanWeek:
    case kTvPlanDay: {
        char planText[64];
        s = Load<PLANDATE>(value).ToText(planText, sizeof planText);
        break;
    }
    case kTvDouble:
        s = Db0(Load<double>(value), 5);
        break;
    case kTvShort2: {
        char two[16];
        // 5 gives "05", 123 stays "123" and -5 stays "-5".
        std::snprintf(two, sizeof two, "%02d", int(Load<int16_t>(value)));
        s = two;
        break;
    }
    case kTvLongDate:
        s = DATE_LongToString(Load<int32_t>(value), buffer);
        break;
    case kTvLongDateYMD: {
        DATE_STRUCT d = kNoDate;
        s = d.FromLongToYMDString(Load<int32_t>(value), buffer);
        break;
    }
    case kTvWeekText: {
        // At most six characters are read, so a missing terminator does no harm. An empty week and
        // "999999" both give an empty text.
        std::string week(static_cast<const char*>(value),
                         strnlen(static_cast<const char*>(value), 6));
        if (week.empty() || week == "999999") break;
        tagSS_DATE monday{};
        DATE_FromWeek(&monday, AtolPart(week.c_str(), 0, 4), AtolPart(week.c_str(), 4, 2));
        s = DATE_ToString(&monday, buffer);
        break;
    }
    case kTvChar:
        s = Decimal(Load<int8_t>(value));
        break;
    case kTvByte:
        s = Decimal(Load<uint8_t>(value));
        break;
    case kTvFloat:
        s = Db0(Load<float>(value), 8);
        break;
    case kTvTime: {
        struct tm t {};
        // The time of day is local, not UTC; when the conversion fails the text stays empty.
        if (platform::LocalTimeOf(Load<int32_t>(value), &t)) {
            char hms[16];
            std::snprintf(hms, sizeof hms, "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
            s = hms;
        }
        break;
    }
    default:
        break;
    }
    // One byte is kept for the NUL: with maxLength 5, "20240315" is cut to "2024".
    size_t n = std::min(s.size(), size_t(maxLength - 1));
    std::memcpy(text, s.data(), n);
    text[n] = 0;
    return 1;
}

void TYPEDVALUE::FromText(const char* text) {
    if (!value || !text) return;
    switch (type) {
    case kTvText:
        // Here maxLength is the member, the size of the value's own buffer; at 0 or less nothing
        // is written. The move allows text and value to overlap.
        if (maxLength > 0) {
            char* out = static_cast<char*>(value);
            size_t n = strnlen(text, size_t(maxLength - 1));
            std::memmove(out, text, n);
            out[n] = 0;
        }
        break;
    case kTvShort:
    case kTvShort2:
        // Going through unsigned types keeps the low 16 bits instead of clamping: 70000 is stored
        // as 4464.
        Store<int16_t>(value, int16_t(uint16_t(uint32_t(Atol32(text)))));
        break;
    case kTvDate:
        Store(value, DateStructOf(text));
        break;
    case kTvLong:
        Store<int32_t>(value, Atol32(text));
        break;
    case kTvHundredths: {
        double v;
        // A text that is not a number leaves the old value; "12.34" is scaled by 100 before DB3
        // makes it an integer.
        if (ST3(text, &v)) Store<int32_t>(value, DB3(v * 100.0));
        break;
    }
    case kTvPlanStart:
    case kTvPlanEnd: {
        // The change is made on a copy, stored only when SetPeriod accepts it, so a refused date
        // leaves the record as it was. The null argument marks the end of the period that the text
        // does not give.
        PLANDATE plan = Load<PLANDATE>(value);
        DATE_STRUCT d = DateStructOf(text);
        if (type == kTvPlanStart ? plan.SetPeriod(&d, nullptr) : plan.SetPeriod(nullptr, &d))
            Store(value, plan);
        break;
    }
    case kTvPlanWeek: {
        PLANDATE plan = Load<PLANDATE>(value);
        // The text has the year first but SetWeek takes the week first: "202412" is passed as 12,
        // 2024.
        if (plan.SetWeek(AtolPart(text, 4, 2), AtolPart(text, 0, 4))) Store(value, plan);
        break;
    }
    case kTvPlanDay: {
        PLANDATE plan = Load<PLANDATE>(value);
        if (plan.SetDay(DateStructOf(text))) Store(value, plan);
        break;
    }
    case kTvDouble: {
        double v;
        ST3(text, &v); // 0 when the text is not a number
        Store(value, v);
        break;
    }
    case kTvLongDate:
    case kTvLongDateYMD: {
        tagSS_DATE d = YmdOf(text);
        // Both long date types read YYYYMMDD; they differ only in how ToText writes them.
        Store<int32_t>(value, DATE_ToLong(&d));
        break;
    }
    case kTvWeekText: {
        char* out = static_cast<char*>(value);
        // Six characters and the NUL fill the char[7] exactly; maxLength is not consulted for this
        // type.
        size_t n = strnlen(text, 6);
        std::memmove(out, text, n);
        out[n] = 0;
        break;
    }
    case kTvChar:
        // Only the low 8 bits are kept: 200 is stored as -56 here, and 300 as 44 for kTvByte.
        Store<int8_t>(value, int8_t(uint8_t(uint32_t(Atol32(text)))));
        break;
    case kTvByte:
        Store<uint8_t>(value, uint8_t(uint32_t(Atol32(text))));
        break;
    case kTvFloat: {
        double v;
        // Unlike kTvDouble, an unreadable text keeps the old value.
        if (ST3(text, &v)) Store(value, float(v));
        break;
    }
    case kTvTime: {
        struct tm t {};
        // The stored value supplies the local day and the text only the time: "143005" moves it to
        // 14:30:05 on that same day.
        if (!platform::LocalTimeOf(Load<int32_t>(value), &t)) break;
        t.tm_hour = AtolPart(text, 0, 2);
        t.tm_min = AtolPart(text, 2, 2);
        t.tm_sec = AtolPart(text, 4, 2);
        // The old daylight saving flag may not hold at the new hour, so -1 leaves it to be worked
        // out afresh.
        t.tm_isdst = -1;
        bool ok = false;
        int64_t v = platform::UnixOfLocalTime(t, &ok);
        // A time that cannot be converted or does not fit in 32 bits leaves the old value.
        if (ok && v >= INT32_MIN && v <= INT32_MAX) Store<int32_t>(value, int32_t(v));
        break;
    }
    default:
        break;
    }
}
