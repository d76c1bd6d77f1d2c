/*
 * Draws the mascot and gives it life from timers and a few stored values. A jump is a pure
 * function of elapsed time: jump() notes a start time, and each repaint asks currentPose() for the
 * pose that paintMascot() applies. Gaze, blink and mood are kept as state. gazeTick() re-arms
 * itself and moves the gaze through Motion::animate, while react() takes over the eyes until its
 * delayed call brings the normal mood back. The gaze loop starts in showEvent().
 */
#include "kit/BramwelUI/Mascot.h"

#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelUI/Motion.h"

#include <QCursor>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include "kit/BramwelUI/Clock.h"
#include <QTimer>
#include <cmath>

namespace BramwelUI {

const MascotBody &MascotBody::round()
{
    // The values follow the declaration order of the fields: shape, aspect 1, the three eye
    // measures, eyeY -0.05 (a little above the centre) and no outline. A field added in between
    // would shift them.
    static const MascotBody b{[](const QRectF &r) {
                                  QPainterPath p;
                                  p.addEllipse(r);
                                  return p;
                              },
                              1, SuiteEyes::width, SuiteEyes::height, SuiteEyes::gap, -0.05, 0};
    return b;
}

namespace {
// h is the height as a fraction of the size, r the seconds of the rise, land the vertical scale at
// the squash of the landing. The fall takes 0.85 r and the landing 0.06 s, in jumpPose and
// jumpDuration alike.
struct Bounce { double h, r, land; };
QVector<Bounce> bounces(Bulle::JumpKind k)
{
    if (k == Bulle::JumpKind::hop) return {{0.2, 0.24, 0.76}, {0.05, 0.12, 0.9}};
    return {{0.34, 0.3, 0.68}, {0.15, 0.2, 0.8}, {0.06, 0.13, 0.9}};
}
double clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
double lerp(double a, double b, double x) { return a + (b - a) * clamp01(x); }
double uniform(double lo, double hi) { return lo + (hi - lo) * QRandomGenerator::system()->generateDouble(); }
} // namespace

// Walks through the phases in order, taking each one's length off tau until it finds the phase
// that holds t. Each phase starts from the scale and eye drop where the one before ended, so a
// changed end value needs the same change in the next phase's start, or the body jerks. For a hop,
// t = 0.2 leaves tau = 0.1, within the first rise of 0.24 s: v is about 0.42 and the offset about
// -0.13.
JumpPose Bulle::jumpPose(JumpKind kind, double t)
{
    if (t < 0.1) {
        const double u = clamp01(t / 0.1);
        return {0, lerp(1, 0.82, u * (2 - u)), 0.03 * u};
    }
    double tau = t - 0.1;
    double prevScale = 0.82, prevEye = 0.03;
    const QVector<Bounce> bs = bounces(kind);
    for (const Bounce &b : bs) {
        const double h = b.h, r = b.r;
        if (tau < r) {
            const double v = tau / r;
            JumpPose p;
            p.offset = -h * (1 - (1 - v) * (1 - v));
            // The stretch peaks a quarter into the rise (1.17 for h = 0.34) and is gone at the
            // top, where the fall starts from 1.
            p.scale = v < 0.25 ? lerp(prevScale, 1 + 0.5 * h, 4 * v) : lerp(1 + 0.5 * h, 1, (v - 0.25) / 0.75);
            p.eyeDrop = v < 0.4 ? lerp(prevEye, 0.18 * h, v / 0.4) : lerp(0.18 * h, -0.12 * h, (v - 0.4) / 0.6);
            return p;
        }
        tau -= r;
        const double fall = 0.85 * r;
        if (tau < fall) {
            const double v = tau / fall;
            return {-h * (1 - v * v), 1 + 0.35 * h * clamp01(v * v), lerp(-0.12 * h, -0.08 * h, v)};
        }
        tau -= fall;
        if (tau < 0.06) {
            const double v = tau / 0.06;
            return {0, lerp(1 + 0.35 * h, b.land, v), lerp(-0.08 * h, 0.2 * h, v)};
        }
        tau -= 0.06;
        prevScale = b.land;
        prevEye = 0.2 * h;
    }
    // After the last landing the squash rings out with a period of 0.22 s. At s = 0 the scale is 1
    // + (0.9 - 1) = 0.9, just where the landing left it. The cap at 0.5 s holds the nearly resting
    // pose for later times.
    const double s = std::min(tau, 0.5);
    const double lm1 = bs.isEmpty() ? -0.18 : bs.last().land - 1;
    const double e0 = bs.isEmpty() ? 0.03 : 0.2 * bs.last().h;
    return {0, 1 + lm1 * std::exp(-s / 0.12) * std::cos(2 * M_PI * s / 0.22),
            e0 * std::exp(-s / 0.1) * std::cos(2 * M_PI * 4 * s)};
}

double Bulle::jumpDuration(JumpKind kind)
{
    const QVector<Bounce> bs = bounces(kind);
    if (bs.isEmpty()) return 0.6;
    double d = 0.1 + 0.5;
    for (const Bounce &b : bs) d += 1.85 * b.r + 0.06;
    return d;
}

QPointF Bulle::gazeToward(double dx, double dy)
{
    // The lower bound of 1 avoids a division by zero with the pointer right on the centre. 70
    // points to the right give (0.5, 0); from 140 points on the result has length 1.
    const double d = std::max(std::sqrt(dx * dx + dy * dy), 1.0);
    const double k = std::min(d / 140, 1.0);
    return QPointF(dx / d * k, dy / d * k);
}

QPainterPath Bulle::heartEye(const QRectF &r)
{
    const double w = r.width(), h = r.height(), x = r.left(), y = r.top();
    QPainterPath p;
    p.moveTo(x + 0.5 * w, r.bottom());
    p.cubicTo(QPointF(x + 0.32 * w, y + 0.82 * h), QPointF(x, y + 0.6 * h), QPointF(x, y + 0.32 * h));
    // Angles of the lobes run from the left over the top to the right (y downward).
    const double rad = 0.25 * w;
    // Qt's angles grow counter-clockwise, so the negative sweep runs clockwise over the top. The
    // left lobe ends at 0° and the right one starts at 180°, which is the same point: the notch at
    // half the width.
    p.arcTo(QRectF(x + 0.25 * w - rad, y + 0.28 * h - rad, 2 * rad, 2 * rad), -170, -190);
    p.arcTo(QRectF(x + 0.75 * w - rad, y + 0.28 * h - rad, 2 * rad, 2 * rad), -180, -190);
    p.cubicTo(QPointF(r.right(), y + 0.6 * h), QPointF(x + 0.68 * w, y + 0.82 * h), QPointF(x + 0.5 * w, r.bottom()));
    p.closeSubpath();
    return p;
}

// The path stays open because paintMascot strokes it instead of filling it. With the control point
// 0.9 of the height above the frame, the arch peaks at 0.95 of the height over its feet.
QPainterPath Bulle::happyEye(const QRectF &r)
{
    QPainterPath p;
    p.moveTo(r.left(), r.bottom());
    p.quadTo(QPointF(r.center().x(), r.top() - 0.9 * r.height()), QPointF(r.right(), r.bottom()));
    return p;
}

QGradientStops Bulle::fillStops(const std::optional<QVector<QColor>> &ciel)
{
    QGradientStops stops;
    // An empty result makes paintMascot use the accent colour. The check also keeps n - 1 from
    // being zero below. Four colours land at 0, 1/3, 2/3 and 1.
    if (!ciel || ciel->size() < 2) return stops;
    const int n = int(ciel->size());
    for (int i = 0; i < n; ++i) stops.append({(n == 3 && i == 1) ? 0.55 : double(i) / (n - 1), ciel->at(i)});
    return stops;
}

double Bulle::eyeGapFor(Mood m)
{
    switch (m) {
    case Mood::happy: return 0.12;
    case Mood::love: return 0.15;
    case Mood::normal: break;
    }
    return MascotBody::SuiteEyes::gap;
}

// ---- the widget -----------------------------------------------------------

Bulle::Bulle(double size, int joy, int love, bool bouncing, MascotBody body, std::optional<QPointF> lookAt,
             std::optional<QVector<QColor>> ciel, QWidget *parent)
    : QWidget(parent), size_(size), joy_(joy), love_(love), bouncing_(bouncing), body_(std::move(body)),
      lookAt_(lookAt), ciel_(std::move(ciel)), anchor_(this)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());   // hidden from accessibility
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    frame_ = new ClockTimer(this);
    frame_->setInterval(16);
    // The first tick after a jump has ended stops the timer, but still repaints so that the
    // resting pose gets drawn.
    connect(frame_, &ClockTimer::timeout, this, [this] {
        if (!jumpStart_) frame_->stop();
        update();
    });
    gazeTimer_ = new ClockTimer(this);
    gazeTimer_->setSingleShot(true);
    connect(gazeTimer_, &ClockTimer::timeout, this, &Bulle::gazeTick);
    bounce_ = new ClockTimer(this);
    bounce_->setSingleShot(true);
    connect(bounce_, &ClockTimer::timeout, this, &Bulle::bounceTick);
    if (lookAt_) gaze_ = *lookAt_;
    // Noted here so that a pointer at rest does not count as a move in the first gazeTick.
    lastPointer_ = QCursor::pos();
    nextGlance_ = now() + 2;
    nextBlink_ = now() + uniform(2, 4);
}

