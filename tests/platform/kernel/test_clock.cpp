/*
 * Checks conversions between calendar fields, 100 ns ticks and Unix seconds, the shift between
 * local time and UTC, and a fake clock that can stand in for the real one. Expected values are
 * fixed instants, the C library's answers, or the starting value after a trip there and back. Zone
 * and fake clock belong to the whole process, so every test runs on a fixture that resets both.
 * The last two tests also read the real clock.
 */
#include "platform/kernel/clock.h"
#include "platform/kernel/filetime.h"
#include "platform/kernel/last_error.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Stores the fields unchecked, so the refusal test can build dates such as 2024-13-01. wDayOfWeek
// stays 0 whatever the date, so conversions to ticks must not depend on it.
SYSTEMTIME St(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = WORD(y);
    st.wMonth = WORD(mo);
    st.wDay = WORD(d);
    st.wHour = WORD(h);
    st.wMinute = WORD(mi);
    st.wSecond = WORD(s);
    st.wMilliseconds = WORD(ms);
    return st;
}

// Leaves wDayOfWeek out: times built with St hold 0 there, converted ones the real day.
void ExpectFields(const SYSTEMTIME& st, int y, int mo, int d, int h, int mi, int s, int ms) {
    EXPECT_EQ(st.wYear, y);
    EXPECT_EQ(st.wMonth, mo);
    EXPECT_EQ(st.wDay, d);
    EXPECT_EQ(st.wHour, h);
    EXPECT_EQ(st.wMinute, mi);
    EXPECT_EQ(st.wSecond, s);
    EXPECT_EQ(st.wMilliseconds, ms);
}

// Every test leaves the process's clock and zone as it found them.
class Clock : public ::testing::Test {
  protected:
    // Runs even when a failed ASSERT ends the test early, so no zone or fake clock leaks into the
    // next test.
    void TearDown() override {
        platform::ClearFakeClock();
        platform::SetTimeZone(nullptr);
    }
};

// Ticks count 100 ns steps from 1601-01-01 UTC, hence 0 in the first row. A millisecond is 10,000
// ticks, so .789 adds 7,890,000. Converting back must restore the fields down to the millisecond.
TEST_F(Clock, SystemTimeToFileTimeKnownInstants) {
    struct Case {
        SYSTEMTIME st;
        int64_t ticks;
    } cases[] = {
        {St(1601, 1, 1), 0},
        {St(1970, 1, 1), platform::kFileTimeUnixEpoch},
        {St(2000, 2, 29, 12, 34, 56, 789), 125963012960000000LL + 7890000},
        {St(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.st.wYear);
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(platform::TicksFromFileTime(ft), c.ticks);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        ExpectFields(back, c.st.wYear, c.st.wMonth, c.st.wDay, c.st.wHour, c.st.wMinute,
                     c.st.wSecond, c.st.wMilliseconds);
    }
    SYSTEMTIME st{};
    FILETIME ft = platform::FileTimeFromTicks(0);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wDayOfWeek, 1); // 1601-01-01 was a Monday
    ft = platform::FileTimeFromTicks(125963012960000000LL);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wDayOfWeek, 2); // 2000-02-29 was a Tuesday
    // The largest FILETIME accepted lands in 30828.
    ft = platform::FileTimeFromTicks(INT64_MAX);
    // The range differs by direction: INT64_MAX ticks converts to a date in 30828, but the next
    // test expects 30828-01-01 to be refused as input.
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, 30828);
}

