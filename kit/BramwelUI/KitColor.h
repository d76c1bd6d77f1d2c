#pragma once
// Kit colours: a themed token pair resolved to its light or dark side at the
// moment it is drawn. The appearance comes from the palette of the widget it is
// drawn in (its window colour's lightness), so a widget given a dark palette
// draws the dark sides.
#include "kit/DesignTokens/Tokens.h"

#include <QColor>
#include <QObject>
#include <QPalette>

class QWidget;

namespace BramwelUI {

class Color;

namespace Appearance {
// Dark when the palette's window colour is darker than mid-grey.
bool isDark(const QPalette &palette);
// The widget's palette, or the application's without a widget.
bool isDark(const QWidget *widget = nullptr);
// Ready palettes for the two appearances (window colours from the tokens).
QPalette lightPalette();
QPalette darkPalette();

// The appearance the app's windows follow: light until the app says otherwise. Windows themed
// with themedRoot(window, size) (no appearance of their own) take it when they are themed and
// again whenever it changes; their widgets then receive a palette change.
bool current();
// Sets the followed appearance and themes every following window again (nothing when it is
// already that one); then notifier() emits changed.
void setCurrent(bool dark);

// Sets a colour role of a widget's palette to the side of color that suits where the widget
// stands (its parent's palette; a window's own), now and again after every palette change of
// the widget, so that the role follows the appearance. Several roles of one widget may follow.
void followColor(QWidget *widget, QPalette::ColorRole role, const Color &color);

// The appearance a widget stands in: that of the nearest window or widget (itself included)
// themed with themedRoot, the followed one when it follows; without any, its palette's.
bool appearanceOf(const QWidget *widget);

namespace detail {
// Properties that themedRoot leaves on what it themes: the text size of one that follows the
// app's appearance, or the appearance given to one that does not.
inline constexpr const char *followsProperty = "bramwelFollowsAppearance";
inline constexpr const char *fixedProperty = "bramwelAppearance";
} // namespace detail

// Tells who needs it that the followed appearance changed.
class Notifier : public QObject {
    Q_OBJECT
public:
    static Notifier *instance();
signals:
    void changed(bool dark);
};
} // namespace Appearance

QColor toQColor(const Tokens::RGB &c);

class Color {
public:
    Color() : themed_(Tokens::RGB(0, 0)) {}
    // The dynamic colour of any themed colour; both sides fixed now.
    explicit Color(const Tokens::ThemedColor &themed) : themed_(themed) {}
    explicit Color(const Tokens::RGB &both) : themed_(both) {}

    Tokens::ThemedColor themed() const { return themed_; }
    QColor light() const { return toQColor(themed_.light); }
    QColor dark() const { return toQColor(themed_.dark); }
    QColor resolve(bool dark) const { return dark ? this->dark() : light(); }
    QColor resolve(const QPalette &palette) const { return resolve(Appearance::isDark(palette)); }
    QColor resolve(const QWidget *widget) const { return resolve(Appearance::isDark(widget)); }
    // Both sides with their alpha multiplied (a colour "at opacity x").
    Color opacity(double factor) const;

    bool operator==(const Color &o) const { return themed_ == o.themed_; }
    bool operator!=(const Color &o) const { return !(*this == o); }

    // The kit colours: each call reads the current tokens.
    static Color canvas();
    static Color panel();
    static Color surface();
    static Color ink();
    static Color inkMuted();
    static Color hairline();
    static Color ctaFill();
    static Color ctaText();
    static Color brandAccent();
    static Color accentWash();
    static Color glow();
    static Color deep();
    static Color midnight() { return deep(); }
    static Color creamCard();
    static Color blushCard();
    static Color success();
    static Color attention();
    static Color danger();
    static Color recording() { return danger(); }
    static Color onPastel();
    static Color cloud();
    // Names other parts of the app use for the same colours.
    static Color separator() { return hairline(); }
    static Color textSecondary() { return inkMuted(); }
    static Color whisper() { return accentWash(); }

private:
    Tokens::ThemedColor themed_;
};

} // namespace BramwelUI
