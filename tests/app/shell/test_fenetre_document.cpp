// The document window's arrangement and its place on the screen: the side column that holds the
// comments panel or the settings column (one at a time, under the bar that spans the window),
// its motion on kit time, the tabs while the comments panel is open, where new windows go
// (fitted to the screen, cascaded, remembered), and the pages at real size.
#include "app/shell/ColonneLaterale.h"
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/VueDocument.h"

#include "app/editor/Editeur.h"
#include "app/layout/VueFeuilles.h"
#include "app/editor/Reglages.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VuePage.h"
#include "app/layout/VuePages.h"
#include "app/sheets/PanneauCommentaires.h"
#include "app/toolbar/BarreOutils.h"
#include "app/toolbar/Inspecteur.h"
#include "app/toolbar/OngletsColonne.h"
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Motion.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UserDefaults.h"

#include "Captures.h"
#include "common/Fenetres.h"

#include <QGraphicsOpacityEffect>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using fenetres::attendre;

std::unique_ptr<DocumentTexteFichier> nouveauDocument()
{
    auto d = std::make_unique<DocumentTexteFichier>();
    d->makeUntitled();
    return d;
}

// The side column's width at each step of a change drawn on the manual clock, until it rests.
QList<int> largeursPendant(BramwelUI::ManualClock &horloge, ColonneLaterale &colonne)
{
    QList<int> l;
    for (int i = 0; i < 200 && (colonne.enMouvement() || l.isEmpty()); ++i) {
        horloge.advance(16);
        l.append(colonne.width());
    }
    return l;
}

} // namespace

TEST(ColonneLaterale, APanelSlidesAndFadesInAndOutWhileCallersSeeTheChangeAtOnce)
{
    BramwelUI::ManualClock horloge;
    for (const bool reduit : {false, true}) {
        SCOPED_TRACE(reduit ? "reduced motion" : "spring");
        BramwelUI::Motion::setReduceMotion(reduit);
        QWidget fenetre;
        fenetre.resize(900, 500);
        auto *colonne = new ColonneLaterale(&fenetre);
        colonne->setGeometry(600, 0, 0, 500);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));

        auto *panneau = new QWidget;
        panneau->setFixedWidth(280);
        colonne->montrer(panneau);
        EXPECT_EQ(colonne->panneau(), panneau) << "at once for callers";
        EXPECT_TRUE(panneau->isVisibleTo(&fenetre));
        EXPECT_EQ(colonne->width(), 0);
        auto *effet = qobject_cast<QGraphicsOpacityEffect *>(panneau->graphicsEffect());
        ASSERT_TRUE(effet) << "it fades in";
        horloge.advance(48);
        EXPECT_GT(colonne->width(), 0);
        EXPECT_LT(colonne->width(), 280);
        EXPECT_GT(effet->opacity(), 0);
        EXPECT_LT(effet->opacity(), 1);
        const QList<int> entree = largeursPendant(horloge, *colonne);
        EXPECT_EQ(colonne->width(), 280);
        EXPECT_LE(*std::max_element(entree.begin(), entree.end()), 280) << "a spring's overshoot opens no gap";
        EXPECT_FALSE(panneau->graphicsEffect()) << "at rest the panel draws itself";
        EXPECT_EQ(panneau->x(), 0);
        // Reduced motion: a 0.15 s ease-out (ten frames), without a bounce.
        if (reduit)
            EXPECT_LE(entree.size(), 10);
        else
            EXPECT_GT(entree.size(), 10);

        QPointer<QWidget> parti(panneau);
        colonne->montrer(nullptr);
        EXPECT_FALSE(colonne->panneau());
        EXPECT_FALSE(parti && parti->isVisible()) << "gone at once; its picture moves out";
        horloge.advance(48);
        EXPECT_GT(colonne->width(), 0);
        largeursPendant(horloge, *colonne);
        EXPECT_EQ(colonne->width(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(parti);
    }
    BramwelUI::Motion::setReduceMotion(false);
}

