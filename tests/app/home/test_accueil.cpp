// The home window and the gallery, driven by clicks and keys on their widgets: the featured
// cards, the recent documents, the way to the gallery and back, the family filter, the tiles
// and their pictures, the mascot's entrance on the kit's clock, and the hand-over of a chosen
// template to exactly one new document of a real document controller.
#include "app/home/Accueil.h"
#include "app/home/ApercuModele.h"
#include "app/home/CheminsRecents.h"
#include "app/home/EffetApparition.h"
#include "app/home/EtatAccueil.h"
#include "app/home/FenetreAccueil.h"
#include "app/home/GalerieContenu.h"
#include "app/home/VignetteModele.h"
#include "app/home/modeles/ModeleEnAttente.h"
#include "app/theme/Theme.h"

#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Motion.h"
#include "kit/BramwelUI/ScreenRoom.h"
#include "kit/BramwelZephane/Ciel.h"
#include "platform/layout/Fonts.h"
#include "platform/ui/DocumentController.h"

#include "app/shell/Captures.h"
#include "common/Fenetres.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fenetres::attendre;
using fenetres::quitterSurvol;
using fenetres::survoler;

// A document of the test: what a new one starts from, a window of its own.
class DocumentEssai : public Document {
public:
    // Tests compare this with a template's content or with DocumentTexte::vide() to see what a new
    // document started from.
    DocumentTexte contenu;
    // A chosen template reaches the document only here: contenuNouveauDocument() gives its content
    // if one is pending, otherwise a blank text.
    void makeUntitled() override { contenu = ModeleEnAttente::contenuNouveauDocument(); }
    // Ignores the file and reports no error, so the empty files made by fichier() open although
    // they are not real docx packages. contenu stays as it was.
    void read(const QString &, const ContentType &, const std::atomic_bool &) override {}
    QByteArray dataForSaving() override { return {}; }
    QWidget *makeWindow() override { return new QWidget; }
};

// One docx type is both readable and writable, and makeDocument() makes nothing but DocumentEssai.
// The static_casts from Document in the tests rest on that.
class DelegueEssai : public DocumentController::Delegate {
public:
    static ContentType docx()
    {
        return {QStringLiteral("org.openxmlformats.wordprocessingml.document"), QStringLiteral("Document Word"),
                {QStringLiteral("docx")}, QString(), false};
    }
    QList<ContentType> readableTypes() const override { return {docx()}; }
    ContentType writableType() const override { return docx(); }
    std::unique_ptr<Document> makeDocument() override { return std::make_unique<DocumentEssai>(); }
};

// Gives each test its own folder, recent-files store and document controller, and puts the
// process-wide state (gallery flag, reduce motion) back to known values on both sides of the test.
struct Accueil_ : ::testing::Test {
    QTemporaryDir dossier;
    // Takes its path from dossier, so it must stay declared after it: members are initialised in
    // declaration order.
    UserDefaults defaults{dossier.filePath(QStringLiteral("defaults.json"))};
    DelegueEssai delegue;
    // Made anew in SetUp() and released in TearDown(), so no document or recent file carries over
    // from one test to the next.
    std::unique_ptr<DocumentController> controleur;

    static void SetUpTestSuite()
    {
        // Theme and fonts are process-wide and are set up once, before the first window of the
        // suite is built, since the sizes the tests measure depend on them.
        installerTheme();
        Polices::enregistrer();
        Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
        Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());
    }
    void SetUp() override
    {
        BramwelUI::Motion::setReduceMotion(false);
        // The state is one object for the process. If a test stopped while the gallery was open,
        // the next window would otherwise start on the gallery.
        EtatAccueil::partage().setGalerie(false);
        controleur = std::make_unique<DocumentController>(delegue, defaults);
    }
    void TearDown() override
    {
        // The window goes first, while the controller it works with still exists. The gallery flag
        // is reset last, when there is no window left to react to it.
        if (FenetreAccueil *f = FenetreAccueil::actuelle())
            delete f;
        controleur.reset();
        EtatAccueil::partage().setGalerie(false);
        BramwelUI::Motion::setReduceMotion(false);
    }

    // A file of that name in the temporary folder (or a sub-folder).
    QString fichier(const QString &nom)
    {
        // Creates the missing parent folders, then an empty file that closes when f leaves scope.
        // A failed open is an EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        const QString chemin = dossier.filePath(nom);
        QDir().mkpath(QFileInfo(chemin).absolutePath());
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return chemin;
    }

    FenetreAccueil *montrer()
    {
        // Waits in real time until the window is on screen. Tests that drive the mascot's entrance
        // with a ManualClock call FenetreAccueil::montrer() directly instead.
        FenetreAccueil *f = FenetreAccueil::montrer();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }

    // Whether a document was made from the template (its text and page format).
    static bool du(const DocumentTexte &d, Modele m)
    {
        // Compares the plain text and the page format, not the character attributes. The text must
        // also be non-empty, so a blank document can never pass as made from a template.
        const DocumentTexte attendu = m.contenu();
        return d.corps.string() == attendu.corps.string() && d.format == attendu.format && !d.corps.string().isEmpty();
    }

    DocumentEssai *seulDocument()
    {
        // Null for no document as well as for two or more, so a non-null result proves that
        // exactly one was made.
        return controleur->documents().size() == 1 ? static_cast<DocumentEssai *>(controleur->documents()[0]) : nullptr;
    }
};

} // namespace