TEST_F(Clock, BadSystemTimesAndFileTimesAreRefused) {
    // One field is out of range per row. 1900 is no leap year, as it divides by 100 but not by
    // 400; hour 24, second 60 and millisecond 1000 are one past the top.
    SYSTEMTIME bad[] = {
        St(1600, 12, 31),      St(30828, 1, 1),          St(2023, 2, 29),
        St(1900, 2, 29),       St(2024, 0, 1),           St(2024, 13, 1),
        St(2024, 4, 31),       St(2024, 1, 0),           St(2024, 1, 1, 24),
        St(2024, 1, 1, 0, 60), St(2024, 1, 1, 0, 0, 60), St(2024, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& st : bad) {
        SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay);
        FILETIME ft{123, 456};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    SYSTEMTIME leap = St(2024, 2, 29);
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, &ft));
    EXPECT_FALSE(SystemTimeToFileTime(&leap, nullptr));

    // The low part comes first, so this is 0x8000000000000000 ticks: one above INT64_MAX, and
    // negative as a signed 64-bit number.
    FILETIME top{0, 0x80000000u}, out{};
    SYSTEMTIME st{};
    EXPECT_FALSE(FileTimeToSystemTime(&top, &st));
    EXPECT_FALSE(FileTimeToLocalFileTime(&top, &out));
    EXPECT_FALSE(LocalFileTimeToFileTime(&top, &out));
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
}

// Calendar fields agree with the C library's over leap years, century years and both eras.
TEST_F(Clock, FileTimeRoundTripsAgreeWithGmtime) {
    // Covers 1811 to 2191. The extra 3601 seconds move the time of day on by an hour and a second
    // per step, so the samples don't all fall at the same hour.
    for (int64_t unix = -5000000000LL; unix < 7000000000LL; unix += 86400LL * 37 + 3601) {
        // The nanoseconds count forward from the second even before 1970, so negative times must
        // also read 123 ms, not 877.
        FILETIME ft = platform::FileTimeFromUnix(unix, 123000000);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        struct tm tm {};
        ASSERT_TRUE(platform::GmTimeOf(unix, &tm));
        ASSERT_EQ(st.wYear, tm.tm_year + 1900) << unix;
        ASSERT_EQ(st.wMonth, tm.tm_mon + 1) << unix;
        ASSERT_EQ(st.wDay, tm.tm_mday) << unix;
        ASSERT_EQ(st.wDayOfWeek, tm.tm_wday) << unix;
        ASSERT_EQ(st.wHour, tm.tm_hour) << unix;
        ASSERT_EQ(st.wMinute, tm.tm_min) << unix;
        ASSERT_EQ(st.wSecond, tm.tm_sec) << unix;
        ASSERT_EQ(st.wMilliseconds, 123);
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        ASSERT_EQ(CompareFileTime(&ft, &back), 0) << unix;
    }
}

TEST_F(Clock, CompareFileTime) {
    // The low part is given first. b has the smaller low part but the larger high part; c's low
    // part would be -1, and so below a's, if read as signed.
    FILETIME a{5, 1}, b{4, 2}, c{0xFFFFFFFFu, 1}, d{5, 1};
    EXPECT_EQ(CompareFileTime(&a, &b), -1); // the high part decides
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &c), -1); // the low part is unsigned
    EXPECT_EQ(CompareFileTime(&a, &d), 0);
    EXPECT_EQ(CompareFileTime(nullptr, &a), -1);
    EXPECT_EQ(CompareFileTime(&a, nullptr), 1);
}

struct ZoneCase {
    const char* zone;
    int64_t utc;         // Unix seconds
    int64_t localOffset; // seconds east of UTC at that instant
};

TEST_F(Clock, LocalFileTimeFollowsSummerTime) {
    // In the POSIX rules the sign is reversed: CET-1 is one hour east of UTC. M3.5.0 and M10.5.0
    // are the last Sundays of March and October. The 1950 row falls on 1 June, so its 3600 needs
    // the zone's history, not today's rule.
    ZoneCase cases[] = {
        {"Europe/Paris", 1719828000, 7200},               // 2024-07-01: summer time
        {"Europe/Paris", 1705312800, 3600},               // 2024-01-15: winter time
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1719828000, 7200}, // the same as a rule
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1705312800, 3600},
        {"America/New_York", 1719828000, -4 * 3600},
        {"America/New_York", 1705312800, -5 * 3600},
        {"UTC", 1719828000, 0},
        {"Europe/Paris", -618105600, 3600}, // 1950: no summer time then
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.utc);
        ASSERT_TRUE(platform::SetTimeZone(c.zone));
        FILETIME utc = platform::FileTimeFromUnix(c.utc, 500000000), local{}, back{};
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        EXPECT_EQ(platform::TicksFromFileTime(local) - platform::TicksFromFileTime(utc),
                  c.localOffset * 10000000LL);
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(CompareFileTime(&utc, &back), 0);
    }
}

