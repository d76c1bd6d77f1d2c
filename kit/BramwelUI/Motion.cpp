/*
 * Turns springs and timing curves into Qt easing curves with a length in milliseconds, and runs
 * them on object properties. A spring has no natural end, so settleTime() works out when it is
 * close enough to rest, and the easing curve spreads that time over the progress from 0 to 1.
 * Motion::animate() does not look at the reduce-motion setting itself; that is left to its
 * callers, through adapt().
 */
#include "kit/BramwelUI/Motion.h"

#include <QPropertyAnimation>
#include <cmath>

namespace BramwelUI {

// A response of 0.3 with damping 0.6 overshoots to about 1.095 before it settles. Damping of 1 or
// more takes the critically damped formula, so 2 gives the same motion as 1.
double springValue(double response, double zeta, double t)
{
    if (t <= 0) return 0;
    if (!(response > 0)) return 1;
    const double w0 = 2 * M_PI / response;
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        const double env = std::exp(-zeta * w0 * t);
        return 1 - env * (std::cos(wd * t) + (zeta * w0 / wd) * std::sin(wd * t));
    }
    return 1 - std::exp(-w0 * t) * (1 + w0 * t);
}

Animation Animation::spring(double response, double dampingFraction)
{
    Animation a;
    a.type = Type::Spring;
    a.response = response;
    a.dampingFraction = dampingFraction;
    a.duration = 0;
    a.duration = a.settleTime();
    return a;
}

static Animation curve(Animation::Type type, double seconds)
{
    Animation a;
    a.type = type;
    a.duration = seconds;
    return a;
}

Animation Animation::easeOut(double s) { return curve(Type::EaseOut, s); }
Animation Animation::easeIn(double s) { return curve(Type::EaseIn, s); }
Animation Animation::easeInOut(double s) { return curve(Type::EaseInOut, s); }
Animation Animation::linear(double s) { return curve(Type::Linear, s); }

double Animation::settleTime() const
{
    if (type != Type::Spring) return duration;
    if (!(response > 0)) return 0;
    const double w0 = 2 * M_PI / response;
    const double z = dampingFraction;
    // The time at which the envelope e^(-z w0 t) / √(1 - z²) has sunk to 0.001. For 0.3 and 0.6
    // that is ln(1250) / 12.57, about 0.567 s. The damping is a divisor here, so it must be above
    // 0.
    if (z < 1) return std::log(1000.0 / std::sqrt(1 - z * z)) / (z * w0);
    return 9.23 / w0;   // (1 + w t) e^(−w t) < 0.001
}

int Animation::durationMs() const
{
    return int(std::lround(settleTime() * 1000));
}

double Animation::valueAt(double t) const
{
    const double d = settleTime();
    // Tested first, so that an animation of length 0 is at its target from t = 0 and t / d never
    // divides by zero.
    if (t >= d) return 1;
    if (t <= 0) return 0;
    switch (type) {
    case Type::Spring: return springValue(response, dampingFraction, t);
    default: return easingCurve().valueForProgress(t / d);
    }
}

namespace {
// Qt's custom easing takes a plain function: one instance per preset spring.
template <int ResponseMs, int DampingPermille>
qreal springEase(qreal progress)
{
    // The spring formula would still be up to 0.1 % off here; this makes the end exact.
    if (progress >= 1) return 1;
    const Animation a = Animation::spring(ResponseMs / 1000.0, DampingPermille / 1000.0);
    return springValue(a.response, a.dampingFraction, progress * a.settleTime());
}
} // namespace

QEasingCurve Animation::easingCurve() const
{
    switch (type) {
    case Type::EaseOut: return QEasingCurve(QEasingCurve::OutCubic);
    case Type::EaseIn: return QEasingCurve(QEasingCurve::InCubic);
    case Type::EaseInOut: return QEasingCurve(QEasingCurve::InOutCubic);
    case Type::Linear: return QEasingCurve(QEasingCurve::Linear);
    case Type::Spring: break;
    }
    // Rounded to whole thousandths so that the comparison does not hang on floating point. The
    // custom function takes nothing but the progress, so a spring with other values gets a stock
    // curve that merely resembles it. A new preset needs its own branch here; valueAt() uses the
    // formula for any spring.
    const int r = int(std::lround(response * 1000));
    const int z = int(std::lround(dampingFraction * 1000));
    QEasingCurve c;
    if (r == 300 && z == 600) c.setCustomType(&springEase<300, 600>);
    else if (r == 450 && z == 550) c.setCustomType(&springEase<450, 550>);
    else if (r == 700 && z == 750) c.setCustomType(&springEase<700, 750>);
    else if (r == 220 && z == 550) c.setCustomType(&springEase<220, 550>);
    else if (r == 350 && z == 700) c.setCustomType(&springEase<350, 700>);
    else return QEasingCurve(z < 700 ? QEasingCurve::OutBack : QEasingCurve::OutCubic);
    return c;
}

namespace Motion {

const Animation &snappy() { static const Animation a = Animation::spring(0.3, 0.6); return a; }
const Animation &bouncy() { static const Animation a = Animation::spring(0.45, 0.55); return a; }
const Animation &flow() { static const Animation a = Animation::spring(0.7, 0.75); return a; }

Animation adapt(const Animation &animation, bool reduce)
{
    // With reduce on, plain curves are replaced too, not just springs.
    return reduce ? Animation::easeOut(0.15) : animation;
}

namespace {
std::function<bool()> &reduceMotionSource()
{
    static std::function<bool()> source;
    return source;
}
} // namespace

bool reduceMotion()
{
    const std::function<bool()> &source = reduceMotionSource();
    return source ? source() : false;
}

void setReduceMotionSource(std::function<bool()> source)
{
    reduceMotionSource() = std::move(source);
}

void setReduceMotion(bool on)
{
    // Replaces the source set before, so later changes in the app's settings go unnoticed until a
    // source is set again.
    setReduceMotionSource([on] { return on; });
}

QVariantAnimation *animate(QObject *target, const char *property, const QVariant &to,
                           const Animation &animation)
{
    if (!target) return nullptr;
    const auto running = target->findChildren<QPropertyAnimation *>(Qt::FindDirectChildrenOnly);
    for (QPropertyAnimation *old : running) {
        if (old->targetObject() == target && old->propertyName() == property) {
            // Has to happen before the start value is read below, so that the new animation sets
            // out from the value reached and not from the old target. Deleted at once because
            // DeleteWhenStopped alone only schedules the deletion, and the object would still turn
            // up among the children.
            old->stop();
            delete old;
        }
    }
    const int ms = animation.durationMs();
    if (ms <= 0) {
        target->setProperty(property, to);
        return nullptr;
    }
    auto *a = new QPropertyAnimation(target, property, target);
    a->setStartValue(target->property(property));
    a->setEndValue(to);
    a->setDuration(ms);
    a->setEasingCurve(animation.easingCurve());
    // The animation frees itself at its end, so a caller must not keep the returned pointer beyond
    // that.
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

} // namespace Motion
} // namespace BramwelUI
