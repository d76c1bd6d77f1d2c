#include "kit/BramwelUI/KitStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

namespace BramwelUI {

namespace {

// A push button that is filled: the default one of a dialog, or one switched on.
bool rempli(const QStyleOptionButton &b)
{
    return (b.features & QStyleOptionButton::DefaultButton) || (b.state & QStyle::State_On);
}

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
