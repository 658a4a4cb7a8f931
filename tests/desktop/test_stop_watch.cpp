// The stopwatch on the multimedia timer, run on the platform's fake clock.
#include "desktop/shell/stop_watch.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/multimedia_timer.h"

#include <gtest/gtest.h>

namespace {

// The tests build a watch, move the fake clock by hand and compare what the watch reports with the
// milliseconds added. SetUp gives every test the same starting time and tick count. The fake clock
// is set through free functions and not held by the fixture, so TearDown must clear it before the
// next test runs.
class StopWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetFakeClock(1700000000000);
        platform::SetFakeTickCount(5000);
    }
    void TearDown() override { platform::ClearFakeClock(); }
};

TEST_F(StopWatchTest, StartsOnTheNextMillisecondAndCountsFromThere) {
    dovrelia::CStopWatch watch;
    // Reset waited for the time to change: the start is the millisecond after 5000.
    EXPECT_EQ(timeGetTime(), 5001u);
    EXPECT_EQ(watch.Elapsed(), 0);
    platform::AdvanceFakeClock(250);
    EXPECT_EQ(watch.Elapsed(), 250);
    watch.Reset();
    EXPECT_EQ(watch.Elapsed(), 0);
    platform::AdvanceFakeClock(7);
    EXPECT_EQ(watch.Elapsed(), 7);
}

TEST_F(StopWatchTest, CountsAcrossTheWrapOfTheMillisecondTime) {
    // The count stands 16 below 2^32. The watch starts at 0xFFFFFFF1, and 100 ms later the count
    // has wrapped to 0x55; only a difference taken modulo 2^32 still gives 100.
    platform::SetFakeTickCount(0xFFFFFFF0u);
    dovrelia::CStopWatch watch;
    platform::AdvanceFakeClock(100);
    EXPECT_EQ(watch.Elapsed(), 100);
}

TEST_F(StopWatchTest, FormatsTheElapsedTimeAsATimeOfDay) {
    // Whole days drop out and parts of a second are cut, not rounded: 90061001 is 86400000 +
    // 3661001, hence 01:01:01.001.
    struct Case {
        int64_t elapsed;
        const char* plain;
        const char* decimal;
    } cases[] = {
        {0, "00:00:00", "00:00:00.000"},        {999, "00:00:00", "00:00:00.999"},
        {61001, "00:01:01", "00:01:01.001"},    {3599999, "00:59:59", "00:59:59.999"},
        {86399000, "23:59:59", "23:59:59.000"}, {86400000, "00:00:00", "00:00:00.000"},
        {90061001, "01:01:01", "01:01:01.001"},
    };
    for (const Case& c : cases) {
        dovrelia::CStopWatch watch;
        platform::AdvanceFakeClock(c.elapsed);
        EXPECT_EQ(watch.FormatHMS(false), QLatin1String(c.plain)) << c.elapsed;
        EXPECT_EQ(watch.FormatHMS(true), QLatin1String(c.decimal)) << c.elapsed;
    }
}

TEST_F(StopWatchTest, HoldsTheOneMillisecondPeriodWhileItLives) {
    // Counts are compared with this starting value, so requests already held elsewhere do not
    // matter.
    const int before = platform::TimerPeriodRequests(1);
    {
        dovrelia::CStopWatch watch;
        EXPECT_EQ(watch.MinimumResolution(), 1);
        EXPECT_EQ(watch.MaximumResolution(), 1000000);
        EXPECT_EQ(platform::TimerPeriodRequests(1), before + 1);
        dovrelia::CStopWatch second;
        EXPECT_EQ(platform::TimerPeriodRequests(1), before + 2);
    }
    EXPECT_EQ(platform::TimerPeriodRequests(1), before);
}

} // namespace
