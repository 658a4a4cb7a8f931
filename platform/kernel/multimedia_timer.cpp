/*
 * Counts the timer periods in force, one count per period under one mutex; a begin adds one and
 * the matching end takes it away, so nested requests of one period are kept apart from those of
 * another.
 */
#include "platform/kernel/multimedia_timer.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
std::map<UINT, int> g_periods; // period -> requests in force

} // namespace

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size != sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = platform::kTimerPeriodMin;
    caps->wPeriodMax = platform::kTimerPeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
    if (period < platform::kTimerPeriodMin || period > platform::kTimerPeriodMax)
        return TIMERR_NOCANDO;
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_periods[period];
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_periods.find(period);
    if (it == g_periods.end()) return TIMERR_NOCANDO;
    // The entry goes with its last request, so a further end of that period finds none and is
    // refused.
    if (--it->second == 0) g_periods.erase(it);
    return TIMERR_NOERROR;
}

namespace platform {

int TimerPeriodRequests(UINT period) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_periods.find(period);
    return it == g_periods.end() ? 0 : it->second;
}

} // namespace platform
