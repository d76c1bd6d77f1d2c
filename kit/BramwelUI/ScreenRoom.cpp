/*
 * Works out how much content a window can show on its screen, and wraps content in a scroll area
 * that asks for no more than that. sizeHint() starts from the content's own hint, adds a scroll
 * bar's thickness for each direction that overflows, and cuts the result to roomOnScreen(). The
 * area filters its content's events, so a resize or layout request there makes the parent layout
 * read the hint again.
 */
#include "kit/BramwelUI/ScreenRoom.h"

#include <QEvent>
#include <algorithm>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace BramwelUI {

QSize roomOnScreen(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize room = screen->availableGeometry().size();
    const QWidget *window = widget ? widget->window() : nullptr;
    QMargins frame;
    if (window && window->isVisible()) {
        const QRect outer = window->frameGeometry(), inner = window->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    if (frame.top() <= 0) {
        // No frame known yet: leave a title bar and borders, as most window managers draw them.
        const int title = window ? window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) : 24;
        frame = QMargins(2, std::max(title, 24) + 6, 2, 2);
    }
    // A frame larger than the screen gives an empty size, never a negative one.
    return room.shrunkBy(frame).expandedTo(QSize(0, 0));
}

FittingScrollArea::FittingScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("defilementFenetre"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    // The content paints its own background; the window's shows around it.
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    content->installEventFilter(this);
}

QSize FittingScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    QSize wanted = content->sizeHint().isValid() ? content->sizeHint() : content->size();
    const QSize room = roomOnScreen(this);
    // Order matters: the width added here counts in the next test. With a room of 1000 x 700,
    // content of 990 x 900 and 16-pixel bars, the width becomes 1006, so a horizontal bar is
    // counted too, and the result is cut to 1000 x 700.
    if (wanted.height() > room.height())
        wanted.rwidth() += verticalScrollBar()->sizeHint().width();
    if (wanted.width() > room.width())
        wanted.rheight() += horizontalScrollBar()->sizeHint().height();
    return wanted.boundedTo(room);
}

bool FittingScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content changed size (another page of the window shows): the window sizes again.
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        updateGeometry();
    // The base class must see the event as well: it adjusts the scroll bars when the content
    // resizes.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace BramwelUI
