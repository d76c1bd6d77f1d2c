// Hover hints: placement table, the card, the shared panel's ownership and
// the 0.35 s hover flow driven by synthetic enter/leave events.
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/Motion.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace BramwelUI;

namespace {
void enter(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A window with three hinted buttons along its top edge and one at its bottom, on a kit
// clock that the test moves on.
struct Window {
    ManualClock clock;
    QWidget w;
    QPushButton *a, *b, *bottom, *plain;
    HintModifier *ha, *hb, *hbottom;
    Window()
    {
        w.resize(600, 400);
        a = new QPushButton(QStringLiteral("Gras"), &w);
        a->setGeometry(20, 10, 60, 26);
        b = new QPushButton(QStringLiteral("Italique"), &w);
        b->setGeometry(90, 10, 60, 26);
        bottom = new QPushButton(QStringLiteral("Bas"), &w);
        bottom->setGeometry(280, 370, 60, 26);
        plain = new QPushButton(QStringLiteral("Sans"), &w);
        plain->setGeometry(400, 10, 60, 26);
        ha = hint(a, QStringLiteral("Gras"), QStringLiteral("Met le texte en gras."), QStringLiteral("Ctrl+B"));
        hb = hint(b, QStringLiteral("Italique"), QStringLiteral("Penche le texte."));
        hbottom = hint(bottom, QStringLiteral("Bas"), QStringLiteral("Tout en bas."));
        w.show();
        clock.advance(16);
    }
    ~Window()
    {
        leave(a);
        leave(b);
        leave(bottom);
    }
};
} // namespace

TEST(HintPlacement, TableInYUpCoordinates)
{
    const QRectF V(0, 0, 1440, 900);
    const QSizeF card(240, 60);
    struct Case { const char *what; QRectF anchor; bool below; QRectF want; } cases[] = {
        {"below, room", QRectF(600, 400, 40, 20), true, QRectF(500, 332, 240, 60)},
        {"above, room", QRectF(600, 400, 40, 20), false, QRectF(500, 428, 240, 60)},
        {"below at the bottom edge goes above", QRectF(600, 10, 40, 20), true, QRectF(500, 38, 240, 60)},
        {"above at the top edge goes below", QRectF(600, 870, 40, 20), false, QRectF(500, 802, 240, 60)},
        {"far left keeps 8", QRectF(0, 400, 20, 20), true, QRectF(8, 332, 240, 60)},
        {"far right keeps 8", QRectF(1430, 400, 10, 20), true, QRectF(1192, 332, 240, 60)},
        {"halves round away from zero", QRectF(600.5, 400, 40, 20), true, QRectF(501, 332, 240, 60)},
    };
    for (const Case &c : cases) EXPECT_EQ(HintPanel::frame(card, c.anchor, c.below, V), c.want) << c.what;
    // A card larger than the visible area keeps its right and top margins.
    const QRectF big = HintPanel::frame(QSizeF(2000, 1000), QRectF(600, 400, 40, 20), true, V);
    EXPECT_EQ(big.left(), 1440 - 2000 - 8);
    EXPECT_EQ(big.top(), 900 - 1000 - 8);
}

TEST(HintPlacement, InWindowCoordinatesBelowMeansLargerY)
{
    const QRect V(0, 0, 600, 400);
    const QRect anchor(280, 100, 40, 20);
    const QRect below = HintPanel::frameInWindow(QSize(240, 60), anchor, true, V);
    EXPECT_EQ(below, QRect(180, 128, 240, 60));
    const QRect above = HintPanel::frameInWindow(QSize(240, 60), anchor, false, V);
    EXPECT_EQ(above, QRect(180, 32, 240, 60));   // bottom edge 8 above the anchor
    // At the window's bottom, a card that prefers below goes above.
    const QRect flipped = HintPanel::frameInWindow(QSize(240, 60), QRect(280, 370, 40, 26), true, V);
    EXPECT_EQ(flipped.bottom(), 370 - 8 - 1);
}

TEST(HintBubble, ChipOnlyWithAShortcut)
{
    HintBubble with(QStringLiteral("Gras"), QStringLiteral("Met le texte en gras."), QStringLiteral("Ctrl+B"));
    HintBubble without(QStringLiteral("Gras"), QStringLiteral("Met le texte en gras."));
    EXPECT_TRUE(with.hasChip());
    EXPECT_FALSE(without.hasChip());
    EXPECT_EQ(with.sizeHint().width(), 240);
    // A long detail wraps: the card grows, its width stays.
    HintBubble longer(QStringLiteral("Gras"), QString(QStringLiteral("Un texte d'explication. ")).repeated(8));
    EXPECT_EQ(longer.sizeHint().width(), 240);
    EXPECT_GT(longer.sizeHint().height(), without.sizeHint().height() + 20);
    HintBubble narrow(QStringLiteral("A"), QStringLiteral("B"), QString(), 180);
    EXPECT_EQ(narrow.sizeHint().width(), 180);
}

TEST(HintFlow, RestLongerThanTheDelayShowsTheCardFadingIn)
{
    Motion::setReduceMotion(false);
    Window win;
    HintPanel &panel = HintPanel::shared();
    enter(win.a);
    win.clock.advance(250);
    EXPECT_FALSE(panel.isVisible() && panel.owner() == win.ha->anchor());
    leave(win.a);
    win.clock.advance(200);
    EXPECT_FALSE(panel.isVisible() && panel.owner() == win.ha->anchor());   // left before 0.35 s

    enter(win.a);
    win.clock.advance(HintModifier::delayMs + 40);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.owner(), win.ha->anchor());
    EXPECT_LT(panel.opacity(), 1.0);                 // fading in over 0.12 s
    auto *bubble = qobject_cast<HintBubble *>(panel.content());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->title(), QStringLiteral("Gras"));
    EXPECT_EQ(bubble->shortcut(), QStringLiteral("Ctrl+B"));
    // Below the button (edge bottom), 8 points under it, centred on it.
    EXPECT_EQ(panel.geometry().top(), win.a->geometry().bottom() + 1 + 8);
    win.clock.advance(200);
    EXPECT_DOUBLE_EQ(panel.opacity(), 1.0);
    EXPECT_EQ(win.a->accessibleDescription(), QStringLiteral("Met le texte en gras."));

    // Straight to the next button: the first card goes, the second comes 0.35 s later.
    leave(win.a);
    enter(win.b);
    EXPECT_FALSE(panel.isVisible());
    win.clock.advance(HintModifier::delayMs + 40);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.owner(), win.hb->anchor());
    leave(win.b);
}

