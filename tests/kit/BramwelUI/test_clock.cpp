// The kit clock: delays and timers on kit time, a manual clock that moves it (and Qt's
// animations) only when told, and what happens to delays when the manual clock goes.
#include "kit/BramwelUI/Clock.h"

#include <QApplication>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>
#include <memory>

using namespace BramwelUI;

// Delays run by due time, and those due at the same moment in the order they were set: b and d
// both fall at 100 and b comes first.
TEST(ManualClock, DelaysRunWhenDueInTheirOrder)
{
    ManualClock clock;
    QObject context;
    QStringList ran;
    const qint64 start = Clock::nowMs();
    Clock::after(100, &context, [&] { ran << QStringLiteral("b@100"); });
    Clock::after(40, &context, [&] {
        ran << QStringLiteral("a@40");
        // A delay set from a delay counts from that moment.
        Clock::after(40, &context, [&] { ran << QStringLiteral("c@80"); });
    });
    Clock::after(100, &context, [&] { ran << QStringLiteral("d@100"); });
    // c does not count yet: it is set only when a runs.
    EXPECT_EQ(clock.pendingDelays(), 3);
    clock.advance(39);
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(1);
    EXPECT_EQ(ran, QStringList{QStringLiteral("a@40")});
    // One step from 40 to 99 passes 80. c is due at 40 + 40 because its count starts when a ran,
    // not where the step ends.
    clock.advance(59);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a@40"), QStringLiteral("c@80")}));
    clock.advance(1);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a@40"), QStringLiteral("c@80"), QStringLiteral("b@100"),
                                QStringLiteral("d@100")}));
    EXPECT_EQ(Clock::nowMs() - start, 100);
    EXPECT_EQ(clock.pendingDelays(), 0);
}

TEST(ManualClock, ADelayWhoseContextIsGoneNeverRuns)
{
    ManualClock clock;
    int ran = 0;
    auto context = std::make_unique<QObject>();
    Clock::after(10, context.get(), [&] { ++ran; });
    Clock::after(10, nullptr, [&] { ++ran; });  // no context: ignored
    context.reset();
    // Neither delay is left: destroying the context dropped the first, and the second was ignored
    // when set.
    EXPECT_EQ(clock.pendingDelays(), 0);
    clock.advance(50);
    EXPECT_EQ(ran, 0);
}

TEST(ManualClock, TimersRepeatStopAndRestart)
{
    ManualClock clock;
    ClockTimer repeating;
    int ticks = 0;
    QObject::connect(&repeating, &ClockTimer::timeout, [&] { ++ticks; });
    repeating.start(30);
    EXPECT_TRUE(repeating.isActive());
    // Ticks fall at 30, 60 and 90; the 5 ms left over give none.
    clock.advance(95);
    EXPECT_EQ(ticks, 3);
    repeating.stop();
    EXPECT_FALSE(repeating.isActive());
    clock.advance(100);
    EXPECT_EQ(ticks, 3);

    ClockTimer once;
    once.setSingleShot(true);
    int fired = 0;
    QObject::connect(&once, &ClockTimer::timeout, [&] { ++fired; });
    once.start(50);
    clock.advance(40);
    // Due at 50 until now, it moves to 40 + 50 = 90, so nothing has fired at 80 and the timer
    // fires at 90.
    once.start(50);  // restarted: counts again from now
    clock.advance(40);
    EXPECT_EQ(fired, 0);
    clock.advance(10);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once.isActive());
    clock.advance(200);
    EXPECT_EQ(fired, 1);
}

TEST(ManualClock, DrivesQtAnimations)
{
    ManualClock clock;
    QVariantAnimation a;
    a.setStartValue(0.0);
    a.setEndValue(100.0);
    a.setDuration(200);
    a.start();
    clock.advance(16);  // the animation starts at the next frame
    const double early = a.currentValue().toDouble();
    // 16 + 96 = 112 ms of 200, so the value is still on its way; the next 200 ms go past the end.
    clock.advance(96);
    const double middle = a.currentValue().toDouble();
    EXPECT_GT(middle, early);
    EXPECT_LT(middle, 100.0);
    EXPECT_EQ(a.state(), QAbstractAnimation::Running);
    clock.advance(200);
    EXPECT_EQ(a.state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(a.currentValue().toDouble(), 100.0);
}

// The inner scope destroys the manual clock with 10 of the 20 ms left. The delay must outlive it
// and run once qWaitFor() turns the real event loop.
TEST(ManualClock, WhatIsLeftGoesBackOnRealTime)
{
    QObject context;
    bool ran = false;
    {
        ManualClock clock;
        Clock::after(20, &context, [&] { ran = true; });
        clock.advance(10);
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 30000));
}

// qWaitFor() processes events until the condition holds, so the 30 s is only a ceiling for a slow
// machine, not a time spent.
TEST(Clock, RealTimeDelaysAndTimersRun)
{
    QObject context;
    bool ran = false;
    Clock::after(1, &context, [&] { ran = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 30000));
    ClockTimer t;
    t.setSingleShot(true);
    int fired = 0;
    QObject::connect(&t, &ClockTimer::timeout, [&] { ++fired; });
    t.start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 30000));
    EXPECT_FALSE(t.isActive());
}
