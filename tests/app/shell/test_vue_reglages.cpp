// The settings window: every control writes into the settings at once (and so into the user
// defaults): the layout, French typography, the shortcut rows (saved at each keystroke, added,
// deleted one by one, recoloured), and the ready-made sets, disabled once installed. Its help
// texts name no other product.
#include "app/shell/VueReglages.h"

#include "Captures.h"
#include "common/Fenetres.h"

#include "app/editor/Reglages.h"
#include "app/layout/Raccourci.h"
#include "app/toolbar/BoutonCouleur.h"
#include "app/toolbar/GrillePastilles.h"
#include "platform/ui/UserDefaults.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Motion.h"
#include "kit/BramwelUI/Pickers.h"
#include "kit/BramwelUI/ScreenRoom.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The tests drive a real settings window with clicks and keys, then look for the result in
// reglages, which the window edits, and in defaults, the store beneath it. Changes are also made
// the other way, on reglages, to see the window follow. The members are built in declaration
// order, because the file path needs the directory, reglages needs defaults and vue needs
// reglages; they are torn down in reverse, so the window goes first. Each test gets its own
// temporary directory and so starts with nothing stored.
struct Fenetre : ::testing::Test {
    QTemporaryDir dossier;
    UserDefaults defaults{dossier.filePath(QStringLiteral("d.json"))};
    Reglages reglages{defaults, Reglages::Environnement{{QStringLiteral("fr-FR")}, QStringLiteral("Élise")}};
    VueReglages vue{reglages};

    void SetUp() override
    {
        vue.show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test clicks in a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&vue));
    }

    QList<Raccourci> stockes() const
    {
        // This decodes the stored value afresh at each call, so it shows what was really saved.
        // Absent or unreadable JSON gives an empty list, hence the size checks before a row is
        // indexed.
        return Raccourci::depuisJson(defaults.object(ClesReglages::raccourcis).toByteArray()).value_or(QList<Raccourci>());
    }
    QLineEdit *champ(int ligne, const char *nom) const
    {
        // The row must exist: QList::value answers an index out of range with a null pointer,
        // which is then dereferenced. A wrong object name only gives a null result.
        return vue.lignes().value(ligne)->findChild<QLineEdit *>(QString::fromLatin1(nom));
    }
    QAbstractButton *bouton(int ligne, const char *nom) const
    {
        return vue.lignes().value(ligne)->findChild<QAbstractButton *>(QString::fromLatin1(nom));
    }
    QAction *lot(LotRaccourcis l) const
    {
        // Actions are matched by their displayed title, among those the menu holds at the moment
        // of the call. A set with no entry gives nullptr.
        for (QAction *a : vue.boutonLots()->findChild<QMenu *>()->actions())
            if (a->text() == LotsRaccourcis::titre(l))
                return a;
        return nullptr;
    }
};

} // namespace

TEST_F(Fenetre, LayoutAndTypographyAreWrittenAtOnce)
{
    EXPECT_EQ(vue.width(), VueReglages::Largeur);
    QWidget *segments = vue.choixDisposition()->segmentedForm();
    ASSERT_TRUE(vue.choixDisposition()->isSegmented());
    QList<QAbstractButton *> choix = segments->findChildren<QAbstractButton *>();
    ASSERT_EQ(choix.size(), 2);
    EXPECT_EQ(choix[0]->text(), QStringLiteral("Colonne de réglages"));
    EXPECT_EQ(choix[1]->text(), QStringLiteral("Barre classique"));
    QTest::mouseClick(choix[1], Qt::LeftButton);
    EXPECT_EQ(reglages.disposition(), DispositionInterface::classique);
    EXPECT_EQ(defaults.object(ClesReglages::disposition).toString(), QStringLiteral("classique"));

    EXPECT_TRUE(vue.typographie()->isChecked()) << "French first language";
    // The click aims near the left edge, on the box itself. The default target is the widget's
    // centre, which may lie beyond the label in a wide row and toggle nothing.
    QTest::mouseClick(vue.typographie(), Qt::LeftButton, {}, QPoint(8, vue.typographie()->height() / 2));
    EXPECT_FALSE(reglages.typographieFrancaise());
    // Comparing with QVariant(false) tells a stored false from nothing stored, which toBool()
    // would also turn into false.
    EXPECT_EQ(defaults.object(ClesReglages::typographieFrancaise), QVariant(false));

    // Changed elsewhere (the View menu), the window follows.
    reglages.setDisposition(DispositionInterface::colonne);
    EXPECT_EQ(vue.choixDisposition()->currentIndex(), 0);

    QStringList textes;
    for (QLabel *l : vue.findChildren<QLabel *>())
        textes << l->text();
    EXPECT_TRUE(textes.contains(QStringLiteral("Colonne de réglages : grandes icônes en haut et réglages à droite. "
                                               "Barre classique : une barre de mise en forme au-dessus des pages.")));
    // The search is case-sensitive, so the lower-case "pages." that ends the help text above does
    // not match.
    EXPECT_FALSE(textes.join(QLatin1Char(' ')).contains(QStringLiteral("Pages.")))
        << "the help names no other product";
}

