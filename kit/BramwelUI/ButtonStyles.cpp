/*
 * Sizes, colours and paints the kit's buttons and cards, and gives windows their light or dark
 * look. Styles name colours that are resolved to light or dark only while painting, so a repaint
 * is enough to pick up a new appearance. The buttons share the label and capsule helpers, and
 * measuring and drawing have to agree on the same icon size and gap. Windows record in dynamic
 * properties whether they follow the app's appearance or keep a fixed one; setCurrent restyles the
 * followers and then signals the change.
 */
#include "kit/BramwelUI/ButtonStyles.h"

#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Icons.h"

#include <QAccessible>
#include <QApplication>
#include <algorithm>
#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace BramwelUI {

// ---- pill colours ---------------------------------------------------------

Color PillButtonStyle::labelColor(bool destructive) const
{
    // Primary is decided before the destructive role is looked at, so a destructive primary pill
    // keeps its ordinary label colour. Only soft and ghost labels turn to the danger colour.
    if (kind == Kind::primary) return onPastel ? Color::cloud() : Color(Tokens::Color::ctaText());
    if (destructive) return Color(Tokens::Color::danger());
    return onPastel ? Color(Tokens::Color::deep()) : Color(Tokens::Color::ctaFill());
}

Color PillButtonStyle::fillColor() const
{
    switch (kind) {
    case Kind::primary: return onPastel ? Color(Tokens::Color::deep()) : Color(Tokens::Color::ctaFill());
    case Kind::soft: return Color(Tokens::Color::accentWash());
    case Kind::ghost:
        return Tokens::neutres() ? Color(Tokens::Color::surface()) : Color(Tokens::RGB(0, 0));
    }
    return Color();
}

std::optional<Color> PillButtonStyle::outlineColor() const
{
    // No value, rather than a transparent colour, makes paintButton skip the stroke.
    if (kind != Kind::ghost) return std::nullopt;
    if (Tokens::neutres()) return Color(Tokens::Color::textPrimary()).opacity(0.12);
    return Color(Tokens::Color::accent());
}

Color PillButtonStyle::glowColor() const
{
    if (kind == Kind::primary) return Color(Tokens::Color::glow());
    // Zero alpha is the sign for no glow: paintButton tests it before drawing the halo.
    return Color(Tokens::RGB(0, 0));
}

// ---- painting helpers -----------------------------------------------------

