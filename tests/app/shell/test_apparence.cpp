// Light and dark: the windows follow the desktop's palette (and the settings portal's preference)
// at start and when it changes, unless the settings force one; widgets given colours of their own
// follow too; the page stays white paper. Pictures of both layouts, light and dark, wide and at
// the smallest width, for a person to look at (VELMORA_CAPTURES).
#include "app/shell/Apparence.h"
#include "app/shell/DelegueDocuments.h"
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/VueDocument.h"
#include "app/shell/VueReglages.h"

#include "app/editor/Editeur.h"
#include "app/layout/VueFeuilles.h"
#include "app/editor/Reglages.h"
#include "app/home/FenetreAccueil.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VuePage.h"
#include "app/layout/VuePages.h"
#include "app/sheets/PanneauCommentaires.h"
#include "app/shell/ColonneLaterale.h"
#include "app/theme/Theme.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelUI/Pickers.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UserDefaults.h"

#include "Captures.h"
#include "common/Fenetres.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <tuple>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fenetres::attendre;

// A palette as a desktop would give it, light or dark.
QPalette paletteBureau(bool sombre)
{
    // Only these two roles are set by hand. Their lightness, about 0.17 for 0x2B and 0.94 for
    // 0xEF, falls clearly on either side of the 0.5 the tests compare with.
    QPalette p;
    p.setColor(QPalette::Window, sombre ? QColor(0x2B, 0x2B, 0x2B) : QColor(0xEF, 0xEF, 0xEF));
    p.setColor(QPalette::WindowText, sombre ? Qt::white : Qt::black);
    return p;
}

// The colour of the window's pixel at a point of one of its widgets.
QColor pixel(QWidget *fenetre, QWidget *w, QPoint p)
{
    // The whole window is grabbed, not w alone, so the pixel also shows what lies behind w. mapTo
    // gives logical coordinates and the image is in device pixels: at a ratio of 2, the point (10,
    // 20) is read at (20, 40).
    const QImage image = fenetre->grab().toImage();
    return image.pixelColor(w->mapTo(fenetre, p) * image.devicePixelRatio());
}

// The look is state of the whole process: the application's palette, the Apparence instance and
// the kit's current appearance. Each test therefore starts from a light desktop with settings kept
// in a temporary folder, and TearDown puts the shared state back.
class ApparenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        installerTheme();  // the app's colours, as at start
        defaults = std::make_unique<UserDefaults>(dossier.filePath(QStringLiteral("reglages.json")));
        reglages = std::make_unique<Reglages>(*defaults, Reglages::Environnement{{QStringLiteral("fr-FR")}, QStringLiteral("A")});
        // The real palette is saved before it is replaced, and the light one is in place before
        // Apparence is installed, so that it starts from a known desktop.
        palette = QApplication::palette();
        QApplication::setPalette(paletteBureau(false));
        Apparence::installer(*reglages);
    }
    void TearDown() override
    {
        QApplication::setPalette(palette);
        // A forced look or a portal preference left by the test would outweigh the palette just
        // restored, so both are cleared here.
        reglages->setApparence(ApparenceInterface::systeme);
        if (Apparence *a = Apparence::instance())
            a->setPreferencePortail(std::nullopt);
        BramwelUI::Appearance::setCurrent(false);
    }

    // Members are destroyed in reverse order: reglages goes before the defaults it was built on,
    // and the folder holding their file goes last. Keep this order.
    QTemporaryDir dossier;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Reglages> reglages;
    QPalette palette;
};

} // namespace

// Three inputs decide the look, in this order of strength: a forced setting, then the portal's
// preference, then the lightness of the desktop's palette.
TEST_F(ApparenceTest, TheWindowsFollowTheDesktopUnlessTheSettingsForceALook)
{
    Apparence *a = Apparence::instance();
    ASSERT_TRUE(a);
    // sombre is the expected result. An empty portail means the portal states no preference, which
    // differs from false: false asks for light and wins over a dark palette.
    struct Cas {
        const char *nom;
        bool bureauSombre;
        std::optional<bool> portail;
        ApparenceInterface reglage;
        bool sombre;
    };
    using A = ApparenceInterface;
    for (const Cas &c : {Cas{"light desktop", false, {}, A::systeme, false},
                         Cas{"dark desktop", true, {}, A::systeme, true},
                         Cas{"the portal prefers dark over a light palette", false, true, A::systeme, true},
                         Cas{"the portal prefers light over a dark palette", true, false, A::systeme, false},
                         Cas{"forced light on a dark desktop", true, {}, A::claire, false},
                         Cas{"forced dark on a light desktop", false, {}, A::sombre, true}}) {
        SCOPED_TRACE(c.nom);
        // Every row sets all three inputs because the rows share one fixture. The fifth, for
        // instance, needs its empty portail to clear the light preference the fourth one left.
        QApplication::setPalette(paletteBureau(c.bureauSombre));
        a->setPreferencePortail(c.portail);
        reglages->setApparence(c.reglage);
        // Lets the events posted by the changes be handled before the result is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(a->sombre(), c.sombre);
        EXPECT_EQ(BramwelUI::Appearance::current(), c.sombre);
    }
    // The setting is kept in the user defaults.
    reglages->setApparence(A::sombre);
    // The look is stored as a word. A second Reglages built on the same defaults must read it
    // back, which proves the value comes from the store and not from the first object's memory.
    EXPECT_EQ(defaults->object(ClesReglages::apparence).toString(), QStringLiteral("sombre"));
    EXPECT_EQ(Reglages(*defaults).apparence(), A::sombre);
    defaults->setString(ClesReglages::apparence, QStringLiteral("violet"));
    EXPECT_EQ(Reglages(*defaults).apparence(), A::systeme) << "an unknown value reads as the desktop's";
}