Bulle::~Bulle() = default;

QSize Bulle::sizeHint() const
{
    // Room for the stretch of a jump above and the squash on the sides.
    return QSize(int(std::ceil(size_ * body_.aspect * 1.3)), int(std::ceil(size_ * 1.45)));
}

QRectF Bulle::bodyRect() const
{
    // A size of 40 with aspect 1 gets a widget of 52 by 58 from sizeHint and a body at x = 6, y =
    // 16.4, which leaves 1.6 points below it.
    const double w = size_ * body_.aspect, h = size_;
    return QRectF((width() - w) / 2, height() - h - 0.04 * size_, w, h);
}

void Bulle::setGaze(const QPointF &g)
{
    gaze_ = g;
    update();
}

void Bulle::setJoy(int joy)
{
    // Any different value counts, a lower one too. With reduce motion it is stored and nothing
    // moves.
    if (joy == joy_) return;
    joy_ = joy;
    if (!Motion::reduceMotion()) jump(JumpKind::hop);
}

void Bulle::setLove(int love)
{
    if (love == love_) return;
    love_ = love;
    react(Mood::love);
}

void Bulle::setBouncing(bool on)
{
    if (on == bouncing_) return;
    bouncing_ = on;
    // Drops the pending wait, so switching on starts a jump at once. After switching off, a jump
    // under way still runs to its end.
    bounce_->stop();
    if (bouncing_) bounceTick();
}

