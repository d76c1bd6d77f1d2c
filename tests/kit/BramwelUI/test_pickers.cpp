// The adaptive picker and the button row choose their form by the width.
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Pickers.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace BramwelUI;

TEST(SegmentedRow, WideShowsSegmentsNarrowShowsTheMenu)
{
    SegmentedRow row(QStringLiteral("Alignement"),
                     {QStringLiteral("Gauche"), QStringLiteral("Centré"), QStringLiteral("Droite"), QStringLiteral("Justifié")}, 1);
    row.resize(800, 80);
    row.show();
    QTest::qWait(10);
    EXPECT_TRUE(row.isSegmented());
    EXPECT_TRUE(row.segmentedForm()->isVisible());
    EXPECT_FALSE(row.menuForm()->isVisible());
    row.resize(90, 80);
    QTest::qWait(10);
    EXPECT_FALSE(row.isSegmented());
    EXPECT_TRUE(row.menuForm()->isVisible());
    // Both forms edit the same choice.
    QSignalSpy spy(&row, &SegmentedRow::currentIndexChanged);
    row.menuForm()->setCurrentIndex(3);
    EXPECT_EQ(row.currentIndex(), 3);
    EXPECT_EQ(spy.count(), 1);
    row.resize(800, 80);
    QTest::qWait(10);
    EXPECT_TRUE(row.isSegmented());
}

TEST(ButtonRow, StacksWhenThereIsNoRoom)
{
    auto *a = new PillButton(QStringLiteral("Nouveau document"));
    auto *b = new PillButton(QStringLiteral("Ouvrir…"), ButtonStyle::pillGhost());
    ButtonRow row({a, b});
    row.resize(row.horizontalWidth() + 20, 100);
    row.show();
    QTest::qWait(10);
    EXPECT_TRUE(row.isHorizontal());
    EXPECT_EQ(a->geometry().top(), b->geometry().top());
    EXPECT_EQ(b->geometry().left() - a->geometry().right() - 1, 8);
    row.resize(a->sizeHint().width() + 10, 100);
    QTest::qWait(10);
    EXPECT_FALSE(row.isHorizontal());
    EXPECT_EQ(a->geometry().left(), b->geometry().left());
    EXPECT_GE(b->geometry().top() - a->geometry().bottom() - 1, 8);
}
