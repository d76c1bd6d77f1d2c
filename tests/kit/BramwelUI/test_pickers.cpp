// The adaptive picker and the button row choose their form by the width.
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Pickers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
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

TEST(SegmentedRow, ChoicesReplacedWithoutASignalEvenFromTheClickOfASegment)
{
    SegmentedRow row(QStringLiteral("Marges"), {QStringLiteral("Étroites"), QStringLiteral("Normales")}, 0);
    row.setTitleVisible(false);
    row.resize(800, 80);
    row.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.isSegmented() && row.segmentedForm()->isVisible(); }, 10000));
    EXPECT_EQ(row.accessibleName(), QStringLiteral("Marges"));
    EXPECT_EQ(row.menuForm()->accessibleName(), QStringLiteral("Marges"));
    // The caller answers a choice by giving the row other choices, from inside the click.
    QSignalSpy spy(&row, &SegmentedRow::currentIndexChanged);
    QObject::connect(&row, &SegmentedRow::currentIndexChanged, &row, [&row](int i) {
        row.setChoices({QStringLiteral("Étroites"), QStringLiteral("Normales"), QStringLiteral("Sur mesure")}, i);
    });
    const QList<QPushButton *> avant = row.segmentedForm()->findChildren<QPushButton *>();
    ASSERT_EQ(avant.size(), 2);
    QTest::mouseClick(avant[1], Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(row.currentIndex(), 1);
    EXPECT_EQ(row.choices(), (QStringList{QStringLiteral("Étroites"), QStringLiteral("Normales"),
                                          QStringLiteral("Sur mesure")}));
    EXPECT_EQ(row.menuForm()->currentIndex(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPushButton *> segments = row.segmentedForm()->findChildren<QPushButton *>();
    ASSERT_EQ(segments.size(), 3);
    EXPECT_TRUE(segments[1]->isChecked());
    // The new segments choose as the old ones did.
    QTest::mouseClick(segments[2], Qt::LeftButton);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(row.currentIndex(), 2);
    // Too narrow now for its segments: the menu.
    row.resize(row.segmentedForm()->sizeHint().width() - 1, 80);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !row.isSegmented() && row.menuForm()->isVisible(); }, 10000));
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
