/*
 * Shows a small card beside a widget once the pointer has stayed on it. HintModifier watches its
 * target's events and, after the delay, builds a HintBubble and hands it to the single HintPanel,
 * which places it in an overlay inside the target's window. The address of the modifier's anchor
 * serves as the owner key, so a control that the pointer leaves cannot take down a card that
 * another control has put up since.
 */
#include "kit/BramwelUI/Hints.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelUI/Motion.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTextLayout>
#include "kit/BramwelUI/Clock.h"
#include <QTimer>
#include <cmath>

namespace BramwelUI {

// ---- ScreenAnchor ---------------------------------------------------------

std::optional<QRect> ScreenAnchor::screenFrame() const
{
    if (!view || !view->window() || !view->isVisible()) return std::nullopt;
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
}

std::optional<QPoint> ScreenAnchor::center() const
{
    const auto f = screenFrame();
    if (!f) return std::nullopt;
    return f->center();
}

// ---- HintBubble -----------------------------------------------------------

HintBubble::HintBubble(const QString &title, const QString &detail, const QString &shortcut, double width,
                       QWidget *parent)
    : QWidget(parent), title_(title), detail_(detail), shortcut_(shortcut), width_(width)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

// Lays the text out only to add up its line heights. The wrap mode, font and width must match
// those in HintBubble::paintEvent, or the height reserved will differ from the height drawn.
static double wrapHeight(const QString &text, const QFont &font, double width)
{
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    double h = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        l.setPosition(QPointF(0, h));
        h += l.height();
    }
    layout.endLayout();
    return h;
}

double HintBubble::detailHeight() const
{
    // 24 is the 12 px margin on both sides, so a card 240 wide wraps its detail at 216.
    return wrapHeight(detail_, quenzelText(11, 400), width_ - 24);
}

// The height is the title row with 9 above and below, plus 4 and the detail if there is one. With
// a row of 16 and a detail of 28 that makes 9 + 16 + 9 + 4 + 28 = 66. A fraction is rounded up so
// that the last line keeps its full height.
QSize HintBubble::sizeHint() const
{
    const QFontMetricsF title(quenzelText(13, 400)), chip(quenzelText(11, 400));
    double row = title.height();
    if (hasChip()) row = std::max(row, chip.height() + 2);
    double h = 9 + row + 9;
    if (!detail_.isEmpty()) h += 4 + detailHeight();
    return QSize(int(std::lround(width_)), int(std::ceil(h)));
}

void HintBubble::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = Appearance::isDark(this);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(Color(Tokens::Color::surface()).resolve(dark));
    p.drawRoundedRect(r, 16, 16);
    QPen pen(Color(Tokens::Color::accent()).resolve(dark), 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A 1 px pen straddles its path, so the path is moved in by half a pixel to keep the whole
    // stroke inside the widget; the radius shrinks by the same half.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 15.5, 15.5);

    const QFont tf = quenzelText(13, 400), cf = quenzelText(11, 400);
    const QFontMetricsF tm(tf), cm(cf);
    const QColor ink = Color(Tokens::Color::textPrimary()).resolve(dark);
    double row = tm.height();
    if (hasChip()) row = std::max(row, cm.height() + 2);
    const double left = 12, top = 9, inner = r.width() - 24;
    p.setFont(tf);
    p.setPen(ink);
    // The chip keeps its full width and the title gives way. The 20 is the gap of 8 before the
    // chip plus the 12 of padding inside it: with 216 of room and a shortcut 30 wide, the title
    // gets at most 166 and is elided beyond that.
    const double titleW = std::min(tm.horizontalAdvance(title_) + 1,
                                   hasChip() ? inner - cm.horizontalAdvance(shortcut_) - 20 : inner);
    p.drawText(QRectF(left, top, titleW, row), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title_, Qt::ElideRight, titleW));
    if (hasChip()) {
        const QRectF chip(left + titleW + 8, top + (row - cm.height() - 2) / 2,
                          cm.horizontalAdvance(shortcut_) + 12, cm.height() + 2);
        detail::fillCapsule(p, chip, Color(Tokens::Color::accentWash()).resolve(dark));
        p.setFont(cf);
        p.setPen(ink);
        p.drawText(chip, Qt::AlignCenter, shortcut_);
    }
    if (!detail_.isEmpty()) {
        QTextLayout layout(detail_, cf);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        double y = 0;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(inner);
            l.setPosition(QPointF(0, y));
            y += l.height();
        }
        layout.endLayout();
        p.setPen(Color(Tokens::Color::textSecondary()).resolve(dark));
        layout.draw(&p, QPointF(left, top + row + 4));
    }
}