TEST_F(Fenetre, ReduceMotionIsASettingTheKitFollows)
{
    // From this call on, the kit asks these settings whether to reduce motion. Without it the
    // Motion checks below would not depend on the checkbox.
    reglages.guiderAnimations();
    ASSERT_NE(vue.reduireAnimations(), nullptr);
    EXPECT_EQ(vue.reduireAnimations()->text(), QStringLiteral("Réduire les animations"));
    EXPECT_FALSE(vue.reduireAnimations()->isChecked()) << "off until chosen";
    EXPECT_FALSE(BramwelUI::Motion::reduceMotion());

    QTest::mouseClick(vue.reduireAnimations(), Qt::LeftButton, {}, QPoint(8, vue.reduireAnimations()->height() / 2));
    EXPECT_TRUE(reglages.reduireAnimations());
    EXPECT_EQ(defaults.object(ClesReglages::reduireAnimations), QVariant(true)) << "kept with the other settings";
    EXPECT_TRUE(BramwelUI::Motion::reduceMotion()) << "the kit's animations follow at once";
    // With motion reduced, the snappy spring is replaced by a 0.15 s ease-out rather than by no
    // animation at all.
    EXPECT_EQ(BramwelUI::Motion::adapt(BramwelUI::Motion::snappy(), BramwelUI::Motion::reduceMotion()),
              BramwelUI::Animation::easeOut(0.15));

    // Read back at the next start, and shown.
    Reglages relus(defaults, Reglages::Environnement{{QStringLiteral("fr-FR")}, QStringLiteral("Élise")});
    EXPECT_TRUE(relus.reduireAnimations());
    // Where nothing is stored, the desktop's wish holds.
    QTemporaryDir autre;
    // A separate directory is needed here, because the fixture's defaults already hold a stored
    // true that would hide the fallback to the environment.
    UserDefaults vides(autre.filePath(QStringLiteral("d.json")));
    Reglages::Environnement calme{{QStringLiteral("fr-FR")}, QStringLiteral("Élise")};
    calme.animationsReduites = true;
    EXPECT_TRUE(Reglages(vides, calme).reduireAnimations());

    reglages.setReduireAnimations(false);
    EXPECT_FALSE(vue.reduireAnimations()->isChecked()) << "changed elsewhere, the window follows";
    EXPECT_FALSE(BramwelUI::Motion::reduceMotion());
    // The source is shared by the whole process and was tied to this test's reglages, so it is
    // cleared before the fixture goes away and other tests ask for it.
    BramwelUI::Motion::setReduceMotionSource({});
}

