// Dates and times with the clock and the time zone pinned: validity, short-date texts read
// and written in the user's order, week numbers against the planned week, and time texts.
#include "engine/base/plandate.h"
#include "engine/base/date.h"
#include "test_number_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Tests that need the current time call PinLocal first; the others depend only on the zone and the
// user's settings, which SetIntl changes in mid-test.
class DateTimeTest : public numtest::IntlTest {
  protected:
    // A fake clock at a local time of the pinned zone (Europe/Paris).
    static void PinLocal(int year, int month, int day, int hour, int minute, int second) {
        struct tm t {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        // Lets the zone's rules decide whether summer time applies on that day.
        t.tm_isdst = -1;
        bool ok = false;
        int64_t v = platform::UnixOfLocalTime(t, &ok);
        // In a helper this ASSERT leaves only the helper: the test goes on, with the clock not
        // pinned.
        ASSERT_TRUE(ok);
        // The clock counts milliseconds, the converted time seconds.
        platform::SetFakeClock(v * 1000);
    }
    static tagSS_DATE Parse(const char* text) {
        // No date holds -7, so a field the parser failed to set would show.
        tagSS_DATE d{-7, -7, -7};
        DATE_FromString(&d, text);
        return d;
    }
};

// Takes day, month, year in that order, and checks all three even when one is wrong; what names
// the case in the message.
void ExpectDate(const tagSS_DATE& d, int day, int month, int year, const char* what) {
    EXPECT_EQ(d.day, day) << what;
    EXPECT_EQ(d.month, month) << what;
    EXPECT_EQ(d.year, year) << what;
}

TEST_F(DateTimeTest, LeapDaysAndThe1980Limit) {
    // All three are real dates but 29 February 2023; 1980 is refused for its year alone.
    tagSS_DATE leap{29, 2, 2024}, notLeap{29, 2, 2023}, in1980{15, 6, 1980};
    EXPECT_EQ(DATE_IsValid(&leap), 1);
    EXPECT_EQ(DATE_IsValid(&notLeap), 0);
    EXPECT_EQ(DATE_IsValid(&in1980), 0);
    EXPECT_EQ(DATE_IsValid(nullptr), 0);
    // The zone does not change the answer, even on the day clocks change.
    ASSERT_TRUE(platform::SetTimeZone("America/Sao_Paulo"));
    // A check that went through local midnight could get another time back and refuse a good date.
    tagSS_DATE dstStart{4, 11, 2018}; // midnight did not exist there that day
    EXPECT_EQ(DATE_IsValid(&dstStart), 1);
    EXPECT_EQ(DATE_IsValid(&leap), 1);
    EXPECT_EQ(DATE_IsValid(&notLeap), 0);
}

TEST_F(DateTimeTest, TodayFromThePinnedClock) {
    // Half a minute before midnight on a leap day, so a slip in the zone or the month's length
    // would change the date.
    PinLocal(2024, 2, 29, 23, 59, 30);
    tagSS_DATE d{};
    DATE_GetCurrent(&d);
    ExpectDate(d, 29, 2, 2024, "today");
    DATE_STRUCT s{};
    s.GetCurrent();
    EXPECT_EQ(s.year, 2024);
    EXPECT_EQ(s.month, 2);
    EXPECT_EQ(s.day, 29);
    int32_t h = -1, m = -1, sec = -1;
    TIME_GetCurrent(&h, &m, &sec);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(m, 59);
    EXPECT_EQ(sec, 30);
    // The same instant is already 1 March in Tokyo.
    ASSERT_TRUE(platform::SetTimeZone("Asia/Tokyo"));
    DATE_GetCurrent(&d);
    ExpectDate(d, 1, 3, 2024, "Tokyo");
}

TEST_F(DateTimeTest, ShortDateTextsAreParsedInTheUsersOrder) {
    ExpectDate(Parse("5/3/24"), 5, 3, 2024, "5/3/24");
    // Two-digit years cover 1981 to 2080: 81 is the first read as 19xx and 80 the last read as
    // 20xx.
    ExpectDate(Parse("5/3/81"), 5, 3, 1981, "5/3/81");
    ExpectDate(Parse("5/3/80"), 5, 3, 2080, "5/3/80");
    // A month out of range becomes 1, and a missing year gives 1901.
    ExpectDate(Parse("31/13"), 31, 1, 1901, "31/13");
    // A written year 0 is 2000, unlike the missing one above; day and month 0 become 1.
    ExpectDate(Parse("0/0/0"), 1, 1, 2000, "zeros");
    ExpectDate(Parse(" 7 / 11 / 1999 "), 7, 11, 1999, "blanks");
    // The parser keeps a day the month does not have; DATE_IsValid is the one to refuse it.
    ExpectDate(Parse("30/2/2023"), 30, 2, 2023, "no calendar check");
    ExpectDate(Parse(""), 1, 1, 1901, "empty");
    ExpectDate(Parse("abc/x/y"), 1, 1, 2000, "letters read as 0");
    tagSS_DATE untouched{9, 9, 9};
    // Without a date to fill the call must simply return.
    DATE_FromString(nullptr, "1/1/24");
    DATE_FromString(&untouched, nullptr);
    ExpectDate(untouched, 1, 1, 1901, "null text gives the defaults");

    SetIntl("sShortDate", "M/d/yyyy");
    ExpectDate(Parse("3/5/24"), 5, 3, 2024, "month first");
    // The order comes from the pattern and the separator from sDate, so both are set together.
    SetIntl("sShortDate", "yyyy-MM-dd");
    SetIntl("sDate", "-");
    // With the year first, an empty text gives 2001 and not 1901.
    ExpectDate(Parse(""), 1, 1, 2001, "year first, empty");
    ExpectDate(Parse("2024-03-05"), 5, 3, 2024, "year first");
    // A field longer than 15 characters is cut, never read past.
    ExpectDate(Parse("2024-03-0000000000000000000000000000000005"), 1, 3, 2024, "long field");
}

TEST_F(DateTimeTest, TheTextADateWritesIsReadBack) {
    struct {
        const char* pattern;
        const char* separator;
    } settings[] = {
        {"dd/MM/yyyy", "/"}, {"M/d/yyyy", "/"}, {"yyyy-MM-dd", "-"}, {"dd.MM.yyyy", "."}};
    // 1981 and 2080 are the ends of the two-digit window, so they come back right even if the text
    // holds only two digits of the year.
    const tagSS_DATE dates[] = {{5, 3, 2024}, {31, 12, 1999}, {1, 1, 1981}, {29, 2, 2080}};
    for (const auto& s : settings) {
        SetIntl("sShortDate", s.pattern);
        SetIntl("sDate", s.separator);
        for (const auto& d : dates) {
            char text[kDateTextMax];
            DATE_ToString(&d, text);
            // Starts at zero, so a field that is not read back cannot pass by chance.
            tagSS_DATE back{};
            DATE_FromString(&back, text);
            ExpectDate(back, d.day, d.month, d.year, (std::string(s.pattern) + " " + text).c_str());
        }
    }
    // With no pattern set, the text is day, month and two-digit year around the user's separator.
    SetIntl("sShortDate", nullptr);
    SetIntl("sDate", ".");
    tagSS_DATE d{5, 3, 2024};
    char text[kDateTextMax];
    EXPECT_STREQ(DATE_ToString(&d, text), "05.03.24");
}

TEST_F(DateTimeTest, WeeksAndThePlannedWeekAgree) {
    // 1 January 2024 is a Monday, so the 4th is in week 1 and the 8th opens week 2.
    tagSS_DATE thursday{4, 1, 2024}, monday{8, 1, 2024};
    EXPECT_EQ(DATE_ToWeek(&thursday), 1);
    EXPECT_EQ(DATE_ToWeek(&monday), 2);

    // Every week a year's dates fall in can be planned, and the plan reads back the same week
    // and holds the date.
    for (int year = 2020; year <= 2032; ++year) {
        tagSS_DATE d{1, 1, year};
        do {
            int week = DATE_ToWeek(&d);
            // In a do loop, continue goes to the condition, which moves d to the next day. Turned
            // into a loop that steps at the end of its body, this would hang.
            if (week == 0) continue; // early January before the first week
            PLANDATE p{};
            // 28 December lies in the last week of its year, so its number tells whether the year
            // has 53 weeks. In 2024 it is in week 52.
            tagSS_DATE last{28, 12, year};
            // DATE_ToWeek still answers 53 for 31 December 2024, but SetWeek refuses that week.
            if (week == 53 && DATE_ToWeek(&last) != 53) {
                // The last days of a year of 52 weeks are week 1 of the next one.
                EXPECT_EQ(p.SetWeek(week, year), 0) << d.day << "/" << d.month << "/" << year;
                continue;
            }
            ASSERT_EQ(p.SetWeek(week, year), 1) << d.day << "/" << d.month << "/" << year;
            int32_t w = 0, y = 0;
            p.GetWeek(&w, &y);
            EXPECT_EQ(w, week) << d.day << "/" << d.month << "/" << year;
            EXPECT_EQ(y, year);
            DATE_STRUCT s;
            s.Set(d);
            // Not before the start and not after the end: the planned week holds the date, both
            // ends included.
            EXPECT_FALSE(s.IsBefore(p.start)) << d.day << "/" << d.month << "/" << year;
            EXPECT_FALSE(p.end.IsBefore(s)) << d.day << "/" << d.month << "/" << year;
            char text[16];
            EXPECT_EQ(std::string(p.ToText(text, sizeof text)),
                      std::to_string(year) + "-" + std::to_string(week));
        } while (DATE_AddDays(&d, 1) && d.year == year);
    }

    PLANDATE p{};
    // The week runs from Monday 28 December 2020 to Sunday 3 January 2021, so its end is in the
    // next year.
    EXPECT_EQ(p.SetWeek(53, 2020), 1); // 2020 has 53 weeks
    EXPECT_EQ(p.start.day, 28);
    EXPECT_EQ(p.start.month, 12);
    EXPECT_EQ(p.end.day, 3);
    EXPECT_EQ(p.end.year, 2021);
    // A refused SetWeek must leave the earlier plan as it was; the copy is compared after all the
    // refusals.
    PLANDATE before = p;
    EXPECT_EQ(p.SetWeek(53, 2024), 0) << "30 December 2024 starts week 1 of 2025";
    EXPECT_EQ(p.SetWeek(53, 2025), 0);
    EXPECT_EQ(p.SetWeek(54, 2024), 0);
    EXPECT_EQ(p.SetWeek(0, 2024), 0);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
}

TEST_F(DateTimeTest, WeeksOfTheYearsEnds) {
    // Week 0 is for January days before the first Monday-to-Sunday week that counts, as 1 to 3
    // January 2021. December days past week 52 get 53, whether the year has that week (2026) or
    // not (2024, 2025).
    struct {
        tagSS_DATE date;
        int week;
    } cases[] = {
        {{7, 1, 2024}, 1},    {{1, 1, 2021}, 0},    {{3, 1, 2021}, 0},    {{4, 1, 2021}, 1},
        {{31, 12, 2024}, 53}, {{29, 12, 2025}, 53}, {{31, 12, 2026}, 53}, {{1, 1, 2027}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DATE_ToWeek(&c.date), c.week)
            << c.date.day << "/" << c.date.month << "/" << c.date.year;
    tagSS_DATE d{};
    DATE_FromWeek(&d, 2024, 1);
    ExpectDate(d, 1, 1, 2024, "2024-1");
    // The Monday of that week is 30 December 2024, but the answer stays in the year asked for: 1
    // January.
    DATE_FromWeek(&d, 2025, 1);
    ExpectDate(d, 1, 1, 2025, "2025-1");
    // Here week 1 starts inside the year, so its Monday is given.
    DATE_FromWeek(&d, 2021, 1);
    ExpectDate(d, 4, 1, 2021, "2021-1");
}

TEST_F(DateTimeTest, DaysBetweenDatesAcrossSummerTime) {
    tagSS_DATE a{1, 1, 2024}, b{2, 1, 2024};
    // The first date minus the second, so an earlier first date gives a negative count.
    EXPECT_EQ(DATE_SubtractDates(&a, &b), -1);
    for (const char* zone : {"Europe/Paris", "America/New_York", "Australia/Sydney", "UTC"}) {
        ASSERT_TRUE(platform::SetTimeZone(zone));
        // In Paris the clocks go forward on 31 March, so the first span lasts 47 hours and
        // dividing by 24 would give 1 day. The autumn span takes in the changes of both Paris (27
        // October) and New York (3 November).
        tagSS_DATE before{30, 3, 2024}, after{1, 4, 2024}, autumnA{26, 10, 2024},
            autumnB{4, 11, 2024};
        EXPECT_EQ(DATE_SubtractDates(&after, &before), 2) << zone;
        EXPECT_EQ(DATE_SubtractDates(&before, &after), -2) << zone;
        EXPECT_EQ(DATE_SubtractDates(&autumnB, &autumnA), 9) << zone;
        tagSS_DATE add = before;
        // Adding days has to cross the change too: two days of 24 hours must not land on another
        // date.
        ASSERT_EQ(DATE_AddDays(&add, 2), 1);
        ExpectDate(add, 1, 4, 2024, zone);
    }
}

TEST_F(DateTimeTest, MillisecondsToHoursMinutesSeconds) {
    // Parts of a second are dropped: 59999 ms is 59 s. Hours do not wrap at 24: 90000000 ms is 25
    // h.
    struct {
        int32_t ms;
        int16_t h, m, s;
    } cases[] = {
        {3723000, 1, 2, 3},     {0, 0, 0, 0},         {59999, 0, 0, 59},
        {86399999, 23, 59, 59}, {90000000, 25, 0, 0},
    };
    for (const auto& c : cases) {
        int16_t h = -1, m = -1, s = -1;
        TIME_MilliSecToHms(c.ms, &h, &m, &s);
        EXPECT_EQ(h, c.h) << c.ms;
        EXPECT_EQ(m, c.m) << c.ms;
        EXPECT_EQ(s, c.s) << c.ms;
    }
    // Each output may be left out.
    TIME_MilliSecToHms(1000, nullptr, nullptr, nullptr);
}

TEST_F(DateTimeTest, TimeTextsInTheUsersLocale) {
    char text[kTimeTextMax];
    // After the buffer and its size come day, month, year, hour and minute. The answer is the
    // length without the closing zero.
    EXPECT_EQ(TIME_FormatLocal(text, sizeof text, 5, 3, 2024, 9, 7),
              int(std::strlen("mardi 5 mars 2024 09:07")));
    EXPECT_STREQ(text, "mardi 5 mars 2024 09:07");
    TIME_FormatLocal(text, sizeof text, 15, 8, 2026, 23, 59);
    EXPECT_STREQ(text, "samedi 15 août 2026 23:59");
    // An impossible date or hour gives 0, and the text is emptied so that the previous one does
    // not stay.
    EXPECT_EQ(TIME_FormatLocal(text, sizeof text, 30, 2, 2024, 9, 7), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(TIME_FormatLocal(text, sizeof text, 5, 3, 2024, 24, 0), 0);
    // A small buffer cuts the text and is no failure: 6 bytes hold 5 characters and the zero.
    EXPECT_EQ(TIME_FormatLocal(text, 6, 5, 3, 2024, 9, 7), 5);
    EXPECT_STREQ(text, "mardi");

    SetIntl("sLanguage", "enu");
    SetIntl("sLongDate", "dddd, MMMM dd, yyyy");
    // The seconds are left out together with the separator before them, and the AM/PM mark stays.
    SetIntl("sTimeFormat", "h:mm:ss tt");
    TIME_FormatLocal(text, sizeof text, 5, 3, 2024, 21, 7);
    EXPECT_STREQ(text, "Tuesday, March 05, 2024 9:07 PM");
    // A quoted literal before the seconds goes with them: " minutes " is missing from the result.
    SetIntl("sTimeFormat", "HH' heures 'mm' minutes 'ss");
    TIME_FormatLocal(text, sizeof text, 5, 3, 2024, 21, 7);
    EXPECT_STREQ(text, "Tuesday, March 05, 2024 21 heures 07");
    // Quoted letters are copied as they are, so the d of a word is not taken for a day; a doubled
    // quote gives one quote.
    SetIntl("sLongDate", "'le' d MMM yy ''x''.");
    SetIntl("sTimeFormat", "HH'h'mm");
    TIME_FormatLocal(text, sizeof text, 5, 3, 2024, 21, 7);
    EXPECT_STREQ(text, "le 5 Mar 24 'x'. 21h07");
}

TEST_F(DateTimeTest, TimeStringOfNowAndOfAGivenTime) {
    PinLocal(2024, 3, 5, 9, 7, 45);
    EXPECT_STREQ(TIME_GetString(nullptr), "mardi 5 mars 2024 09:07");
    // One day later in seconds, the unit TIME_GetString takes.
    int64_t t = platform::UnixTimeNow() + 86400;
    const char* text = TIME_GetString(&t);
    EXPECT_STREQ(text, "mercredi 6 mars 2024 09:07");
    // Called only for its effect on the buffer: text still points there, so a caller must copy the
    // result before the next call.
    TIME_GetString(nullptr);
    EXPECT_STREQ(text, "mardi 5 mars 2024 09:07"); // one shared buffer
    // Before the locale calendar starts: the C library's text.
    int64_t early = -15000000000LL; // 1494
    // The day and time depend on the zone, so only the form and the year are fixed. The expression
    // must match the whole text, so a line end, which the C library puts after such a text, would
    // fail.
    EXPECT_THAT(TIME_GetString(&early),
                ::testing::MatchesRegex("[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] "
                                        "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] 1494"));
    // A time the calendar cannot hold gives an empty text, never garbage.
    int64_t huge = INT64_MAX / 2;
    // The year would be above a hundred billion, more than the int in struct tm can hold.
    EXPECT_STREQ(TIME_GetString(&huge), "");
}

} // namespace