TEST(FormeFeuille, RoundsItsCornersAndCutsItsTopRightCornerFromTheHeight)
{
    const QRectF cadre(0, 0, 110, 88);
    const QPainterPath p = formeFeuille(cadre);
    EXPECT_NEAR(p.boundingRect().left(), 0, 0.01);
    EXPECT_NEAR(p.boundingRect().top(), 0, 0.01);
    EXPECT_NEAR(p.boundingRect().right(), 110, 0.01);
    EXPECT_NEAR(p.boundingRect().bottom(), 88, 0.01);
    // Two cases worked out: (1.5, 1.5) lies 9.5·√2 ≈ 13.4 from the corner's centre (11, 11),
    // beyond the radius 11, while (4, 4) lies 9.9 from it, inside. The cut joins (91, 0) to (110,
    // 19), the line x − y = 91: (100, 5) gives 95, beyond it, and (95, 8) gives 87, inside.
    struct Cas {
        QPointF point;
        bool dedans;
        const char *ou;
    };
    // Radii 11 in the three round corners; the cut runs from 19 left of the corner to 19 below it.
    const Cas cas[] = {
        {{55, 44}, true, "centre"},
        {{1.5, 1.5}, false, "top-left corner, rounded by 11"},
        {{4, 4}, true, "inside the top-left rounding"},
        {{1.5, 86.5}, false, "bottom-left corner"},
        {{108.5, 86.5}, false, "bottom-right corner"},
        {{100, 5}, false, "beyond the cut"},
        {{95, 8}, true, "just inside the cut"},
        {{80, 1}, true, "top edge before the cut"},
        {{109, 30}, true, "right edge below the cut"},
        {{108.5, 1.5}, false, "the cut-off corner"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(p.contains(c.point), c.dedans) << c.ou;
    // The same shape at another size follows the height only.
    const QPainterPath grand = formeFeuille(QRectF(10, 20, 220, 176));
    // At height 176 the cut doubles to 38 and follows x − y = 182 from the frame's corner. The
    // point (200, 10) gives 190, cut off; the point (190, 16) gives 174, inside. A cut left at 19
    // would keep the first point.
    EXPECT_FALSE(grand.contains(QPointF(10 + 200, 20 + 10)));
    EXPECT_TRUE(grand.contains(QPointF(10 + 190, 20 + 16)));
    EXPECT_EQ(corpsFeuille().aspect, 8.0 / 11);
}

TEST(IconesAccueil, EveryTemplateSymbolAndFamilyIconHasAPicture)
{
    // Goes through allCases(), so a template added later with an unknown symbol name fails here
    // and the message shows that name.
    for (Modele m : Modele::allCases())
        EXPECT_FALSE(BramwelUI::Image::system(m.symbole()).isNull()) << m.symbole().toStdString();
    // Family icons come from the flex set, not from the system symbols the templates use, hence
    // the separate lookup.
    for (Modele::Famille f : Modele::Famille::allCases())
        EXPECT_FALSE(BramwelUI::Image::flex(GalerieContenu::icone(f)).isNull()) << f.rawValue().toStdString();
}

TEST(EtatAccueil_, NotifiesOnlyRealChangesAndIsOneForTheProcess)
{
    EtatAccueil &etat = EtatAccueil::partage();
    EXPECT_EQ(&etat, &EtatAccueil::partage());
    // Sets a known starting value before the counter is connected, so an earlier test cannot
    // change the count.
    etat.setGalerie(false);
    int notifications = 0;
    QObject::connect(&etat, &EtatAccueil::galerieChanged, &etat, [&] { ++notifications; });
    etat.setGalerie(false);
    EXPECT_EQ(notifications, 0);
    etat.setGalerie(true);
    etat.setGalerie(true);
    EXPECT_EQ(notifications, 1);
    etat.setGalerie(false);
    EXPECT_EQ(notifications, 2);
    // The state outlives this test while the lambda refers to the local counter. Left connected,
    // the next change would write to a variable that no longer exists.
    QObject::disconnect(&etat, &EtatAccueil::galerieChanged, &etat, nullptr);
}

TEST(EtatAccueil_, AChosenTemplateWithoutDocumentSystemLeavesNothingPending)
{
    // The premise of the test: it uses no fixture, so no controller may be alive at this point.
    ASSERT_EQ(DocumentController::shared(), nullptr);
    // The gallery is opened first so that its closing by ouvrirModele() can be seen.
    EtatAccueil::partage().setGalerie(true);
    ouvrirModele(Modele::recette);
    // With no controller, no document is there to take the template. If it stayed pending, the
    // next new document would wrongly start from the recipe.
    EXPECT_FALSE(ModeleEnAttente::actuel());
    EXPECT_FALSE(EtatAccueil::partage().galerie());
}

TEST_F(Accueil_, ShowsTheGreetingTheEightFeaturedTemplatesAndNoRecentCardWithoutRecentFiles)
{
    // The path is noted but no file is made, so the view has to check that files exist and not
    // merely that the list is empty.
    controleur->noteRecentDocument(dossier.filePath(QStringLiteral("parti.docx")));   // never existed
    FenetreAccueil *f = montrer();
    EXPECT_EQ(f->objectName(), QStringLiteral("accueil"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Bienvenue"));
    Accueil *a = f->accueil();
    ASSERT_NE(a->contenuAccueil(), nullptr);
    EXPECT_EQ(a->galerie(), nullptr);
    EXPECT_EQ(a->contenuAccueil()->width(), 552);
    QStringList titres;
    for (CarteAppuyee *c : a->cartes())
        titres << c->modele().rawValue();
    EXPECT_EQ(titres, (QStringList{"lettre", "facture", "cv", "compteRendu", "recette", "invitation", "ficheBridge",
                                   "vierge"}));
    EXPECT_EQ(a->boutonNouveau()->text(), QStringLiteral("Nouveau document"));
    EXPECT_EQ(a->boutonOuvrir()->text(), QStringLiteral("Ouvrir…"));
    EXPECT_EQ(a->boutonModeles()->text(), QStringLiteral("Les 24 modèles"));
    EXPECT_TRUE(a->recents().isEmpty());
    EXPECT_TRUE(a->lignesRecents().isEmpty());
    // The card is there but hidden, as findChild() must find it. isVisibleTo() asks about the
    // card's own hidden state within the view.
    EXPECT_EQ(a->findChild<QWidget *>(QStringLiteral("carteRecents"))->isVisibleTo(a), false);
    // The window is as large as its content, as far as the screen has room for it.
    const QSize place = BramwelUI::roomOnScreen(f);
    // Height must match exactly, while the width is only held to a minimum. On a low screen the
    // room on screen replaces the content's own height.
    EXPECT_EQ(f->centralWidget()->height(), std::min(a->sizeHint().height(), place.height()));
    EXPECT_GE(f->centralWidget()->width(), std::min(a->sizeHint().width(), place.width()));
}

TEST_F(Accueil_, OnAScreenTooLowForItTheWindowFitsAndItsRecentFilesScrollIntoView)
{
    // Five files fill all the rows the card offers, which makes the content as high as it gets.
    for (int i = 0; i < 5; ++i)
        controleur->noteRecentDocument(fichier(QStringLiteral("rapport%1.docx").arg(i)));
    FenetreAccueil *f = montrer();
    Accueil *a = f->accueil();
    ASSERT_EQ(a->lignesRecents().size(), 5);
    const QSize place = BramwelUI::roomOnScreen(f);
    // The test needs a screen lower than the content. On a higher one it stops here with a failure
    // instead of passing without having scrolled anything.
    ASSERT_GT(a->sizeHint().height(), place.height()) << "the content is higher than this screen";
    EXPECT_LE(f->height(), place.height()) << "the window stays on the screen";
    EXPECT_LE(f->width(), place.width());

    // The last recent file is reached by scrolling, whole.
    auto *defilement = qobject_cast<QScrollArea *>(f->centralWidget());
    // The window's central widget is the scroll area itself, with the home view inside it.
    ASSERT_NE(defilement, nullptr);
    LigneSurvolee *derniere = a->lignesRecents().last();
    // Margins of zero scroll just far enough to bring the row in, so the check below holds only if
    // the whole row can be reached.
    defilement->ensureWidgetVisible(derniere, 0, 0);
    const QRect vue = defilement->viewport()->rect();
    // The row's rectangle is mapped into the viewport's coordinates, the only ones in which the
    // two can be compared after scrolling.
    const QRect ligne(derniere->mapTo(defilement->viewport(), QPoint(0, 0)), derniere->size());
    EXPECT_TRUE(vue.contains(ligne)) << "row " << ligne.y() << "+" << ligne.height() << " in " << vue.height();
    QTest::mouseClick(derniere, Qt::LeftButton);
    EXPECT_TRUE(attendre([&] { return controleur->documentForFile(derniere->chemin()) != nullptr; }));
}

TEST_F(Accueil_, ListsTheFiveMostRecentFilesThatStillExistAndOpensOneWithAClick)
{
    QStringList fichiers;
    for (int i = 0; i < 8; ++i)
        fichiers << fichier(QStringLiteral("lettres/lettre%1.docx").arg(i));
    // Index 5 is the third most recent file, so its removal shifts rows that are shown: they
    // become 7, 6, 4, 3, 2.
    const QString deplace = fichiers[5];
    // Most recent last noted: lettre7 first.
    for (const QString &c : fichiers)
        controleur->noteRecentDocument(c);
    // Removed after it was noted, so the controller has the path while the disk no longer has the
    // file.
    QFile::remove(deplace);

    FenetreAccueil *f = montrer();
    Accueil *a = f->accueil();
    // recents() drops the missing file but is not cut to five: it holds seven paths here. The
    // limit of five applies to the rows.
    EXPECT_EQ(a->recents(), (QStringList{fichiers[7], fichiers[6], fichiers[4], fichiers[3], fichiers[2], fichiers[1],
                                         fichiers[0]}));
    ASSERT_EQ(a->lignesRecents().size(), 5);
    LigneSurvolee *premiere = a->lignesRecents()[0];
    EXPECT_EQ(premiere->nom(), QStringLiteral("lettre7"));
    EXPECT_EQ(premiere->dossier(), QStringLiteral("lettres"));
    EXPECT_EQ(a->lignesRecents()[2]->nom(), QStringLiteral("lettre4")) << "the moved file is left out";
    EXPECT_FALSE(premiere->surligne());
    survoler(premiere);
    EXPECT_TRUE(premiere->surligne());
    quitterSurvol(premiere);
    EXPECT_FALSE(premiere->surligne());

    // Shown again, the view reads the list again: a file gone since is left out.
    const QSize avant = f->size();
    // The rows become 6, 4, 3, 2, 1: still five, because lettre1 moves up. That is why the window
    // must come back to the same size.
    QFile::remove(fichiers[7]);
    // Hiding and showing the same window is what makes the view read the list again; nothing else
    // here tells it that a file has gone.
    f->hide();
    f->show();
    ASSERT_EQ(a->lignesRecents().size(), 5);
    EXPECT_EQ(a->lignesRecents()[0]->nom(), QStringLiteral("lettre6"));
    EXPECT_TRUE(attendre([&] { return f->size() == avant; })) << "as many rows, as high";
    // findChildren() also finds replaced rows that are still waiting to be deleted, so the count
    // is given time to fall to five.
    EXPECT_TRUE(attendre([&] { return a->findChildren<LigneSurvolee *>().size() == 5; })) << "the old rows go";

    QTest::mouseClick(a->lignesRecents()[0], Qt::LeftButton);
    ASSERT_TRUE(attendre([&] { return controleur->documentForFile(fichiers[6]) != nullptr; }));
}

TEST(CheminsRecents_, FilesOfTheSameNameShowAsMuchOfTheirFoldersAsTellsThemApart)
{
    // For a home folder /home/x, the last case compares /home/x with /copie/home/x. The first path
    // ends the second, so no shorter tail tells them apart and both are shown whole, the first as
    // "~".
    const QString maison = QDir::homePath();
    struct Cas {
        QStringList chemins;
        QStringList dossiers;
    };
    // Only files that share a name lengthen each other's folder. In the third case both Plan.docx
    // files sit in a "Notes" folder and take one more level, 2024/Notes and 2025/Notes, while
    // Autre.docx, alone of its name, keeps "Notes".
    for (const Cas &c : {
             // Different names: the folder's name alone.
             Cas{{QStringLiteral("/srv/a/Plan.docx"), QStringLiteral("/srv/b/Notes.docx")}, {QStringLiteral("a"), QStringLiteral("b")}},
             // Same name, folders of different names.
             Cas{{QStringLiteral("/srv/Notes/Plan.docx"), QStringLiteral("/srv/Archives/Plan.docx")},
                 {QStringLiteral("Notes"), QStringLiteral("Archives")}},
             // Same name in folders of the same name: one folder further up.
             Cas{{QStringLiteral("/srv/2024/Notes/Plan.docx"), QStringLiteral("/srv/2025/Notes/Plan.docx"),
                  QStringLiteral("/srv/2025/Notes/Autre.docx")},
                 {QStringLiteral("2024/Notes"), QStringLiteral("2025/Notes"), QStringLiteral("Notes")}},
             // One folder's path ends the other's: the whole of it, from "~" under the home folder.
             Cas{{QStringLiteral("/Notes/Plan.docx"), QStringLiteral("/srv/Notes/Plan.docx")},
                 {QStringLiteral("/Notes"), QStringLiteral("/srv/Notes")}},
             Cas{{maison + QStringLiteral("/Plan.docx"), QStringLiteral("/copie") + maison + QStringLiteral("/Plan.docx")},
                 {QStringLiteral("~"), QStringLiteral("/copie") + maison}},
         }) {
        SCOPED_TRACE(c.chemins.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(CheminsRecents::dossiers(c.chemins), c.dossiers);
    }
    const QStringList deux{QStringLiteral("/srv/Notes/Plan.docx"), QStringLiteral("/srv/Archives/Plan.docx"),
                           QStringLiteral("/srv/Archives/Seul.docx")};
    // The label adds the folder only when another path in the list has the same file name.
    // Seul.docx stays bare although it shares its folder with a Plan.docx.
    EXPECT_EQ(CheminsRecents::libelle(deux[1], deux), QStringLiteral("Plan.docx — Archives"));
    EXPECT_EQ(CheminsRecents::libelle(deux[2], deux), QStringLiteral("Seul.docx"));
}

TEST_F(Accueil_, TwoRecentFilesOfTheSameNameAreToldApartByTheirFolders)
{
    const QString a1 = fichier(QStringLiteral("2024/Courrier/lettre.docx"));
    const QString a2 = fichier(QStringLiteral("2025/Courrier/lettre.docx"));
    controleur->noteRecentDocument(a1);
    controleur->noteRecentDocument(a2);
    Accueil *a = montrer()->accueil();
    ASSERT_EQ(a->lignesRecents().size(), 2);
    EXPECT_EQ(a->lignesRecents()[0]->nom(), a->lignesRecents()[1]->nom());
    // a2 was noted last and so comes first. Both folders are called Courrier, so the year above
    // them is shown too.
    EXPECT_EQ(a->lignesRecents()[0]->dossier(), QStringLiteral("2025/Courrier"));
    EXPECT_EQ(a->lignesRecents()[1]->dossier(), QStringLiteral("2024/Courrier"));
}

TEST_F(Accueil_, AFeaturedCardMakesTheMascotJumpAndStartsOneDocumentFromItsTemplate)
{
    FenetreAccueil *f = montrer();
    Accueil *a = f->accueil();
    // Read just before the click, because the entrance raises the same counter: only the
    // difference belongs to the card.
    const int joie = a->joie();
    CarteAppuyee *facture = a->cartes()[1];
    ASSERT_EQ(facture->modele(), Modele(Modele::facture));
    QTest::mouseClick(facture, Qt::LeftButton);
    EXPECT_EQ(a->joie(), joie + 1);
    DocumentEssai *d = seulDocument();
    ASSERT_NE(d, nullptr);
    // The document is there as soon as the click returns, with no waiting: the template is set,
    // taken by makeUntitled() and cleared within the click.
    EXPECT_TRUE(du(d->contenu, Modele::facture));
    EXPECT_FALSE(ModeleEnAttente::actuel());
    // The next new document is blank.
    controleur->newDocument();
    ASSERT_EQ(controleur->documents().size(), 2);
    // Shows that the template was used up by the first document and not kept for the following
    // ones.
    EXPECT_EQ(static_cast<DocumentEssai *>(controleur->documents()[1])->contenu, DocumentTexte::vide());
}

TEST_F(Accueil_, NewDocumentAndOpenButtonsAskTheDocumentSystem)
{
    FenetreAccueil *f = montrer();
    QTest::mouseClick(f->accueil()->boutonNouveau(), Qt::LeftButton);
    DocumentEssai *d = seulDocument();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->contenu, DocumentTexte::vide());
    // Command-N from the keyboard, in a window without menus.
    f = montrer();
    f->activateWindow();
    // A key shortcut only fires in the active window, so the key must not be sent earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // Qt maps ControlModifier to the Command key on macOS and to Ctrl elsewhere.
    QTest::keyClick(f, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(attendre([&] { return controleur->documents().size() == 2; }));
    QTest::mouseClick(f->accueil()->boutonOuvrir(), Qt::LeftButton);
    ASSERT_TRUE(attendre([] { return fenetres::visible<QFileDialog>() != nullptr; }));
    // Cancels the dialog so that it does not stay open into the next test.
    fenetres::visible<QFileDialog>()->reject();
}

TEST_F(Accueil_, TheMascotGrowsInAfterAMomentThenJumpsForJoy)
{
    // Must exist before the window is shown: the entrance starts with the window and has to run on
    // this clock from its first moment.
    BramwelUI::ManualClock horloge;
    FenetreAccueil *f = FenetreAccueil::montrer();
    Accueil *a = f->accueil();
    ASSERT_NE(a->entreeMascotte(), nullptr);
    EXPECT_FALSE(a->apparu());
    // Until the entrance begins, the mascot waits at scale 0.3 and fully transparent.
    EXPECT_EQ(a->entreeMascotte()->echelle(), 0.3);
    EXPECT_EQ(a->entreeMascotte()->opacite(), 0);
    EXPECT_EQ(a->joie(), 0);
    // At 100 ms nothing has started, and at 200 ms the scale is already above 0.3, so the entrance
    // begins between the two.
    horloge.advance(100);
    EXPECT_FALSE(a->apparu());
    horloge.advance(100);
    EXPECT_TRUE(a->apparu());
    ASSERT_NE(a->entreeMascotte(), nullptr);
    EXPECT_GT(a->entreeMascotte()->echelle(), 0.3);
    // At 700 ms in all, the jump has happened once and has been passed on to the mascot widget.
    horloge.advance(500);
    EXPECT_EQ(a->joie(), 1);
    EXPECT_EQ(a->mascotte()->joy(), 1);
    horloge.advance(3000);
    // The entrance object is gone once it has finished, so its pointer must be fetched and checked
    // each time, never kept. The graphics effect leaves the mascot with it.
    EXPECT_EQ(a->entreeMascotte(), nullptr) << "the entrance is over";
    EXPECT_EQ(a->mascotte()->graphicsEffect(), nullptr);
    EXPECT_EQ(a->joie(), 1);
}

TEST_F(Accueil_, WithReduceMotionTheMascotIsThereAtOnceAndCardsDoNotShrink)
{
    // Set before the window is made, because the view decides when it appears whether the mascot
    // gets an entrance.
    BramwelUI::Motion::setReduceMotion(true);
    BramwelUI::ManualClock horloge;
    FenetreAccueil *f = FenetreAccueil::montrer();
    Accueil *a = f->accueil();
    EXPECT_EQ(a->entreeMascotte(), nullptr);
    EXPECT_EQ(a->mascotte()->graphicsEffect(), nullptr);
    CarteAppuyee *carte = a->cartes()[0];
    QTest::mousePress(carte, Qt::LeftButton);
    // The button is still held down here, the moment at which a card would otherwise shrink.
    EXPECT_EQ(carte->targetScale(), 1.0);
    horloge.advance(200);
    EXPECT_EQ(carte->pressScale(), 1.0);
    QTest::mouseRelease(carte, Qt::LeftButton);
    // Brings the clock to 900 ms, past the jump that follows the appearance. Reduce motion drops
    // the growing-in but not that jump, so it adds to the card's own.
    horloge.advance(700);
    EXPECT_EQ(a->joie(), 2) << "one for the card, one after the entrance";
}

TEST_F(Accueil_, TheGalleryTakesTheHomeWindowsPlaceAndGoesBack)
{
    FenetreAccueil *f = montrer();
    Accueil *a = f->accueil();
    // Kept to check that the window returns to exactly this size after the gallery.
    const QSize accueil = f->size();
    QTest::mouseClick(a->boutonModeles(), Qt::LeftButton);
    EXPECT_TRUE(EtatAccueil::partage().galerie());
    GalerieContenu *g = a->galerie();
    ASSERT_NE(g, nullptr);
    // The two contents replace each other: while the gallery is there the home content is gone, so
    // pointers to its buttons must not be used.
    EXPECT_EQ(a->contenuAccueil(), nullptr);
    EXPECT_EQ(g->size(), QSize(900, 720));
    // As large as the gallery where the screen has room, and never larger than the screen.
    const QSize place = BramwelUI::roomOnScreen(f);
    ASSERT_TRUE(attendre([&] {
        // Each side is judged on its own. With room for 1200 × 700, the width must reach 900 and
        // the height must be exactly 700, because the gallery's 720 does not fit.
        const QSize taille = f->centralWidget()->size();
        return taille.width() <= place.width() && taille.height() <= place.height()
               && (taille.width() >= 900 || taille.width() == place.width())
               && (taille.height() >= 720 || taille.height() == place.height());
    }));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Bienvenue")) << "the same window";

    // What the gallery offers: all 24 templates, in French, by family.
    EXPECT_EQ(g->findChild<BramwelUI::KitLabel *>(QStringLiteral("badgeModeles"))->text(),
              QStringLiteral("24 modèles · en français"));
    EXPECT_EQ(g->vignettes().size(), 24);
    EXPECT_EQ(g->sectionsVisibles(), Modele::Famille::allCases());
    EXPECT_TRUE(g->rangeePuces()->isVisible());
    EXPECT_FALSE(g->menuFamilles()->isVisible());
    QStringList puces;
    for (PuceFamille *p : g->puces())
        puces << p->titre();
    // Seven chips: "Tous" and then the six families, under short titles. The narrow menu uses the
    // long ones.
    EXPECT_EQ(puces, (QStringList{"Tous", "Courrier", "Travail", "Réunions", "Quotidien", "Loisirs", "Écrire"}));

    // Escape comes back to the home content, at its own size.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(attendre([] { return !EtatAccueil::partage().galerie(); }));
    EXPECT_NE(a->contenuAccueil(), nullptr);
    ASSERT_TRUE(attendre([&] { return a->galerie() == nullptr && f->size() == accueil; }));

    // The back button too; the state set from elsewhere (the menu) switches the window as well.
    EtatAccueil::partage().setGalerie(true);
    ASSERT_NE(a->galerie(), nullptr);
    QTest::mouseClick(a->galerie()->boutonRetour(), Qt::LeftButton);
    EXPECT_FALSE(EtatAccueil::partage().galerie());
    EXPECT_NE(a->contenuAccueil(), nullptr);
}

TEST_F(Accueil_, TheFamilyFilterShowsOneFamilyOrAllAndBecomesAMenuWhenNarrow)
{
    // Built on its own, outside the home window, so the test can give it widths freely. Its
    // callback does nothing.
    GalerieContenu g([] {});
    g.resize(900, 720);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    BramwelUI::ManualClock horloge;
    // Index 0 is "Tous", so the fifth family stands at 5.
    PuceFamille *loisirs = g.puces()[5];
    ASSERT_EQ(loisirs->titre(), QStringLiteral("Loisirs"));
    QTest::mouseClick(loisirs, Qt::LeftButton);
    ASSERT_EQ(g.sectionsVisibles(), QList<Modele::Famille>{Modele::Famille::loisirs});
    EXPECT_TRUE(loisirs->choisie());
    EXPECT_TRUE(loisirs->isChecked()) << "the selected state";
    QList<Modele> montres;
    // Tiles of other families are hidden, not removed: vignettes() still lists them, and
    // visibility tells which ones are shown.
    for (VignetteModele *v : g.vignettes())
        if (v->isVisibleTo(&g))
            montres << v->modele();
    EXPECT_EQ(montres, (QList<Modele>{Modele::ficheBridge, Modele::conventions}));
    // One section of two tiles: nothing to scroll.
    EXPECT_TRUE(attendre([&] { return g.defilement()->verticalScrollBar()->maximum() == 0; }))
        << g.defilement()->verticalScrollBar()->maximum();
    // Pressing the chosen chip again keeps the choice.
    QTest::mouseClick(loisirs, Qt::LeftButton);
    EXPECT_EQ(g.famille(), Modele::Famille(Modele::Famille::loisirs));
    // The chosen look comes with the quick spring.
    horloge.advance(3000);
    EXPECT_NEAR(loisirs->niveau(), 1, 1e-3);
    capturer(&g, QStringLiteral("galerie-loisirs"));
    EXPECT_NEAR(g.puces()[0]->niveau(), 0, 1e-3);
    QTest::mouseClick(g.puces()[0], Qt::LeftButton);
    EXPECT_EQ(g.sectionsVisibles(), Modele::Famille::allCases());
    EXPECT_FALSE(loisirs->choisie());
    // The clock has not moved since the click. The choice changes at once but the look has yet to
    // follow, so the level is still below 1.
    EXPECT_LT(g.puces()[0]->niveau(), 1);
    horloge.advance(3000);
    EXPECT_NEAR(g.puces()[0]->niveau(), 1, 1e-3);
    EXPECT_NEAR(loisirs->niveau(), 0, 1e-3);

    // Too narrow for the chips: the menu "Familles", with the same choices.
    g.resize(420, 720);
    ASSERT_TRUE(attendre([&] { return g.menuFamilles()->isVisible(); }));
    EXPECT_FALSE(g.rangeePuces()->isVisible());
    QComboBox *menu = g.menuFamilles();
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Familles"));
    capturer(&g, QStringLiteral("galerie-etroite"));
    QStringList choix;
    for (int i = 0; i < menu->count(); ++i)
        choix << menu->itemText(i);
    EXPECT_EQ(choix, (QStringList{"Tous", "Courrier", "Travail et administratif", "Réunions et associations",
                                  "Vie quotidienne", "Loisirs et jeux", "Écrire"}));
    menu->setFocus();
    // "Tous" was chosen last, so the menu stands at index 0 and one step down gives Courrier. This
    // also shows that the menu had followed the chips.
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(g.sectionsVisibles(), QList<Modele::Famille>{Modele::Famille::courrier});
    g.resize(900, 720);
    ASSERT_TRUE(attendre([&] { return g.rangeePuces()->isVisible(); }));
    // Chips and menu share one choice, so a family picked in the menu is still chosen when the
    // chips come back.
    EXPECT_TRUE(g.puces()[1]->choisie()) << "the chips show the menu's choice";
}

TEST_F(Accueil_, TilesShowTheirPagePicturesAndOpenTheirTemplate)
{
    FenetreAccueil *f = montrer();
    EtatAccueil::partage().setGalerie(true);
    GalerieContenu *g = f->accueil()->galerie();
    ASSERT_NE(g, nullptr);
    // The tiles in view get their pictures; the tiles of the first family are in view.
    const QList<Modele> courrier = Modele::Famille(Modele::Famille::courrier).modeles();
    // The tiles follow the order of the families, so the first ones are exactly those of Courrier.
    for (int i = 0; i < courrier.size(); ++i) {
        VignetteModele *v = g->vignettes()[i];
        ASSERT_EQ(v->modele(), courrier[i]);
        EXPECT_GE(v->width(), VignetteModele::LargeurMin);
        EXPECT_LE(v->width(), VignetteModele::LargeurMax);
    }
    // Pictures arrive after the gallery is shown, so a tile has none at first and the test has to
    // wait.
    ASSERT_TRUE(attendre([&] { return g->vignettes()[0]->apercu().has_value(); }));
    EXPECT_EQ(*g->vignettes()[0]->apercu(), *apercuEnCache(Modele::lettre));
    // Only the tiles in view are drawn: the last family's tile, far below, is not.
    VignetteModele *derniere = g->vignettes().last();
    ASSERT_EQ(derniere->modele(), Modele(Modele::vierge));
    // An empty visible region means the tile is scrolled out of sight, though it is not hidden.
    EXPECT_TRUE(derniere->visibleRegion().isEmpty());
    // The picture cache lasts for the whole process. If another test has already drawn this
    // template, the tile may rightly have its picture, and the check is skipped.
    if (!apercuEnCache(Modele::vierge))   // not drawn earlier in this process
        EXPECT_FALSE(derniere->apercu().has_value());

    // Under the pointer a tile grows to 1.02.
    {
        // Lives only in this block, so the steps after it run on the normal clock again.
        BramwelUI::ManualClock horloge;
        VignetteModele *v = g->vignettes()[0];
        survoler(v);
        EXPECT_TRUE(v->survol());
        horloge.advance(3000);
        EXPECT_NEAR(v->echelle(), 1.02, 1e-3);
        capturer(f, QStringLiteral("galerie-survol"));
        quitterSurvol(v);
        horloge.advance(3000);
        EXPECT_NEAR(v->echelle(), 1.0, 1e-3);
        // With reduce motion as well, in a plain 0.15 s ease-out.
        BramwelUI::Motion::setReduceMotion(true);
        survoler(v);
        // Just past the 150 ms of the ease-out: a spring still running would not be within 0.001
        // of 1.02.
        horloge.advance(160);
        EXPECT_NEAR(v->echelle(), 1.02, 1e-3);
        quitterSurvol(v);
        horloge.advance(160);
    }

    // Back and in again: the pictures drawn before are there from the start.
    const int dessines = apercusDessines();
    EtatAccueil::partage().setGalerie(false);
    // Closing and reopening builds a new gallery. The old g and its tiles are gone, hence the new
    // lookup on the next line.
    EtatAccueil::partage().setGalerie(true);
    g = f->accueil()->galerie();
    // Read without waiting, unlike the first time: the tile must take its picture from the cache
    // as it is built.
    EXPECT_EQ(*g->vignettes()[0]->apercu(), *apercuEnCache(Modele::lettre)) << "no placeholder first";
    QCoreApplication::processEvents();
    EXPECT_EQ(apercusDessines(), std::max(dessines, apercusDessines()));

    // A tile opens its template and brings the home content back.
    VignetteModele *recette = nullptr;
    // Found by its template and not by its position, so a change in the order of the gallery does
    // not break the test.
    for (VignetteModele *v : g->vignettes())
        if (v->modele() == Modele(Modele::recette))
            recette = v;
    ASSERT_NE(recette, nullptr);
    // The tile may lie below the visible part, and it must be in view for the click.
    g->defilement()->ensureWidgetVisible(recette);
    QTest::mouseClick(recette, Qt::LeftButton);
    DocumentEssai *d = seulDocument();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(du(d->contenu, Modele::recette));
    // The choice closes the gallery, so g and its tiles must not be used from here on.
    EXPECT_FALSE(EtatAccueil::partage().galerie());
    EXPECT_FALSE(ModeleEnAttente::actuel());
    controleur->newDocument();
    EXPECT_EQ(static_cast<DocumentEssai *>(controleur->documents()[1])->contenu, DocumentTexte::vide());
}