TEST_F(Fenetre, ShortcutRowsAreAddedTypedInAndDeletedOneByOne)
{
    EXPECT_TRUE(vue.lignes().isEmpty());
    QTest::mouseClick(vue.boutonAjouter(), Qt::LeftButton);
    ASSERT_EQ(vue.lignes().size(), 1);
    ASSERT_EQ(stockes().size(), 1) << "a new row is saved at once";
    EXPECT_TRUE(stockes()[0].declencheur.isEmpty());
    EXPECT_FALSE(stockes()[0].couleur.has_value());
    EXPECT_FALSE(stockes()[0].gras);

    QLineEdit *declencheur = champ(0, "declencheur");
    ASSERT_NE(declencheur, nullptr);
    EXPECT_EQ(declencheur->placeholderText(), QStringLiteral("Raccourci"));
    declencheur->setFocus();
    QTest::keyClick(declencheur, '!');
    EXPECT_EQ(stockes()[0].declencheur, QStringLiteral("!")) << "saved at each keystroke";
    QTest::keyClick(declencheur, 'e');
    EXPECT_EQ(stockes()[0].declencheur, QStringLiteral("!e"));
    // Each keystroke changes the settings, and the window follows settings changes. If it rebuilt
    // its rows then, this field would lose the focus after one character, and the pointer held
    // here would no longer be valid.
    EXPECT_TRUE(declencheur->hasFocus()) << "the row stays as it is while typed in";
    QLineEdit *remplacement = champ(0, "remplacement");
    remplacement->setFocus();
    // The text goes through the helper because keyClick takes one char, which cannot hold the euro
    // sign.
    fenetres::taper(remplacement, QStringLiteral("€uro"));
    EXPECT_EQ(stockes()[0].remplacement, QStringLiteral("€uro"));

    // A second row with the same trigger; deleting the first leaves the second.
    QTest::mouseClick(vue.boutonAjouter(), Qt::LeftButton);
    ASSERT_EQ(vue.lignes().size(), 2);
    // Both rows now have the trigger "!e", so a deletion that looked rows up by trigger could
    // remove the wrong one, or both.
    fenetres::taper(champ(1, "declencheur"), QStringLiteral("!e"));
    fenetres::taper(champ(1, "remplacement"), QStringLiteral("é"));
    ASSERT_EQ(stockes().size(), 2);
    EXPECT_EQ(stockes()[1].declencheur, QStringLiteral("!e"));
    // The id is noted before the deletion, as it identifies the surviving row whatever its
    // position: it moves from index 1 to index 0.
    const QUuid second = stockes()[1].id;
    QTest::mouseClick(bouton(0, "supprimer"), Qt::LeftButton);
    ASSERT_EQ(stockes().size(), 1);
    EXPECT_EQ(stockes()[0].id, second);
    EXPECT_EQ(stockes()[0].remplacement, QStringLiteral("é"));
    // The store is right immediately, but the row's widget may leave later. The wait matters for
    // what follows, since row 0 must be the surviving row when its colour button is fetched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vue.lignes().size() == 1; }, 10000));

    // A colour chosen for the row in the app's colour grid (the main palette and "Autres
    // couleurs…"), written as six hexadecimal digits; the button shows it.
    auto *couleur = qobject_cast<BoutonCouleur *>(bouton(0, "couleur"));
    ASSERT_NE(couleur, nullptr);
    QTest::mouseClick(couleur, Qt::LeftButton);
    // grille() is null while the grid is closed, so this waits for it to open; the same test,
    // reversed, detects its closing at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return couleur->grille() != nullptr; }, 10000));
    GrillePastilles *grille = couleur->grille();
    ASSERT_EQ(grille->rangees().size(), Nuancier::principal().size());
    ASSERT_NE(grille->boutonAutres(), nullptr) << "Autres couleurs…";
    Pastille *pastille = grille->pastilles().at(3);
    // The colour is copied before the click, because choosing it closes the grid and the swatch
    // may go with it.
    const QColor choisie = *pastille->couleur();
    QTest::mouseClick(pastille, Qt::LeftButton);
    EXPECT_EQ(stockes()[0].couleur, std::optional<QString>(VueReglages::hexadecimal(choisie)));
    ASSERT_TRUE(couleur->couleur().has_value());
    EXPECT_TRUE(memeCouleur(couleur->couleur(), choisie));
    EXPECT_TRUE(QTest::qWaitFor([&] { return couleur->grille() == nullptr; }, 10000)) << "the grid closes";
}