TEST_F(Clock, LocalTimesAtTheChangesOfSummerTime) {
    ASSERT_TRUE(platform::SetTimeZone("Europe/Paris"));
    // The changes fall at 1711846800 and 1729990800, both 01:00 UTC. The skipped 02:30 is taken at
    // the winter offset, giving 01:30 UTC. The repeated 02:30 occurs at 1729989000 and 1729992600;
    // the later is expected, so a local time cannot lead to the earlier one.
    struct Case {
        SYSTEMTIME local;
        int64_t utc;
    } cases[] = {
        {St(2024, 3, 31, 1, 59, 59), 1711846799}, // last second of winter time
        {St(2024, 3, 31, 3, 0, 0), 1711846800},   // first of summer time
        {St(2024, 3, 31, 2, 30, 0), 1711848600},  // skipped: read as 03:30 summer time
        {St(2024, 10, 27, 1, 30, 0), 1729985400}, // before the change
        {St(2024, 10, 27, 2, 30, 0), 1729992600}, // repeated: the second, winter time
        {St(2024, 10, 27, 3, 30, 0), 1729996200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local.wMonth << "-" << c.local.wDay << " "
                                        << c.local.wHour << ":" << c.local.wMinute);
        FILETIME local{}, utc{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.local, &local));
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
        EXPECT_EQ(platform::UnixFromFileTime(utc), c.utc);
    }
}

TEST_F(Clock, SetTimeZoneRefusesUnknownNames) {
    ASSERT_TRUE(platform::SetTimeZone("UTC"));
    // The list mixes an unknown city, paths that must not be taken for zone files, and an
    // abbreviation without the offset a POSIX rule needs.
    for (const char* zone : {"Nowhere/Atlantis", "../../etc/passwd", "/etc/passwd", "abc"}) {
        SCOPED_TRACE(zone);
        EXPECT_FALSE(platform::SetTimeZone(zone));
    }
    // Nothing changed: still UTC.
    struct tm tm {};
    ASSERT_TRUE(platform::LocalTimeOf(1719828000, &tm));
    EXPECT_EQ(tm.tm_hour, 10);
    EXPECT_TRUE(platform::SetTimeZone("<+03>-3"));
    ASSERT_TRUE(platform::LocalTimeOf(1719828000, &tm));
    EXPECT_EQ(tm.tm_hour, 13);
}

TEST_F(Clock, TmHelpers) {
    ASSERT_TRUE(platform::SetTimeZone("Europe/Paris"));
    struct tm tm {};
    ASSERT_TRUE(platform::LocalTimeOf(1719828000, &tm));
    EXPECT_EQ(tm.tm_hour, 12);
    EXPECT_EQ(tm.tm_isdst, 1);
    ASSERT_TRUE(platform::GmTimeOf(1719828000, &tm));
    EXPECT_EQ(tm.tm_hour, 10);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_mon, 6);

    struct tm local {};
    local.tm_year = 124;
    local.tm_mon = 0;
    local.tm_mday = 15;
    local.tm_hour = 11;
    // Minus one leaves the library to decide whether summer time applies; 11:00 in Paris in
    // January is 10:00 UTC.
    local.tm_isdst = -1;
    bool ok = false;
    EXPECT_EQ(platform::UnixOfLocalTime(local, &ok), 1705312800);
    EXPECT_TRUE(ok);
    // Fields are normalised: the 32nd of January is the 1st of February.
    local.tm_mday = 32;
    // From the 15th to the 32nd is 17 days, with no change of offset in between.
    EXPECT_EQ(platform::UnixOfLocalTime(local), 1705312800 + 17 * 86400);
}

