// The views' one-shot timers: on the manual clock, in the order of their due times, restarted
// by each Start; and the QTimer one of the program.
#include "desktop/app/view_timer.h"

#include <QTest>

#include <gtest/gtest.h>

using dovrelia::MakeViewTimer;
using dovrelia::ManualTimerClock;

namespace {

// A ManualTimerClock puts itself in place for as long as it lives, and MakeViewTimer ties each new
// timer to the clock in place at that moment, or to a QTimer when there is none. A clock must
// therefore be created before its timers. Advance moves the time and runs the handlers that fall
// due on the way, each seeing its own due time in Now() and not the end of the step.
TEST(ManualViewTimers, FireOnceWhenTheirIntervalHasRunOut) {
    ManualTimerClock clock;
    auto pers = MakeViewTimer();
    auto elevation = MakeViewTimer();
    pers->SetInterval(2000);
    elevation->SetInterval(500);
    QStringList fired;
    pers->OnTimeout([&] { fired << QStringLiteral("pers %1").arg(clock.Now()); });
    elevation->OnTimeout([&] { fired << QStringLiteral("elevation %1").arg(clock.Now()); });

    EXPECT_FALSE(pers->IsActive());
    pers->Start();
    elevation->Start();
    EXPECT_TRUE(pers->IsActive());
    clock.Advance(499);
    EXPECT_TRUE(fired.isEmpty());
    clock.Advance(1);
    EXPECT_EQ(fired, QStringList{QStringLiteral("elevation 500")});
    EXPECT_FALSE(elevation->IsActive());

    // Starting again restarts the full interval.
    clock.Advance(1000);
    // The first start was due at 2000 and the time is now 1500, so the restart moves it to 3500.
    // Advancing by 1999 reaches 3499, past the old due time, and nothing may fire.
    pers->Start();
    clock.Advance(1999);
    EXPECT_EQ(fired.size(), 1);
    clock.Advance(10000);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("elevation 500"), QStringLiteral("pers 3500")}));
    EXPECT_EQ(clock.Now(), 13499);
    EXPECT_FALSE(pers->IsActive());
}

TEST(ManualViewTimers, StopDropsThePendingTimeoutAndAHandlerMayStartItsTimerAgain) {
    ManualTimerClock clock;
    auto timer = MakeViewTimer();
    timer->SetInterval(100);
    int count = 0;
    timer->OnTimeout([&] {
        EXPECT_FALSE(timer->IsActive()) << "idle when its handler runs";
        // The first two runs restart the timer and the third does not, which ends the chain at
        // three.
        if (++count < 3) timer->Start();
    });
    timer->Start();
    timer->Stop();
    clock.Advance(1000);
    EXPECT_EQ(count, 0);

    // Each restart from the handler counts from the time it fired at: 100, 200, 300.
    timer->Start();
    // The timer was started at 1000, so this step to 1250 must fire at 1100 and 1200 within one
    // call and leave 1300 pending.
    clock.Advance(250);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(timer->IsActive());
    clock.Advance(50);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(timer->IsActive());
}

TEST(ManualViewTimers, EqualDueTimesFireInStartOrder) {
    ManualTimerClock clock;
    QStringList fired;
    auto a = MakeViewTimer();
    auto b = MakeViewTimer();
    for (auto* t : {a.get(), b.get()})
        t->SetInterval(10);
    a->OnTimeout([&] { fired << QStringLiteral("a"); });
    b->OnTimeout([&] { fired << QStringLiteral("b"); });
    // Started in the opposite order to their creation, so the expected "b", "a" can come from the
    // start order alone.
    b->Start();
    a->Start();
    clock.Advance(10);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(ManualViewTimers, ATimerOutlivingItsClockStaysIdle) {
    std::unique_ptr<dovrelia::ViewTimer> timer;
    {
        ManualTimerClock clock;
        timer = MakeViewTimer();
        timer->SetInterval(10);
        timer->Start();
    }
    EXPECT_FALSE(timer->IsActive());
    // With its clock gone, Start does nothing: the timer does not move over to a QTimer.
    timer->Start();
    EXPECT_FALSE(timer->IsActive());
}

TEST(ManualViewTimers, EachTimerStaysOnTheClockItWasMadeOn) {
    ManualTimerClock outer;
    auto first = MakeViewTimer();
    int firstCount = 0, secondCount = 0;
    first->SetInterval(10);
    first->OnTimeout([&] { ++firstCount; });
    {
        ManualTimerClock inner;
        auto second = MakeViewTimer();
        second->SetInterval(10);
        second->OnTimeout([&] { ++secondCount; });
        // Started while the inner clock is in place, yet this timer still counts on the outer one,
        // so advancing the inner clock leaves it alone.
        first->Start();
        second->Start();
        inner.Advance(10);
        EXPECT_EQ(firstCount, 0);
        EXPECT_EQ(secondCount, 1);
    }
    outer.Advance(10);
    EXPECT_EQ(firstCount, 1);
    // The outer clock is back in place for new timers.
    auto third = MakeViewTimer();
    third->SetInterval(5);
    third->Start();
    EXPECT_TRUE(third->IsActive());
    outer.Advance(5);
    EXPECT_FALSE(third->IsActive());
}

TEST(QtViewTimer, FiresOnceFromTheEventLoop) {
    auto timer = MakeViewTimer(); // no manual clock installed: a QTimer
    // With a zero interval the timer is due as soon as the event loop runs, so the test needs no
    // real waiting.
    timer->SetInterval(0);
    EXPECT_EQ(timer->Interval(), 0);
    int count = 0;
    timer->OnTimeout([&] { ++count; });
    timer->Start();
    EXPECT_TRUE(timer->IsActive());
    EXPECT_EQ(count, 0) << "nothing fires before the event loop runs";
    EXPECT_TRUE(QTest::qWaitFor([&] { return count > 0; }));
    EXPECT_FALSE(timer->IsActive());
    // One more pass over the events would let a repeating timer fire again; the count must stay at
    // 1.
    QTest::qWait(0);
    EXPECT_EQ(count, 1);

    timer->Start();
    timer->Stop();
    // Stop came before any event was handled, so this pass must find no timeout left to deliver.
    QCoreApplication::processEvents();
    EXPECT_EQ(count, 1);
}

} // namespace