// ---- HintPanel ------------------------------------------------------------

HintPanel &HintPanel::shared()
{
    static HintPanel *panel = new HintPanel;   // lives as long as the process
    return *panel;
}

HintPanel::HintPanel()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // Hides with the application.
        if (s != Qt::ApplicationActive && overlay_) {
            // Clearing the owner as well turns a later hide() from that owner into a no-op.
            owner_ = nullptr;
            overlay_->hide();
        }
    });
}

// Takes the preferred side unless the card would come closer than 8 to that edge of V, and then
// the other side. For V from 0 to 600, an anchor from 560 to 580 and a card 60 high, above would
// be 588 to 648, past the limit of 592, so the card goes below at 492.
QRectF HintPanel::frame(const QSizeF &size, const QRectF &A, bool preferBelow, const QRectF &V)
{
    const double w = size.width(), h = size.height();
    // Rects here have y upward: minY = top(), maxY = bottom() in Qt's naming.
    const double above = A.bottom() + 8;
    const double below = A.top() - 8 - h;
    double y;
    if (preferBelow) y = below < V.top() + 8 ? above : below;
    else y = above + h > V.bottom() - 8 ? below : above;
    double x = A.center().x() - w / 2;
    x = std::max(x, V.left() + 8);
    // The right limit is applied after the left one, so it wins when the card is wider than the
    // room; the upper limit wins in the same way for y.
    x = std::min(x, V.right() - w - 8);
    y = std::max(y, V.top() + 8);
    y = std::min(y, V.bottom() - h - 8);
    return QRectF(std::round(x), std::round(y), w, h);
}

QRect HintPanel::frameInWindow(const QSize &size, const QRect &anchor, bool preferBelow, const QRect &visible)
{
    // Flip y around the visible rectangle, place, flip back.
    const double H = visible.top() + visible.bottom() + 1;
    auto flip = [H](const QRectF &r) { return QRectF(r.left(), H - r.top() - r.height(), r.width(), r.height()); };
    const QRectF up = frame(QSizeF(size), flip(QRectF(anchor)), preferBelow, flip(QRectF(visible)));
    return flip(up).toRect();
}

