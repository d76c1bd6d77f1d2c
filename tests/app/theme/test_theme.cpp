// The app's colour constants and themed controls.
#include "app/theme/ControlesTheme.h"
#include "app/theme/Theme.h"
#include "kit/BramwelUI/Clock.h"

#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using BramwelUI::Color;

namespace {
// The tests compare the theme's colours, fonts and measurements with exact values, then work its
// controls with mouse, hover and accessibility events. The palette, the neutral colours and the
// reduced-motion flag are shared by the whole process. A Reset object therefore restores them when
// a test begins and again when it ends, even if an assertion returns early. Tests that install the
// theme or change the motion setting need one in scope. Control states are read straight after
// each event, mostly as target values, so few tests have to wait.
struct Reset {
    Reset() { clear(); }
    ~Reset() { clear(); }
    static void clear()
    {
        Tokens::brand() = Tokens::BrandPalette::lavande();
        Tokens::neutres().reset();
        BramwelUI::Motion::setReduceMotion(false);
    }
};
QColor qc(std::uint32_t hex, double a = 1) { return BramwelUI::toQColor(Tokens::RGB(hex, a)); }
// The event is sent directly to the widget, so hover is tested without moving the real pointer.
// sendEvent returns once the widget has handled it, and its state can be read on the next line.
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
} // namespace

TEST(Theme, PaletteMatinAndStartUp)
{
    Reset r;
    // The palette is checked before installerTheme() runs, so these values do not depend on the
    // current theme.
    const Tokens::BrandPalette &m = paletteMatin();
    EXPECT_EQ(m.name, QStringLiteral("Matin"));
    EXPECT_EQ(m.deep, Tokens::RGB(0x123C3E, 1));
    EXPECT_EQ(m.whisper, Tokens::RGB(0xEEF0EE, 1));
    EXPECT_EQ(m.accent, Tokens::RGB(0x5FBFAE, 1));
    EXPECT_EQ(m.darkPanel, Tokens::RGB(0x161B28, 1));
    EXPECT_EQ(m.darkSurface, Tokens::RGB(0x161B28, 1));
    EXPECT_EQ(m.darkCanvas, Tokens::RGB(0x0D111C, 1));
    EXPECT_EQ(m.darkMutedText, Tokens::RGB(0xA3A9BA, 1));

    installerTheme();
    EXPECT_EQ(Tokens::brand(), paletteMatin());
    // The neutrals are optional and Reset has just emptied them, so their presence is asserted
    // before they are dereferenced.
    ASSERT_TRUE(Tokens::neutres().has_value());
    EXPECT_EQ(*Tokens::neutres(), Tokens::Neutres::zephane());
    // From then on: neutral tokens from the standard set, accent from Matin.
    EXPECT_EQ(Color::ink().light(), qc(0x18191B));
    EXPECT_EQ(Color::brandAccent().light(), qc(0x5FBFAE));
    // The wash is the accent itself at 28% opacity, not a separate colour.
    EXPECT_EQ(Color::accentWash().dark(), qc(0x5FBFAE, 0.28));
    // QFontInfo reports the font really used. If Instrument Sans were not registered, Qt would
    // substitute another family and this would show it.
    EXPECT_EQ(QFontInfo(sansZephane(16, 600)).family(), QStringLiteral("Instrument Sans"));
}

TEST(Theme, SkiesAndFamilies)
{
    EXPECT_EQ(cielMatin().clair, (QVector<std::uint32_t>{0xDCF1E9, 0xF5F0DA, 0xF8E1D3}));
    EXPECT_EQ(cielMatin().lueur, 0x5FBFAEu);
    EXPECT_EQ(cielDocument().lueurBas, 0x9D8CF0u);
    EXPECT_EQ(cielGalerie().aplat.light(), qc(0xFBDDCB));
    EXPECT_EQ(cielGalerie().aplat.dark(), qc(0x3A2E33));
    EXPECT_NE(cielMatin(), cielGalerie());
    EXPECT_EQ(cielBulle().size(), 3);
    EXPECT_EQ(cielBulle()[1], qc(0xEFE9C4));
    EXPECT_EQ(fondPages(), Zephane::nuage());

    // Indexes outside 0 to 5 are held to the nearest end rather than wrapped: -3 gives the colours
    // of 0, and 17 those of 5. Wrapping 17 over six families would also give 5, but -3 would give
    // 3.
    struct Case { int index; std::uint32_t day, night; } cases[] = {
        {0, 0xFBDDCB, 0x3A2E33}, {1, 0xE6E0FA, 0x2C2A45}, {2, 0xDCE7F8, 0x22304A},
        {3, 0xD8EEDD, 0x213A35}, {4, 0xF8DCE8, 0x3A2738}, {5, 0xE6E8E6, 0x262C3A},
        {-3, 0xFBDDCB, 0x3A2E33}, {17, 0xE6E8E6, 0x262C3A},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(couleurFamille(c.index).light(), qc(c.day)) << c.index;
        EXPECT_EQ(couleurFamille(c.index).dark(), qc(c.night)) << c.index;
    }
}