namespace detail {

QSizeF labelSize(const QString &symbol, const QString &text, const QFont &font, double iconSize)
{
    QFontMetricsF fm(font);
    double w = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    double h = fm.height();
    if (!symbol.isEmpty()) {
        // The gap of 6 counts only when symbol and text are both present. A text 40.3 wide with an
        // icon of 13 gives 59.3, rounded up to 60.
        w += iconSize + (text.isEmpty() ? 0 : 6);
        h = std::max(h, iconSize);
    }
    return QSizeF(std::ceil(w), std::ceil(h));
}

void paintLabel(QPainter &p, const QRectF &r, const QString &symbol, const QString &text,
                const QFont &font, const QColor &color, double iconSize)
{
    const QSizeF s = labelSize(symbol, text, font, iconSize);
    // Centres symbol and text as one block. In a rectangle 100 wide starting at 0, a 60 wide label
    // starts at 20, and after an icon of 13 and the gap its text starts at 39. The gap must stay
    // equal to the one in labelSize, or the block drifts off centre.
    double x = r.center().x() - s.width() / 2;
    if (!symbol.isEmpty()) {
        Image::named(symbol).paint(p, QRectF(x, r.center().y() - iconSize / 2, iconSize, iconSize), color);
        x += iconSize + (text.isEmpty() ? 0 : 6);
    }
    if (!text.isEmpty()) {
        p.setFont(font);
        p.setPen(color);
        QFontMetricsF fm(font);
        p.drawText(QRectF(x, r.top(), fm.horizontalAdvance(text) + 2, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void fillCapsule(QPainter &p, const QRectF &r, const QColor &c)
{
    if (c.alpha() == 0) return;
    // Half the shorter side makes the ends full half circles: 80x26 gets a radius of 13.
    const double radius = std::min(r.width(), r.height()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(r, radius, radius);
}

void strokeCapsuleInside(QPainter &p, const QRectF &r, const QColor &c, double width)
{
    if (c.alpha() == 0) return;
    // A pen paints half its width on each side of the path, so the path moves in by that half.
    // With width 1 and a height of 26, the path is 25 high with a radius of 12.5 and the line
    // stays within r.
    const QRectF in = r.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const double radius = std::min(in.width(), in.height()) / 2;
    QPen pen(c, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(in, radius, radius);
}

} // namespace detail

// ---- PillButton -----------------------------------------------------------

PillButton::PillButton(const QString &text, PillButtonStyle style, QWidget *parent)
    : KitButton(parent), style_(style)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setStyle(PillButtonStyle style)
{
    style_ = style;
    // Font size and padding depend on the style, so the layout must ask for the size again; a
    // repaint alone would leave the old size.
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const
{
    const QFont f = quenzelText(style_.fontSize(), 400);
    // The icon is as large as the font size, and paintButton passes the same value. For the normal
    // size, a 60x16 label becomes 60 + 2 * 16 = 92 wide and 16 + 2 * 6 = 28 high.
    const QSizeF l = detail::labelSize(symbol(), text(), f, style_.fontSize());
    return QSize(int(std::ceil(l.width() + 2 * style_.paddingH())),
                 int(std::ceil(l.height() + 2 * style_.paddingV())));
}

void PillButton::setLeadingLabel(bool on)
{
    // Moves the label only while painting. The size hint does not depend on it, so no new layout
    // is needed.
    leading_ = on;
    update();
}

void PillButton::paintButton(QPainter &p, const QRectF &r)
{
    const bool dark = Appearance::isDark(this);
    const QColor glow = style_.glowColor().resolve(dark);
    if (glow.alpha() > 0) {
        // A soft halo of radius 4 around the capsule.
        for (int i = 4; i >= 1; --i) {
            QColor g = glow;
            // The layers overlap, so the glow builds up towards the capsule. With an opaque glow
            // colour the outermost ring has one layer at 0.18, while next to the edge four layers
            // add up to 1 - 0.82^4, about 0.55.
            g.setAlphaF(glow.alphaF() * 0.18);
            detail::fillCapsule(p, r.adjusted(-i, -i, i, i).intersected(QRectF(rect()).adjusted(-4, -4, 4, 4)), g);
        }
    }
    // Painted after the halo, whose layers also cover the middle, and before the label and
    // outline, which must lie on top.
    detail::fillCapsule(p, r, style_.fillColor().resolve(dark));
    // A leading label takes the place it has in a pill of natural width, at the left.
    const QRectF place = leading_ ? QRectF(r.topLeft(), QSizeF(std::min<double>(r.width(), sizeHint().width()), r.height())) : r;
    // With a natural width of 92 in a pill 200 wide, a leading label is centred in the first 92,
    // so a 60 wide label starts at 16, the usual padding.
    detail::paintLabel(p, place, symbol(), text(), quenzelText(style_.fontSize(), 400),
                       style_.labelColor(isDestructive()).resolve(dark), style_.fontSize());
    if (auto outline = style_.outlineColor()) detail::strokeCapsuleInside(p, r, outline->resolve(dark));
}

// ---- IconButton -----------------------------------------------------------

IconButton::IconButton(const QString &symbol, const QString &title, IconButtonStyle style, QWidget *parent)
    : KitButton(parent), style_(style)
{
    setSymbol(symbol);
    setText(title);
    // The title is never painted, so this name is what tells assistive tools what the icon means.
    setAccessibleName(title);
    setToolTip(QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setStyle(IconButtonStyle style)
{
    style_ = style;
    update();
}

QSize IconButton::sizeHint() const
{
    return QSize(26 + 4, 26);
}

Color IconButton::backgroundColor() const
{
    // Gives the state the button is heading for: pressed wins over hovered, and the fade is
    // ignored. Painting uses paintedBackground instead.
    if (isDown()) return Color(Tokens::Color::accentWash());
    if (isHovered() && isEnabled()) return Color(Tokens::Color::panel());
    return Color(Tokens::RGB(0, 0));
}

void IconButton::setHoverLevel(double level)
{
    hoverLevel_ = level;
    update();
}

void IconButton::hoveredChanged()
{
    // The string has to match the Q_PROPERTY declared in the class, whose setter repaints at each
    // step. A disabled button heads for 0 even under the pointer.
    Motion::animate(this, "hoverLevel", isHovered() && isEnabled() ? 1.0 : 0.0, Animation::easeOut(0.12));
}

QColor IconButton::paintedBackground(bool dark) const
{
    // A press shows at once at full strength, without waiting for the hover fade.
    if (isDown()) return Color(Tokens::Color::accentWash()).resolve(dark);
    QColor c = Color(Tokens::Color::panel()).resolve(dark);
    // Scales the colour's own alpha, so a half-faded opaque panel colour is painted at 0.5. The
    // clamp keeps a level outside 0 to 1 from producing an invalid alpha.
    c.setAlphaF(float(c.alphaF() * std::clamp(hoverLevel_, 0.0, 1.0)));
    return c;
}

void IconButton::paintButton(QPainter &p, const QRectF &r)
{
    const bool dark = Appearance::isDark(this);
    detail::fillCapsule(p, r, paintedBackground(dark));
    const double icon = 16;
    Image::named(symbol()).paint(p, QRectF(r.center().x() - icon / 2, r.center().y() - icon / 2, icon, icon),
                                style_.tint.resolve(dark));
}

// ---- TileButton -----------------------------------------------------------

TileButton::TileButton(const QString &text, QWidget *parent) : KitButton(parent)
{
    setText(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TileButton::sizeHint() const
{
    const QSizeF l = detail::labelSize(symbol(), text(), font(), 16);
    // Leaves 12 on each side of the label: 40x18 becomes 64x42. The width is only a hint, since
    // the size policy lets the tile stretch.
    return QSize(int(std::ceil(l.width())) + 24, int(std::ceil(l.height())) + 24);
}

QPainterPath TileButton::hitShape(const QRectF &r) const
{
    QPainterPath path;
    // The same radius as in paintButton; change both together so that the hit area matches the
    // visible tile.
    path.addRoundedRect(r, 16, 16);
    return path;
}

void TileButton::paintButton(QPainter &p, const QRectF &r)
{
    const bool dark = Appearance::isDark(this);
    const Color fill = isDown() ? Color(Tokens::Color::accentWash()) : Color(Tokens::Color::panel());
    p.setPen(Qt::NoPen);
    p.setBrush(fill.resolve(dark));
    p.drawRoundedRect(r, 16, 16);
    detail::paintLabel(p, r, symbol(), text(), font(), Color::ink().resolve(dark), 16);
}

// ---- ToolToggle -----------------------------------------------------------

ToolToggle::ToolToggle(const QString &symbol, const QString &title, QWidget *parent)
    : IconButton(symbol, title, IconButtonStyle{Color(Tokens::Color::textPrimary())}, parent)
{
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        QAccessible::State st;
        // In a state change event the flags say which states changed, not their new values. Both
        // are therefore set when switching off as well.
        st.checked = true;
        st.selected = true;
        QAccessibleStateChangeEvent ev(this, st);
        QAccessible::updateAccessibility(&ev);
        setProperty("selected", on);
    });
}

void ToolToggle::paintButton(QPainter &p, const QRectF &r)
{
    const bool dark = Appearance::isDark(this);
    const bool on = isChecked();
    // The accent goes underneath, so hover and press fills still show on a toggle that is on. When
    // it is off this colour is transparent and fillCapsule draws nothing.
    detail::fillCapsule(p, r, (on ? Color(Tokens::Color::accent()) : Color(Tokens::RGB(0, 0))).resolve(dark));
    detail::fillCapsule(p, r, paintedBackground(dark));   // the icon button's own hover/press fill
    const Color tint = on ? Color(Tokens::Color::deep()) : Color(Tokens::Color::textPrimary());
    const double icon = 16;
    Image::named(symbol()).paint(p, QRectF(r.center().x() - icon / 2, r.center().y() - icon / 2, icon, icon),
                                tint.resolve(dark));
}

// ---- window look and card -------------------------------------------------

namespace {
using Appearance::detail::followsProperty;
using Appearance::detail::fixedProperty;
// The app-wide appearance, true for dark; windows styled without an explicit choice take it.
bool currentAppearance = false;

void applyWindowLook(QWidget *window, double size, bool dark)
{
    QPalette pal = dark ? Appearance::darkPalette() : Appearance::lightPalette();
    pal.setColor(QPalette::Window, Color::canvas().resolve(dark));
    pal.setColor(QPalette::WindowText, Color::ink().resolve(dark));
    pal.setColor(QPalette::Highlight, Color::brandAccent().resolve(dark));
    window->setPalette(pal);
    // Without this a child widget would not paint the canvas colour set in its palette.
    window->setAutoFillBackground(true);
    window->setFont(quenzelText(size, 400));
}
} // namespace

bool Appearance::current() { return currentAppearance; }

void Appearance::setCurrent(bool dark)
{
    if (dark == currentAppearance)
        return;
    // Stored before any window is restyled, so code that runs in response to a palette change
    // already reads the new value.
    currentAppearance = dark;
    // Outer windows first, so that what is inside them finds its surroundings already changed.
    QList<std::pair<int, QWidget *>> followers;
    for (QWidget *w : QApplication::allWidgets()) {
        // Only windows styled without an explicit appearance carry this property; fixed ones are
        // passed over.
        if (!w->property(followsProperty).isValid())
            continue;
        // Counts the ancestors: a top-level window without a parent gets 0, a styled widget two
        // levels inside it gets 2.
        int depth = 0;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            ++depth;
        followers.append({depth, w});
    }
    std::stable_sort(followers.begin(), followers.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[depth, w] : followers)
        applyWindowLook(w, w->property(followsProperty).toDouble(), dark);
    // Sent last, so receivers find every following window already in its new look.
    emit Notifier::instance()->changed(dark);
}

Appearance::Notifier *Appearance::Notifier::instance()
{
    static Notifier notifier;
    return &notifier;
}

void quenzelWindow(QWidget *window, double size)
{
    if (!window) return;
    // Keeps the size as well as the mark, because setCurrent reads it back to rebuild the font.
    window->setProperty(followsProperty, size);
    // Setting an invalid variant removes a dynamic property. Each overload clears the other's
    // mark, so a window can change between following and fixed, and the latest call decides.
    window->setProperty(fixedProperty, QVariant());
    applyWindowLook(window, size, currentAppearance);
}

void quenzelWindow(QWidget *window, double size, bool dark)
{
    if (!window) return;
    window->setProperty(followsProperty, QVariant());
    window->setProperty(fixedProperty, dark);
    applyWindowLook(window, size, dark);
}

QuenzelCard::QuenzelCard(Color color, double padding, QWidget *parent) : QFrame(parent), color_(color)
{
    auto *l = new QVBoxLayout(this);
    // Layout margins are whole numbers, so the padding is rounded to the nearest: 12.5 becomes 13.
    const int m = int(std::lround(padding));
    l->setContentsMargins(m, m, m, m);
}

void QuenzelCard::setContent(QWidget *content)
{
    // The layout makes the card the content's parent. A second call adds another widget below the
    // first rather than replacing it.
    layout()->addWidget(content);
}

void QuenzelCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Resolved at each paint from the card itself, so the stored colour need not be set again when
    // the appearance changes.
    p.setBrush(color_.resolve(this));
    p.drawRoundedRect(QRectF(rect()), 24, 24);
}

} // namespace BramwelUI
