// The adaptive picker and the button row choose their form by the width.
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitStyle.h"
#include "kit/BramwelUI/Pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QStyleOptionButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace BramwelUI;

// One row goes from wide to narrow and back, since a change of form must not lose the choice. The
// first two waits ask both which form the row reports and whether that form is on screen, because
// a resize takes effect only once the layout has run.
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
    // The row started at index 1, so choosing 3 in the menu is one real change and one signal. The
    // spy is made after the two resizes and therefore counts this choice alone.
    row.menuForm()->setCurrentIndex(3);
    EXPECT_EQ(row.currentIndex(), 3);
    EXPECT_EQ(spy.count(), 1);
    row.resize(800, 80);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.isSegmented(); }, 10000));
}

// The listener replaces the choices while the click of a segment is still being handled, so the
// clicked button may be replaced under its own handler. The count of signals also proves
// setChoices() silent: if it emitted, the listener would be entered again and the spy would pass
// 1.
TEST(SegmentedRow, ChoicesReplacedWithoutASignalEvenFromTheClickOfASegment)
{
    SegmentedRow row(QStringLiteral("Marges"), {QStringLiteral("Étroites"), QStringLiteral("Normales")}, 0);
    row.setTitleVisible(false);
    row.resize(800, 80);
    row.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.isSegmented() && row.segmentedForm()->isVisible(); }, 10000));
    // The title is hidden, yet its text must still name the row and the menu for a screen reader.
    EXPECT_EQ(row.accessibleName(), QStringLiteral("Marges"));
    EXPECT_EQ(row.menuForm()->accessibleName(), QStringLiteral("Marges"));
    // The caller answers a choice by giving the row other choices, from inside the click.
    QSignalSpy spy(&row, &SegmentedRow::currentIndexChanged);
    // The index received is handed straight back, so the choice made by the click stays current in
    // the longer list.
    QObject::connect(&row, &SegmentedRow::currentIndexChanged, &row, [&row](int i) {
        row.setChoices({QStringLiteral("Étroites"), QStringLiteral("Normales"), QStringLiteral("Sur mesure")}, i);
    });
    const QList<QPushButton *> avant = row.segmentedForm()->findChildren<QPushButton *>();
    // An assertion that stops the test, because avant[1] is read just below.
    ASSERT_EQ(avant.size(), 2);
    QTest::mouseClick(avant[1], Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(row.currentIndex(), 1);
    EXPECT_EQ(row.choices(), (QStringList{QStringLiteral("Étroites"), QStringLiteral("Normales"),
                                          QStringLiteral("Sur mesure")}));
    EXPECT_EQ(row.menuForm()->currentIndex(), 1);
    // Widgets released with deleteLater() stay children until their deferred deletion is
    // delivered, and no event loop runs here to do it. Without this line the search below could
    // still find the two old segments beside the three new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The buttons are looked up again because the pointers in avant may no longer be valid.
    QList<QPushButton *> segments = row.segmentedForm()->findChildren<QPushButton *>();
    ASSERT_EQ(segments.size(), 3);
    EXPECT_TRUE(segments[1]->isChecked());
    // The new segments choose as the old ones did.
    QTest::mouseClick(segments[2], Qt::LeftButton);
    // The spy was never cleared: one signal from the first click and one from this one.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(row.currentIndex(), 2);
    // Too narrow now for its segments: the menu.
    row.resize(row.segmentedForm()->sizeHint().width() - 1, 80);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !row.isSegmented() && row.menuForm()->isVisible(); }, 10000));
}

// The two forms are told apart by the real geometry of the buttons as well as by isHorizontal(),
// so the test also fails if the row changes its answer without moving anything.
TEST(ButtonRow, StacksWhenThereIsNoRoom)
{
    auto *a = new PillButton(QStringLiteral("Nouveau document"));
    auto *b = new PillButton(QStringLiteral("Ouvrir…"), ButtonStyle::pillGhost());
    ButtonRow row({a, b});
    // The width comes from the row itself, with 20 pixels to spare, so the test doesn't depend on
    // the font that measures the labels.
    row.resize(row.horizontalWidth() + 20, 100);
    row.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.isHorizontal() && b->geometry().left() > a->geometry().right(); }, 10000));
    EXPECT_EQ(a->geometry().top(), b->geometry().top());
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. With the first
    // button on pixels 0 to 99 and the second starting at 108, the gap is 108 - 99 - 1 = 8.
    EXPECT_EQ(b->geometry().left() - a->geometry().right() - 1, 8);
    // Ten pixels more than the first button wants: it fits, but nothing is left for the second one
    // beside it.
    row.resize(a->sizeHint().width() + 10, 100);
    // The row stacks once its layout has run again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row.isHorizontal() && a->geometry().left() == b->geometry().left(); }, 10000));
    EXPECT_EQ(a->geometry().left(), b->geometry().left());
    EXPECT_GE(b->geometry().top() - a->geometry().bottom() - 1, 8);
}

