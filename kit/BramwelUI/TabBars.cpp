/*
 * Runs a row of tabs with a pill on the selected one, driven by mouse, keyboard or accessibility.
 * Presses from all three meet in request(), which selects the tab and then tells the caller. Mouse
 * moves go through tabAt() to leaveTab() and enterTab(), which start the wait for a hint;
 * updateHint() then shows or hides it in the shared panel. The base class leaves places and texts
 * to the derived bar, and animates the pill through the pillRect property, whose setter repaints.
 */
#include "kit/BramwelUI/TabBars.h"

#include "kit/BramwelUI/AccessibleItems.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelUI/KitButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include "kit/BramwelUI/Clock.h"
#include <QTimer>

namespace BramwelUI {

TabBarCore::TabBarCore(QVector<QVariant> ids, const QVariant &selection, double initialWidth, QWidget *parent)
    : QWidget(parent), ids_(std::move(ids)), selection_(selection), width_(initialWidth), anchor_(this)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    // Each tab for accessibility: its name, its detail as hint, selected or not.
    AccessibleItems items;
    items.role = QAccessible::PageTab;
    // These lambdas store calls to virtuals that are still pure while this constructor runs, so
    // none may be called before the derived bar is built.
    items.count = [this] { return count(); };
    items.name = [this](int i) { return tabName(i); };
    items.hint = [this](int i) { return tabDetail(i).value_or(QString()); };
    items.selected = [this](int i) { return i == selectedIndex(); };
    items.rect = [this](int i) { return tabRect(i).toAlignedRect(); };
    items.press = [this](int i) { request(i); };
    setAccessibleItems(this, std::move(items));
}

TabBarCore::~TabBarCore()
{
    // The shared panel was given the address of anchor_, so the bubble must go before that member
    // does.
    HintPanel::shared().hide(&anchor_);
}

int TabBarCore::selectedIndex() const
{
    for (int i = 0; i < ids_.size(); ++i)
        if (ids_[i] == selection_) return i;
    // An id that matches no tab gives -1, which callers treat as no selection. With duplicate ids
    // the first tab wins.
    return -1;
}

int TabBarCore::tabAt(const QPointF &p) const
{
    for (int i = 0; i < ids_.size(); ++i) {
        const QRectF r = tabRect(i);
        QPainterPath capsule;
        // Only the capsule counts, so the corners outside its round ends hit no tab, like the gaps
        // between tabs.
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        if (capsule.contains(p)) return i;
    }
    return -1;
}

void TabBarCore::setPillRect(const QRectF &r)
{
    pill_ = r;
    update();
}

void TabBarCore::setSelection(const QVariant &id)
{
    // The old index must be read before selection_ changes. It tells a first selection, where the
    // pill is put straight on its tab, from a change, where it slides from its current place.
    const int before = selectedIndex();
    selection_ = id;
    const int after = selectedIndex();
    lastAnimation_ = Motion::adapt(Motion::snappy(), Motion::reduceMotion());
    // No tab chosen: no pill, and a slide still under way (the press that asked for this)
    // stops rather than bring one back.
    if (after < 0) Motion::animate(this, "pillRect", QRectF(), Animation::linear(0));
    else if (before < 0 || pill_.isNull()) setPillRect(tabRect(after));
    else Motion::animate(this, "pillRect", tabRect(after), lastAnimation_);
    update();
}

Animation TabBarCore::flagAnimation(bool) const
{
    return Animation::linear(0);
}

void TabBarCore::enterTab(int i)
{
    hovered_ = i;
    updateHint();
    // Not kept nor cancelled: after the wait, the hovered tab alone decides.
    Clock::after(delayMs, this, [this, i] {
        if (hovered_ == i && !hintShown_) {
            hintShown_ = true;
            updateHint();
        }
    });
}

void TabBarCore::leaveTab(int i)
{
    if (hovered_ != i) return;   // already in another tab
    hovered_.reset();
    hintShown_ = false;
    updateHint();
}

void TabBarCore::updateHint()
{
    const auto frame = anchor_.screenFrame();
    // The bubble needs a finished wait, a hovered tab, a known screen frame, a tab that allows
    // hints and a detail text. When one is missing, control falls through to the hide below.
    if (hintShown_ && hovered_ && frame && (hintOverSelected() || *hovered_ != selectedIndex())) {
        const std::optional<QString> d = tabDetail(*hovered_);
        if (d) {
            HintPanel::shared().show(new HintBubble(tabName(*hovered_), *d, QString(), bubbleWidth()), *frame, true,
                                     &anchor_, window());
            return;
        }
    }
    HintPanel::shared().hide(&anchor_);
}

void TabBarCore::mouseMoveEvent(QMouseEvent *e)
{
    const int t = tabAt(e->position());
    const int h = hovered_.value_or(-1);
    if (t == h) return;
    // Leaving comes first because it clears hintShown_, so the new tab gets its own wait. The
    // other way round, leaveTab() would return early, and the bubble of the new tab would open at
    // once.
    if (h >= 0) leaveTab(h);
    if (t >= 0) enterTab(t);
}