TEST_F(ApparenceTest, ADocumentWindowTurnsDarkWithTheDesktopAndItsPageStaysWhite)
{
    // The document is declared before the window that refers to it, so the window is destroyed
    // first.
    auto d = std::make_unique<DocumentTexteFichier>();
    d->makeUntitled();
    VueDocument f(*d);
    f.resize(1100, 760);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Positions and pixels are read below, so the pages must be placed and the side column must
    // have stopped moving.
    ASSERT_TRUE(attendre([&] { return f.pages()->miseEnPlaceFaite() && !f.colonneLaterale()->enMouvement(); }));
    EXPECT_FALSE(BramwelUI::Appearance::isDark(&f));
    // This pointer is used again after the palette changes: the test relies on a change of look
    // keeping the same sheet.
    VuePage *feuille = f.editeur()->feuilles()->pages().first();
    PageScrollView *vue = f.pages()->defilement();
    // Goes from the scene to the viewport, then to the window. It is worked out at each call, so
    // it holds for the current scroll position.
    const auto centreFeuille = [&] {
        return vue->viewport()->mapTo(&f, vue->mapFromScene(feuille->sceneBoundingRect().center()));
    };
    // Kept for two checks: the colour must differ once the desktop is dark, and must be exactly
    // this one again when it turns light.
    const QColor indicateurClair = f.indicateur()->palette().color(QPalette::WindowText);
    capturer(&f, QStringLiteral("apparence-colonne-claire"));

    // The desktop turns dark: the window follows, with the widgets that have colours of their own.
    QApplication::setPalette(paletteBureau(true));
    QCoreApplication::processEvents();
    EXPECT_TRUE(BramwelUI::Appearance::isDark(&f));
    EXPECT_TRUE(BramwelUI::Appearance::isDark(f.pages()));
    EXPECT_NE(f.indicateur()->palette().color(QPalette::WindowText), indicateurClair);
    EXPECT_GT(f.indicateur()->palette().color(QPalette::WindowText).lightnessF(), 0.5) << "light text on dark";
    // The pages' surroundings are dark, the sheet is white paper.
    const QImage image = f.grab().toImage();
    const QColor papier = image.pixelColor(centreFeuille() * image.devicePixelRatio());
    EXPECT_EQ(papier, QColor(Qt::white));
    // A point 40 pixels past the indicator's right edge, at its mid-height, so that the background
    // beside it is read and not its text.
    const QPoint statut = f.indicateur()->mapTo(&f, QPoint(f.indicateur()->width() + 40, f.indicateur()->height() / 2));
    EXPECT_LT(image.pixelColor(statut * image.devicePixelRatio()).lightnessF(), 0.3);
    capturer(&f, QStringLiteral("apparence-colonne-sombre"));

    // The comments panel made while dark is dark; the classic layout too.
    f.editeur()->setPanneauCommentaires(true);
    // de(&f) gives null until the panel exists. The column must be still as well, or the pixel
    // below would be read while the panel is moving.
    ASSERT_TRUE(attendre([&] { return PanneauCommentaires::de(&f) && !f.colonneLaterale()->enMouvement(); }));
    EXPECT_LT(pixel(&f, PanneauCommentaires::de(&f), QPoint(PanneauCommentaires::Largeur - 4, 200)).lightnessF(), 0.3);
    capturer(&f, QStringLiteral("apparence-commentaires-sombre"));
    f.editeur()->setPanneauCommentaires(false);
    // Settled before a picture: the window's pending layouts done, the pages placed, the column still.
    const auto pose = [&] {
        // Delivers the layout requests already posted first; otherwise the pages could be reported
        // as placed for the arrangement before the change.
        QCoreApplication::sendPostedEvents();
        return f.pages()->miseEnPlaceFaite() && !f.colonneLaterale()->enMouvement();
    };
    // The layout is changed on the shared settings, not on the fixture's own. TearDown does not
    // touch these, so the column layout is chosen again further down.
    Reglages::partages().setDisposition(DispositionInterface::classique);
    // A non-null barre() tells that the classic layout is in place; barreOutils() plays that part
    // for the column layout below.
    ASSERT_TRUE(attendre([&] { return f.barre() != nullptr && pose(); }));
    capturer(&f, QStringLiteral("apparence-classique-sombre"));
    f.resize(VueDocument::LargeurMin, VueDocument::HauteurMin);
    // The width is awaited before pose, which could still be true of the former size.
    ASSERT_TRUE(attendre([&] { return f.width() == VueDocument::LargeurMin; }));
    ASSERT_TRUE(attendre(pose));
    capturer(&f, QStringLiteral("apparence-classique-sombre-etroite"));

    // And back to light.
    QApplication::setPalette(paletteBureau(false));
    QCoreApplication::processEvents();
    EXPECT_FALSE(BramwelUI::Appearance::isDark(&f));
    EXPECT_EQ(f.indicateur()->palette().color(QPalette::WindowText), indicateurClair);
    capturer(&f, QStringLiteral("apparence-classique-claire-etroite"));
    f.resize(1100, 760);
    // The exact size need not be granted: any width above 700 is enough for the wide picture.
    ASSERT_TRUE(attendre([&] { return f.width() == f.maximumWidth() || f.width() == 1100 || f.width() > 700; }));
    ASSERT_TRUE(attendre(pose));
    capturer(&f, QStringLiteral("apparence-classique-claire"));
    Reglages::partages().setDisposition(DispositionInterface::colonne);
    f.resize(VueDocument::LargeurMin, VueDocument::HauteurMin);
    ASSERT_TRUE(attendre([&] { return f.width() == VueDocument::LargeurMin && f.barreOutils(); }));
    ASSERT_TRUE(attendre([&] { return !f.colonneLaterale()->enMouvement(); }));
    ASSERT_TRUE(attendre(pose));
    capturer(&f, QStringLiteral("apparence-colonne-claire-etroite"));
    QApplication::setPalette(paletteBureau(true));
    QCoreApplication::processEvents();
    capturer(&f, QStringLiteral("apparence-colonne-sombre-etroite"));
}

