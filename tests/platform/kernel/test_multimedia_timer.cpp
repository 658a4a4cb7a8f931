/*
 * Checks the periods the timer functions accept and how requests for a period are counted. The
 * second test drives one table of begin and end calls and reads the request count after each step.
 */
#include "platform/kernel/multimedia_timer.h"

#include <gtest/gtest.h>

namespace {

TEST(MultimediaTimer, CapsGiveTheRangeOfPeriods) {
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(caps.wPeriodMax, 1000000u);
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_NOCANDO);
    // A size one byte short of the structure is refused, as a null pointer is.
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps - 1), TIMERR_NOCANDO);
}

TEST(MultimediaTimer, EachBeginIsMatchedByAnEndOfTheSamePeriod) {
    constexpr UINT kPeriod = 17; // a period no other test asks for
    // The rows run in order and build on each other: the count goes 0, 1, 2, 2, 1, 0 and then
    // stays 0, because a refused call changes nothing.
    struct Step {
        enum { Begin, End } call;
        UINT period;
        MMRESULT result;
        int requestsAfter; // of kPeriod
    } steps[] = {
        {Step::End, kPeriod, TIMERR_NOCANDO, 0}, // nothing to end
        {Step::Begin, kPeriod, TIMERR_NOERROR, 1},
        {Step::Begin, kPeriod, TIMERR_NOERROR, 2},
        {Step::End, kPeriod + 1, TIMERR_NOCANDO, 2}, // another period
        {Step::End, kPeriod, TIMERR_NOERROR, 1},
        {Step::End, kPeriod, TIMERR_NOERROR, 0},
        {Step::End, kPeriod, TIMERR_NOCANDO, 0},
        {Step::Begin, 0, TIMERR_NOCANDO, 0}, // outside the caps
        {Step::Begin, 1000001, TIMERR_NOCANDO, 0},
    };
    int i = 0;
    for (const Step& s : steps) {
        const MMRESULT r =
            s.call == Step::Begin ? timeBeginPeriod(s.period) : timeEndPeriod(s.period);
        EXPECT_EQ(r, s.result) << "step " << i;
        EXPECT_EQ(platform::TimerPeriodRequests(kPeriod), s.requestsAfter) << "step " << i;
        ++i;
    }
}

} // namespace
