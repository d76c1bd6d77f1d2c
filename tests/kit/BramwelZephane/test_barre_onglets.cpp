// The theme's tab bar: content-sized tabs, ideal size, no bubble over the selected tab.
#include "kit/BramwelZephane/BarreOngletsZephane.h"
#include "kit/BramwelUI/Clock.h"

#include "kit/BramwelUI/Fonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace BramwelUI;

namespace {
void moveTo(QWidget *w, QPointF p)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// As in the kit's tests, the ids start at 1 and the indexes at 0.
QVector<Onglet> onglets()
{
    return {{1, QStringLiteral("textformat"), QString(), QStringLiteral("Texte"), QStringLiteral("Police et paragraphe.")},
            {2, QStringLiteral("tablecells"), QString(), QStringLiteral("Tableau"), QStringLiteral("Lignes et colonnes.")},
            {3, QStringLiteral("doc.text"), QString(), QStringLiteral("Document"), QStringLiteral("Format et marges.")}};
}
} // namespace

TEST(BarreOngletsZephane, TabsAreSizedToTheirContent)
{
    BarreOngletsZephane barre(onglets(), 1);
    // Measured with the font the tab is expected to use; another size or weight would shift the
    // sum below.
    const double texte = QFontMetricsF(quenzelText(13, 500)).horizontalAdvance(QStringLiteral("Tableau"));
    // Icon, gap, text and padding, rounded up: a text of 50.2 gives 97.2, so 98. One pixel of
    // difference is allowed.
    EXPECT_NEAR(barre.largeurOnglet(1), std::ceil(16 + 7 + texte + 24), 1.0);
    // The second tab starts after a margin of 3, the first tab and a gap of 2. The same margin
    // above and below the 28 of a tab gives the height of 34.
    EXPECT_DOUBLE_EQ(barre.tabRect(1).left(), 3 + barre.largeurOnglet(0) + 2);
    EXPECT_DOUBLE_EQ(barre.tabRect(0).height(), 28);
    EXPECT_EQ(barre.sizeHint().height(), 34);
    EXPECT_EQ(barre.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);   // never stretched
    // The bar has not been shown, so this is its width before any measurement.
    EXPECT_DOUBLE_EQ(barre.measuredWidth(), 400);
}

TEST(BarreOngletsZephane, NeverABubbleOverTheSelectedTab)
{
    ManualClock clock;
    QWidget window;
    window.resize(700, 300);
    auto *barre = new BarreOngletsZephane(onglets(), 1, &window);
    barre->move(20, 20);
    barre->resize(barre->sizeHint());
    window.show();
    HintPanel &panel = HintPanel::shared();
    moveTo(barre, barre->tabRect(0).center());
    clock.advance(420);
    // The hint is wanted once the delay has passed, but the selected tab keeps the panel closed.
    EXPECT_TRUE(barre->hintWanted());
    EXPECT_FALSE(panel.isVisible() && panel.owner() == barre->barAnchor());
    // No Leave event is sent: a move into the two-pixel gap must end the hover by itself.
    moveTo(barre, QPointF(barre->tabRect(1).left() - 1, 1));   // the gap between tabs: leaves
    EXPECT_FALSE(barre->hoveredTab());
    moveTo(barre, barre->tabRect(2).center());
    clock.advance(420);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(qobject_cast<HintBubble *>(panel.content())->title(), QStringLiteral("Document"));
    // A change of selection alone does not update an open bubble.
    QSignalSpy spy(barre, &TabBarCore::selectionRequested);
    // The click selects the tab whose bubble is open, so the rule about the selected tab applies
    // to opening a bubble and not to one already shown.
    QTest::mouseClick(barre, Qt::LeftButton, {}, barre->tabRect(2).center().toPoint());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(panel.isVisible());
    barre->hide();
    EXPECT_FALSE(panel.isVisible());
}