// Clearing the point starts no animation: the gaze rests where it is until gazeTick finds the
// pointer moving or a glance due.
void Bulle::setLookAt(std::optional<QPointF> point)
{
    const bool changed = point != lookAt_;
    lookAt_ = point;
    if (point && changed)
        Motion::animate(this, "gaze", *point, Motion::adapt(Animation::spring(0.35, 0.7), Motion::reduceMotion()));
}

void Bulle::setCiel(std::optional<QVector<QColor>> ciel)
{
    ciel_ = std::move(ciel);
    update();
}

void Bulle::react(Mood m)
{
    // The spring runs also with reduce motion.
    mood_ = m;
    // Opens the eyes and sends the gaze to the centre; gazeTick leaves both alone until the mood
    // is normal again.
    blink_ = false;
    Motion::animate(this, "gaze", QPointF(0, 0), Animation::spring(0.22, 0.55));
    if (!Motion::reduceMotion()) jump(m == Mood::love ? JumpKind::drop : JumpKind::hop);
    // Never cancelled: with two changes close together the first return ends the mood.
    Clock::after(m == Mood::love ? 3400 : 1600, this, [this] {
        mood_ = Mood::normal;
        update();
    });
    update();
}

void Bulle::jump(JumpKind kind)
{
    jumpKind_ = kind;
    const double start = now();
    jumpStart_ = start;
    frame_->start();
    const double d = jumpDuration(kind);
    // The call of an earlier jump may arrive during a later one. With a hop restarted after 0.5 s,
    // the first call sees 0.886 s instead of 1.386 and leaves the start time alone. The 0.01 s
    // allows for rounding to milliseconds.
    Clock::after(int(std::lround(d * 1000)), this, [this, d] {
        // A jump started meanwhile is not cut short.
        if (jumpStart_ && now() - *jumpStart_ >= d - 0.01) {
            jumpStart_.reset();
            update();
        }
    });
    update();
}

