#include "desktop/shell/stop_watch.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/multimedia_timer.h"

namespace dovrelia {

CStopWatch::CStopWatch() {
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) {
        minimumResolution_ = int32_t(caps.wPeriodMin);
        maximumResolution_ = int32_t(caps.wPeriodMax);
    }
    periodSet_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    Reset();
}

CStopWatch::~CStopWatch() {
    if (periodSet_) timeEndPeriod(1);
}

void CStopWatch::Reset() {
    const uint32_t now = timeGetTime();
    uint32_t next = now;
    // Sleep rather than spin: it waits a millisecond on the real clock and moves a fake
    // clock on, where spinning would never see a change.
    while ((next = timeGetTime()) == now)
        Sleep(1);
    start_ = next;
}

int32_t CStopWatch::Elapsed() const {
    return int32_t(timeGetTime() - start_);
}

QString CStopWatch::FormatHMS(bool showDecimal) const {
    const int64_t elapsed = Elapsed();
    const int64_t seconds = ((elapsed / 1000) % 86400 + 86400) % 86400;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (showDecimal)
        text += QStringLiteral(".%1").arg((elapsed % 1000 + 1000) % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace dovrelia
