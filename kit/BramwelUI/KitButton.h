#pragma once
// Base of the kit's painted buttons: hover and pressed state, a press scale
// animated with the kit's springs (none with reduce motion), the disabled
// opacity, the destructive role, and the focus ring: a button reached with
// the keyboard (Tab) is ringed in the accent colour along its click shape.
#include "kit/BramwelUI/Motion.h"

#include <QAbstractButton>
#include <QPainterPath>

namespace BramwelUI {

class KitButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double pressScale READ pressScale WRITE setPressScale)
public:
    // Width of the focus ring, points.
    static constexpr double FocusRingWidth = 2.0;

    explicit KitButton(QWidget *parent = nullptr);

    // A destructive action (soft/ghost pills and row buttons draw it red).
    void setDestructive(bool on);
    bool isDestructive() const { return destructive_; }
    // The symbol shown beside (or instead of) the title; see Icons.h.
    void setSymbol(const QString &symbol);
    QString symbol() const { return symbol_; }

    bool isHovered() const { return hovered_; }
    double pressScale() const { return pressScale_; }
    void setPressScale(double s);
    // Scale the button is drawn at in its present state, once animations end.
    double targetScale() const;
    // The animation that the last state change used.
    Animation lastAnimation() const { return lastAnimation_; }
    // Opacity the whole button is drawn at.
    virtual double drawOpacity() const;

protected:
    // Scale while pressed (1 = none) and while checked; overridden by styles.
    virtual double pressedScale() const { return 1.0; }
    virtual double checkedScale() const { return 1.0; }
    virtual double disabledOpacity() const { return 0.4; }
    // Animation of the pressed change, and of the checked change, before
    // reduce motion.
    virtual Animation pressAnimation() const { return Motion::snappy(); }
    virtual Animation stateAnimation() const { return Motion::snappy(); }
    // Whether hovering shows while disabled.
    virtual bool hoverWhileDisabled() const { return false; }
    // Called when isHovered() changes.
    virtual void hoveredChanged() {}
    // Paints the button in its unscaled rectangle.
    virtual void paintButton(QPainter &p, const QRectF &r) = 0;
    // The shape that takes the clicks: the capsule, unless a style says otherwise.
    virtual QPainterPath hitShape(const QRectF &r) const;
    bool hitButton(const QPoint &pos) const override;

    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *) override;
    void updateScale(bool checkedChange = false);

private:
    void setHovered(bool on);
    bool destructive_ = false;
    bool hovered_ = false;
    double pressScale_ = 1.0;
    QString symbol_;
    Animation lastAnimation_;
};

} // namespace BramwelUI