// The choice is tested both ways: picking a segment changes the setting, and changing the setting
// moves the segment. Index 0 is the desktop's look, 1 light and 2 dark.
TEST_F(ApparenceTest, TheSettingsWindowChoosesTheLookAndTheHomeWindowFollows)
{
    VueReglages vue(*reglages);
    vue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vue));
    BramwelUI::SegmentedRow *choix = vue.choixApparence();
    ASSERT_TRUE(choix);
    EXPECT_EQ(choix->currentIndex(), 0);
    choix->setCurrentIndex(2);
    // The setting changes at once, within setCurrentIndex; the window's own look is checked only
    // after the events have run.
    EXPECT_EQ(reglages->apparence(), ApparenceInterface::sombre);
    QCoreApplication::processEvents();
    EXPECT_TRUE(BramwelUI::Appearance::isDark(&vue));
    capturer(&vue, QStringLiteral("apparence-reglages-sombre"));

    // This window is made while the look is already dark, so it must start dark without receiving
    // any change.
    FenetreAccueil *accueil = FenetreAccueil::montrer();
    ASSERT_TRUE(accueil);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(accueil));
    EXPECT_TRUE(BramwelUI::Appearance::isDark(accueil));
    capturer(accueil, QStringLiteral("apparence-accueil-sombre"));
    reglages->setApparence(ApparenceInterface::claire);
    QCoreApplication::processEvents();
    EXPECT_FALSE(BramwelUI::Appearance::isDark(accueil));
    EXPECT_EQ(choix->currentIndex(), 1);
    // montrer() hands back a plain pointer that nothing in this scope closes, so the window is
    // closed here.
    accueil->close();
}