JumpPose Bulle::currentPose() const
{
    if (!jumpStart_) return {};
    return jumpPose(jumpKind_, now() - *jumpStart_);
}

void Bulle::showEvent(QShowEvent *)
{
    reducedOnce_ = false;
    if (lookAt_) Motion::animate(this, "gaze", *lookAt_, Motion::adapt(Animation::spring(0.35, 0.7), Motion::reduceMotion()));
    gazeTimer_->start(0);
    if (bouncing_ && !bounce_->isActive()) bounceTick();
}

void Bulle::hideEvent(QHideEvent *)
{
    // The loop slows down while the window is hidden (see gazeTick).
}

// The timer is single-shot, so the loop goes on only because each way out of gazeTick starts it
// again.
void Bulle::scheduleGaze()
{
    const bool visible = window() && window()->isVisible() && isVisible();
    gazeTimer_->start(visible ? 33 : 500);
}

void Bulle::gazeTick()
{
    // The gaze is set once to a fixed spot, without animation, and the tick then just polls the
    // setting. bounceTick does not re-arm itself in this state, hence the restart further down.
    if (Motion::reduceMotion()) {
        if (!reducedOnce_) {
            reducedOnce_ = true;
            gaze_ = QPointF(0.3, 0);
            update();
        }
        gazeTimer_->start(500);   // notices when the setting is switched off again
        return;
    }
    if (reducedOnce_) {
        // Reduce motion was switched off: the bounce loop starts again.
        reducedOnce_ = false;
        if (bouncing_ && !bounce_->isActive()) bounceTick();
    }
    const bool visible = window() && window()->isVisible() && isVisible();
    if (visible && mood_ == Mood::normal) {
        const double t = now();
        const QPoint pointer = QCursor::pos();
        if (!lookAt_) {
            if (pointer != lastPointer_) {
                lastPointer_ = pointer;
                lastMove_ = t;
            }
            const auto centre = anchor_.center();
            if (t - lastMove_ < 2.5 && centre) {
                const QPointF g = gazeToward(pointer.x() - centre->x(), pointer.y() - centre->y());
                // Each tick replaces the running animation and sets out from the value it had
                // reached, so a 0.1 s ease renewed about every 33 ms trails the pointer without
                // jerks.
                Motion::animate(this, "gaze", g, Animation::easeOut(0.1));
                // Pushed on at each step of following, so the first random glance comes about 3.7
                // to 4.9 s after the pointer last moved: 2.5 s of following plus 1.2 to 2.4.
                nextGlance_ = t + uniform(1.2, 2.4);
            } else if (t >= nextGlance_) {
                auto *rng = QRandomGenerator::system();
                const QPointF g(glanceX[rng->bounded(5)], glanceY[rng->bounded(4)]);
                Motion::animate(this, "gaze", g, Animation::easeInOut(0.35));
                nextGlance_ = t + uniform(1.6, 3.4);
            }
        }
        // Outside the lookAt test: eyes with a fixed gaze still blink.
        if (t >= nextBlink_) {
            blink_ = true;
            update();
            Clock::after(110, this, [this] {
                blink_ = false;
                update();
            });
            nextBlink_ = t + uniform(2.5, 5.5);
        }
    }
    scheduleGaze();
}

