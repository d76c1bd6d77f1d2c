// The kit's pill tab bar: equal tabs, sliding pill, delayed bubble.
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/TabBars.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace BramwelUI;

namespace {
// Sends the move straight to the widget without touching the real pointer, so the hover has been
// handled when this returns. The point is in the widget's coordinates, and no button is held.
void moveTo(QWidget *w, QPointF p)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// Moving to a point outside would not tell the widget that the pointer has gone; that takes a
// Leave event of its own.
void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}
// The ids run from 1 to 3 while tabRect() and tabScale() count from 0, so id 3 is the tab at index
// 2. Without details the field is nullopt, not an empty string.
QVector<PillTab> tabs(bool withDetail = true)
{
    auto d = [withDetail](const char *s) { return withDetail ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; };
    return {{1, QStringLiteral("doc.text"), QStringLiteral("Document"), d("Format et marges.")},
            {2, QStringLiteral("textformat"), QStringLiteral("Texte"), d("Police et paragraphe.")},
            {3, QStringLiteral("photo"), QStringLiteral("Image"), d("Retouche de l'image.")}};
}
} // namespace

// A bar whose owner clears the selection when a tab is pressed (a second press on the chosen tab
// closes what it shows), or while the pill slides: no pill is left on any tab.
TEST(PillTabBar, ASelectionClearedWhileThePillMovesLeavesNoPill)
{
    // The setting is static and outlives a test, so a test that relies on full motion sets it
    // first.
    Motion::setReduceMotion(false);
    // The clock is not handed to the bar, yet the animations are expected to follow it: time
    // passes by advance() and not by waiting.
    ManualClock clock;
    QWidget window;
    window.resize(600, 200);
    auto *bar = new PillTabBar(tabs(), 1, &window);
    bar->setGeometry(20, 20, 306, 32);
    window.show();
    // An invalid QVariant means no selected tab. The call arrives while the bar is still handling
    // the press, so what the bar does after emitting must not bring the pill back.
    QObject::connect(bar, &TabBarCore::selectionRequested, bar, [bar] { bar->setSelection(QVariant()); });
    // The chosen tab pressed again (its pill animated in place), then another tab (the pill
    // sliding towards it): the owner clears the selection at once.
    for (int tab : {0, 2}) {
        SCOPED_TRACE(tab);
        bar->setSelection(1);
        // Runs past the end of the animation that setSelection() may have started, so each round
        // begins with the pill at rest on the first tab.
        clock.advance(Motion::snappy().durationMs() + 32);
        ASSERT_EQ(bar->pillRect(), bar->tabRect(0));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center().toPoint());
        EXPECT_EQ(bar->selectedIndex(), -1);
        EXPECT_TRUE(bar->pillRect().isNull());
        // Part of the way through a slide, where an animation left running would put the pill back
        // between two tabs. The later check, past the full duration, catches one that restores it
        // at its end.
        clock.advance(48);
        EXPECT_TRUE(bar->pillRect().isNull()) << bar->pillRect().left();
        clock.advance(Motion::snappy().durationMs() + 32);
        EXPECT_TRUE(bar->pillRect().isNull()) << bar->pillRect().left();
    }
}

TEST(PillTabBar, TabsShareTheWidthAndThePillSlides)
{
    Motion::setReduceMotion(false);
    ManualClock clock;
    QWidget window;
    window.resize(600, 200);
    auto *bar = new PillTabBar(tabs(), 1, &window);
    bar->setGeometry(20, 20, 306, 32);
    window.show();
    // Of the 306 pixels, 10 go to margins and gaps, and the other 296 are shared equally: about
    // 98.67 for each of the three tabs.
    EXPECT_NEAR(bar->tabRect(1).width(), (306 - 6 - 4) / 3.0, 1e-9);
    EXPECT_GE(bar->tabRect(0).height(), 26);
    EXPECT_EQ(bar->pillRect(), bar->tabRect(0));
    EXPECT_DOUBLE_EQ(bar->tabScale(0), 1.08);
    EXPECT_DOUBLE_EQ(bar->tabScale(1), 1.0);
    QSignalSpy spy(bar, &TabBarCore::selectionRequested);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center().toPoint());
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the tab's id, 3, and not its index, 2.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
    EXPECT_EQ(bar->lastAnimation(), Motion::snappy());
    // Under way: the pill has left the first tab and not reached the third.
    clock.advance(48);
    EXPECT_GT(bar->pillRect().left(), bar->tabRect(0).left());
    EXPECT_LT(bar->pillRect().left(), bar->tabRect(2).left() - 1);
    clock.advance(Motion::snappy().durationMs() + 32);
    EXPECT_EQ(bar->pillRect(), bar->tabRect(2));
    // Resized while the pill slides: it ends on the tab at the new width.
    bar->setSelection(2);
    clock.advance(48);
    // The target was computed for tabs of the old width. At 450 a tab is (450 - 10) / 3, about
    // 146.67 wide, so the end of the slide has to be worked out again.
    bar->resize(450, 32);
    clock.advance(Motion::snappy().durationMs() + 32);
    EXPECT_EQ(bar->pillRect(), bar->tabRect(1));
    Motion::setReduceMotion(true);
    // This tab is already the selected one; pressing it is still expected to record an animation,
    // here the short one of reduced motion.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center().toPoint());
    EXPECT_EQ(bar->lastAnimation().durationMs(), 150);
    // Put back because the setting is shared with the tests that follow.
    Motion::setReduceMotion(false);
}

