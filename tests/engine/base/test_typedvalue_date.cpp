// The dates under the typed values: validity, long dates, weeks, short-date texts, and the
// planned-date record.
#include "engine/base/plandate.h"
#include "engine/base/date.h"
#include "test_number_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using DateTest = numtest::IntlTest;

// These tests pin down the calendar rules that typed values rest on: which days are valid, how
// days become seconds and weeks, and how a planned date holds a day, a week or a period. Plain
// dates are checked first, since planned dates validate and print through the same rules. Refused
// input matters as much as accepted input: some calls keep the old content, others put a fixed
// invalid date in its place. Text results depend on the regional settings, which a test may change
// midway.
TEST_F(DateTest, Validity) {
    // Valid years start at 1981, so the last day of 1980 is refused. 29 February is accepted in
    // 2000, which divides by 400, but not in 2100.
    struct {
        tagSS_DATE date;
        int valid;
    } cases[] = {
        {{29, 2, 2024}, 1}, {{29, 2, 2023}, 0}, {{31, 12, 1980}, 0}, {{1, 1, 1981}, 1},
        {{31, 4, 2024}, 0}, {{0, 1, 2024}, 0},  {{1, 0, 2024}, 0},   {{1, 13, 2024}, 0},
        {{29, 2, 2100}, 0}, {{29, 2, 2000}, 1}, {{1, 1, 1901}, 0},   {{31, 12, 2099}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DATE_IsValid(&c.date), c.valid)
            << c.date.day << "/" << c.date.month << "/" << c.date.year;
        // The same cases go through the record form, so both validity checks must agree.
        DATE_STRUCT d;
        d.Set(c.date);
        EXPECT_EQ(d.IsValid(), c.valid);
    }
    EXPECT_EQ(kNoDate.IsValid(), 0);
    DATE_STRUCT d;
    EXPECT_EQ(d.FromDate({30, 2, 2024}), 0);
    // A refused date leaves 1 January 1901 in the record, a day that is itself invalid, so it
    // cannot be mistaken for a real one.
    EXPECT_EQ(d.year, 1901);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
}

TEST_F(DateTest, LongDatesAndDays) {
    tagSS_DATE d{5, 3, 2024};
    int32_t l = DATE_ToLong(&d);
    tagSS_DATE back{};
    DATE_FromLong(&back, l);
    EXPECT_EQ(back.day, 5);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.year, 2024);
    tagSS_DATE bad{30, 2, 2024};
    EXPECT_EQ(DATE_ToLong(&bad), 0);
    tagSS_DATE far{1, 1, 2040}; // beyond the 32-bit long date
    // Signed 32-bit seconds since 1970 run out in January 2038, so this valid day has no long date
    // and gives 0, like an invalid one.
    EXPECT_EQ(DATE_ToLong(&far), 0);

    tagSS_DATE a{1, 1, 2024}, b{2, 1, 2024};
    // The result is the first date minus the second, so an earlier first date is negative.
    EXPECT_EQ(DATE_SubtractDates(&a, &b), -1);
    tagSS_DATE beforeDst{30, 3, 2024}, afterDst{1, 4, 2024};
    // Where summer time starts on 31 March 2024 these two days last only 47 hours. Dividing
    // elapsed seconds by 86400 would give 1.
    EXPECT_EQ(DATE_SubtractDates(&afterDst, &beforeDst), 2);
    tagSS_DATE add{28, 2, 2024};
    // 2024 is a leap year, so two days after 28 February is 1 March. Going back 366 days crosses
    // 29 February again and lands on 1 March 2023.
    EXPECT_EQ(DATE_AddDays(&add, 2), 1);
    EXPECT_EQ(add.day, 1);
    EXPECT_EQ(add.month, 3);
    EXPECT_EQ(DATE_AddDays(&add, -366), 1);
    EXPECT_EQ(add.day, 1);
    EXPECT_EQ(add.month, 3);
    EXPECT_EQ(add.year, 2023);
    tagSS_DATE invalid{31, 4, 2024};
    // An invalid date is refused and left as it was.
    EXPECT_EQ(DATE_AddDays(&invalid, 1), 0);
    EXPECT_EQ(invalid.day, 31);

    tagSS_DATE thursday{4, 1, 2024};
    EXPECT_EQ(DATE_GetWeekDay(&thursday), 4);
    tagSS_DATE first{};
    DATE_GetFirstThursday(&first, 2021);
    // 1 January 2021 was a Friday, so the first Thursday is the 7th; in 2026 the year itself
    // starts on a Thursday.
    EXPECT_EQ(first.day, 7);
    DATE_GetFirstThursday(&first, 2026);
    EXPECT_EQ(first.day, 1);
}