TEST(PastilleFamille, Geometry)
{
    PastilleFamille symbole(QStringLiteral("doc.text"), couleurFamille(2), 40, false);
    // Sizes are proportions of the side: 12.8 is 0.32 × 40 and 18.4 is 0.46 × 40.
    EXPECT_DOUBLE_EQ(symbole.rayon(), 12.8);
    EXPECT_DOUBLE_EQ(symbole.tailleGlyphe(), 18.4);
    PastilleFamille kit(QStringLiteral("fork-knife"), couleurFamille(3), 40, true);
    // With the last argument true, the glyph takes half the side, 20 of 40, instead of 0.46 of it.
    EXPECT_DOUBLE_EQ(kit.tailleGlyphe(), 20);
    EXPECT_EQ(kit.sizeHint(), QSize(40, 40));
}

TEST(Titres, FontsAndLineSpacing)
{
    // The fonts are registered before a title is made, so that its family resolves to the real one
    // and not to a substitute.
    ZephanePolices::inscrire();
    TitreCarte carte(QStringLiteral("Modèles"), 16);
    EXPECT_EQ(carte.police(), sansZephane(16, 600));
    TitreEncadre encadre(QStringLiteral("Un titre assez long pour passer à la ligne"), 34);
    EXPECT_EQ(QFontInfo(encadre.police()).family(), QStringLiteral("Instrument Serif"));
    // The serif title's lines are tightened by 6% of its size: 0.06 × 34 = 2.04 less than the
    // font's own spacing.
    EXPECT_NEAR(encadre.interligne(), QFontMetricsF(encadre.police()).lineSpacing() - 0.06 * 34, 1e-9);
    // Wrapped over two lines, the title is shorter than two full line spacings.
    const int one = encadre.heightForWidth(5000);
    const int two = encadre.heightForWidth(300);
    EXPECT_GT(two, one);
    EXPECT_LT(two - one, QFontMetricsF(encadre.police()).lineSpacing());
}

TEST(ChoixPilule, SelectionAndSlidingCapsule)
{
    // Time moves only when the test advances this clock, so the capsule can be examined at the
    // very start of a slide and after its end.
    BramwelUI::ManualClock clock;
    Reset r;
    ChoixPilule c({{1, QStringLiteral("Texte")}, {2, QStringLiteral("Tableau")}, {3, QStringLiteral("Image")}},
                  QVariant(7), Zephane::nuage());
    c.resize(306, 36);
    c.show();
    EXPECT_EQ(c.indexSelectionne(), -1);
    EXPECT_TRUE(c.capsule().isNull());          // no value matches: no capsule
    QSignalSpy spy(&c, &ChoixPilule::selectionDemandee);
    // The pills share the row: (306 − 6 − 4) / 3 = 98.67 each, 2 apart, height 30.
    EXPECT_NEAR(c.rectPilule(1).left(), 3 + 98.6667 + 2, 0.01);
    EXPECT_DOUBLE_EQ(c.rectPilule(1).height(), 30);
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.rectPilule(1).center().toPoint());
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the choice's value, 2, while indexSelectionne() gives its position, 1.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(c.indexSelectionne(), 1);
    EXPECT_EQ(c.capsule(), c.rectPilule(1));     // appears under the pill at once
    // Choosing another pill slides the capsule with the snappy spring.
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.rectPilule(2).center().toPoint());
    EXPECT_EQ(c.derniereAnimation(), BramwelUI::Motion::snappy());
    EXPECT_EQ(c.capsule(), c.rectPilule(1));     // slides from the old pill…
    // The extra 50 ms go past the end of the animation, so the final position is read rather than
    // one just short of it.
    clock.advance(BramwelUI::Motion::snappy().durationMs() + 50);
    EXPECT_EQ(c.capsule(), c.rectPilule(2));     // …to the new one
    // Resized while the capsule slides: it ends under the pill at the new width.
    c.setSelection(3);
    c.resize(450, 36);
    clock.advance(BramwelUI::Motion::snappy().durationMs() + 50);
    EXPECT_EQ(c.capsule(), c.rectPilule(2));
    // Reduce motion: a 0.15 s ease-out.
    BramwelUI::Motion::setReduceMotion(true);
    c.setSelection(1);
    EXPECT_EQ(c.derniereAnimation().durationMs(), 150);
}

