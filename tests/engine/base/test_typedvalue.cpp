// Typed values: every type code to text and back, with the user's settings pinned.
#include "engine/base/plandate.h"
#include "engine/base/typedvalue.h"
#include "test_number_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

// Each test wraps a variable and a type code in a TYPEDVALUE, converts it to text or fills it from
// text, and checks the exact outcome. Text and From hide the wrapping, so a test reads as a series
// of conversions on one variable, and later steps often rely on the value left by earlier ones.
// What bad input does depends on the type: some store 0, some store it raw, others keep the old
// value. Starting from pinned settings keeps date and decimal texts predictable.
class TypedValueTest : public numtest::IntlTest {
  protected:
    void SetUp() override {
        IntlTest::SetUp();
        SYSTEM_SetDecSep('.');
    }
    static std::string Text(void* value, int type, int maxLength = 64) {
        TYPEDVALUE tv{value, 0, type};
        char text[64];
        // The filler keeps an untouched buffer from passing for an empty text. ToText must return
        // 1 here even when the text is empty.
        std::memset(text, '#', sizeof text);
        EXPECT_EQ(tv.ToText(text, maxLength), 1);
        return text;
    }
    // maxLength is the size of the destination buffer. It matters for kTvText; the other types are
    // written here with 0.
    static void From(void* value, int type, const char* text, int maxLength = 0) {
        TYPEDVALUE tv{value, maxLength, type};
        tv.FromText(text);
    }
    static int32_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
        struct tm t {};
        // struct tm counts years from 1900 and months from 0, so July 2024 is stored as 124 and 6.
        // The -1 leaves summer time undecided by the caller.
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        t.tm_isdst = -1;
        return int32_t(platform::UnixOfLocalTime(t));
    }
};

TEST_F(TypedValueTest, IntegersOfEveryWidth) {
    int16_t s = -12;
    EXPECT_EQ(Text(&s, kTvShort), "-12");
    From(&s, kTvShort, "70000");
    // The low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(s, int16_t(70000 & 0xFFFF));
    From(&s, kTvShort, "x");
    EXPECT_EQ(s, 0); // atol: no digits is 0
    s = 7;
    // This code pads to two characters, and the minus sign counts as one of them, so -3 stays as
    // it is.
    EXPECT_EQ(Text(&s, kTvShort2), "07");
    s = -3;
    EXPECT_EQ(Text(&s, kTvShort2), "-3");
    // Leading blanks are skipped and reading stops at the first character that is not a digit.
    From(&s, kTvShort2, " 42abc");
    EXPECT_EQ(s, 42);

    int32_t l = 0;
    From(&l, kTvLong, "-123456");
    EXPECT_EQ(l, -123456);
    EXPECT_EQ(Text(&l, kTvLong), "-123456");
    From(&l, kTvLong, "99999999999");
    // Too large for 32 bits, the number stops at the maximum instead of wrapping as the narrower
    // types do.
    EXPECT_EQ(l, INT32_MAX);

    int8_t c = 0;
    From(&c, kTvChar, "200");
    EXPECT_EQ(c, int8_t(200 - 256));
    EXPECT_EQ(Text(&c, kTvChar), "-56");
    uint8_t b = 0;
    From(&b, kTvByte, "300");
    EXPECT_EQ(b, 300 - 256);
    EXPECT_EQ(Text(&b, kTvByte), "44");
}

TEST_F(TypedValueTest, TextBuffers) {
    char buffer[8] = "old";
    EXPECT_EQ(Text(buffer, kTvText), "old");
    EXPECT_EQ(Text(buffer, kTvText, 3), "ol"); // the output is cut to maxLength - 1
    From(buffer, kTvText, "a long new text", sizeof buffer);
    // A size of 8 keeps 7 characters and the NUL, so the cut falls just after the second blank.
    EXPECT_STREQ(buffer, "a long ");
    From(buffer, kTvText, "x", 0); // no buffer size: nothing written
    EXPECT_STREQ(buffer, "a long ");
}