TEST(FenetreDocument, TheCommentsPanelStandsInTheColumnsPlaceUnderTheWholeWidthBar)
{
    Reglages::partages().setDisposition(DispositionInterface::colonne);
    auto d = nouveauDocument();
    VueDocument f(*d);
    f.resize(1200, 800);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Editeur *e = f.editeur();
    ASSERT_TRUE(attendre([&] { return f.inspecteur() && !f.colonneLaterale()->enMouvement(); }));
    OngletsColonne *onglets = f.barreOutils()->findChild<OngletsColonne *>();
    ASSERT_TRUE(onglets);
    EXPECT_EQ(onglets->selectedIndex(), 0);

    e->setPanneauCommentaires(true);
    ASSERT_TRUE(attendre([&] { return !f.colonneLaterale()->enMouvement(); }));
    PanneauCommentaires *panneau = PanneauCommentaires::de(&f);
    ASSERT_TRUE(panneau);
    EXPECT_FALSE(f.inspecteur()) << "in the column's place, not beside it";
    EXPECT_EQ(f.colonneLaterale()->width(), PanneauCommentaires::Largeur);
    EXPECT_EQ(panneau->mapTo(&f, QPoint(0, 0)).x() + PanneauCommentaires::Largeur, f.width());
    // The bar spans the whole width above the pages and the panel.
    const QRect barre(f.barreOutils()->mapTo(&f, QPoint(0, 0)), f.barreOutils()->size());
    EXPECT_EQ(barre.left(), 0);
    EXPECT_EQ(barre.width(), f.width());
    EXPECT_GE(panneau->mapTo(&f, QPoint(0, 0)).y(), barre.bottom());
    EXPECT_EQ(onglets->selectedIndex(), -1) << "no tab while the panel holds the column";
    capturer(&f, QStringLiteral("document-commentaires"));

    // A tab brings the settings column back in the panel's place, on that tab.
    onglets->presser(1);
    EXPECT_FALSE(e->panneauCommentaires());
    EXPECT_EQ(e->inspecteur(), Editeur::OngletInspecteur::document);
    ASSERT_TRUE(f.inspecteur());
    EXPECT_FALSE(PanneauCommentaires::de(&f));
    EXPECT_EQ(onglets->selectedIndex(), 1);
    ASSERT_TRUE(attendre([&] { return !f.colonneLaterale()->enMouvement(); }));
    EXPECT_EQ(f.colonneLaterale()->width(), Inspecteur::Largeur);
}

TEST(FenetreDocument, ANewWindowFitsTheScreenCascadesAndIsRemembered)
{
    using P = VueDocument::Placement;
    const QRect ecran(0, 24, 1920, 1056);
    const QMargins cadre(1, 28, 1, 1);
    const QSize ideale(1222, 1300);
    struct Cas {
        const char *nom;
        QRect disponible;
        std::optional<QRect> derniere;
        std::optional<P> memorisee;
        QRect attendu;
        bool maximisee;
    };
    const QSize entiere = ideale.grownBy(cadre).boundedTo(ecran.size());
    const QPoint centre(ecran.left() + (ecran.width() - entiere.width()) / 2, ecran.top());
    for (const Cas &c : {
             Cas{"the first: a whole sheet wide, as high as the screen, centred", ecran, {}, {}, QRect(centre, entiere), false},
             Cas{"a small screen: all of it", QRect(0, 0, 1024, 700), {}, {}, QRect(0, 0, 1024, 700), false},
             Cas{"a step from the last window, shorter where the screen ends", ecran, QRect(100, 60, 1000, 800), {},
                 QRect(128, 88, entiere.width(), ecran.bottom() + 1 - 88), false},
             Cas{"no room for the smallest window after the step: back to the corner", ecran,
                 QRect(1400, 60, 1000, 800), {}, QRect(ecran.topLeft(), entiere), false},
             Cas{"where the last one closed, at its size", ecran, {}, P{QRect(300, 200, 1000, 700), false},
                 QRect(300, 200, 1000, 700), false},
             Cas{"remembered maximised", ecran, {}, P{QRect(300, 200, 1000, 700), true}, QRect(300, 200, 1000, 700), true},
             Cas{"remembered on a screen that is gone: brought back", ecran, {}, P{QRect(3000, 2000, 1000, 700), false},
                 QRect(920, 380, 1000, 700), false},
             Cas{"remembered smaller than the smallest window", ecran, {}, P{QRect(10, 30, 100, 100), false},
                 QRect(10, 30, VueDocument::LargeurMin + 2, VueDocument::HauteurMin + 29), false},
         }) {
        SCOPED_TRACE(c.nom);
        const P p = VueDocument::placement(c.disponible, cadre, ideale, c.derniere, c.memorisee);
        EXPECT_EQ(p.cadre, c.attendu);
        EXPECT_EQ(p.maximisee, c.maximisee);
        EXPECT_TRUE(c.disponible.contains(p.cadre));
    }

    // On real windows: the second stands a step from the first; a closed one is remembered.
    UserDefaults::standard().remove(VueDocument::CleGeometrie);
    auto d1 = nouveauDocument(), d2 = nouveauDocument(), d3 = nouveauDocument();
    auto premiere = std::make_unique<VueDocument>(*d1);
    premiere->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(premiere.get()));
    const QRect disponible = premiere->screen()->availableGeometry();
    EXPECT_TRUE(disponible.contains(premiere->frameGeometry()));
    premiere->resize(700, 500);
    premiere->move(disponible.topLeft() + QPoint(10, 10));
    ASSERT_TRUE(attendre([&] { return premiere->width() == 700; }));
    auto seconde = std::make_unique<VueDocument>(*d2);
    seconde->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(seconde.get()));
    EXPECT_EQ(seconde->frameGeometry().topLeft() - premiere->frameGeometry().topLeft(),
              QPoint(VueDocument::PasCascade, VueDocument::PasCascade));
    seconde->close();
    premiere->close();
    seconde.reset();
    premiere.reset();
    const QRect fermee = QRect(disponible.topLeft() + QPoint(10, 10), QSize(700, 500));
    VueDocument troisieme(*d3);
    EXPECT_EQ(troisieme.size(), QSize(700, 500)) << "the size the last window closed with";
    troisieme.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&troisieme));
    EXPECT_TRUE(disponible.contains(troisieme.frameGeometry()));
    EXPECT_LE((troisieme.frameGeometry().topLeft() - fermee.topLeft()).manhattanLength(), 8);
}

