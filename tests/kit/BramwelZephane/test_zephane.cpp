// Theme module: colours, fonts, skies, clouds, badge, card and pill button.
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"

#include "kit/BramwelUI/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using BramwelUI::Color;

namespace {
// Goes through the same conversion as the theme's colours, so that two equal colours compare equal
// as QColor.
QColor qc(std::uint32_t hex, double a = 1) { return BramwelUI::toQColor(Tokens::RGB(hex, a)); }

// Paints the widget alone over a transparent picture. Window backgrounds are left out by passing
// only DrawChildren, so the alpha read afterwards is the widget's own. The palette decides between
// day and night.
QImage grab(QWidget *w, bool dark)
{
    w->setPalette(dark ? BramwelUI::Appearance::darkPalette() : BramwelUI::Appearance::lightPalette());
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}
} // namespace

TEST(Zephane, DayAndNightColours)
{
    // The colours are compared exactly, in both appearances, and the name tells which row failed.
    struct Case { const char *name; Color c; std::uint32_t day, night; } cases[] = {
        {"encre", Zephane::encre(), 0x18191B, 0xEEF0F6},
        {"ardoise", Zephane::ardoise(), 0x5C5D61, 0xA3A9BA},
        {"nuage", Zephane::nuage(), 0xEEF0EE, 0x1D2333},
        {"neige", Zephane::neige(), 0xFAFBFA, 0x0D111C},
        {"papier", Zephane::papier(), 0xFFFFFF, 0x161B28},
        {"filet", Zephane::filet(), 0xEEF0EE, 0x252B3A},
        {"action", Zephane::action(), 0x18191B, 0xEEF0F6},
        {"surAction", Zephane::surAction(), 0xFFFFFF, 0x12141C},
        {"encreDouce", Zephane::encreDouce(), 0x5C5D61, 0xA3A9BA},
        {"fondPilule", Zephane::fondPilule(), 0x18191B, 0xEEF0F6},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.c.resolve(false), qc(c.day)) << c.name;
        EXPECT_EQ(c.c.resolve(true), qc(c.night)) << c.name;
    }
    // The two share 0xEEF0EE by day but part at night, 0x252B3A against 0x1D2333, so one cannot
    // stand in for the other.
    EXPECT_EQ(Zephane::filet().light(), Zephane::nuage().light());
    EXPECT_NE(Zephane::filet().dark(), Zephane::nuage().dark());
}

TEST(ZephanePolices, RegistersTheCarriedFonts)
{
    const QStringList files = ZephanePolices::fichiers();
    EXPECT_EQ(files.size(), 5);
    // As many fonts registered as there are files. This comes before the lookups below, which
    // would otherwise be answered with a substitute font.
    EXPECT_EQ(ZephanePolices::inscrire(), 5);
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Instrument Sans")));
    // QFontInfo reports the font really found, where QFont would only repeat the family asked for.
    const QFontInfo serif(serifZephane(34));
    EXPECT_EQ(serif.family(), QStringLiteral("Instrument Serif"));
    const QFontInfo semi(sansZephane(16, 600));
    EXPECT_EQ(semi.family(), QStringLiteral("Instrument Sans"));
    EXPECT_EQ(semi.weight(), 600);
}

TEST(ZephanePolices, SansCache)
{
    EXPECT_EQ(cleSansZephane(15, 600), QStringLiteral("15.0-600.0"));
    const QFont a = sansZephane(15, 600);
    // The cache is shared by the whole process and other tests may have filled it, so only its
    // growth from this point is checked.
    const int n = BramwelUI::Font::cacheSize();
    EXPECT_EQ(sansZephane(15, 600), a);
    EXPECT_EQ(BramwelUI::Font::cacheSize(), n);
    // The half weight makes a key that the calls above have not used, hence one new entry.
    sansZephane(15, 600.5);
    EXPECT_EQ(BramwelUI::Font::cacheSize(), n + 1);
    // One cache for the kit's and the theme's fonts: the same size and weight in either family
    // are two fonts.
    BramwelUI::Font::quenzel(15, 600.5);
    EXPECT_EQ(BramwelUI::Font::cacheSize(), n + 2);
    EXPECT_EQ(BramwelUI::Font::quenzel(15, 600.5).family(), QStringLiteral("Inter"));
    EXPECT_DOUBLE_EQ(BramwelUI::Font::interfaceSize(a), 15);
}