// The colour of a widget's middle, as it paints.
static QColor milieu(QWidget *w)
{
    // The column is the middle one, but the row is four pixels above the bottom edge: the fill is
    // read there, below a centred label, and not the ink of a letter.
    const QImage image = w->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() - 4);
}

// Each channel may be off by at most 11, which absorbs smoothing and rounding: 200 matches 211 but
// not 212. Alpha is not compared.
static bool proche(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

TEST(SegmentedRow, TheChosenSegmentIsFilledWithTheAccentOfTheLightOrDarkPalette)
{
    for (bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "dark" : "light");
        QWidget fenetre;
        // The theme is set on the window before the row is created in it, and the expected colours
        // are read back from that window's palette, so no colour is written into the test.
        themedRoot(&fenetre, 13, sombre);
        auto *row = new SegmentedRow(QStringLiteral("Papier"), {QStringLiteral("A4"), QStringLiteral("Lettre US"),
                                                               QStringLiteral("A5")}, 1, &fenetre);
        fenetre.resize(500, 100);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        const QList<QPushButton *> segments = row->segmentedForm()->findChildren<QPushButton *>();
        ASSERT_EQ(segments.size(), 3);
        const QPalette &p = fenetre.palette();
        EXPECT_TRUE(proche(milieu(segments[1]), p.color(QPalette::Highlight))) << milieu(segments[1]).name().toStdString();
        EXPECT_TRUE(proche(milieu(segments[0]), p.color(QPalette::Base))) << milieu(segments[0]).name().toStdString();
        // The capsule's ends are round: the outer corner shows the window behind.
        const QImage tout = fenetre.grab().toImage();
        // The point is one pixel inside the first segment's own corner, translated into the
        // window's coordinates because the picture is of the whole window.
        const QPoint coin = segments[0]->mapTo(&fenetre, QPoint(1, 1));
        EXPECT_TRUE(proche(tout.pixelColor(coin), p.color(QPalette::Window))) << tout.pixelColor(coin).name().toStdString();
    }
}

TEST(KitStyle, PushButtonsAndFieldsTakeTheKitsShapesInTheirWindowsColours)
{
    // The application takes ownership of the style and keeps it after this test ends, so widgets
    // of later tests in the same process are drawn with it too.
    QApplication::setStyle(new KitStyle);
    for (bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "dark" : "light");
        QWidget fenetre;
        themedRoot(&fenetre, 13, sombre);
        auto *bouton = new QPushButton(QStringLiteral("Enregistrer"), &fenetre);
        bouton->setDefault(true);
        auto *autre = new QPushButton(QStringLiteral("Annuler"), &fenetre);
        // There is no layout here: the three widgets are placed by hand, the default button
        // staying at the origin.
        autre->move(0, 60);
        auto *champ = new QLineEdit(&fenetre);
        champ->setGeometry(0, 120, 200, 30);
        fenetre.resize(300, 170);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        const QPalette &p = fenetre.palette();
        // The default button is filled with the accent, the other with the base; both are capsules.
        EXPECT_TRUE(proche(milieu(bouton), p.color(QPalette::Highlight))) << milieu(bouton).name().toStdString();
        EXPECT_TRUE(proche(milieu(autre), p.color(QPalette::Base))) << milieu(autre).name().toStdString();
        const QImage image = autre->grab().toImage();
        EXPECT_TRUE(proche(image.pixelColor(1, 1), p.color(QPalette::Window))) << image.pixelColor(1, 1).name().toStdString();
        // A field's corners are round, its inside the base.
        const QImage c = champ->grab().toImage();
        EXPECT_TRUE(proche(c.pixelColor(0, 0), p.color(QPalette::Window))) << c.pixelColor(0, 0).name().toStdString();
        // The field is empty and 30 high, so a row five from the bottom is clear of the rounded
        // edge and shows only the background.
        EXPECT_TRUE(proche(c.pixelColor(c.width() / 2, c.height() - 5), p.color(QPalette::Base)));
    }
}