void Bulle::bounceTick()
{
    // Leaving without arming the timer ends the loop; setBouncing, showEvent or gazeTick can start
    // it again.
    if (!bouncing_ || Motion::reduceMotion()) return;
    const JumpKind k = QRandomGenerator::system()->bounded(2) ? JumpKind::drop : JumpKind::hop;
    jump(k);
    // The wait covers the whole jump plus a pause of 120 to 380 ms, so the loop never cuts into
    // its own jump. After a hop the next one comes in 1506 to 1766 ms.
    const int wait = int(std::lround(jumpDuration(k) * 1000)) + 120 + int(QRandomGenerator::system()->bounded(261));
    bounce_->start(wait);
}

void Bulle::paintMascot(QPainter &p, const JumpPose &pose) const
{
    const QRectF body = bodyRect();
    const double s = size_;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Squash and stretch about the bottom centre, then the jump's offset.
    const QPointF base(body.center().x(), body.bottom());
    p.translate(0, pose.offset * s);
    p.translate(base);
    // The width grows as the height shrinks, which roughly keeps the area: a scale of 0.82 widens
    // the body to about 1.18. The floor of 0.01 keeps the division finite.
    p.scale(1.0 / std::pow(std::max(pose.scale, 0.01), 0.85), pose.scale);
    p.translate(-base);

    const bool dark = Appearance::isDark(this);
    const QPainterPath shape = body_.shape ? body_.shape(body) : QPainterPath();
    QBrush fill;
    const QGradientStops stops = fillStops(ciel_);
    if (!stops.isEmpty()) {
        QLinearGradient g(body.topLeft(), body.bottomRight());
        g.setStops(stops);
        fill = QBrush(g);
    } else {
        fill = QBrush(Color::brandAccent().resolve(dark));
    }
    p.fillPath(shape, fill);
    if (body_.outline > 0) {
        QPen pen(fill, body_.outline * s, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        p.strokePath(shape, pen);
    }
    if (ciel_) {
        QRadialGradient sheen(QPointF(body.left() + 0.3 * body.width(), body.top() + 0.22 * body.height()), s * 0.5);
        sheen.setColorAt(0, QColor(255, 255, 255, int(0.7 * 255)));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(shape, sheen);
    }

    // The eye row.
    const QColor ink = Color::deep().resolve(dark);
    const double ew = s * MascotBody::SuiteEyes::width, eh = s * MascotBody::SuiteEyes::height;
    double w = ew, h = eh;
    if (mood_ == Mood::happy) { w = ew * 1.9; h = eh * 0.55; }
    if (mood_ == Mood::love) { w = s * 0.17; h = s * 0.16; }
    const double gap = s * eyeGapFor(mood_);
    // A gaze of 1 to the side moves the eye row by 0.14 of the size, 5.6 points at size 40.
    // Vertically the jump's eye drop and the body's own offset add to it.
    const double cx = body.center().x() + s * gaze_.x() * 0.14;
    const double cy = body.center().y() + s * (pose.eyeDrop + body_.eyeY + gaze_.y() * 0.11);
    for (int i = 0; i < 2; ++i) {
        const double left = i == 0 ? cx - gap / 2 - w : cx + gap / 2;
        const QRectF eye(left, cy - h / 2, w, h);
        if (mood_ == Mood::normal) {
            QRectF e = eye;
            // A blink keeps the width and the centre and flattens the eye to 12 % of its height.
            // The radius is taken from the flattened frame, so the ends stay round.
            if (blink_) e = QRectF(e.left(), e.center().y() - e.height() * 0.06, e.width(), e.height() * 0.12);
            QPainterPath cap;
            const double rad = std::min(e.width(), e.height()) / 2;
            cap.addRoundedRect(e, rad, rad);
            p.fillPath(cap, ink);
        } else if (mood_ == Mood::happy) {
            QPen pen(ink, s * 0.075, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            p.strokePath(happyEye(eye), pen);
        } else {
            p.fillPath(heartEye(eye), ink);
        }
    }
    p.restore();
}

void Bulle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintMascot(p, currentPose());
}

} // namespace BramwelUI