TEST(Ciel, GradientStops)
{
    // Only the number of colours matters here; their values are just a rising series of greys. The
    // function returns the position of each stop.
    auto locations = [](int n) {
        Ciel c;
        for (int i = 0; i < n; ++i) c.clair << std::uint32_t(0x101010 * (i + 1));
        QVector<double> at;
        for (const auto &s : c.stopsDegrade()) at << s.first;
        return at;
    };
    EXPECT_EQ(locations(1), (QVector<double>{0}));
    EXPECT_EQ(locations(2), (QVector<double>{0, 1}));
    // Three colours are the special case, with the middle one at 0.55 instead of 0.5. The other
    // counts are spread evenly: with four, the second stop is at 1 / 3.
    EXPECT_EQ(locations(3), (QVector<double>{0, 0.55, 1}));
    EXPECT_EQ(locations(4), (QVector<double>{0, 1.0 / 3, 2.0 / 3, 1}));
    EXPECT_EQ(locations(5), (QVector<double>{0, 0.25, 0.5, 0.75, 1}));
    // No colours give no stops, and a single colour sits at 0, where an even spread would divide
    // by zero.
    EXPECT_TRUE(locations(0).isEmpty());
}

TEST(Ciel, EqualityIgnoresTheFlatColour)
{
    const Ciel a({0xDCF1E9, 0xF5F0DA}, 0x5FBFAE, 0xF0A07E, 0xCDEBE0, 0x2F5250);
    const Ciel b({0xDCF1E9, 0xF5F0DA}, 0x5FBFAE, 0xF0A07E, 0x000000, 0xFFFFFF);
    EXPECT_EQ(a, b);
    // Equal skies must have equal hashes, or a QHash keyed by them would miss entries.
    EXPECT_EQ(qHash(a), qHash(b));
    // Each of these three changes one value by a single unit, in the gradient and then in the two
    // colours after it, to show that all of them count.
    EXPECT_NE(a, Ciel({0xDCF1E9, 0xF5F0DB}, 0x5FBFAE, 0xF0A07E, 0xCDEBE0, 0x2F5250));
    EXPECT_NE(a, Ciel({0xDCF1E9, 0xF5F0DA}, 0x5FBFAF, 0xF0A07E, 0xCDEBE0, 0x2F5250));
    EXPECT_NE(a, Ciel({0xDCF1E9, 0xF5F0DA}, 0x5FBFAE, 0xF0A07F, 0xCDEBE0, 0x2F5250));
    // The last two arguments are the flat colour by day and by night; they are kept even though
    // equality passes over them.
    EXPECT_EQ(a.aplat.light(), qc(0xCDEBE0));
    EXPECT_EQ(a.aplat.dark(), qc(0x2F5250));
}

TEST(Ciel, NightGlowsAndClouds)
{
    const auto r = Ciel::rayonsNuit(QSizeF(300, 800));
    EXPECT_DOUBLE_EQ(r.first, 496);
    EXPECT_DOUBLE_EQ(r.second, 440);
    const auto clouds = FondCiel::geometrieNuages(QSizeF(400, 200));
    ASSERT_EQ(clouds.size(), 2);
    // Written as the centre minus half the size: a cloud of 160 by 150 around (20, 35) starts at
    // (-60, -40), so part of it lies outside the sky.
    EXPECT_EQ(clouds[0].cadre, QRectF(20 - 80, 35 - 75, 160, 150));
    // Centred at (268, 195), this one runs down to 260, past the sky's height of 200.
    EXPECT_EQ(clouds[1].cadre, QRectF(268 - 68, 195 - 65, 136, 130));
    EXPECT_DOUBLE_EQ(clouds[0].flou, 28);
    EXPECT_DOUBLE_EQ(clouds[1].opacite, 0.85);
    EXPECT_DOUBLE_EQ(FondCiel::opaciteNuages(false), 0.72);
    EXPECT_DOUBLE_EQ(FondCiel::opaciteNuages(true), 0.05);
}

TEST(FondCiel, DayShowsTheGradientNightTheNavySky)
{
    // Pure red and pure blue let a single channel tell which end of the gradient a corner shows.
    const Ciel ciel({0xFF0000, 0x0000FF}, 0x5FBFAE, 0xF0A07E, 0, 0);
    FondCiel f(ciel, false);
    f.resize(200, 100);
    const QImage day = grab(&f, false);
    EXPECT_GT(day.pixelColor(1, 1).red(), 200);     // first colour top-left
    EXPECT_GT(day.pixelColor(198, 98).blue(), 200); // last colour bottom-right
    // The same object is painted again, so the change comes from the palette alone.
    const QImage night = grab(&f, true);
    const QColor mid = night.pixelColor(100, 50);
    EXPECT_LT(mid.red(), 90);
    EXPECT_LT(mid.blue(), 110);
    // The distances in red and in blue are added and given a wide limit, because the glows tint
    // the navy.
    EXPECT_LT(std::abs(mid.red() - 0x15) + std::abs(mid.blue() - 0x30), 120);
    // Clouds lighten the day sky around the first cloud's centre.
    FondCiel withClouds(ciel, true);
    withClouds.resize(400, 200);
    const QImage c = grab(&withClouds, false);
    FondCiel plain(ciel, false);
    plain.resize(400, 200);
    const QImage pl = grab(&plain, false);
    // The point is the first cloud's centre for this size. Green is compared because the gradient
    // has none, so whatever appears there comes from the pale cloud.
    EXPECT_GT(c.pixelColor(20, 35).green(), pl.pixelColor(20, 35).green() + 40);
}