void TabBarCore::leaveEvent(QEvent *)
{
    if (hovered_) leaveTab(*hovered_);
}

void TabBarCore::mouseReleaseEvent(QMouseEvent *e)
{
    const int t = tabAt(e->position());
    if (t < 0) return;
    request(t);
}

void TabBarCore::request(int index)
{
    // The index must be valid, as it is not checked here. The selection changes before the signal,
    // so a slot that reads selection() gets the new id, and one that calls setSelection() has the
    // last word.
    const QVariant id = ids_[index];
    setSelection(id);
    emit selectionRequested(id);
}

void TabBarCore::keyPressEvent(QKeyEvent *e)
{
    const int n = count();
    const int s = selectedIndex();
    int t = -1;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: t = s > 0 ? s - 1 : 0; break;
    case Qt::Key_Right:
    case Qt::Key_Down: t = s < 0 ? 0 : std::min(s + 1, n - 1); break;
    case Qt::Key_Home: t = 0; break;
    case Qt::Key_End: t = n - 1; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // The range test covers an empty bar, where Left gives 0 and End gives -1. On the last of four
    // tabs, Right gives min(4, 3) = 3, the current tab, so nothing is requested; the key is still
    // accepted and does not reach the parent.
    if (t >= 0 && t < n && t != s) request(t);
    e->accept();
}

void TabBarCore::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
}

void TabBarCore::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TabBarCore::paintFocusRing(QPainter &p) const
{
    if (!hasFocus()) return;
    const double d = KitButton::FocusRingWidth / 2;
    // Half the ring's width is taken off each side, so the stroke stays inside the pill. Without a
    // pill, the ring goes round the whole bar.
    const QRectF r = (pill_.isNull() ? QRectF(rect()) : pill_).adjusted(d, d, -d, -d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Color::brandAccent().resolve(this), KitButton::FocusRingWidth));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.restore();
}

void TabBarCore::resizeEvent(QResizeEvent *)
{
    if (width() != width_) width_ = width();
    // A tab's place can depend on the bar's width, so the pill is placed again without a slide.
    const int s = selectedIndex();
    // Also ends a slide still heading for the tab's place at the old width.
    Motion::animate(this, "pillRect", s >= 0 ? tabRect(s) : QRectF(), Animation::linear(0));
}

void TabBarCore::hideEvent(QHideEvent *)
{
    HintPanel::shared().hide(&anchor_);
}

// ---- PillTabBar -----------------------------------------------------------

QVector<QVariant> detail::idsOf(const QVector<PillTab> &tabs)
{
    QVector<QVariant> ids;
    for (const PillTab &t : tabs) ids << t.id;
    return ids;
}

// The base is initialised before tabs_, so the ids are read before the tabs are moved away. The
// first pill is placed in this body because tabRect() needs the derived class.
PillTabBar::PillTabBar(QVector<PillTab> tabs, const QVariant &selection, QWidget *parent)
    : TabBarCore(detail::idsOf(tabs), selection, 280, parent), tabs_(std::move(tabs))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < tabs_.size(); ++i) {
        Q_UNUSED(i);
    }
    const int s = selectedIndex();
    if (s >= 0) setPillRect(tabRect(s));
    raise();   // drawn above its siblings
}

QRectF PillTabBar::tabRect(int i) const
{
    const int n = count();
    if (i < 0 || i >= n) return QRectF();
    // Tabs share what is left after 3 pixels at each end and gaps of 2. For 280 pixels and 4 tabs,
    // each is (280 - 6 - 6) / 4 = 67 wide, and tab 1 starts at 3 + 69 = 72. The test above also
    // keeps n = 0 away from this division.
    const double w = (width() - 6.0 - 2.0 * (n - 1)) / n;
    return QRectF(3 + i * (w + 2), 3, w, std::max(26.0, height() - 6.0));
}

QSize PillTabBar::sizeHint() const
{
    return QSize(6 + count() * 36 + 2 * std::max(0, count() - 1), 32);
}

Animation PillTabBar::flagAnimation(bool set) const
{
    if (set) return Motion::adapt(Motion::snappy(), Motion::reduceMotion());
    return Animation::easeIn(0.08);
}

void PillTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    detail::fillCapsule(p, QRectF(rect()), Color(Tokens::Color::panel()).resolve(dark));
    if (!pillRect().isNull()) detail::fillCapsule(p, pillRect(), Color(Tokens::Color::ctaFill()).resolve(dark));
    const int sel = selectedIndex();
    for (int i = 0; i < count(); ++i) {
        const QRectF r = tabRect(i);
        const double side = 16 * tabScale(i);
        const Color c = i == sel ? Color(Tokens::Color::ctaText()) : Color(Tokens::Color::textSecondary());
        Image::flex(tabs_[i].icon).paint(p, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
                                         c.resolve(dark));
    }
    paintFocusRing(p);
}

} // namespace BramwelUI
