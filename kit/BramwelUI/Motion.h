#pragma once
// Animation presets: damped springs (response, damping fraction) and plain
// timing curves, as Qt easing curves with a duration. Reduce motion is a user
// setting that the app keeps with its other settings and hands to the kit
// (setReduceMotionSource); with it, springs become a 0.15 s ease-out, pressed
// controls do not shrink and hints appear at once.
#include <QEasingCurve>
#include <QVariant>

#include <functional>

class QObject;
class QVariantAnimation;

namespace BramwelUI {

struct Animation {
    enum class Type { Spring, EaseOut, EaseIn, EaseInOut, Linear };
    Type type = Type::EaseOut;
    double response = 0;          // springs: seconds of one undamped period
    double dampingFraction = 1;   // springs: 1 = critically damped
    double duration = 0.15;       // curves: seconds

    static Animation spring(double response, double dampingFraction);
    static Animation easeOut(double seconds);
    static Animation easeIn(double seconds);
    static Animation easeInOut(double seconds);
    static Animation linear(double seconds);

    // Seconds until the motion has settled (springs: within 0.1 % of the target).
    double settleTime() const;
    int durationMs() const;
    // Progress (0 at start, 1 at rest; springs may overshoot) after t seconds.
    double valueAt(double seconds) const;
    QEasingCurve easingCurve() const;

    bool operator==(const Animation &o) const
    {
        return type == o.type && response == o.response && dampingFraction == o.dampingFraction
            && duration == o.duration;
    }
};

// Value of a spring released from 0 towards 1, t seconds after release.
double springValue(double response, double dampingFraction, double t);

namespace Motion {
const Animation &snappy();   // 0.3 s, 0.6
const Animation &bouncy();   // 0.45 s, 0.55
const Animation &flow();     // 0.7 s, 0.75
inline const Animation &quick() { return snappy(); }
inline const Animation &playful() { return bouncy(); }
// The animation unchanged, or a 0.15 s ease-out when reduce is true.
Animation adapt(const Animation &animation, bool reduce);

// The user's reduce-motion setting, as the source set below gives it (off without one).
bool reduceMotion();
// Where reduceMotion() reads the setting from, asked on each call (the app's settings); an
// empty function leaves it off.
void setReduceMotionSource(std::function<bool()> source);
// A fixed setting in place of the source (tools, tests).
void setReduceMotion(bool on);

// Animates a property of an object (or sets it at once when the animation
// lasts 0). The running animation of the same object and property is stopped
// first. Returns the animation, owned by the target, or nullptr.
QVariantAnimation *animate(QObject *target, const char *property, const QVariant &to,
                           const Animation &animation);
} // namespace Motion

} // namespace BramwelUI