TEST(HintFlow, OwnershipAndSameOwnerUpdates)
{
    Motion::setReduceMotion(false);
    Window win;
    HintPanel &panel = HintPanel::shared();
    enter(win.a);
    win.clock.advance(HintModifier::delayMs + 200);
    ASSERT_TRUE(panel.isVisible());
    // Another object cannot hide the card.
    int other = 0;
    panel.hide(&other);
    EXPECT_TRUE(panel.isVisible());
    // The same owner showing again moves the card without fading it out.
    panel.show(new HintBubble(QStringLiteral("Gras"), QStringLiteral("Autre")), QRect(win.w.mapToGlobal(QPoint(200, 200)), QSize(40, 20)),
               true, win.ha->anchor(), &win.w);
    EXPECT_DOUBLE_EQ(panel.opacity(), 1.0);
    // Enter, leave and enter again inside the delay: shown for the same owner.
    leave(win.a);
    enter(win.a);
    win.clock.advance(HintModifier::delayMs + 40);
    EXPECT_TRUE(panel.isVisible());
    leave(win.a);
    EXPECT_FALSE(panel.isVisible());
}

TEST(HintFlow, BottomEdgeFlipsAboveAndReduceMotionShowsAtOnce)
{
    Window win;
    Motion::setReduceMotion(true);
    HintPanel &panel = HintPanel::shared();
    enter(win.bottom);
    win.clock.advance(HintModifier::delayMs + 40);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_DOUBLE_EQ(panel.opacity(), 1.0);          // no fade
    EXPECT_LT(panel.geometry().bottom(), win.bottom->geometry().top());
    // Hiding the hinted widget hides its card.
    win.bottom->hide();
    EXPECT_FALSE(panel.isVisible());
    Motion::setReduceMotion(false);
}

TEST(ScreenAnchor, FrameOnlyInAShownWindow)
{
    ScreenAnchor none;
    EXPECT_FALSE(none.screenFrame());
    auto *w = new QWidget;
    ScreenAnchor a(w);
    EXPECT_FALSE(a.screenFrame());   // not shown
    w->resize(50, 40);
    w->show();
    ASSERT_TRUE(a.screenFrame());
    EXPECT_EQ(a.screenFrame()->size(), QSize(50, 40));
    EXPECT_EQ(*a.center(), a.screenFrame()->center());
    delete w;
    EXPECT_FALSE(a.screenFrame());
}

TEST(HintFlow, SurvivesTheWindowOfTheLastCard)
{
    HintPanel &panel = HintPanel::shared();
    {
        Window win;
        enter(win.a);
        win.clock.advance(HintModifier::delayMs + 40);
        ASSERT_TRUE(panel.isVisible());
    }
    // The window and the card's overlay are gone.
    EXPECT_FALSE(panel.isVisible());
    EXPECT_DOUBLE_EQ(panel.opacity(), 0);
    Window again;
    enter(again.b);
    again.clock.advance(HintModifier::delayMs + 200);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.owner(), again.hb->anchor());
}
