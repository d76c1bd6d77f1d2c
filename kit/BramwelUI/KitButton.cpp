/*
 * Turns press, release and toggle signals into one animated number and draws the button by it.
 * updateScale animates the pressScale property towards targetScale, and each step lands in
 * setPressScale, which repaints. paintEvent applies opacity and scale, lets the style's
 * paintButton draw, then adds the focus ring unscaled. Hover takes its own path through
 * setHovered.
 */
#include "kit/BramwelUI/KitButton.h"

#include "kit/BramwelUI/KitColor.h"

#include <QEnterEvent>
#include <QPropertyAnimation>
#include <QPainter>

namespace BramwelUI {

KitButton::KitButton(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, this, [this] { updateScale(false); });
    connect(this, &QAbstractButton::released, this, [this] { updateScale(false); });
    connect(this, &QAbstractButton::toggled, this, [this] { updateScale(true); });
}

void KitButton::setDestructive(bool on)
{
    destructive_ = on;
    update();
}

void KitButton::setSymbol(const QString &symbol)
{
    symbol_ = symbol;
    updateGeometry();
    update();
}

void KitButton::setPressScale(double s)
{
    pressScale_ = s;
    update();
}

// Reduce motion overrides both states, and pressed wins over checked, so a checked button held
// down aims for pressedScale().
double KitButton::targetScale() const
{
    if (Motion::reduceMotion()) return 1.0;
    if (isDown()) return pressedScale();
    if (isCheckable() && isChecked()) return checkedScale();
    return 1.0;
}

double KitButton::drawOpacity() const
{
    return isEnabled() ? 1.0 : disabledOpacity();
}

// Example with pressedScale() 0.9: a press starts 1.0 to 0.9. A release at 0.95 finds that
// animation ending at 0.9, not 1.0, so a new one starts back to 1.0.
void KitButton::updateScale(bool checkedChange)
{
    const double target = targetScale();
    // The release that ends a click comes after the checked change: the
    // animation already heading for the same scale goes on.
    for (QPropertyAnimation *a : findChildren<QPropertyAnimation *>(Qt::FindDirectChildrenOnly))
        if (a->propertyName() == "pressScale" && a->state() == QAbstractAnimation::Running
            && a->endValue().toDouble() == target)
            return;
    lastAnimation_ = Motion::adapt(checkedChange ? stateAnimation() : pressAnimation(), Motion::reduceMotion());
    if (target == pressScale_) {
        // A press released before its animation moved: stop that animation,
        // or it would leave the button drawn pressed.
        Motion::animate(this, "pressScale", target, Animation::linear(0));
        update();
        return;
    }
    Motion::animate(this, "pressScale", target, lastAnimation_);
}

QPainterPath KitButton::hitShape(const QRectF &r) const
{
    const double radius = std::min(r.width(), r.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

bool KitButton::hitButton(const QPoint &pos) const
{
    // Tests the centre of the pixel, so opposite edges are treated alike: in a width of 100,
    // pixels 0 and 99 both lie 0.5 inside.
    return hitShape(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void KitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(drawOpacity());
    const QRectF r = QRectF(rect());
    if (pressScale_ != 1.0) {
        // Scales about the centre: at 0.9 a button 100 wide is drawn 90 wide, with 5 free on each
        // side.
        p.translate(r.center());
        p.scale(pressScale_, pressScale_);
        p.translate(-r.center());
    }
    paintButton(p, r);
    // The keyboard's place: a ring of the accent colour around the shape that takes the clicks
    // (kit buttons take the focus from the keyboard only).
    if (hasFocus()) {
        p.resetTransform();
        p.setOpacity(1.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Color::brandAccent().resolve(this), FocusRingWidth));
        // A pen straddles its path, so moving in by half its width keeps the whole ring inside the
        // widget, which would clip it.
        const double d = FocusRingWidth / 2;
        p.drawPath(hitShape(r.adjusted(d, d, -d, -d)));
    }
}

void KitButton::setHovered(bool on)
{
    if (on == hovered_) return;
    hovered_ = on;
    hoveredChanged();
}

void KitButton::enterEvent(QEnterEvent *e)
{
    setHovered(isEnabled() || hoverWhileDisabled());
    update();
    QAbstractButton::enterEvent(e);
}

void KitButton::leaveEvent(QEvent *e)
{
    setHovered(false);
    update();
    QAbstractButton::leaveEvent(e);
}

void KitButton::changeEvent(QEvent *e)
{
    // Disabling drops the hover without waiting for a leave event; enabling again leaves it off
    // until the pointer next enters.
    if (e->type() == QEvent::EnabledChange && !isEnabled() && !hoverWhileDisabled()) setHovered(false);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange) updateGeometry();
    QAbstractButton::changeEvent(e);
}

} // namespace BramwelUI
