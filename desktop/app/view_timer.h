// The one-shot timers of the views: started (again) by each quick render, firing once after
// their interval. In the program each is a QTimer; tests install a manual clock whose timers
// fire only when the test moves its time on, so that no test waits for real time.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace dovrelia {

class ViewTimer {
  public:
    virtual ~ViewTimer() = default;
    // Milliseconds from Start to the timeout.
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    // Starts the full interval again, whether the timer was pending or idle.
    virtual void Start() = 0;
    // Back to idle; a pending timeout is dropped.
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    // Called once per timeout; the timer is idle again when it runs, so it may start it anew.
    void OnTimeout(std::function<void()> handler) { handler_ = std::move(handler); }

  protected:
    void Fire() {
        if (handler_) handler_();
    }

  private:
    std::function<void()> handler_;
};

// A new timer: a QTimer-based one, or one of the installed manual clock.
std::unique_ptr<ViewTimer> MakeViewTimer();

// A virtual clock for tests. While installed (from construction to destruction; the clock it
// replaced comes back after it), MakeViewTimer makes timers on it; Advance moves its time on and
// fires, in the order of their due times, the timers due by then (a timer started by a timeout
// counts from the time it fired at).
class ManualTimerClock {
  public:
    ManualTimerClock();
    ~ManualTimerClock();
    ManualTimerClock(const ManualTimerClock&) = delete;
    ManualTimerClock& operator=(const ManualTimerClock&) = delete;

    int64_t Now() const { return now_; }
    void Advance(int64_t milliseconds);

  private:
    friend class ManualViewTimer;
    struct Entry {
        class ManualViewTimer* timer;
        int64_t due;
        uint64_t order; // start order breaks ties of equal due times
    };
    std::vector<Entry> pending_;
    std::vector<class ManualViewTimer*> timers_; // every live timer made on this clock
    ManualTimerClock* previous_;                 // the clock installed before this one
    int64_t now_ = 0;
    uint64_t starts_ = 0;
};

} // namespace dovrelia
