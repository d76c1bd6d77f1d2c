/*
 * Gives delays, timers and Qt's animations one common time, which is a monotonic clock or, while a
 * ManualClock exists, a counter that moves only in advance(). g_manual makes the choice: when it
 * is null Clock::after uses a QTimer, otherwise a positive delay is queued until runDue() finds it
 * due. ClockTimer sits on Clock::after and asks for a new delay at each repeat.
 */
#include "kit/BramwelUI/Clock.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace BramwelUI {

namespace {

// Drives Qt's animations on manual time: the animation framework asks it for the elapsed
// time and steps when it advances.
class ManualDriver : public QAnimationDriver {
public:
    explicit ManualDriver(const qint64 *now) : now_(now) {}
    qint64 elapsed() const override { return *now_ - startedAt_; }

protected:
    void start() override
    {
        startedAt_ = *now_;
        QAnimationDriver::start();
    }

private:
    const qint64 *now_;
    qint64 startedAt_ = 0;
};

struct Delay {
    qint64 due;
    // Breaks ties: two delays due at 50 run in the order they were added.
    quint64 order;
    QPointer<QObject> context;
    std::function<void()> f;
};

ManualClock::Impl *g_manual = nullptr;

qint64 realNowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

struct ManualClock::Impl {
    qint64 now = 0;
    quint64 nextOrder = 0;
    std::vector<Delay> delays;
    // Must stay declared after now, whose address it keeps.
    ManualDriver driver{&now};

    // Runs the delays due by now, earliest first (one added meanwhile runs too when due).
    void runDue()
    {
        for (;;) {
            auto it = std::min_element(delays.begin(), delays.end(), [](const Delay &a, const Delay &b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (it == delays.end() || it->due > now)
                return;
            // Taken out of the list before it runs, because f may call Clock::after, whose
            // push_back can invalidate the iterator.
            Delay delay = std::move(*it);
            delays.erase(it);
            if (delay.context)
                delay.f();
        }
    }
};

namespace Clock {

qint64 nowMs() { return g_manual ? g_manual->now : realNowMs(); }

void after(int ms, QObject *context, std::function<void()> f)
{
    if (!context || !f)
        return;
    // A delay of 0 goes to the event loop even on manual time, so pendingDelays() doesn't count
    // it.
    if (ms <= 0 || !g_manual) {
        QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, context, std::move(f));
        return;
    }
    g_manual->delays.push_back(Delay{g_manual->now + ms, g_manual->nextOrder++, context, std::move(f)});
}

} // namespace Clock

ClockTimer::ClockTimer(QObject *parent) : QObject(parent) {}

void ClockTimer::start(int ms)
{
    interval_ = ms;
    start();
}

void ClockTimer::start()
{
    // A waiting callback cannot be withdrawn, so the new number makes it stale: armed under 4, it
    // finds 5 and returns.
    ++generation_;
    active_ = true;
    arm();
}

void ClockTimer::stop()
{
    ++generation_;
    active_ = false;
}

void ClockTimer::arm()
{
    const quint64 armed = generation_;
    Clock::after(std::max(interval_, 1), this, [this, armed] {
        if (armed != generation_ || !active_)
            return;
        // The state is settled before the signal, so a slot that calls stop() or start() has the
        // last word.
        if (singleShot_)
            active_ = false;
        else
            arm();
        emit timeout();
    });
}

ManualClock::ManualClock() : d(new Impl)
{
    Q_ASSERT(!g_manual);
    g_manual = d;
    d->driver.install();
}

ManualClock::~ManualClock()
{
    d->driver.uninstall();
    g_manual = nullptr;
    // What was still waiting goes back on real time.
    for (Delay &delay : d->delays)
        if (delay.context)
            QTimer::singleShot(int(std::max<qint64>(delay.due - d->now, 0)), Qt::PreciseTimer, delay.context.data(),
                               std::move(delay.f));
    delete d;
}

void ManualClock::advance(int ms)
{
    // advance(40) moves in steps of 16, 16 and 8, so an animation also passes through the moments
    // between.
    constexpr int Frame = 16;
    while (ms > 0) {
        const int step = std::min(ms, Frame);
        ms -= step;
        d->now += step;
        d->runDue();
        if (d->driver.isRunning())
            d->driver.advance();
        QCoreApplication::processEvents();
    }
}

qint64 ManualClock::nowMs() const { return d->now; }

int ManualClock::pendingDelays() const
{
    return int(std::count_if(d->delays.begin(), d->delays.end(), [](const Delay &x) { return !x.context.isNull(); }));
}

} // namespace BramwelUI