TEST(PastilleCiel, BadgeOpacity)
{
    EXPECT_DOUBLE_EQ(PastilleCiel::opaciteFond(false), 0.8);
    EXPECT_DOUBLE_EQ(PastilleCiel::opaciteFond(true), 0.1);
    PastilleCiel p(new QLabel(QStringLiteral("Document")));
    p.adjustSize();
    const QImage img = grab(&p, false);
    // One pixel under the top edge, in the middle, the fill is read clear of the label. An opacity
    // of 0.8 is stored as 204 out of 255, and the tolerance covers such rounding.
    EXPECT_NEAR(img.pixelColor(p.width() / 2, 1).alphaF(), 0.8, 0.02);
    const QImage dark = grab(&p, true);
    EXPECT_NEAR(dark.pixelColor(p.width() / 2, 1).alphaF(), 0.1, 0.02);
}

TEST(BoutonPilule, ColoursSizeAndStates)
{
    BoutonPilule plein(QStringLiteral("Nouveau document"));
    EXPECT_EQ(plein.couleurFond(), Zephane::action());
    EXPECT_EQ(plein.couleurTexte(), Zephane::surAction());
    // A filled pill has no border, which shows as a fully transparent colour.
    EXPECT_EQ(plein.couleurBord().light().alpha(), 0);
    plein.setDestructive(true);
    EXPECT_EQ(plein.couleurTexte(), Zephane::surAction());   // a filled pill ignores the role

    BoutonPilule contour(QStringLiteral("Ouvrir…"), false, 28);
    EXPECT_EQ(contour.couleurFond(), Zephane::papier());
    EXPECT_EQ(contour.couleurTexte(), Zephane::encre());
    EXPECT_NEAR(contour.couleurBord().light().alphaF(), 0.1, 0.002);
    contour.setDestructive(true);
    // The destructive role changes the text of an outlined pill, where a filled one kept its own
    // colour.
    EXPECT_EQ(contour.couleurTexte(), Color::danger());
    EXPECT_EQ(contour.sizeHint().height(), 28);

    BoutonPilule court(QStringLiteral("OK")), long_(QStringLiteral("Un libellé beaucoup plus long que les autres"));
    EXPECT_GT(long_.sizeHint().width(), court.sizeHint().width());
    EXPECT_EQ(long_.sizeHint().height(), 44);
    // The minimum equals the preferred size, so a layout that respects it cannot cut the label.
    EXPECT_EQ(long_.minimumSizeHint(), long_.sizeHint());

    court.setEnabled(false);
    EXPECT_DOUBLE_EQ(court.drawOpacity(), 0.5);
    // Enabled again before the presses, since Qt gives no mouse presses to a disabled widget.
    court.setEnabled(true);
    court.resize(court.sizeHint());
    court.show();
    BramwelUI::Motion::setReduceMotion(false);
    QTest::mousePress(&court, Qt::LeftButton);
    // Read between the press and the release, as the smaller scale belongs to the pressed state.
    EXPECT_DOUBLE_EQ(court.targetScale(), 0.96);
    EXPECT_EQ(court.lastAnimation(), BramwelUI::Motion::snappy());
    QTest::mouseRelease(&court, Qt::LeftButton);
    BramwelUI::Motion::setReduceMotion(true);
    QTest::mousePress(&court, Qt::LeftButton);
    // With reduced motion the pill keeps its full size when pressed, and only the short animation
    // is left.
    EXPECT_DOUBLE_EQ(court.targetScale(), 1.0);
    EXPECT_EQ(court.lastAnimation().durationMs(), 150);
    QTest::mouseRelease(&court, Qt::LeftButton);
    BramwelUI::Motion::setReduceMotion(false);
}

TEST(CarteZephane, CardLook)
{
    CarteZephane c(20);
    c.resize(120, 80);
    const QImage img = grab(&c, false);
    // The centre must be exactly the paper colour and opaque, as the picture underneath is
    // transparent.
    EXPECT_EQ(img.pixelColor(60, 40), qc(0xFFFFFF));
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);   // outside the rounded corner
    const QColor edge = img.pixelColor(60, 0);    // the faint border on the top edge
    // Two limits: below 255 there is a border, and above 230 it is still faint.
    EXPECT_LT(edge.red(), 255);
    EXPECT_GT(edge.red(), 230);
    const QImage night = grab(&c, true);
    EXPECT_EQ(night.pixelColor(60, 40), qc(0x161B28));
}