TEST_F(TypedValueTest, HundredthsDoublesAndFloats) {
    int32_t h = 0;
    // Both comma and point are read as the decimal sign, whatever the setting; only the output
    // follows it.
    From(&h, kTvHundredths, "12,5");
    EXPECT_EQ(h, 1250);
    From(&h, kTvHundredths, "abc");
    EXPECT_EQ(h, 1250); // not a number: unchanged
    From(&h, kTvHundredths, "-0.125");
    // -0.125 is -12.5 hundredths, rounded to -13; likewise 0.005 is half a hundredth and becomes
    // 1.
    EXPECT_EQ(h, -13); // half away from zero
    From(&h, kTvHundredths, "0.005");
    EXPECT_EQ(h, 1);
    h = 1250;
    // Trailing zeros are dropped, and the decimal sign too when nothing follows it, as with 300
    // giving "3".
    EXPECT_EQ(Text(&h, kTvHundredths), "12.5");
    h = -5;
    // The whole part is 0, so the sign has to be written separately from it.
    EXPECT_EQ(Text(&h, kTvHundredths), "-0.05");
    h = 300;
    EXPECT_EQ(Text(&h, kTvHundredths), "3");
    SYSTEM_SetDecSep(',');
    h = 1250;
    EXPECT_EQ(Text(&h, kTvHundredths), "12,5");
    // The point is put back because the double and float texts below expect it.
    SYSTEM_SetDecSep('.');

    double d = 7;
    From(&d, kTvDouble, "not a number");
    EXPECT_EQ(d, 0); // stored as 0
    From(&d, kTvDouble, "3,25");
    EXPECT_EQ(d, 3.25);
    d = 1.0 / 3;
    EXPECT_EQ(Text(&d, kTvDouble), "0.33333");

    float f = 2.5f;
    From(&f, kTvFloat, "1.5.5");
    // A second decimal sign makes the text invalid. A float then keeps its value, whereas a double
    // is set to 0.
    EXPECT_EQ(f, 2.5f); // unchanged
    From(&f, kTvFloat, "0,125");
    EXPECT_EQ(f, 0.125f);
    EXPECT_EQ(Text(&f, kTvFloat), "0.125");
}

TEST_F(TypedValueTest, DateRecords) {
    DATE_STRUCT d = kNoDate;
    EXPECT_EQ(Text(&d, kTvDate), ""); // invalid date: empty text
    From(&d, kTvDate, "20240305");
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 5);
    EXPECT_EQ(Text(&d, kTvDate), "05/03/24");
    From(&d, kTvDate, "20231399"); // stored as it is
    // The digits are only split 4-2-2 on reading. Validity is checked when the text is made, which
    // is why it comes out empty.
    EXPECT_EQ(d.month, 13);
    EXPECT_EQ(d.day, 99);
    EXPECT_EQ(Text(&d, kTvDate), "");
    From(&d, kTvDate, "2024");
    // Parts missing from a short text become 0 and do not keep the previous month and day.
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 0);
    EXPECT_EQ(d.day, 0);
}

TEST_F(TypedValueTest, LongDates) {
    int32_t v = 0;
    From(&v, kTvLongDate, "20240305");
    tagSS_DATE day{5, 3, 2024};
    EXPECT_EQ(v, DATE_ToLong(&day));
    // 0 is also what an invalid date gives, so this rules out two failures that happen to agree.
    EXPECT_NE(v, 0);
    EXPECT_EQ(Text(&v, kTvLongDate), "05/03/24");
    EXPECT_EQ(Text(&v, kTvLongDateYMD), "20240305");
    From(&v, kTvLongDateYMD, "20230229");
    EXPECT_EQ(v, 0); // invalid
    EXPECT_EQ(Text(&v, kTvLongDateYMD), "");
    // Summer dates: the long date is midnight taken as standard time, still the same day.
    From(&v, kTvLongDateYMD, "20240715");
    EXPECT_EQ(Text(&v, kTvLongDateYMD), "20240715");
}

TEST_F(TypedValueTest, WeekTexts) {
    char week[7] = "202402";
    EXPECT_EQ(Text(week, kTvWeekText), "08/01/24"); // Monday of week 2 of 2024
    std::strcpy(week, "999999");
    EXPECT_EQ(Text(week, kTvWeekText), "");
    week[0] = 0;
    EXPECT_EQ(Text(week, kTvWeekText), "");
    std::strcpy(week, "202501");
    // Week 1 of 2025 starts on Monday 30 December 2024, so the day is moved up to 1 January.
    EXPECT_EQ(Text(week, kTvWeekText), "01/01/25"); // that Monday is in 2024
    From(week, kTvWeekText, "20261234");
    // Six characters fill the buffer of 7 with its NUL; the rest is dropped.
    EXPECT_STREQ(week, "202612");
}