TEST(ChoixPilule, PillsAreKnownToAccessibility)
{
    Reset r;
    ChoixPilule c({{1, QStringLiteral("Texte")}, {2, QStringLiteral("Tableau")}}, QVariant(2), Zephane::nuage());
    c.resize(200, 36);
    c.show();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&c);
    ASSERT_TRUE(a);
    // The count is asserted before the children are fetched, since the lines below use them
    // without a null check.
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->text(QAccessible::Name), QStringLiteral("Texte"));
    EXPECT_FALSE(a->child(0)->state().selected);
    EXPECT_EQ(a->child(1)->text(QAccessible::Name), QStringLiteral("Tableau"));
    EXPECT_TRUE(a->child(1)->state().selected);   // the selected pill carries the trait
    QSignalSpy spy(&c, &ChoixPilule::selectionDemandee);
    // Pressing through the accessibility interface must have the same effect as a click: the
    // signal with the choice's value, then the new selection.
    a->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(a->child(0)->state().selected);
}

TEST(PiluleLigne, HoverDisabledRoleAndLines)
{
    Reset r;
    PiluleLigne b(QStringLiteral("Supprimer l'objet"));
    b.resize(b.sizeHint());
    b.show();
    EXPECT_EQ(b.couleurFond(), Zephane::papier());
    enter(&b);
    EXPECT_EQ(b.couleurFond(), Zephane::nuage());
    leave(&b);
    EXPECT_EQ(b.couleurFond(), Zephane::papier());
    b.setDestructive(true);
    EXPECT_EQ(b.couleurTexte(), Color::danger());
    b.setEnabled(false);
    EXPECT_DOUBLE_EQ(b.drawOpacity(), 0.45);
    enter(&b);
    // BasculeZephane differs here: when disabled, it keeps its hover fill.
    EXPECT_EQ(b.couleurFond(), Zephane::papier());   // never the hover fill while disabled
    EXPECT_GE(b.sizeHint().height(), 34);

    PiluleLigne longue(QStringLiteral("Un très long libellé qui demande bien plus de deux lignes pour tenir "
                                      "dans une colonne étroite de réglages"), true);
    EXPECT_EQ(longue.lignes(120), 2);   // cut at two lines
    EXPECT_EQ(longue.lignes(5000), 1);
    EXPECT_EQ(longue.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    // A disabled button ignores the mouse, so it is enabled again before the press.
    b.setEnabled(true);
    QTest::mousePress(&b, Qt::LeftButton);
    // targetScale() is where the press animation is heading, so it can be read at once, while the
    // button is still held down.
    EXPECT_DOUBLE_EQ(b.targetScale(), 0.96);
    QTest::mouseRelease(&b, Qt::LeftButton);
    BramwelUI::Motion::setReduceMotion(true);
    QTest::mousePress(&b, Qt::LeftButton);
    // With motion reduced, the pill no longer shrinks when pressed, though its animation is still
    // set, to the short 150 ms one.
    EXPECT_DOUBLE_EQ(b.targetScale(), 1.0);
    EXPECT_EQ(b.lastAnimation().durationMs(), 150);
    QTest::mouseRelease(&b, Qt::LeftButton);
}

TEST(BasculeZephane, OnOffHoverAndDisabled)
{
    Reset r;
    BasculeZephane t(QStringLiteral("bold"), QStringLiteral("Gras"));
    t.resize(t.sizeHint());
    t.show();
    EXPECT_EQ(t.sizeHint(), QSize(34, 30));
    // The corner's arc is centred on (11, 11), and (1, 1) is about 14.1 from it, more than the
    // radius of 11. The click is inside the widget's rectangle but outside its rounded shape, so
    // it must not toggle.
    QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(1, 1));   // outside the radius-11 corner
    EXPECT_FALSE(t.isChecked());
    EXPECT_NEAR(t.couleurFond().light().alphaF(), 0.6, 0.002);
    enter(&t);
    EXPECT_EQ(t.couleurFond(), Zephane::nuage());
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_TRUE(t.isChecked());
    EXPECT_TRUE(t.property("selected").toBool());
    EXPECT_EQ(t.couleurFond(), Zephane::action());
    EXPECT_EQ(t.couleurIcone(), Zephane::surAction());
    EXPECT_EQ(t.lastAnimation(), BramwelUI::Motion::snappy());
    // Hover and the checked state are both cleared first, so the fill seen below can only come
    // from the new enter event.
    leave(&t);
    t.setChecked(false);
    t.setEnabled(false);
    EXPECT_DOUBLE_EQ(t.drawOpacity(), 0.4);
    enter(&t);
    EXPECT_EQ(t.couleurFond(), Zephane::nuage());   // a disabled toggle still shows the hover fill
    BramwelUI::Motion::setReduceMotion(true);
    t.setEnabled(true);
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(t.lastAnimation().durationMs(), 150);
}

TEST(CarteRubrique, MarginsAndWidth)
{
    QWidget w;
    // The layout is installed before the call, because carteRubrique sets its margins on the
    // widget's layout.
    auto *l = new QVBoxLayout(&w);
    carteRubrique(&w, 16);
    // The argument sets the left and right margins, while 14 is used above and below.
    EXPECT_EQ(l->contentsMargins(), QMargins(16, 14, 16, 14));
    EXPECT_EQ(w.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_DOUBLE_EQ(w.property("rayonCarte").toDouble(), 20);
}