TEST_F(Fenetre, EscapeClosesTheWindow)
{
    vue.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&vue));
    QTest::keyClick(&vue, Qt::Key_Escape);
    EXPECT_FALSE(vue.isVisible());
}

TEST_F(Fenetre, AReadyMadeSetIsDisabledOnceEveryTriggerIsThere)
{
    // Three of the four card triggers, whatever their replacements.
    reglages.setRaccourcis({Raccourci(QStringLiteral("!p"), QStringLiteral("pique")),
                            Raccourci(QStringLiteral("!c"), QStringLiteral("cœur")),
                            Raccourci(QStringLiteral("!k"), QStringLiteral("carreau"))});
    // The rows follow a list set directly on reglages, without any click in the window.
    ASSERT_EQ(vue.lignes().size(), 3);
    QMenu *menu = vue.boutonLots()->findChild<QMenu *>();
    // Emitting the signal by hand stands in for opening the menu, without a popup on screen. The
    // entries' enabled state is read after it, so it is emitted again once the set has been added.
    emit menu->aboutToShow();
    ASSERT_NE(lot(LotRaccourcis::cartes), nullptr);
    EXPECT_TRUE(lot(LotRaccourcis::cartes)->isEnabled());
    lot(LotRaccourcis::cartes)->trigger();
    ASSERT_EQ(reglages.raccourcis().size(), 4);
    // The new shortcut goes after the existing ones: three rows at indexes 0 to 2 stay, and "!t"
    // lands at 3. A set added whole would have given seven.
    EXPECT_EQ(reglages.raccourcis()[3].declencheur, QStringLiteral("!t")) << "only the missing one";
    EXPECT_EQ(vue.lignes().size(), 4);
    capturer(&vue, QStringLiteral("reglages"));
    emit menu->aboutToShow();
    EXPECT_FALSE(lot(LotRaccourcis::cartes)->isEnabled());
    // Another set has none of its triggers installed, so it must stay available.
    EXPECT_TRUE(lot(LotRaccourcis::fleches)->isEnabled());
}

TEST_F(Fenetre, WithEveryReadyMadeSetTheWindowStaysOnTheScreenAndScrolls)
{
    for (LotRaccourcis l : LotsRaccourcis::tous())
        reglages.ajouterLot(l);
    ASSERT_GT(vue.lignes().size(), 10);
    const QSize place = BramwelUI::roomOnScreen(&vue);
    // This guards the test itself: if the rows fitted on the screen, the height limit below would
    // hold without any scrolling.
    ASSERT_GT(vue.defilement()->widget()->sizeHint().height(), place.height()) << "more rows than this screen holds";
    EXPECT_TRUE(QTest::qWaitFor([&] { return vue.height() <= place.height(); })) << vue.height();
    EXPECT_EQ(vue.width(), VueReglages::Largeur);

    // Its last buttons are reached by scrolling.
    vue.defilement()->ensureWidgetVisible(vue.boutonLots(), 0, 0);
    const QRect visible = vue.defilement()->viewport()->rect();
    // The button's corner is mapped into viewport coordinates, which take the scroll position into
    // account, so it can be compared directly with the viewport's rectangle.
    const QRect bouton(vue.boutonLots()->mapTo(vue.defilement()->viewport(), QPoint(0, 0)), vue.boutonLots()->size());
    EXPECT_TRUE(visible.contains(bouton));
    capturer(&vue, QStringLiteral("reglages-trois-lots"));
}

