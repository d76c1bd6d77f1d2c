#pragma once
// The kit's control looks: pill buttons (primary, soft, ghost), icon-only
// buttons, tile buttons, the tool toggle, the base window look and the card.
#include "kit/BramwelUI/KitButton.h"
#include "kit/BramwelUI/KitColor.h"

#include <QFrame>

namespace BramwelUI {

struct PillButtonStyle {
    enum class Kind { primary, soft, ghost };
    Kind kind = Kind::primary;
    bool large = false;
    bool onPastel = false;

    bool operator==(const PillButtonStyle &o) const
    {
        return kind == o.kind && large == o.large && onPastel == o.onPastel;
    }
    double fontSize() const { return large ? 15 : 13; }
    double paddingV() const { return large ? 12 : 6; }
    double paddingH() const { return large ? 24 : 16; }

    // The names other parts of the app use.
    static PillButtonStyle primary() { return {}; }
    static PillButtonStyle primaryLarge() { return {Kind::primary, true, false}; }
    static PillButtonStyle soft() { return {Kind::soft, false, false}; }
    static PillButtonStyle ghost() { return {Kind::ghost, false, false}; }

    // Colours of a button of this style (destructive: the role of the button).
    Color labelColor(bool destructive) const;
    Color fillColor() const;
    // Outline colour; none for primary and soft.
    std::optional<Color> outlineColor() const;
    Color glowColor() const;
};

struct IconButtonStyle {
    Color tint = Color::ink();
    static IconButtonStyle standard() { return {Color::ink()}; }
    static IconButtonStyle secondary() { return {Color::inkMuted()}; }
    static IconButtonStyle destructive() { return {Color::danger()}; }
};

// The ready-made styles.
namespace ButtonStyle {
inline PillButtonStyle pill() { return {PillButtonStyle::Kind::primary, false, false}; }
inline PillButtonStyle pillLarge() { return {PillButtonStyle::Kind::primary, true, false}; }
inline PillButtonStyle pillSoft() { return {PillButtonStyle::Kind::soft, false, false}; }
inline PillButtonStyle pillGhost() { return {PillButtonStyle::Kind::ghost, false, false}; }
inline PillButtonStyle pillOnPastel() { return {PillButtonStyle::Kind::primary, false, true}; }
inline PillButtonStyle pillGhostOnPastel() { return {PillButtonStyle::Kind::ghost, false, true}; }
// Made afresh on each call, so the tint follows the current tokens.
inline IconButtonStyle icon() { return IconButtonStyle::standard(); }
inline IconButtonStyle iconMuted() { return IconButtonStyle::secondary(); }
inline IconButtonStyle iconDanger() { return IconButtonStyle::destructive(); }
} // namespace ButtonStyle

// A capsule text button. The label never wraps or truncates: the button's
// minimum size is its ideal size.
class PillButton : public KitButton {
    Q_OBJECT
public:
    explicit PillButton(const QString &text, PillButtonStyle style = ButtonStyle::pill(),
                        QWidget *parent = nullptr);
    void setStyle(PillButtonStyle style);
    PillButtonStyle pillStyle() const { return style_; }
    // The label at the leading edge when the pill is wider than its natural size (else centred).
    void setLeadingLabel(bool on);
    bool leadingLabel() const { return leading_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    double pressedScale() const override { return 0.93; }
    double disabledOpacity() const override { return 0.4; }
    void paintButton(QPainter &p, const QRectF &r) override;

private:
    PillButtonStyle style_;
    bool leading_ = false;
};

// An icon-only button; the title stays as its accessible name.
class IconButton : public KitButton {
    Q_OBJECT
    Q_PROPERTY(double hoverLevel READ hoverLevel WRITE setHoverLevel)
public:
    explicit IconButton(const QString &symbol, const QString &title = QString(),
                        IconButtonStyle style = ButtonStyle::icon(), QWidget *parent = nullptr);
    void setStyle(IconButtonStyle style);
    IconButtonStyle iconStyle() const { return style_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Fill of the capsule in the present state (transparent when none).
    Color backgroundColor() const;
    // How much of the hover fill shows (0…1): it fades in and out over a
    // 0.12 s ease-out as the pointer enters and leaves.
    double hoverLevel() const { return hoverLevel_; }
    void setHoverLevel(double level);

protected:
    double pressedScale() const override { return 0.86; }
    double disabledOpacity() const override { return 0.35; }
    void hoveredChanged() override;
    void paintButton(QPainter &p, const QRectF &r) override;
    // The capsule's fill as painted now (the hover fill at its present level).
    QColor paintedBackground(bool dark) const;
    IconButtonStyle style_;
    double hoverLevel_ = 0;
};

// A wide button on a rounded tile (radius 16), stretched to the full width.
class TileButton : public KitButton {
    Q_OBJECT
public:
    explicit TileButton(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    double pressedScale() const override { return 0.94; }
    double disabledOpacity() const override { return 1.0; }
    void paintButton(QPainter &p, const QRectF &r) override;
    QPainterPath hitShape(const QRectF &r) const override;   // the tile itself
};

// An icon toggle: on fills the capsule with the accent, tints the icon deep and
// grows to 1.06 with the bouncy spring.
class ToolToggle : public IconButton {
    Q_OBJECT
public:
    explicit ToolToggle(const QString &symbol, const QString &title = QString(), QWidget *parent = nullptr);

protected:
    // The icon button inside shrinks to 0.86 while pressed; the toggle grows to 1.06 while on.
    double pressedScale() const override { return 0.86 * (isChecked() ? checkedScale() : 1.0); }
    double checkedScale() const override { return 1.06; }
    // Switching on or off springs with the bouncy preset; a press with the icon button's snappy one.
    Animation stateAnimation() const override { return Motion::bouncy(); }
    void paintButton(QPainter &p, const QRectF &r) override;
};

// The base look of a window or sheet: text style at that size, weight 400, ink
// text, accent tint, canvas background. dark chooses the appearance; without it the
// window follows the app's appearance (Appearance::current), now and when it changes.
void quenzelWindow(QWidget *window, double size, bool dark);
void quenzelWindow(QWidget *window, double size = 13);
inline void themedRoot(QWidget *window, double size, bool dark)
{
    quenzelWindow(window, size, dark);
}
inline void themedRoot(QWidget *window, double size = 13)
{
    quenzelWindow(window, size);
}

// A card: content padded on every side over a colour in a rounded rectangle
// of radius 24.
class QuenzelCard : public QFrame {
    Q_OBJECT
public:
    explicit QuenzelCard(Color color, double padding, QWidget *parent = nullptr);
    void setContent(QWidget *content);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Color color_;
};

namespace detail {
// Paints a label (symbol then title, centred in r) in a colour.
void paintLabel(QPainter &p, const QRectF &r, const QString &symbol, const QString &text,
                const QFont &font, const QColor &color, double iconSize);
QSizeF labelSize(const QString &symbol, const QString &text, const QFont &font, double iconSize);
void fillCapsule(QPainter &p, const QRectF &r, const QColor &c);
// A 1-point line drawn inside the capsule's edge.
void strokeCapsuleInside(QPainter &p, const QRectF &r, const QColor &c, double width = 1.0);
} // namespace detail

} // namespace BramwelUI
