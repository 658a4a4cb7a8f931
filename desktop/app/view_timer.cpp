/*
 * Provides the views' one-shot timers in two kinds: MakeViewTimer gives a QTimer-based one, or one
 * tied to the manual clock while such a clock is installed. A manual timer starts by adding an
 * entry to its clock's pending list, and Advance removes the due entries and fires them. Clock and
 * timer point at each other, so each destructor unhooks itself from the other side.
 */
#include "desktop/app/view_timer.h"

#include <QTimer>

#include <algorithm>

namespace dovrelia {

namespace {

ManualTimerClock* g_manualClock = nullptr;

class QtViewTimer : public ViewTimer {
  public:
    QtViewTimer() {
        timer_.setSingleShot(true);
        // The captured `this` stays valid because the connection ends with timer_, which is a
        // member.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
    }
    void SetInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
    int Interval() const override { return timer_.interval(); }
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

} // namespace

class ManualViewTimer : public ViewTimer {
  public:
    explicit ManualViewTimer(ManualTimerClock& clock) : clock_(&clock) {
        clock.timers_.push_back(this);
    }
    ~ManualViewTimer() override {
        Stop();
        if (clock_) std::erase(clock_->timers_, this);
    }
    void SetInterval(int milliseconds) override { interval_ = std::max(0, milliseconds); }
    int Interval() const override { return interval_; }
    void Start() override {
        // Dropping the old entry first keeps at most one per timer, so a restart replaces the due
        // time instead of adding a second timeout.
        Stop();
        if (clock_) clock_->pending_.push_back({this, clock_->now_ + interval_, clock_->starts_++});
    }
    void Stop() override {
        if (!clock_) return;
        auto& p = clock_->pending_;
        p.erase(
            std::remove_if(p.begin(), p.end(),
                           [this](const ManualTimerClock::Entry& e) { return e.timer == this; }),
            p.end());
    }
    bool IsActive() const override {
        if (!clock_) return false;
        const auto& p = clock_->pending_;
        return std::any_of(p.begin(), p.end(),
                           [this](const ManualTimerClock::Entry& e) { return e.timer == this; });
    }
    void Timeout() { Fire(); }
    void Detach() { clock_ = nullptr; }

  private:
    ManualTimerClock* clock_;
    int interval_ = 0;
};

std::unique_ptr<ViewTimer> MakeViewTimer() {
    if (g_manualClock) return std::make_unique<ManualViewTimer>(*g_manualClock);
    return std::make_unique<QtViewTimer>();
}

ManualTimerClock::ManualTimerClock() : previous_(g_manualClock) {
    g_manualClock = this;
}

ManualTimerClock::~ManualTimerClock() {
    // Timers that outlive their clock stay idle for good.
    pending_.clear();
    // Without this the surviving timers would reach into a destroyed clock from Start, Stop or
    // their destructor.
    for (ManualViewTimer* timer : timers_)
        timer->Detach();
    if (g_manualClock == this) g_manualClock = previous_;
}

void ManualTimerClock::Advance(int64_t milliseconds) {
    const int64_t target = now_ + std::max<int64_t>(0, milliseconds);
    for (;;) {
        auto next =
            std::min_element(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == pending_.end() || next->due > target) break;
        ManualViewTimer* timer = next->timer;
        now_ = next->due;
        // The entry goes before the handler runs, because the handler may start or stop timers and
        // so invalidate `next`. Each round searches afresh: from 0, Advance(100) fires a 40 ms
        // timer that restarts itself at 40 and 80, then leaves the time at 100.
        pending_.erase(next);
        timer->Timeout();
    }
    now_ = target;
}

} // namespace dovrelia
