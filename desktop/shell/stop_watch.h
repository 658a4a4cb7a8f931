// A millisecond stopwatch on the multimedia timer. No code of the program makes one; it is
// kept with the program for timing its work by hand.
#pragma once

#include <QString>

#include <cstdint>

namespace dovrelia {

class CStopWatch {
  public:
    // Reads the timer's range, asks for a 1 ms resolution and starts the watch.
    CStopWatch();
    // Gives the 1 ms resolution back.
    ~CStopWatch();
    CStopWatch(const CStopWatch&) = delete;
    CStopWatch& operator=(const CStopWatch&) = delete;

    // The smallest and largest timer period, milliseconds.
    int32_t MinimumResolution() const { return minimumResolution_; }
    int32_t MaximumResolution() const { return maximumResolution_; }

    // Starts from the next change of the millisecond time, so that the start lies on a
    // millisecond's edge.
    void Reset();
    // Milliseconds since the start.
    int32_t Elapsed() const;
    // The elapsed whole seconds as the time of day "HH:MM:SS" (back to 00:00:00 after 24
    // hours), with "." and the remaining milliseconds as three digits when showDecimal.
    QString FormatHMS(bool showDecimal) const;

  private:
    int32_t minimumResolution_ = 0;
    int32_t maximumResolution_ = 0;
    bool periodSet_ = false;
    uint32_t start_ = 0;
};

} // namespace dovrelia