TEST(PillTabBar, BubbleAfterTheDelayAlsoOverTheSelectedTab)
{
    QWidget window;
    window.resize(600, 300);
    auto *bar = new PillTabBar(tabs(), 1, &window);
    EXPECT_DOUBLE_EQ(bar->measuredWidth(), 280);   // before the first measurement
    bar->setGeometry(20, 20, 180, 32);
    ManualClock clock;
    window.show();
    // One small step of the clock is enough for the bar to take its first measurement and replace
    // the default of 280.
    clock.advance(16);
    EXPECT_DOUBLE_EQ(bar->measuredWidth(), 180);
    HintPanel &panel = HintPanel::shared();
    moveTo(bar, bar->tabRect(0).center());        // the selected tab
    // The two steps add up to exactly the delay: nothing at 20 ms before it, the bubble as soon as
    // it is reached.
    clock.advance(TabBarCore::delayMs - 20);
    // The panel is shared by all bars, so its visibility alone proves nothing; its owner must be
    // this bar as well.
    EXPECT_FALSE(panel.isVisible() && panel.owner() == bar->barAnchor());
    clock.advance(20);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.owner(), bar->barAnchor());
    auto *bubble = qobject_cast<HintBubble *>(panel.content());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->title(), QStringLiteral("Document"));
    EXPECT_EQ(bubble->sizeHint().width(), 180);     // as wide as the bar
    EXPECT_GT(panel.geometry().top(), bar->geometry().bottom());   // below the bar
    leave(bar);
    // The clock has not moved since the pointer left: the bubble closes at once, with no delay.
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(bar->hoveredTab());
    EXPECT_FALSE(bar->hintWanted());
}

TEST(PillTabBar, NoDetailNoBubbleAndRemovalClosesIt)
{
    QWidget window;
    window.resize(600, 300);
    auto *bare = new PillTabBar(tabs(false), 1, &window);
    bare->setGeometry(20, 20, 300, 32);
    auto *bar = new PillTabBar(tabs(), 1, &window);
    bar->setGeometry(20, 100, 500, 32);
    ManualClock clock;
    window.show();
    HintPanel &panel = HintPanel::shared();
    moveTo(bare, bare->tabRect(1).center());
    clock.advance(TabBarCore::delayMs);
    // The wish for a hint is recorded even on a tab without a detail; it is only the panel that
    // stays closed.
    EXPECT_TRUE(bare->hintWanted());
    EXPECT_FALSE(panel.isVisible() && panel.owner() == bare->barAnchor());
    leave(bare);
    moveTo(bar, bar->tabRect(1).center());
    clock.advance(TabBarCore::delayMs);
    ASSERT_TRUE(panel.isVisible());
    // The bubble does not follow the bar at any width: a bar of 180 had a bubble of 180, and this
    // one of 500 has 240.
    EXPECT_EQ(qobject_cast<HintBubble *>(panel.content())->sizeHint().width(), 240);
    // Another bar cannot close it; removing the owner does.
    panel.hide(bare->barAnchor());
    EXPECT_TRUE(panel.isVisible());
    // Deleting a child also takes it out of its parent, so the window will not delete the bar a
    // second time. The shared panel must let go of an owner that no longer exists.
    delete bar;
    EXPECT_FALSE(panel.isVisible());
}

