/*
 * Turns token pairs into Qt colours and palettes, and keeps chosen palette roles on the right side
 * as the appearance changes. A Color carries both sides until resolve picks one, which toQColor
 * clamps on the way out. followColor hangs one RoleFollower on a widget; it asks appearanceOf for
 * the side and runs again after a palette change.
 */
#include "kit/BramwelUI/KitColor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMap>
#include <QWidget>

namespace BramwelUI {

namespace Appearance {

// HSL lightness is the mean of the largest and smallest channel: 60, 60, 60 of 255 gives about
// 0.24 and is dark; exactly 0.5 counts as light.
bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

bool isDark(const QWidget *widget)
{
    return isDark(widget ? widget->palette() : QGuiApplication::palette());
}

static QPalette makePalette(bool dark)
{
    auto side = [dark](const Tokens::ThemedColor &t) { return toQColor(dark ? t.dark : t.light); };
    QPalette p;
    const QColor window = side(Tokens::Color::canvas());
    const QColor base = side(Tokens::Color::surface());
    const QColor text = side(Tokens::Color::textPrimary());
    const QColor muted = side(Tokens::Color::textSecondary());
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, side(Tokens::Color::panel()));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, side(Tokens::Color::panel()));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, muted);
    // The edge of fields and push buttons: the kit's hairline over the surface, made opaque.
    QColor bord = side(Tokens::Color::separator());
    // The blend leaves no alpha in the result: a black line at alpha 0.1 over white gives 0 * 0.1
    // + 1 * 0.9 = 0.9 in each channel.
    const double a = bord.alphaF();
    bord = QColor::fromRgbF(float(bord.redF() * a + base.redF() * (1 - a)), float(bord.greenF() * a + base.greenF() * (1 - a)),
                            float(bord.blueF() * a + base.blueF() * (1 - a)));
    p.setColor(QPalette::Mid, bord);
    p.setColor(QPalette::Highlight, side(Tokens::Color::accent()));
    p.setColor(QPalette::HighlightedText, side(Tokens::Color::deep()));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    // Must come after the calls above: setColor without a group writes the active, inactive and
    // disabled groups at once and would overwrite these.
    p.setColor(QPalette::Disabled, QPalette::Text, muted);
    p.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    return p;
}

QPalette lightPalette() { return makePalette(false); }
QPalette darkPalette() { return makePalette(true); }

namespace {
// The roles of one widget that follow the appearance; re-set after each palette change.
class RoleFollower : public QObject {
public:
    // followColor finds the follower by this name and then casts without a check, so no other
    // direct child of the widget may bear it.
    static constexpr const char *name = "bramwelRoleFollower";
    explicit RoleFollower(QWidget *widget) : QObject(widget), widget_(widget)
    {
        setObjectName(QLatin1String(name));
        widget->installEventFilter(this);
    }

    void follow(QPalette::ColorRole role, const Color &color)
    {
        roles_.insert(role, color);
        apply();
    }

    // setPalette sends a PaletteChange that comes back here through the filter. The second pass
    // finds the colours equal and ends, so the changed test is what stops the recursion.
    void apply()
    {
        const bool dark = appearanceOf(widget_);
        QPalette p = widget_->palette();
        bool changed = false;
        for (auto it = roles_.cbegin(); it != roles_.cend(); ++it) {
            const QColor c = it.value().resolve(dark);
            if (p.color(it.key()) != c) {
                p.setColor(it.key(), c);
                changed = true;
            }
        }
        if (changed)
            widget_->setPalette(p);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget_ && event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

private:
    QWidget *widget_;
    QMap<QPalette::ColorRole, Color> roles_;
};
} // namespace

// The walk goes on past window borders to parent widgets, and the nearest mark wins: a panel fixed
// dark inside a following window gives true for its children even while current() is false.
bool appearanceOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(detail::followsProperty).isValid())
            return current();
        const QVariant fixed = w->property(detail::fixedProperty);
        if (fixed.isValid())
            return fixed.toBool();
    }
    return isDark(widget);
}

void followColor(QWidget *widget, QPalette::ColorRole role, const Color &color)
{
    if (!widget)
        return;
    auto *follower = static_cast<RoleFollower *>(
        widget->findChild<QObject *>(QLatin1String(RoleFollower::name), Qt::FindDirectChildrenOnly));
    // One follower holds all the followed roles of a widget; being its child, it is deleted with
    // it.
    if (!follower)
        follower = new RoleFollower(widget);
    follower->follow(role, color);
}

} // namespace Appearance

// fromRgbF needs an alpha from 0 to 1, and opacity() can exceed it: 0.5 by a factor of 3 is 1.5,
// drawn as 1.
QColor toQColor(const Tokens::RGB &c)
{
    auto cl = [](double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
    return QColor::fromRgbF(float(cl(c.r)), float(cl(c.g)), float(cl(c.b)), float(cl(c.a)));
}

Color Color::opacity(double factor) const
{
    // Works on a copy, and factors multiply: two calls with 0.5 leave a quarter of the alpha.
    Tokens::ThemedColor t = themed_;
    t.light.a *= factor;
    t.dark.a *= factor;
    return Color(t);
}

// Each result keeps the pair read at that call, so a Color stored by a label or follower does not
// see later token changes.
Color Color::canvas() { return Color(Tokens::Color::canvas()); }
Color Color::panel() { return Color(Tokens::Color::panel()); }
Color Color::surface() { return Color(Tokens::Color::surface()); }
Color Color::ink() { return Color(Tokens::Color::textPrimary()); }
Color Color::inkMuted() { return Color(Tokens::Color::textSecondary()); }
Color Color::hairline() { return Color(Tokens::Color::separator()); }
Color Color::ctaFill() { return Color(Tokens::Color::ctaFill()); }
Color Color::ctaText() { return Color(Tokens::Color::ctaText()); }
Color Color::brandAccent() { return Color(Tokens::Color::accent()); }
Color Color::accentWash() { return Color(Tokens::Color::accentWash()); }
Color Color::glow() { return Color(Tokens::Color::glow()); }
Color Color::deep() { return Color(Tokens::Color::deep()); }
Color Color::creamCard() { return Color(Tokens::Color::creamCard()); }
Color Color::blushCard() { return Color(Tokens::Color::blushCard()); }
Color Color::success() { return Color(Tokens::Color::success()); }
Color Color::attention() { return Color(Tokens::Color::attention()); }
Color Color::danger() { return Color(Tokens::Color::danger()); }
Color Color::onPastel() { return Color(Tokens::Palette::charcoalInk); }
Color Color::cloud() { return Color(Tokens::Palette::cloudCanvas); }

} // namespace BramwelUI