TEST_F(DateTest, LongDatesAsTexts) {
    tagSS_DATE d{5, 3, 2024};
    const int32_t l = DATE_ToLong(&d);
    ASSERT_NE(l, 0);
    char text[kDateTextMax] = "old";
    EXPECT_STREQ(DATE_LongToString(l, text), "05/03/24");
    // Any time of the day is the same day.
    EXPECT_STREQ(DATE_LongToString(l + 86399, text), "05/03/24");

    DATE_STRUCT s = kNoDate;
    // One call both fills the record and writes the text, so both are checked.
    EXPECT_STREQ(s.FromLongToYMDString(l, text), "20240305");
    EXPECT_EQ(s.year, 2024);
    EXPECT_EQ(s.month, 3);
    EXPECT_EQ(s.day, 5);
    EXPECT_EQ(s.ToLong(), l);
    // The long date 0 is a day of 1970: the record takes it, but it is no valid date, so its
    // texts and its long date are empty.
    std::strcpy(text, "old");
    EXPECT_STREQ(s.FromLongToYMDString(0, text), "");
    EXPECT_EQ(s.year, 1970);
    EXPECT_EQ(s.month, 1);
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.ToLong(), 0);
    EXPECT_STREQ(s.ToString(text), "");
}

TEST_F(DateTest, WeekNumbers) {
    // Weeks are counted within the date's own year. 1 January 2021 comes before the Monday of week
    // 1 and gives 0, and 31 December 2024, 365 days after the Monday of week 1, gives 365 / 7 + 1
    // = 53 rather than week 1 of 2025.
    struct {
        tagSS_DATE date;
        int week;
    } cases[] = {
        {{4, 1, 2024}, 1},    {{7, 1, 2024}, 1}, {{8, 1, 2024}, 2},    {{1, 1, 2021}, 0},
        {{31, 12, 2024}, 53}, {{1, 1, 2024}, 1}, {{28, 12, 2020}, 53}, {{15, 7, 2026}, 29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DATE_ToWeek(&c.date), c.week)
            << c.date.day << "/" << c.date.month << "/" << c.date.year;

    // A Monday that falls in the previous year is replaced by 1 January, as for week 1 of 2025.
    // Week 10 of 2024 is 63 days after 1 January, so 4 March.
    struct {
        int year, week;
        tagSS_DATE monday;
    } mondays[] = {
        {2024, 1, {1, 1, 2024}},  {2025, 1, {1, 1, 2025}},    {2021, 1, {4, 1, 2021}},
        {2024, 10, {4, 3, 2024}}, {2026, 53, {28, 12, 2026}},
    };
    for (const auto& c : mondays) {
        tagSS_DATE d{};
        DATE_FromWeek(&d, c.year, c.week);
        EXPECT_EQ(d.day, c.monday.day) << c.year << "-" << c.week;
        EXPECT_EQ(d.month, c.monday.month) << c.year << "-" << c.week;
        EXPECT_EQ(d.year, c.monday.year) << c.year << "-" << c.week;
    }
}

TEST_F(DateTest, ShortDateTexts) {
    tagSS_DATE d{5, 3, 2024};
    char text[kDateTextMax];
    EXPECT_STREQ(DATE_ToString(&d, text), "05/03/24");
    SetIntl("sDate", ".");
    EXPECT_STREQ(DATE_ToString(&d, text), "05.03.24");
    SetIntl("sShortDate", "M/d/yyyy");
    SetIntl("sDate", "-");
    // The pattern gives only the order of the parts. The separator comes from sDate, and the year
    // keeps two digits even for yyyy.
    EXPECT_STREQ(DATE_ToString(&d, text), "03-05-24");
    SetIntl("sShortDate", "yyyy-MM-dd");
    EXPECT_STREQ(DATE_ToString(&d, text), "24-03-05");
    SetIntl("sShortDate", nullptr);
    SetIntl("sDate", nullptr);
    EXPECT_STREQ(DATE_ToString(&d, text), "05/03/24"); // the defaults
    tagSS_DATE huge{2000000000, -2000000000, 2000000000};
    DATE_ToString(&huge, text); // cut to the buffer, never past it
    // A length below the buffer size also proves that the NUL was written inside it.
    EXPECT_LT(std::strlen(text), size_t(kDateTextMax));

    // DATE_STRUCT lists year, month, day, while tagSS_DATE lists day, month, year; swapped braces
    // would still compile.
    DATE_STRUCT s{2024, 3, 5};
    EXPECT_STREQ(s.ToYMDString(text), "20240305");
    EXPECT_STREQ(kNoDate.ToYMDString(text), "");
    EXPECT_STREQ(kNoDate.ToString(text), "");
}

// ---------------------------------------------------------------------------------------

TEST_F(DateTest, PlannedDateDays) {
    PLANDATE p{};
    p.SetComment("pose cuisine");
    EXPECT_EQ(p.SetDay({2024, 3, 5}), 1);
    EXPECT_EQ(p.kind, PLANDATE::kDay);
    EXPECT_EQ(p.start.day, 5);
    // A single day is stored as a period that starts and ends on it.
    EXPECT_EQ(p.end.day, 5);
    EXPECT_EQ(p.SetDay({1980, 3, 5}), 0);
    // The refused day changes nothing, so the earlier date is still there.
    EXPECT_EQ(p.start.year, 2024);
    DATE_STRUCT day;
    EXPECT_EQ(p.GetDay(&day), 1);
    EXPECT_EQ(day.day, 5);
    char text[32];
    EXPECT_STREQ(p.ToText(text, sizeof text), "05/03/24");
    EXPECT_STREQ(p.ToText(text, 3), "05");
    // Clear zeroes the kind and the dates but leaves the comment.
    p.Clear();
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.start.year, 0);
    EXPECT_STREQ(p.comment, "pose cuisine");
    // Asking a cleared record for its day fails and hands back the 1901 date.
    EXPECT_EQ(p.GetDay(&day), 0);
    EXPECT_EQ(day.year, 1901);
    EXPECT_STREQ(p.ToText(text, sizeof text), "");
}

