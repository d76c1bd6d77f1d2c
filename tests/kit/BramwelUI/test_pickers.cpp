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
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.isSegmented() && row.segmentedForm()->isVisible(); }, 10000));
    EXPECT_TRUE(row.segmentedForm()->isVisible());
    EXPECT_FALSE(row.menuForm()->isVisible());
    row.resize(90, 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row.isSegmented() && row.menuForm()->isVisible(); }, 10000));
    EXPECT_TRUE(row.menuForm()->isVisible());
    // Both forms edit the same choice.
    QSignalSpy spy(&row, &SegmentedRow::currentIndexChanged);
    row.menuForm()->setCurrentIndex(3);
    EXPECT_EQ(row.currentIndex(), 3);
    EXPECT_EQ(spy.count(), 1);
    row.resize(800, 80);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.isSegmented(); }, 10000));
}

TEST(ButtonRow, StacksWhenThereIsNoRoom)
{
    auto *a = new PillButton(QStringLiteral("Nouveau document"));
    auto *b = new PillButton(QStringLiteral("Ouvrir…"), ButtonStyle::pillGhost());
    ButtonRow row({a, b});
    row.resize(row.horizontalWidth() + 20, 100);
    row.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.isHorizontal() && b->geometry().left() > a->geometry().right(); }, 10000));
    EXPECT_EQ(a->geometry().top(), b->geometry().top());
    EXPECT_EQ(b->geometry().left() - a->geometry().right() - 1, 8);
    row.resize(a->sizeHint().width() + 10, 100);
    // The row stacks once its layout has run again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row.isHorizontal() && a->geometry().left() == b->geometry().left(); }, 10000));
    EXPECT_EQ(a->geometry().left(), b->geometry().left());
    EXPECT_GE(b->geometry().top() - a->geometry().bottom() - 1, 8);
}