namespace {

// Relative luminance and contrast ratio of two colours, as accessibility guides count them.
double luminance(const QColor &c)
{
    // Each channel goes from its stored value to linear light, with a straight line near black and
    // a power curve above. The three weights below add up to 1, so white gives 1 and black 0.
    const auto lineaire = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lineaire(c.redF()) + 0.7152 * lineaire(c.greenF()) + 0.0722 * lineaire(c.blueF());
}

// The lighter colour is put on top, so the order of the arguments doesn't matter. The result runs
// from 1 for equal colours to 1.05 / 0.05 = 21 for black on white, and the added 0.05 prevents a
// division by zero.
double contraste(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(KitStyle, AnUntickedCheckBoxShowsOnADarkWindowAsOnALightOne)
{
    // The box's edge stands out from the window as much as a control's edge must (3 to 1), on
    // both palettes; ticked, it is filled with the accent.
    QApplication::setStyle(new KitStyle);
    for (bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "dark" : "light");
        QWidget fenetre;
        themedRoot(&fenetre, 13, sombre);
        auto *case_ = new QCheckBox(QStringLiteral("Réduire les animations"), &fenetre);
        case_->move(10, 10);
        fenetre.resize(300, 60);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        // The option takes its rectangle, state and palette from the box. That is enough for the
        // style to place the indicator, so no text is set.
        QStyleOptionButton o;
        o.initFrom(case_);
        const QRect boite = case_->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, case_);
        // With an empty rectangle the pixel counts below would have nothing to measure.
        ASSERT_FALSE(boite.isEmpty());
        const QColor fond = fenetre.palette().color(QPalette::Window);
        // Finds the strongest contrast of any pixel with the window's colour. It starts from 1,
        // the lowest ratio possible, so an indicator painted in the window's own colour yields 1
        // and fails.
        const auto plusFort = [&](const QImage &image) {
            double meilleur = 1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    meilleur = std::max(meilleur, contraste(image.pixelColor(x, y), fond));
            return meilleur;
        };
        // Measured before the box is ticked, when only the edge can stand out.
        EXPECT_GE(plusFort(case_->grab(boite).toImage()), 3.0);
        case_->setChecked(true);
        const QImage cochee = case_->grab(boite).toImage();
        const QColor accent = fenetre.palette().color(QPalette::Highlight);
        // Each comparison adds 0 or 1, so this counts the pixels whose luminance is close to the
        // accent's.
        int remplis = 0;
        for (int y = 0; y < cochee.height(); ++y)
            for (int x = 0; x < cochee.width(); ++x)
                remplis += contraste(cochee.pixelColor(x, y), accent) < 1.2;
        // More than a third of the indicator must be accent, which leaves room for the tick and
        // the corners. For a 16 by 16 box, 256 / 3 is 85 in whole numbers, so 86 pixels are
        // needed.
        EXPECT_GT(remplis, boite.width() * boite.height() / 3);
    }
}

TEST(KitStyle, AMenuIsWideEnoughForItsSectionsTitles)
{
    // A section's title longer than the entries under it is drawn whole, with the room the style
    // leaves either side of it.
    QApplication::setStyle(new KitStyle);
    QMenu menu;
    const QString titre = QStringLiteral("Réunions et associations");
    // Qt makes a section a separator that carries text, and a style is free to ignore that text.
    // This is why its width needs a test of its own.
    QAction *section = menu.addSection(titre);
    menu.addAction(QStringLiteral("Ordre du jour"));
    menu.addAction(QStringLiteral("Procès-verbal"));
    // The menu is never shown, so it is polished by hand: the style and its font must be in place
    // before anything is measured.
    menu.ensurePolished();
    (void)menu.sizeHint();
    // Five pixels are asked for on each side of the title: a text 150 wide needs at least 160.
    EXPECT_GE(menu.actionGeometry(section).width(), menu.fontMetrics().horizontalAdvance(titre) + 2 * 5);
}