void HintPanel::ensureOverlay(QWidget *window)
{
    // The overlay is a child of the window and dies with it. The QPointer is then null, and the
    // next call builds a new overlay with its own effect.
    if (overlay_ && overlay_->parentWidget() == window) return;
    // Another window: move the overlay there (it then moves with that window).
    if (!overlay_) {
        overlay_ = new QWidget(window);
        overlay_->setObjectName(QStringLiteral("HintPanel"));
        overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
        overlay_->setAttribute(Qt::WA_TranslucentBackground);
        overlay_->setFocusPolicy(Qt::NoFocus);
        effect_ = new QGraphicsOpacityEffect(overlay_);
        effect_->setOpacity(1);
        overlay_->setGraphicsEffect(effect_);
    } else {
        overlay_->hide();
        overlay_->setParent(window);
        overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Takes ownership of content in every case: without a window to show it in, the card is deleted
// here. A card that replaces another schedules the old one for deletion.
void HintPanel::show(QWidget *content, const QRect &anchorGlobal, bool preferBelow, const void *owner, QWidget *window)
{
    if (!content) return;
    QWidget *top = window ? window->window() : nullptr;
    if (!top) {
        delete content;
        return;
    }
    // Both values are read before ensureOverlay(), which may hide the overlay, and before owner_
    // is overwritten; the choice to fade depends on the state before this call.
    const bool wasVisible = overlay_ && overlay_->isVisible() && owner_;
    const void *previous = owner_;
    ensureOverlay(top);
    if (content_ && content_ != content) content_->deleteLater();
    content_ = content;
    content->setParent(overlay_);
    // Font and palette go on before sizeHint() is asked, since a widget's size may depend on its
    // font.
    content->setFont(quenzelText(13, 400));
    content->setPalette(top->palette());
    const QSize size = content->sizeHint();
    content->setGeometry(QRect(QPoint(0, 0), size));
    content->show();
    const QRect anchor(top->mapFromGlobal(anchorGlobal.topLeft()), anchorGlobal.size());
    overlay_->setGeometry(frameInWindow(size, anchor, preferBelow, top->rect()));

    // Fade in, unless the same owner moves its visible card.
    const bool fade = !(wasVisible && previous == owner);
    owner_ = owner;
    overlay_->raise();
    overlay_->show();
    overlay_->update();
    if (fade) {
        // With reduced motion the same path runs with a duration of 0, so the card reaches full
        // opacity without a visible fade.
        const Animation a = Motion::reduceMotion() ? Animation::linear(0) : Animation::easeOut(0.12);
        effect_->setOpacity(0);
        Motion::animate(effect_, "opacity", 1.0, a);
    }
}

void HintPanel::hide(const void *owner)
{
    // A null owner never matches, and neither does one whose card has been replaced.
    if (!owner_ || owner_ != owner) return;
    owner_ = nullptr;
    if (overlay_) overlay_->hide();
}

bool HintPanel::isVisible() const { return overlay_ && overlay_->isVisible(); }

QRect HintPanel::geometry() const { return overlay_ ? overlay_->geometry() : QRect(); }

double HintPanel::opacity() const { return effect_ ? effect_->opacity() : 0; }

// ---- HintModifier ---------------------------------------------------------

HintModifier::HintModifier(QWidget *target, const QString &title, const QString &detail, const QString &shortcut,
                           Qt::Alignment alignment, Edge edge)
    : QObject(target), anchor_(target), title_(title), detail_(detail), shortcut_(shortcut),
      alignment_(alignment), edge_(edge)
{
    // The target must not be null here; hint() checks that before it constructs a modifier.
    target->setAttribute(Qt::WA_Hover);
    target->installEventFilter(this);
    target->setAccessibleDescription(detail);
}

HintModifier::~HintModifier()
{
    // The key is the address of a member, so it must not remain in the panel after this object is
    // gone: a later object at the same address would pass for the owner.
    HintPanel::shared().hide(&anchor_);
}

bool HintModifier::eventFilter(QObject *o, QEvent *e)
{
    if (o != anchor_.view) return false;
    switch (e->type()) {
    case QEvent::Enter:
        hovering_ = true;
        // The delayed show is not kept nor cancelled: the flag alone decides.
        Clock::after(delayMs, this, [this] {
            if (hovering_) showCard();
        });
        break;
    case QEvent::Leave:
        hovering_ = false;
        HintPanel::shared().hide(&anchor_);
        break;
    case QEvent::Hide:
        // Hiding the target ends the hover too, so a delay still waiting finds the flag down and
        // shows nothing.
        hovering_ = false;
        HintPanel::shared().hide(&anchor_);
        break;
    default:
        break;
    }
    // The events are only observed; the target still receives them.
    return false;
}

void HintModifier::showCard()
{
    const auto frame = anchor_.screenFrame();
    // By the time the delay ends the target may be hidden or gone, and then no card is built.
    if (!frame || !anchor_.view) return;
    HintPanel::shared().show(new HintBubble(title_, detail_, shortcut_, 240), *frame, edge_ == Edge::bottom,
                             &anchor_, anchor_.view->window());
}

HintModifier *hint(QWidget *target, const QString &title, const QString &detail, const QString &shortcut,
                   Qt::Alignment alignment, HintModifier::Edge edge)
{
    if (!target) return nullptr;
    return new HintModifier(target, title, detail, shortcut, alignment, edge);
}

} // namespace BramwelUI
