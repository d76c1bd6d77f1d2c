/*
 * Keeps a label's text in a kit colour: a palette change from outside leads back to recolour,
 * which resolves the stored Color against the label's own palette.
 */
#include "kit/BramwelUI/KitLabel.h"

#include "kit/BramwelUI/Fonts.h"

#include <QEvent>

namespace BramwelUI {

KitLabel::KitLabel(const QString &text, double size, double weight, Color color, QWidget *parent)
    : QLabel(text, parent), color_(color)
{
    setFont(quenzelText(size, weight));
    recolour();
}

void KitLabel::setColor(Color color)
{
    color_ = color;
    recolour();
}

void KitLabel::setTextStyle(double size, double weight)
{
    setFont(quenzelText(size, weight));
}

void KitLabel::recolour()
{
    // setTextColor sets the palette, which sends a PaletteChange at once; the flag keeps
    // changeEvent from calling back in here.
    recolouring_ = true;
    setTextColor(this, color_);
    recolouring_ = false;
}

void KitLabel::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::PaletteChange && !recolouring_) recolour();
    QLabel::changeEvent(e);
}

void setTextColor(QWidget *w, const Color &color)
{
    if (!w) return;
    QPalette p = w->palette();
    const QColor c = color.resolve(Appearance::isDark(p));
    // Equal colours end here, sparing a needless palette change.
    if (p.color(QPalette::WindowText) == c && p.color(QPalette::Text) == c) return;
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

} // namespace BramwelUI