TEST_F(TypedValueTest, PlannedDates) {
    PLANDATE plan{};
    plan.SetComment("livraison");
    // Setting one end alone is enough to turn an empty record into a period.
    From(&plan, kTvPlanStart, "20240305");
    EXPECT_EQ(plan.kind, PLANDATE::kPeriod);
    EXPECT_EQ(Text(&plan, kTvPlanStart), "05/03/24");
    From(&plan, kTvPlanEnd, "20240310");
    EXPECT_EQ(Text(&plan, kTvPlanEnd), "10/03/24");
    // The week code writes what the record holds: two dates for a period, year and week for a
    // week.
    EXPECT_EQ(Text(&plan, kTvPlanWeek), "05/03/24 10/03/24");
    From(&plan, kTvPlanEnd, "20240231"); // invalid: nothing changes
    EXPECT_EQ(Text(&plan, kTvPlanEnd), "10/03/24");

    From(&plan, kTvPlanWeek, "202410");
    EXPECT_EQ(plan.kind, PLANDATE::kWeek);
    EXPECT_EQ(Text(&plan, kTvPlanWeek), "2024-10");
    // A week also answers as a period, from Monday 4 to Sunday 10 March.
    EXPECT_EQ(Text(&plan, kTvPlanStart), "04/03/24");
    EXPECT_EQ(Text(&plan, kTvPlanEnd), "10/03/24");
    From(&plan, kTvPlanWeek, "202454"); // week 54 refused
    EXPECT_EQ(Text(&plan, kTvPlanWeek), "2024-10");
    From(&plan, kTvPlanWeek, "202453"); // 2024 has 52 weeks: refused
    EXPECT_EQ(Text(&plan, kTvPlanWeek), "2024-10");
    From(&plan, kTvPlanWeek, "202653"); // 2026 has 53
    EXPECT_EQ(Text(&plan, kTvPlanWeek), "2026-53");
    EXPECT_EQ(Text(&plan, kTvPlanStart), "28/12/26");

    From(&plan, kTvPlanDay, "20241225");
    EXPECT_EQ(plan.kind, PLANDATE::kDay);
    EXPECT_EQ(Text(&plan, kTvPlanDay), "25/12/24");
    From(&plan, kTvPlanDay, "19800101"); // 1980 is not a valid year
    EXPECT_EQ(Text(&plan, kTvPlanDay), "25/12/24");
    // The comment set at the start has survived every change of kind.
    EXPECT_STREQ(plan.comment, "livraison");
}

TEST_F(TypedValueTest, TimesOfDay) {
    int32_t t = LocalTime(2024, 7, 14, 14, 5, 9);
    EXPECT_EQ(Text(&t, kTvTime), "140509");
    From(&t, kTvTime, "083000");
    // Only the time is replaced. A winter time is checked as well, so both clock offsets are
    // covered.
    EXPECT_EQ(t, LocalTime(2024, 7, 14, 8, 30, 0)); // the date stays
    EXPECT_EQ(Text(&t, kTvTime), "083000");
    int32_t winter = LocalTime(2024, 1, 10, 23, 59, 59);
    EXPECT_EQ(Text(&winter, kTvTime), "235959");
}

TEST_F(TypedValueTest, UnknownTypesAndNulls) {
    int32_t v = 5;
    // 18 and -1 are not type codes: the text is empty, and reading leaves the value alone.
    EXPECT_EQ(Text(&v, 18), "");
    EXPECT_EQ(Text(&v, -1), "");
    From(&v, 18, "9");
    EXPECT_EQ(v, 5);
    TYPEDVALUE none{nullptr, 0, kTvLong};
    char text[8] = "x";
    EXPECT_EQ(none.ToText(text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    none.FromText("5"); // no value: nothing happens
    TYPEDVALUE tv{&v, 0, kTvLong};
    tv.FromText(nullptr);
    EXPECT_EQ(v, 5);
    // A null or zero-sized output buffer is accepted and still returns 1.
    EXPECT_EQ(tv.ToText(nullptr, 8), 1);
    EXPECT_EQ(tv.ToText(text, 0), 1);
}

} // namespace