// Wherever the window stands (placed by the window system, or moved by the user), it grows
// with its rows within the screen's available area, frame and all.
TEST(VueReglages, GrowingItStaysWithinTheScreensAvailableArea)
{
    // The positions include one low on the screen, where growing downwards soon meets the bottom
    // edge, and one with negative coordinates, which starts beyond the primary screen's top left
    // corner.
    const QPoint places[] = {{0, 0}, {40, 350}, {500, 200}, {-60, -40}};
    // Each position gets its own settings and window, so each starts without rows and has to grow
    // from there.
    for (const QPoint &place : places) {
        QTemporaryDir dossier;
        UserDefaults defaults{dossier.filePath(QStringLiteral("d.json"))};
        Reglages reglages{defaults, Reglages::Environnement{{QStringLiteral("fr-FR")}, QStringLiteral("Élise")}};
        VueReglages vue{reglages};
        vue.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&vue));
        // The move comes before the rows are added, so that the growth starts from the chosen
        // place.
        vue.move(place);
        for (LotRaccourcis l : LotsRaccourcis::tous())
            reglages.ajouterLot(l);
        const QRect disponible = vue.screen()->availableGeometry();
        // frameGeometry() includes the title bar and borders, which geometry() leaves out. The
        // check is repeated for a while because the window may settle only after a few events.
        EXPECT_TRUE(QTest::qWaitFor([&] { return disponible.contains(vue.frameGeometry()); }))
            << place.x() << "," << place.y() << ": " << vue.frameGeometry().x() << "," << vue.frameGeometry().y() << " "
            << vue.frameGeometry().width() << "x" << vue.frameGeometry().height();
        // Without this, a window that stayed small would pass the check above.
        EXPECT_GT(vue.height(), 400) << "it grew with its rows";
    }
}

TEST_F(Fenetre, ArrowTriggersShowAsTypedNotAsTheFontsArrows)
{
    reglages.ajouterLot(LotRaccourcis::fleches);
    // The glyphs of a text drawn in a field's font.
    const auto glyphes = [](const QString &texte, const QFont &police) {
        QTextLayout mise(texte, police);
        mise.beginLayout();
        // glyphRuns() returns glyphs only for text placed in a line, so a line is created even
        // though nothing is drawn.
        mise.createLine();
        mise.endLayout();
        QList<quint32> g;
        for (const QGlyphRun &run : mise.glyphRuns())
            g += run.glyphIndexes();
        return g;
    };
    int vues = 0;
    for (int i = 0; i < vue.lignes().size(); ++i) {
        // Both fields are searched, so the test does not depend on which side of a shortcut holds
        // the arrow text.
        for (const char *nom : {"declencheur", "remplacement"}) {
            QLineEdit *c = champ(i, nom);
            ASSERT_NE(c, nullptr);
            const QString t = c->text();
            if (t != QStringLiteral("->") && t != QStringLiteral("=>"))
                continue;
            ++vues;
            // For "->", the glyphs of the whole must equal those of "-" followed by those of ">".
            // Each half is laid out alone, so the font has nothing to join.
            EXPECT_EQ(glyphes(t, c->font()), glyphes(t.left(1), c->font()) + glyphes(t.mid(1), c->font()))
                << t.toStdString() << " is shown as its two characters";
        }
    }
    // The loop skips other texts, so this count proves that it compared something: "->" and "=>"
    // once each.
    EXPECT_EQ(vues, 2);
}

TEST(VueReglages, ColoursAreWrittenAsSixHexadecimalDigits)
{
    // Components are cut down, not rounded: 0.5 × 255 = 127.5 gives 7F, where rounding would give
    // 80. The 1C case checks that a whole byte still comes back unchanged, and the last one that a
    // colour held as hue, saturation and value is converted first.
    struct Cas {
        QColor couleur;
        const char *hex;
    } cas[] = {
        {QColor::fromRgbF(0, 0, 0), "000000"},
        {QColor::fromRgbF(1, 0.5, 0), "FF7F00"},
        {QColor::fromRgbF(1, 1, 1), "FFFFFF"},
        {QColor(0x1C, 0x1C, 0x1C), "1C1C1C"},
        {QColor::fromHsvF(0, 1, 1), "FF0000"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(VueReglages::hexadecimal(c.couleur), QString::fromLatin1(c.hex));
}
