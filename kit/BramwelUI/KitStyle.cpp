#include "kit/BramwelUI/KitStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace BramwelUI {

namespace {

// A push button that is filled: the default one of a dialog, or one switched on.
bool rempli(const QStyleOptionButton &b)
{
    return (b.features & QStyleOptionButton::DefaultButton) || (b.state & QStyle::State_On);
}

// A colour between two others (t = 0: a, t = 1: b).
QColor melange(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Room either side of a menu section's title, as the desktop's style leaves it, and the least
// of its rule that shows after it (pixels at 96 dots per inch).
constexpr int MargeSection = 5;
constexpr int FiletSection = 16;

} // namespace

KitStyle::KitStyle() : QProxyStyle() {}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case PE_PanelButtonCommand:
        if (const auto *b = qstyleoption_cast<const QStyleOptionButton *>(option);
            b && !(b->features & QStyleOptionButton::Flat)) {
            const QPalette &pal = b->palette;
            const QRectF r = QRectF(b->rect).adjusted(1, 1, -1, -1);
            const double rayon = r.height() / 2;
            QColor fond = rempli(*b) ? pal.color(QPalette::Highlight)
                                     : (b->state & State_MouseOver) ? pal.color(QPalette::AlternateBase)
                                                                    : pal.color(QPalette::Base);
            if (b->state & State_Sunken)
                fond = fond.darker(110);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(fond);
            const bool focus = b->state & State_HasFocus;
            painter->setPen(QPen(focus || rempli(*b) ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid),
                                 focus ? 2 : 1));
            const QRectF bord = focus ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r;
            painter->drawRoundedRect(bord, rayon, rayon);
            painter->restore();
            return;
        }
        break;
    case PE_FrameFocusRect:
        // A push button draws its own ring.
        if (qobject_cast<const QAbstractButton *>(widget) && widget->inherits("QPushButton"))
            return;
        break;
    case PE_PanelLineEdit:
        if (const auto *f = qstyleoption_cast<const QStyleOptionFrame *>(option); f && f->lineWidth > 0) {
            const QPalette &pal = f->palette;
            const bool focus = f->state & State_HasFocus;
            const QRectF r = QRectF(f->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(pal.color(QPalette::Base));
            painter->setPen(QPen(focus ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), focus ? 2 : 1));
            painter->drawRoundedRect(focus ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r, FieldRadius, FieldRadius);
            painter->restore();
            return;
        }
        break;
    case PE_IndicatorCheckBox:
        // A rounded box edged in the text's colour softened over the base, so that an unticked
        // box shows as well on a dark window as on a light one; ticked, filled with the accent.
        if (const auto *b = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            const QPalette &pal = b->palette;
            const bool actif = b->state & State_Enabled;
            const bool coche = b->state & (State_On | State_NoChange);
            const bool focus = (b->state & State_HasFocus) && (b->state & State_KeyboardFocusChange);
            const QColor base = pal.color(QPalette::Base);
            const QColor bord = melange(base, pal.color(actif ? QPalette::Active : QPalette::Disabled, QPalette::Text),
                                        actif ? 0.6 : 0.35);
            const QRectF r = QRectF(b->rect).adjusted(1, 1, -1, -1);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(coche && actif ? pal.color(QPalette::Highlight)
                              : (b->state & State_Sunken) ? melange(base, pal.color(QPalette::Text), 0.15) : base);
            painter->setPen(QPen(focus || (coche && actif) ? pal.color(QPalette::Highlight) : bord, focus ? 2 : 1.5));
            painter->drawRoundedRect(r, 3, 3);
            const QColor marque = actif ? pal.color(QPalette::HighlightedText) : bord;
            painter->setPen(QPen(marque, std::max(1.5, r.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            if (b->state & State_NoChange) {
                painter->drawLine(QPointF(r.left() + r.width() * 0.25, r.center().y()),
                                  QPointF(r.right() - r.width() * 0.25, r.center().y()));
            } else if (b->state & State_On) {
                const QPointF coche[3] = {{r.left() + r.width() * 0.24, r.top() + r.height() * 0.52},
                                          {r.left() + r.width() * 0.43, r.top() + r.height() * 0.72},
                                          {r.left() + r.width() * 0.77, r.top() + r.height() * 0.30}};
                painter->drawPolyline(coche, 3);
            }
            painter->restore();
            return;
        }
        break;
    case PE_FrameLineEdit:
        // The panel above has drawn the frame.
        if (const auto *f = qstyleoption_cast<const QStyleOptionFrame *>(option); f && f->lineWidth > 0)
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    if (element == CE_PushButtonLabel)
        if (const auto *b = qstyleoption_cast<const QStyleOptionButton *>(option); b && rempli(*b)) {
            QStyleOptionButton texte = *b;
            texte.palette.setColor(QPalette::ButtonText, b->palette.color(QPalette::HighlightedText));
            QProxyStyle::drawControl(element, &texte, painter, widget);
            return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Room for the capsule's round ends, and a height that makes them round.
    if (type == CT_PushButton)
        s = QSize(s.width() + 12, std::max(s.height(), 30));
    // A menu section's title is drawn whole: the menu is as wide as it needs (the desktop's
    // style measures the section as a bare rule and cuts the title's end).
    if (type == CT_MenuItem)
        if (const auto *m = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            m && m->menuItemType == QStyleOptionMenuItem::Separator && !m->text.isEmpty()) {
            const double echelle = widget ? widget->logicalDpiX() / 96.0 : 1.0;
            const int titre = m->fontMetrics.horizontalAdvance(m->text);
            s.setWidth(std::max(s.width(), titre + int(std::ceil((3 * MargeSection + FiletSection) * echelle))));
        }
    return s;
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace BramwelUI