TEST(FenetreDocument, WindowsOpenedOneAfterAnotherStayOnTheScreen)
{
    // A laptop's screen under a window manager's frame: each window a step below and right of
    // the last while the smallest window still fits after the step, shorter and narrower as the
    // screen ends, back to the corner after that; every frame wholly within the available area.
    const QRect ecran(0, 0, 1366, 768);
    const QMargins cadre(1, 22, 1, 4);
    const QSize plancher = QSize(VueDocument::LargeurMin, VueDocument::HauteurMin).grownBy(cadre);
    const QPoint pas(VueDocument::PasCascade, VueDocument::PasCascade);
    std::optional<QRect> derniere;
    bool revenue = false;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const QRect f = VueDocument::placement(ecran, cadre, QSize(1222, 1300), derniere, std::nullopt).cadre;
        EXPECT_TRUE(ecran.contains(f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
        EXPECT_GE(f.width(), plancher.width());
        EXPECT_GE(f.height(), plancher.height());
        if (derniere) {
            const QPoint suivant = derniere->topLeft() + pas;
            const bool place = suivant.x() + plancher.width() <= ecran.right() + 1
                               && suivant.y() + plancher.height() <= ecran.bottom() + 1;
            EXPECT_EQ(f.topLeft(), place ? suivant : ecran.topLeft());
            revenue = revenue || !place;
        }
        derniere = f;
    }
    EXPECT_TRUE(revenue) << "the corner again once the screen is used up";

    // Real windows, one after another: each a step from the last, within the screen.
    UserDefaults::standard().remove(VueDocument::CleGeometrie);
    std::vector<std::unique_ptr<DocumentTexteFichier>> documents;
    std::vector<std::unique_ptr<VueDocument>> fenetres;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        documents.push_back(nouveauDocument());
        fenetres.push_back(std::make_unique<VueDocument>(*documents.back()));
        VueDocument &f = *fenetres.back();
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        const QRect disponible = f.screen()->availableGeometry();
        EXPECT_TRUE(disponible.contains(f.frameGeometry()));
        if (i == 0)
            continue;
        const QRect avant = fenetres[size_t(i) - 1]->frameGeometry();
        const QPoint suivant = avant.topLeft() + pas;
        // (Room for the smallest window after the step, with any frame the window system adds.)
        if (suivant.x() + VueDocument::LargeurMin + 64 <= disponible.right() + 1
            && suivant.y() + VueDocument::HauteurMin + 64 <= disponible.bottom() + 1)
            EXPECT_EQ(f.frameGeometry().topLeft(), suivant);
    }
    for (auto &f : fenetres)
        f->close();
}

TEST(FenetreDocument, AtOneHundredPercentAnA4SheetIsRealSize)
{
    auto d = nouveauDocument();
    VueDocument f(*d);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    PageScrollView *vue = f.pages()->defilement();
    ASSERT_TRUE(attendre([&] { return f.pages()->miseEnPlaceFaite() && !f.colonneLaterale()->enMouvement(); }));
    EXPECT_DOUBLE_EQ(f.editeur()->zoom(), 1.0);
    VuePage *feuille = f.editeur()->feuilles()->pages().first();
    const QRect ecran = vue->mapFromScene(feuille->sceneBoundingRect()).boundingRect();
    // 21 cm at the screen's logical dots per inch (96: 794 pixels).
    const double attendu = 595.3 / 72.0 * vue->logicalDpiX();
    EXPECT_NEAR(ecran.width(), attendu, 2.0);
    if (vue->logicalDpiX() == 96)
        EXPECT_NEAR(ecran.width(), 794, 2);
    // "Ajuster à la largeur": the sheet and its gaps fill the width of the pages.
    f.editeur()->ajusterZoomLargeur();
    ASSERT_TRUE(attendre([&] { return !vue->isAnimatingMagnification(); }));
    const double largeurScene = vue->viewport()->width() / vue->scale();
    // (A vertical scroll bar that comes or goes with the new size may leave its width over.)
    const double surplus = (largeurScene - (595.3 + 2 * VueFeuilles::EcartPages)) * vue->scale();
    EXPECT_GE(surplus, -1.0);
    EXPECT_LE(surplus, vue->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1.0);
}

TEST(FenetreDocument, ATableAskedForInACellIsRefusedWithItsReason)
{
    auto d = nouveauDocument();
    VueDocument f(*d);
    f.resize(1200, 800);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Editeur *e = f.editeur();
    e->insererTableau(2, 2);
    e->insererTableau(2, 2);  // the caret is in the first cell
    QMessageBox *b = fenetres::boite();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QStringLiteral("Un tableau ne peut pas être inséré dans une case."));
    EXPECT_EQ(b->parentWidget(), &f);
    fenetres::cliquer(b, QStringLiteral("OK"));
}