TEST_F(Clock, FakeClockDrivesEveryTimeCall) {
    ASSERT_TRUE(platform::SetTimeZone("Europe/Paris"));
    platform::SetFakeClock(1719828000LL * 1000 + 250); // 2024-07-01 10:00:00.250 UTC, a Monday
    EXPECT_TRUE(platform::FakeClockInstalled());
    EXPECT_EQ(platform::UnixTimeNow(), 1719828000);
    EXPECT_EQ(platform::UnixMillisNow(), 1719828000250);

    SYSTEMTIME st{};
    GetSystemTime(&st);
    ExpectFields(st, 2024, 7, 1, 10, 0, 0, 250);
    EXPECT_EQ(st.wDayOfWeek, 1);
    GetLocalTime(&st);
    ExpectFields(st, 2024, 7, 1, 12, 0, 0, 250);
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    // 1719828000250 ms times 10,000 gives the ticks since 1970.
    EXPECT_EQ(platform::TicksFromFileTime(ft), platform::kFileTimeUnixEpoch + 17198280002500000LL);

    // Sleep moves the fake clock (at once) instead of waiting.
    DWORD before = GetTickCount();
    Sleep(1500);
    EXPECT_EQ(GetTickCount() - before, 1500u);
    EXPECT_EQ(platform::UnixMillisNow(), 1719828001750);
    platform::AdvanceFakeClock(60 * 60 * 1000);
    GetLocalTime(&st);
    ExpectFields(st, 2024, 7, 1, 13, 0, 1, 750);
    EXPECT_EQ(GetTickCount() - before, 1500u + 3600000u);
    platform::AdvanceFakeClock(-5000); // ignored: time does not run back
    EXPECT_EQ(platform::UnixMillisNow(), 1719831601750);

    // Setting the wall clock leaves the ticks alone.
    platform::SetFakeClock(0);
    // Unlike AdvanceFakeClock, SetFakeClock may move the wall time back, and running intervals
    // stay right.
    EXPECT_EQ(platform::UnixTimeNow(), 0);
    EXPECT_EQ(GetTickCount() - before, 1500u + 3600000u);
}

TEST_F(Clock, FakeTickCountWrapsAt32Bits) {
    // Must come first: without a fake clock, SetFakeTickCount does nothing.
    platform::SetFakeClock(0);
    platform::SetFakeTickCount(0xFFFFFF00u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
    // 0xFFFFFF00 + 0x200 is 0x100000100, of which 32 bits keep 0x100.
    Sleep(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);
    // Intervals computed in 32-bit unsigned arithmetic survive the wrap, as callers expect.
    EXPECT_EQ(GetTickCount() - 0xFFFFFF00u, 0x200u);
}

TEST_F(Clock, ClearingTheFakeClockBringsBackTheRealOne) {
    platform::SetFakeClock(1000);
    EXPECT_EQ(platform::UnixTimeNow(), 1);
    platform::ClearFakeClock();
    EXPECT_FALSE(platform::FakeClockInstalled());
    int64_t now = platform::UnixTimeNow();
    int64_t libc = int64_t(time(nullptr));
    EXPECT_LE(std::abs(now - libc), 2);
    platform::SetFakeTickCount(5); // no fake clock: no effect
    // Had these 100 seconds taken effect, they would far exceed the tolerance of 2.
    platform::AdvanceFakeClock(100000);
    EXPECT_LE(std::abs(platform::UnixTimeNow() - libc), 2);
}

// Sleep really waits here. There is no upper bound, since a busy machine may wake the process
// late.
TEST_F(Clock, RealTicksAndSleep) {
    DWORD before = GetTickCount();
    Sleep(20);
    DWORD elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 20u);
    SYSTEMTIME utc{}, local{};
    ASSERT_TRUE(platform::SetTimeZone("UTC"));
    GetSystemTime(&utc);
    GetLocalTime(&local);
    EXPECT_EQ(utc.wYear, local.wYear);
    EXPECT_GE(utc.wYear, 2024);
}

} // namespace