TEST(PillTabBar, TabsAreKnownToAccessibility)
{
    QWidget window;
    auto *bar = new PillTabBar(tabs(), 2, &window);
    bar->setGeometry(20, 20, 306, 32);
    auto *bare = new PillTabBar(tabs(false), 1, &window);
    bare->setGeometry(20, 80, 306, 32);
    window.show();
    // Qt keeps the interface in its own cache, so the test doesn't delete it.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->childCount(), 3);
    struct Case { int index; const char *name; const char *hint; bool selected; } cases[] = {
        {0, "Document", "Format et marges.", false},
        {1, "Texte", "Police et paragraphe.", true},
        {2, "Image", "Retouche de l'image.", false},
    };
    for (const Case &c : cases) {
        QAccessibleInterface *t = a->child(c.index);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->role(), QAccessible::PageTab);
        EXPECT_EQ(t->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(t->text(QAccessible::Description), QString::fromUtf8(c.hint));
        EXPECT_EQ(bool(t->state().selected), c.selected) << c.name;
        // Accessibility wants whole pixels on the screen, while a tab's rectangle has fractions.
        // toAlignedRect() rounds outwards: an extent from 10.3 to 20.7 becomes 10 to 21.
        EXPECT_EQ(t->rect(), QRect(bar->mapToGlobal(bar->tabRect(c.index).toAlignedRect().topLeft()),
                                   bar->tabRect(c.index).toAlignedRect().size()));
        // Going from index to child and back must return the same index.
        EXPECT_EQ(a->indexOfChild(t), c.index);
    }
    // Pressing a tab through accessibility chooses it like a click.
    QSignalSpy spy(bar, &TabBarCore::selectionRequested);
    a->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
    // The children are asked for again after the press, so the state read is the current one.
    EXPECT_TRUE(a->child(2)->state().selected);
    EXPECT_FALSE(a->child(1)->state().selected);
    // Without a detail the accessibility hint is empty.
    QAccessibleInterface *b = QAccessible::queryAccessibleInterface(bare);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->child(0)->text(QAccessible::Name), QStringLiteral("Document"));
    EXPECT_TRUE(b->child(0)->text(QAccessible::Description).isEmpty());
}

TEST(PillTabBar, TheKeyboardReachesTheBarMovesItsSelectionAndSeesARing)
{
    Motion::setReduceMotion(true);
    QWidget window;
    window.resize(600, 200);
    auto *before = new QWidget(&window);
    // The widget must accept focus by Tab, and it is created before the bar because Qt's default
    // Tab order is the order of creation.
    before->setFocusPolicy(Qt::StrongFocus);
    auto *bar = new PillTabBar(tabs(), 1, &window);
    bar->setGeometry(20, 20, 306, 32);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A widget only gets the keyboard focus in an active window.
    window.activateWindow();
    before->setFocus();
    const QImage unfocused = bar->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(bar->hasFocus()) << "Tab reaches the bar";

    QSignalSpy spy(bar, &TabBarCore::selectionRequested);
    // The number of requests is the running total since the spy was made, not the number for this
    // key.
    struct Step {
        Qt::Key key;
        int selected;
        int requests;
    };
    // Each step starts where the previous one ended. The third Right stays on id 3 and the Left
    // after Home stays on id 1: the selection stops at both ends without wrapping round, and asks
    // for nothing.
    for (const Step &s : {Step{Qt::Key_Right, 2, 1}, Step{Qt::Key_Right, 3, 2}, Step{Qt::Key_Right, 3, 2},
                          Step{Qt::Key_Home, 1, 3}, Step{Qt::Key_Left, 1, 3}, Step{Qt::Key_End, 3, 4}}) {
        QTest::keyClick(bar, s.key);
        EXPECT_EQ(bar->selection().toInt(), s.selected) << "after key " << s.key;
        EXPECT_EQ(spy.count(), s.requests) << "only a change is asked for";
    }
    // The ring: accent pixels around the selected tab that are not there without the focus.
    bar->setSelection(1);
    const QImage focused = bar->grab().toImage();
    // The selection is the same in both pictures and only the focus moves away, so a difference
    // can only come from the ring. The last comparison shows that the bar returns exactly to how
    // it looked before.
    const QImage plain = [&] {
        before->setFocus();
        return bar->grab().toImage();
    }();
    EXPECT_NE(focused, plain);
    EXPECT_EQ(plain, unfocused);
}
