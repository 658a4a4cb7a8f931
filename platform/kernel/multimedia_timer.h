// The multimedia timer's resolution calls. The time itself is timeGetTime (clock.h), on the
// same clock as GetTickCount, fake clock included. Linux reads a millisecond clock at any
// moment, so a period asked for changes no timing here; the calls keep the Windows contract
// (the range of periods, each timeBeginPeriod matched by a timeEndPeriod of the same period)
// and record the periods in force, which tests can look at.
#pragma once

#include "platform/kernel/types.h"

using MMRESULT = UINT;

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97; // TIMERR_BASE + 1

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

// The smallest and largest period, milliseconds. TIMERR_NOCANDO for a null record or a size
// other than the record's.
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
// Asks for a timer resolution of `period` ms; TIMERR_NOCANDO outside the range of the caps.
MMRESULT timeBeginPeriod(UINT period);
// Gives back one request of that period; TIMERR_NOCANDO when none is in force.
MMRESULT timeEndPeriod(UINT period);

namespace platform {

constexpr UINT kTimerPeriodMin = 1;
constexpr UINT kTimerPeriodMax = 1000000;

// How many requests of that period are in force (tests).
int TimerPeriodRequests(UINT period);

} // namespace platform
