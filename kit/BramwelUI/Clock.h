#pragma once
// The time the kit's motion and delays follow. Normally the real time; a ManualClock makes it
// a time that only moves when told to, so that an animation, a hint's delay or a notice's
// stay can be checked at a given moment whatever the machine's load (tests install one).
//
// Every kit delay goes through Clock::after or a ClockTimer instead of a QTimer, and every
// animation through Qt's animation framework (Motion::animate), which the manual clock drives.
#include <QObject>
#include <QPointer>
#include <functional>

namespace BramwelUI {

namespace Clock {
// Milliseconds of kit time since the process started using it (monotonic).
qint64 nowMs();
// Calls f once after ms milliseconds of kit time, unless context is gone by then. A delay of
// 0 or less runs at the next turn of the event loop, as QTimer::singleShot(0) does.
void after(int ms, QObject *context, std::function<void()> f);
} // namespace Clock

// A restartable timer on kit time (in place of a QTimer).
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr);
    void setInterval(int ms) { interval_ = ms; }
    int interval() const { return interval_; }
    void setSingleShot(bool on) { singleShot_ = on; }
    bool isSingleShot() const { return singleShot_; }
    void start();
    void start(int ms);
    void stop();
    bool isActive() const { return active_; }

signals:
    void timeout();

private:
    void arm();
    int interval_ = 0;
    bool singleShot_ = false;
    bool active_ = false;
    quint64 generation_ = 0;
};

// Kit time that moves only by advance(). Installed for its lifetime (one at a time, on the
// main thread): Qt's animations and the kit's delays then follow it instead of the real time.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    // Moves time on by ms in frames of at most 16 ms: at each frame the delays that are due run
    // in order, the animations step, and posted events are delivered.
    void advance(int ms);
    qint64 nowMs() const;
    // Delays waiting to run.
    int pendingDelays() const;

    struct Impl;

private:
    Impl *d;
};

} // namespace BramwelUI