TEST_F(ApparenceTest, MenusAndDialogsQtDrawsTakeTheForcedLookNotTheDesktops)
{
    using A = ApparenceInterface;
    // In both rows the desktop contradicts the forced look, so a menu or dialog that took the
    // desktop's colours would fail.
    for (const auto &[bureauSombre, reglage, sombre] :
         {std::tuple{false, A::sombre, true}, std::tuple{true, A::claire, false}}) {
        SCOPED_TRACE(sombre ? "forced dark on a light desktop" : "forced light on a dark desktop");
        QApplication::setPalette(paletteBureau(bureauSombre));
        reglages->setApparence(reglage);
        QCoreApplication::processEvents();
        QWidget fenetre;
        BramwelUI::themedRoot(&fenetre);
        auto *champ = new QLineEdit(&fenetre);
        fenetre.resize(400, 300);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        // Reads the palette the widget really has, while isDark asks the kit; the menus must agree
        // on both.
        const auto sombreVu = [](QWidget *w) { return w->palette().color(QPalette::Window).lightnessF() < 0.5; };

        // A menu, its submenu, and a field's context menu.
        QMenu menu(&fenetre);
        menu.addAction(QStringLiteral("Couper"));
        QMenu *sous = menu.addMenu(QStringLiteral("Insérer"));
        sous->addAction(QStringLiteral("Tableau"));
        // The caller owns the menu QLineEdit creates. Declared after fenetre, it is deleted before
        // the field and its window.
        std::unique_ptr<QMenu> contextuel(champ->createStandardContextMenu());
        for (QMenu *m : {&menu, sous, contextuel.get()}) {
            // popup() returns at once, where exec() would block the test until the menu closed.
            m->popup(fenetre.mapToGlobal(QPoint(20, 20)));
            ASSERT_TRUE(attendre([&] { return m->isVisible(); }));
            EXPECT_EQ(sombreVu(m), sombre) << m->title().toStdString();
            EXPECT_EQ(BramwelUI::Appearance::isDark(m), sombre);
            m->hide();
        }

        // A message box on a window, as the unsaved-changes question is asked.
        auto *boite = new QMessageBox(QMessageBox::Warning, QStringLiteral("Modifications non enregistrées"),
                                      QStringLiteral("Voulez-vous enregistrer ?"), QMessageBox::Cancel, &fenetre);
        // The box deletes itself once closed, so boite must not be used after close().
        boite->setAttribute(Qt::WA_DeleteOnClose);
        boite->open();
        ASSERT_TRUE(attendre([&] { return boite->isVisible(); }));
        EXPECT_EQ(sombreVu(boite), sombre);
        capturer(boite, sombre ? QStringLiteral("apparence-boite-sombre") : QStringLiteral("apparence-boite-claire"));
        boite->close();

        // The file dialog (Qt's own, which can take the app's look) and its list.
        QFileDialog dialogue(&fenetre, QStringLiteral("Ouvrir"), dossier.path());
        // A native dialog is drawn by the desktop and has no Qt list to inspect.
        dialogue.setOption(QFileDialog::DontUseNativeDialog);
        dialogue.open();
        ASSERT_TRUE(attendre([&] { return dialogue.isVisible(); }));
        EXPECT_EQ(sombreVu(&dialogue), sombre);
        QAbstractItemView *liste = dialogue.findChild<QAbstractItemView *>();
        ASSERT_NE(liste, nullptr);
        // Lists paint their background with the Base role, not Window, so it is checked
        // separately.
        EXPECT_EQ(liste->palette().color(QPalette::Base).lightnessF() < 0.5, sombre);
        dialogue.reject();

        // Changed while a menu stays made, the menu follows.
        reglages->setApparence(sombre ? A::claire : A::sombre);
        QCoreApplication::processEvents();
        menu.popup(fenetre.mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(attendre([&] { return menu.isVisible(); }));
        EXPECT_EQ(sombreVu(&menu), !sombre);
        menu.hide();
    }
}

TEST_F(ApparenceTest, AnAlertNoWindowHoldsTakesTheAppsLook)
{
    // A file that cannot be opened at start: its alert stands alone, and still looks like the app.
    DelegueDocuments delegue;
    DocumentController controleur(delegue, *defaults);
    for (const auto &[reglage, sombre] : {std::pair{ApparenceInterface::sombre, true},
                                           std::pair{ApparenceInterface::claire, false}}) {
        SCOPED_TRACE(sombre ? "dark" : "light");
        // The desktop stays light throughout, so in the first round the dark look can only come
        // from the setting.
        reglages->setApparence(reglage);
        QCoreApplication::processEvents();
        // No such file was created in the folder, so opening it fails and raises the alert.
        controleur.openDocument(dossier.filePath(QStringLiteral("absent.docx")));
        QMessageBox *b = fenetres::boite();
        ASSERT_NE(b, nullptr);
        // With no parent, the alert has no window to inherit a palette from.
        EXPECT_EQ(b->parentWidget(), nullptr);
        EXPECT_EQ(BramwelUI::Appearance::isDark(b), sombre);
        EXPECT_EQ(b->palette().color(QPalette::Window).lightnessF() < 0.5, sombre);
        // Dismissed before the next round, so that boite() then finds the new alert and not this
        // one.
        fenetres::cliquer(b, QStringLiteral("OK"));
    }
}