TEST_F(DateTest, PlannedDateWeeks) {
    PLANDATE p{};
    struct {
        int week, year, result;
        DATE_STRUCT start, end;
        const char* text;
    } cases[] = {
        {10, 2024, 1, {2024, 3, 4}, {2024, 3, 10}, "2024-10"},
        {1, 25, 1, {2025, 1, 1}, {2025, 1, 7}, "2025-1"},       // year below 100: from 2000
        {53, 2026, 1, {2026, 12, 28}, {2027, 1, 3}, "2026-53"}, // 2026 has 53 weeks
        {1, 2021, 1, {2021, 1, 4}, {2021, 1, 10}, "2021-1"},
        {54, 2026, 0, {}, {}, nullptr},
        {0, 2024, 0, {}, {}, nullptr},
        {5, -1, 0, {}, {}, nullptr},
        {5, 1975, 0, {}, {}, nullptr}, // the Monday is no valid date
    };
    for (const auto& c : cases) {
        // The copy serves to prove that a refused week leaves the record identical, byte for byte.
        PLANDATE before = p;
        EXPECT_EQ(p.SetWeek(c.week, c.year), c.result) << c.week << "/" << c.year;
        if (!c.result) {
            EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
            continue;
        }
        EXPECT_EQ(p.kind, PLANDATE::kWeek);
        // Two dates are equal when neither is before the other.
        EXPECT_FALSE(p.start.IsBefore(c.start) || c.start.IsBefore(p.start));
        EXPECT_FALSE(p.end.IsBefore(c.end) || c.end.IsBefore(p.end));
        char text[16];
        EXPECT_STREQ(p.ToText(text, sizeof text), c.text);
    }
    int32_t week, year;
    // The cases share one record, so this reads the last accepted one, week 1 of 2021.
    p.GetWeek(&week, &year);
    EXPECT_EQ(week, 1);
    EXPECT_EQ(year, 2021);
    PLANDATE empty{};
    empty.GetWeek(&week, &year);
    // A record that holds no week answers week 1 of year 0.
    EXPECT_EQ(week, 1);
    EXPECT_EQ(year, 0);
}

TEST_F(DateTest, PlannedDatePeriods) {
    PLANDATE p{};
    DATE_STRUCT a{2024, 3, 5}, b{2024, 3, 12}, bad{2024, 2, 30};
    // A null end means that this end is left as it is, so a period can be set in two steps.
    EXPECT_EQ(p.SetPeriod(&a, nullptr), 1);
    EXPECT_EQ(p.kind, PLANDATE::kPeriod);
    char text[32];
    EXPECT_STREQ(p.ToText(text, sizeof text), "05/03/24 "); // the end is not a date yet
    EXPECT_EQ(p.SetPeriod(nullptr, &b), 1);
    EXPECT_STREQ(p.ToText(text, sizeof text), "05/03/24 12/03/24");
    // One invalid end refuses the whole call: the start stays on the 5th although the 12th was
    // valid.
    EXPECT_EQ(p.SetPeriod(&b, &bad), 0);
    EXPECT_EQ(p.start.day, 5);
    DATE_STRUCT s, e;
    p.GetPeriod(&s, &e);
    EXPECT_EQ(s.day, 5);
    EXPECT_EQ(e.day, 12);
    // SetPeriod would refuse this date, so it is written straight into the field.
    p.end = bad;
    p.GetPeriod(&s, &e);
    EXPECT_EQ(e.year, 1901);
    p.Validate();
    EXPECT_EQ(p.kind, 0);
    // Validate drops the kind and sets the start to 1901, unlike Clear, which leaves a year of 0.
    EXPECT_EQ(p.start.year, 1901);

    std::string longComment(50, 'c');
    p.SetComment(longComment.c_str());
    // A longer comment is cut to 31 characters.
    EXPECT_EQ(std::strlen(p.comment), 31u);
}

} // namespace
