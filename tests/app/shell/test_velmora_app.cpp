// The app as a new user meets it, with real key presses and clicks on its windows drawn by a
// display server (Xvfb): the home window "Bienvenue" and its gallery, a new blank document, a
// paragraph typed with French typography, a word put in bold from the keyboard, saved as .docx
// through the save panel, exported to PDF, the question about unsaved changes on close and on
// quit, then a second start that reopens the file from the home window's recent list with its
// text and its bold word, and a template chosen in the gallery. And the launch itself: the
// program on its home window, files of the command line, the home windows closed when a
// document window shows.
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"
#include "app/shell/Menus.h"
#include "app/shell/VueReglages.h"
#include "app/shell/DocumentTexteFichier.h"

#include "app/home/Accueil.h"
#include "app/home/EtatAccueil.h"
#include "app/home/FenetreAccueil.h"
#include "app/home/GalerieContenu.h"
#include "app/home/VignetteModele.h"
#include "kit/BramwelZephane/Ciel.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"
#include "app/editor/Reglages.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/PageScrollView.h"
#include "kit/BramwelUI/ButtonStyles.h"

#include "Captures.h"
#include "common/Fenetres.h"
#include "common/TestSupport.h"

#include "Word/ecrivain/EcrivainDocx.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSvgRenderer>
#include <QLabel>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fenetres::attendre;
using fenetres::boite;
using fenetres::taper;
using fenetres::visible;

void repondre(QMessageBox *b, const QString &texte)
{
    fenetres::cliquer(b, texte);
}

// Where a character of the body shows in the view's viewport.
QPoint pointDuCaractere(VueDocument *f, int index)
{
    ZoneTexte *z = f->editeur()->feuilles()->zoneDuCaractere(index);
    const QRectF caret = z->caretRect(index);
    return f->pages()->defilement()->mapFromScene(z->mapToScene(caret.center()));
}

// A shortcut of the window, pressed while it is the active window (as it is again once a panel
// over it closes).
void raccourci(QWidget *f, Qt::Key touche, Qt::KeyboardModifiers modificateurs)
{
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f, touche, modificateurs);
}

VueDocument *fenetreDe(Document *d)
{
    return d ? qobject_cast<VueDocument *>(d->window()) : nullptr;
}

QFileDialog *panneau()
{
    QFileDialog *p = nullptr;
    return attendre([&] { return (p = visible<QFileDialog>()) != nullptr; }) ? p : nullptr;
}

// Goes to the file's folder, types its name in the panel's file name field and presses Return.
void choisirFichier(QFileDialog *p, const QString &chemin)
{
    p->setDirectory(QFileInfo(chemin).absolutePath());
    auto *nom = p->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nom, nullptr);
    nom->setFocus();
    QTest::keyClick(nom, Qt::Key_A, Qt::ControlModifier);
    taper(nom, QFileInfo(chemin).completeBaseName());
    QTest::keyClick(nom, Qt::Key_Return);
}

// Runs the current test again in a child process on a private X server (xvfb-run), with the
// xcb platform, and checks that it passed there.
void rejouerSousXvfb()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filtre = QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name());
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    enfant.setProcessEnvironment(env);
    enfant.setProcessChannelMode(QProcess::MergedChannels);
    enfant.start(QStringLiteral("xvfb-run"),
                 {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1200x24 -nolisten tcp"),
                  QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filtre});
    ASSERT_TRUE(enfant.waitForStarted());
    EXPECT_TRUE(enfant.waitForFinished(20 * 60 * 1000));
    const QByteArray sortie = enfant.readAll();
    EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit) << sortie.toStdString();
    EXPECT_EQ(enfant.exitCode(), 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("[  PASSED  ] 1 test")) << sortie.toStdString();
}

// At the top of a test that needs a display server: under the offscreen platform the test runs
// under Xvfb in a child process instead (and is skipped, saying why, when Xvfb is missing).
#define SOUS_AFFICHAGE()                                                                                          \
    do {                                                                                                          \
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {                                           \
            if (!testsupport::haveProgram(QStringLiteral("xvfb-run")) || !testsupport::haveProgram(QStringLiteral("Xvfb"))) \
                GTEST_SKIP() << "Xvfb is missing (package xvfb, installed by scripts/setup): this test needs a "    \
                                "display server";                                                                 \
            rejouerSousXvfb();                                                                                    \
            return;                                                                                               \
        }                                                                                                         \
    } while (false)

// A picture of the window as the display server shows it (when VELMORA_CAPTURES names a folder).
void capturerEcran(QWidget *w, const QString &nom)
{
    const QString dossier = qEnvironmentVariable("VELMORA_CAPTURES");
    if (dossier.isEmpty() || !w)
        return;
    QCoreApplication::processEvents();
    QDir().mkpath(dossier);
    const QRect cadre = w->frameGeometry();
    QScreen *ecran = w->screen();
    const QPixmap image = QGuiApplication::platformName() == QStringLiteral("xcb")
                              ? ecran->grabWindow(0, cadre.x(), cadre.y(), cadre.width(), cadre.height())
                              : w->grab();
    image.save(dossier + QLatin1Char('/') + nom + QStringLiteral(".png"));
}

struct Lancement : ::testing::Test {
    QTemporaryDir dossier;
    UserDefaults defaults{dossier.filePath(QStringLiteral("defaults.json"))};
    VelmoraApp::Options options;
    bool typographieAvant = false;

    void SetUp() override
    {
        VelmoraApp::initialiser();
        options.defaults = &defaults;
        options.dossierSecours = dossier.filePath(QStringLiteral("secours"));
        options.misesAJour = {};   // no update check from a test
        typographieAvant = Reglages::partages().typographieFrancaise();
        Reglages::partages().setTypographieFrancaise(true);
    }
    void TearDown() override
    {
        fenetres::fermerBoites();
        Reglages::partages().setTypographieFrancaise(typographieAvant);   // the tests after these see it as it was
    }
    QString chemin(const QString &nom) const { return dossier.filePath(nom); }
};

} // namespace

TEST_F(Lancement, ANewUserWritesSavesExportsQuitsAndReopensFromTheRecentList)
{
    SOUS_AFFICHAGE();
    const QString lettre = chemin(QStringLiteral("lettre.docx"));
    {
        VelmoraApp app(options);
        QSignalSpy quitter(&app.documents(), &DocumentController::quitApproved);
        app.lancer({});

        // The home window, and nothing else.
        FenetreAccueil *accueil = nullptr;
        ASSERT_TRUE(attendre([&] { return (accueil = visible<FenetreAccueil>()) != nullptr; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(accueil));
        EXPECT_EQ(accueil->windowTitle(), QStringLiteral("Bienvenue"));
        EXPECT_TRUE(app.documents().documents().isEmpty());
        EXPECT_TRUE(accueil->accueil()->lignesRecents().isEmpty());
        ASSERT_TRUE(attendre([&] { return accueil->accueil()->entreeMascotte() == nullptr; }));
        capturerEcran(accueil, QStringLiteral("accueil"));

        // The gallery, with its pictures, and back.
        QTest::mouseClick(accueil->accueil()->boutonModeles(), Qt::LeftButton);
        GalerieContenu *galerie = accueil->accueil()->galerie();
        ASSERT_NE(galerie, nullptr);
        ASSERT_TRUE(attendre([&] {
            for (VignetteModele *v : galerie->vignettes())
                if (v->isVisible() && !v->visibleRegion().isEmpty() && !v->apercu())
                    return false;
            return accueil->size().width() >= 900 && galerie->graphicsEffect() == nullptr;
        }));
        capturerEcran(accueil, QStringLiteral("galerie"));
        QTest::mouseClick(galerie->boutonRetour(), Qt::LeftButton);
        ASSERT_NE(accueil->accueil()->contenuAccueil(), nullptr);

        // A new blank document: the home window goes.
        QPointer<FenetreAccueil> garde(accueil);
        QTest::mouseClick(accueil->accueil()->boutonNouveau(), Qt::LeftButton);
        ASSERT_TRUE(attendre([&] { return app.documents().documents().size() == 1; }));
        VueDocument *f = fenetreDe(app.documents().documents()[0]);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        ASSERT_TRUE(attendre([&] { return !garde || !garde->isVisible(); }));
        ASSERT_TRUE(attendre([&] { return f->pages()->miseEnPlaceFaite(); }));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Sans titre[*]"));
        EXPECT_EQ(f->indicateur()->text(), QStringLiteral("Page 1 sur 1 · 0 mots · 0 caractères"));

        // A click in the page, then a paragraph.
        PageScrollView *vue = f->pages()->defilement();
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, pointDuCaractere(f, 0));
        taper(vue, QStringLiteral("Bonjour: voici mon texte"));
        Editeur *e = f->editeur();
        const QString ecrit = e->manuscrit()->texte().string();
        EXPECT_TRUE(ecrit.contains(QRegularExpression(QStringLiteral("^Bonjour[\\x{00A0}\\x{202F}]: voici mon texte"))))
            << ecrit.toStdString();
        EXPECT_TRUE(attendre([&] { return f->isWindowModified(); }));

        // "mon" selected with a double click, put in bold with Ctrl+B.
        const int mon = ecrit.indexOf(QStringLiteral("mon"));
        QTest::mouseDClick(vue->viewport(), Qt::LeftButton, {}, pointDuCaractere(f, mon + 1));
        ASSERT_EQ(e->zoneActive()->selectedRange(), Range(mon, 3));
        raccourci(f, Qt::Key_B, Qt::ControlModifier);
        EXPECT_TRUE(e->manuscrit()->texte().attributes(mon + 1).value(Attr::Font).font().bold);
        EXPECT_FALSE(e->manuscrit()->texte().attributes(mon - 2).value(Attr::Font).font().bold);
        ASSERT_TRUE(attendre([&] { return e->mots() == 4; }));
        capturerEcran(f, QStringLiteral("document"));

        // Saved as .docx through the save panel.
        raccourci(f, Qt::Key_S, Qt::ControlModifier);
        QFileDialog *p = panneau();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(QFileInfo(p->selectedFiles().value(0)).fileName(), QStringLiteral("Sans titre.docx"));
        capturer(p, QStringLiteral("panneau-enregistrer"));
        choisirFichier(p, lettre);
        ASSERT_TRUE(attendre([&] { return QFileInfo::exists(lettre); }));
        ASSERT_TRUE(attendre([&] { return !f->isWindowModified(); }));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("lettre.docx[*]"));

        // Exported to PDF; its text is the document's.
        raccourci(f, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        p = panneau();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(QFileInfo(p->selectedFiles().value(0)).fileName(), QStringLiteral("lettre.pdf"));
        const QString pdf = chemin(QStringLiteral("lettre.pdf"));
        choisirFichier(p, pdf);
        ASSERT_TRUE(attendre([&] { return QFileInfo(pdf).size() > 0; }));
        if (testsupport::haveProgram(QStringLiteral("pdftotext"))) {
            const auto r = testsupport::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("voici mon texte"))) << r.out.toStdString();
        }

        // More text; closing asks first, and "Annuler" keeps the window.
        taper(vue, QStringLiteral(" encore"));
        raccourci(f, Qt::Key_W, Qt::ControlModifier);
        QMessageBox *question = boite();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(),
                  QStringLiteral("Voulez-vous enregistrer les modifications apportées au document « lettre.docx » ?"));
        capturer(question, QStringLiteral("question-fermeture"));
        repondre(question, QStringLiteral("Annuler"));
        EXPECT_TRUE(f->isVisible());

        // Quitting asks too; without saving, the file keeps what was saved.
        raccourci(f, Qt::Key_Q, Qt::ControlModifier);
        repondre(boite(), QStringLiteral("Ne pas enregistrer"));
        ASSERT_TRUE(attendre([&] { return quitter.size() == 1; }));
        EXPECT_TRUE(app.documents().documents().isEmpty());
    }

    // The next start: the home window lists the letter among the recent documents; a click on
    // it opens the letter, with its text and its bold word.
    VelmoraApp app(options);
    app.lancer({});
    FenetreAccueil *accueil = nullptr;
    ASSERT_TRUE(attendre([&] { return (accueil = visible<FenetreAccueil>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(accueil));
    ASSERT_EQ(accueil->accueil()->lignesRecents().size(), 1);
    LigneSurvolee *ligne = accueil->accueil()->lignesRecents()[0];
    EXPECT_EQ(ligne->nom(), QStringLiteral("lettre"));
    ASSERT_TRUE(attendre([&] { return accueil->accueil()->entreeMascotte() == nullptr; }));
    capturerEcran(accueil, QStringLiteral("accueil-recents"));
    QTest::mouseClick(ligne, Qt::LeftButton);
    ASSERT_TRUE(attendre([&] { return app.documents().documentForFile(lettre) != nullptr; }));
    VueDocument *rouverte = fenetreDe(app.documents().documentForFile(lettre));
    ASSERT_NE(rouverte, nullptr);
    EXPECT_EQ(app.documents().documents().size(), 1);
    EXPECT_EQ(visible<FenetreAccueil>(), nullptr) << "the home window goes when a document shows";
    const AttributedString &t = rouverte->editeur()->manuscrit()->texte();
    EXPECT_TRUE(t.string().contains(QRegularExpression(QStringLiteral("^Bonjour[\\x{00A0}\\x{202F}]: voici mon texte\\n$"))))
        << t.string().toStdString();
    const int mon = int(t.string().indexOf(QStringLiteral("mon")));
    EXPECT_TRUE(t.attributes(mon).value(Attr::Font).font().bold);
    EXPECT_TRUE(t.attributes(mon + 2).value(Attr::Font).font().bold);
    EXPECT_FALSE(t.attributes(mon + 3).value(Attr::Font).font().bold);
    EXPECT_FALSE(t.attributes(0).value(Attr::Font).font().bold);

    // The gallery from the menu of the document window brings the home window back, on the
    // gallery; a template chosen there opens in a new window.
    QAction *galerie = Menus::action(rouverte, {QStringLiteral("Fichier"), QStringLiteral("Galerie de modèles…")});
    ASSERT_NE(galerie, nullptr);
    ASSERT_TRUE(galerie->isEnabled());
    galerie->trigger();
    ASSERT_TRUE(attendre([&] { return (accueil = visible<FenetreAccueil>()) != nullptr; }));
    ASSERT_NE(accueil->accueil()->galerie(), nullptr);
    VignetteModele *facture = nullptr;
    for (VignetteModele *v : accueil->accueil()->galerie()->vignettes())
        if (v->modele() == Modele(Modele::facture))
            facture = v;
    ASSERT_NE(facture, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(accueil));
    accueil->accueil()->galerie()->defilement()->ensureWidgetVisible(facture);
    QTest::mouseClick(facture, Qt::LeftButton);
    ASSERT_TRUE(attendre([&] { return app.documents().documents().size() == 2; }));
    auto *nouveau = static_cast<DocumentTexteFichier *>(app.documents().documents()[1]);
    EXPECT_EQ(nouveau->contenuInitial().corps.string(), Modele(Modele::facture).contenu().corps.string());
    EXPECT_FALSE(EtatAccueil::partage().galerie());
    ASSERT_TRUE(attendre([&] { return visible<FenetreAccueil>() == nullptr; }));
}

TEST_F(Lancement, TheProgramStartsOnItsHomeWindow)
{
    SOUS_AFFICHAGE();
    if (!testsupport::haveProgram(QStringLiteral("xwininfo")))
        GTEST_SKIP() << "xwininfo is missing (package x11-utils, installed by scripts/setup)";
    // The real program, in the same display, with its settings in a folder of its own.
    QProcess velmora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(xdg), chemin(QString::fromLatin1(xdg)));
    // A runtime folder of its own: no Velmora started elsewhere takes this start over.
    const QString runtime = chemin(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    velmora.setProcessEnvironment(env);
    velmora.start(QStringLiteral(VELMORA_BIN_DIR "/velmora"), {});
    ASSERT_TRUE(velmora.waitForStarted());
    const auto fenetres = [] {
        return QString::fromUtf8(testsupport::run(QStringLiteral("xwininfo"), {QStringLiteral("-root"),
                                                                              QStringLiteral("-tree")}).out);
    };
    EXPECT_TRUE(attendre([&] { return fenetres().contains(QStringLiteral("\"Bienvenue")); }))
        << fenetres().toStdString();
    EXPECT_FALSE(fenetres().contains(QStringLiteral("Sans titre"))) << "no untitled document at launch";
    velmora.terminate();
    EXPECT_TRUE(velmora.waitForFinished(60000));
}

TEST_F(Lancement, WithoutFilesTheHomeWindowShowsAndTheGalleryCommandBringsItBack)
{
    VelmoraApp app(options);
    app.lancer({});
    FenetreAccueil *accueil = nullptr;
    ASSERT_TRUE(attendre([&] { return (accueil = visible<FenetreAccueil>()) != nullptr; }));
    EXPECT_TRUE(app.documents().documents().isEmpty()) << "no untitled document at launch";
    EXPECT_EQ(visible<QFileDialog>(), nullptr) << "no open panel at launch";

    // The home window has the menus; Command-N is the menu's, and makes a new document.
    QAction *nouveau = Menus::action(accueil, {QStringLiteral("Fichier"), QStringLiteral("Nouveau")});
    ASSERT_NE(nouveau, nullptr);
    EXPECT_EQ(nouveau->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_TRUE(accueil->accueil()->boutonNouveau()->shortcut().isEmpty()) << "one owner per key";
    QPointer<FenetreAccueil> garde(accueil);
    raccourci(accueil, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return app.documents().documents().size() == 1; }));
    ASSERT_TRUE(attendre([&] { return !garde || !garde->isVisible(); })) << "the home window goes";
    VueDocument *f = fenetreDe(app.documents().documents()[0]);
    ASSERT_NE(f, nullptr);

    // "Galerie de modèles…" brings the home window back, on its gallery.
    QAction *galerie = Menus::action(f, {QStringLiteral("Fichier"), QStringLiteral("Galerie de modèles…")});
    ASSERT_NE(galerie, nullptr);
    EXPECT_TRUE(galerie->isEnabled());
    galerie->trigger();
    ASSERT_TRUE(attendre([&] { return (accueil = visible<FenetreAccueil>()) != nullptr; }));
    EXPECT_TRUE(EtatAccueil::partage().galerie());
    EXPECT_NE(accueil->accueil()->galerie(), nullptr);
    // Back to the home content, and the same command from the home window's own menu.
    QTest::mouseClick(accueil->accueil()->galerie()->boutonRetour(), Qt::LeftButton);
    ASSERT_NE(accueil->accueil()->contenuAccueil(), nullptr);
    Menus::action(accueil, {QStringLiteral("Fichier"), QStringLiteral("Galerie de modèles…")})->trigger();
    EXPECT_NE(accueil->accueil()->galerie(), nullptr);
    EXPECT_EQ(visible<FenetreAccueil>(), accueil) << "one home window";
    EtatAccueil::partage().setGalerie(false);
    accueil->close();
}

TEST_F(Lancement, FilesOfTheCommandLineOpenAndHomeWindowsClose)
{
    DocumentTexte d;
    d.corps = AttributedString(QStringLiteral("Ordre du jour\n"));
    const QString a = chemin(QStringLiteral("a.docx"));
    EcrivainDocx::ecrireFichier(d, a);
    QFile(chemin(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);

    // Windows of the home scene, and one that is not.
    QWidget accueil, accueilGalerie, autre;
    accueil.setObjectName(QStringLiteral("accueil"));
    accueilGalerie.setObjectName(QStringLiteral("accueil-galerie"));
    autre.setObjectName(QStringLiteral("reglages-accueil"));
    for (QWidget *w : {&accueil, &accueilGalerie, &autre})
        w->show();

    const QStringList fichiers = VelmoraApp::fichiersDe(
        {QStringLiteral("velmora"), QStringLiteral("--une-option"), a,
         QUrl::fromLocalFile(chemin(QStringLiteral("notes.txt"))).toString()});
    EXPECT_EQ(fichiers, (QStringList{a, chemin(QStringLiteral("notes.txt"))}));

    VelmoraApp app(options);
    app.lancer(fichiers);
    ASSERT_TRUE(attendre([&] { return app.documents().documents().size() == 2; }));
    EXPECT_NE(app.documents().documentForFile(a), nullptr);
    EXPECT_FALSE(accueil.isVisible());
    EXPECT_FALSE(accueilGalerie.isVisible());
    EXPECT_TRUE(autre.isVisible()) << "only identifiers that begin with accueil";
    for (Document *doc : app.documents().documents())
        EXPECT_NE(fenetreDe(doc), nullptr);
    EXPECT_FALSE(MisesAJour::partage().demarre()) << "no update checker named, none started";
}

TEST_F(Lancement, AFileOfTheCommandLineThatFailsLeavesTheHomeWindowAndItsNameIsPlainText)
{
    // A name that reads as a link in HTML, and bytes that are no document.
    const QString nom = QStringLiteral("<a href=file:&#47;&#47;&#47;etc&#47;passwd>Facture.docx");
    const QString fichier = chemin(nom);
    testsupport::writeFile(fichier, "ceci n'est pas une archive");
    QSignalSpy derniere(qApp, &QGuiApplication::lastWindowClosed);

    VelmoraApp app(options);
    app.lancer({fichier});
    QMessageBox *alerte = fenetres::boite();
    ASSERT_NE(alerte, nullptr);
    EXPECT_EQ(alerte->text(), QStringLiteral("Le document « ") + nom + QStringLiteral(" » n’a pas pu être ouvert."));
    for (QLabel *l : alerte->findChildren<QLabel *>()) {
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
        EXPECT_FALSE(l->openExternalLinks());
    }
    // What a person sees: the name as it is written, no link.
    if (const QString captures = qEnvironmentVariable("VELMORA_CAPTURES"); !captures.isEmpty()) {
        QDir().mkpath(captures);
        alerte->grab().save(captures + QStringLiteral("/alerte-nom-html.png"));
    }
    EXPECT_EQ(visible<FenetreAccueil>(), nullptr) << "the alert first";

    fenetres::cliquer(alerte, QStringLiteral("OK"));
    FenetreAccueil *accueil = nullptr;
    ASSERT_TRUE(attendre([&] { return (accueil = visible<FenetreAccueil>()) != nullptr; }))
        << "the home window, not the end of the app";
    EXPECT_EQ(derniere.size(), 0);
    EXPECT_TRUE(app.documents().documents().isEmpty());
    accueil->close();
}

TEST_F(Lancement, AnUnreadableSettingsFileIsToldAtLaunch)
{
    const QString fichier = chemin(QStringLiteral("reglages/velmora.json"));
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    testsupport::writeFile(fichier, "{\"auteur\": \"Anne\",, }");
    UserDefaults reglages(fichier);
    options.defaults = &reglages;
    VelmoraApp app(options);
    app.lancer({});
    QMessageBox *avis = nullptr;
    ASSERT_TRUE(attendre([&] { return (avis = qobject_cast<QMessageBox *>(app.avisReglages())) && avis->isVisible(); }));
    EXPECT_EQ(avis->text(),
              QStringLiteral("Les réglages de Velmora n’ont pas pu être lus : Velmora repart des réglages par défaut."));
    EXPECT_EQ(avis->informativeText(),
              QStringLiteral("Le fichier illisible est gardé à côté, sous le nom « velmora.endommage.json »."));
    EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("reglages/velmora.endommage.json"))),
              QByteArray("{\"auteur\": \"Anne\",, }"));
    // In front of the home window: a dialog of it, which the desktop keeps above it.
    FenetreAccueil *accueil = visible<FenetreAccueil>();
    ASSERT_NE(accueil, nullptr);
    EXPECT_EQ(avis->window(), avis);
    EXPECT_EQ(avis->parentWidget(), accueil);
    ASSERT_NE(avis->windowHandle(), nullptr);
    EXPECT_EQ(avis->windowHandle()->transientParent(), accueil->windowHandle());

    // A document opened meanwhile: the home window goes, the notice stays, in front of the
    // document's window.
    DocumentTexte d;
    d.corps = AttributedString(QStringLiteral("Texte\n"));
    const QString fichierDoc = chemin(QStringLiteral("doc.docx"));
    EcrivainDocx::ecrireFichier(d, fichierDoc);
    app.documents().openDocument(fichierDoc);
    QWidget *fenetre = nullptr;
    ASSERT_TRUE(attendre([&] { return (fenetre = fenetreDe(app.documents().documentForFile(fichierDoc))) != nullptr; }));
    ASSERT_TRUE(attendre([&] { return visible<FenetreAccueil>() == nullptr; }));
    ASSERT_TRUE(attendre([&] { return app.avisReglages() && app.avisReglages()->isVisible(); }));
    EXPECT_EQ(app.avisReglages()->parentWidget(), fenetre);
    EXPECT_EQ(app.avisReglages()->windowHandle()->transientParent(), fenetre->windowHandle());
    fenetres::cliquer(qobject_cast<QMessageBox *>(app.avisReglages()), QStringLiteral("OK"));
    fenetre->close();
}

TEST_F(Lancement, EachDocumentHasItsWindowAndTheSettingsWindowFitsItsContent)
{
    DocumentTexte d;
    d.corps = AttributedString(QStringLiteral("Premier\n"));
    const QString a = chemin(QStringLiteral("a.docx"));
    const QString b = chemin(QStringLiteral("b.docx"));
    EcrivainDocx::ecrireFichier(d, a);
    EcrivainDocx::ecrireFichier(d, b);

    VelmoraApp app(options);
    app.lancer({a});
    ASSERT_TRUE(attendre([&] { return fenetreDe(app.documents().documentForFile(a)) != nullptr; }));
    VueDocument *premiere = fenetreDe(app.documents().documentForFile(a));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(premiere));
    EXPECT_TRUE(premiere->screen()->availableGeometry().contains(premiere->frameGeometry())) << "wholly on the screen";

    // A home window shown again (the gallery) goes when the next document window shows; the
    // document window already there stays.
    QWidget accueil;
    accueil.setObjectName(QStringLiteral("accueil"));
    accueil.show();
    app.documents().openDocument(b);
    ASSERT_TRUE(attendre([&] { return fenetreDe(app.documents().documentForFile(b)) != nullptr; }));
    EXPECT_FALSE(accueil.isVisible());
    EXPECT_TRUE(premiere->isVisible());
    EXPECT_TRUE(fenetreDe(app.documents().documentForFile(b))->isVisible());

    // One settings window, as large as its content and no larger: it grows with a new row.
    VueReglages *reglages = VueReglages::montrer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reglages));
    EXPECT_EQ(VueReglages::montrer(), reglages);
    EXPECT_EQ(reglages->minimumSize(), reglages->maximumSize()) << "not resizable";
    EXPECT_EQ(reglages->width(), VueReglages::Largeur);
    const int hauteur = reglages->height();
    QTest::mouseClick(reglages->boutonAjouter(), Qt::LeftButton);
    ASSERT_TRUE(attendre([&] { return reglages->height() > hauteur; }));
    EXPECT_EQ(reglages->minimumSize(), reglages->maximumSize());
    reglages->close();
}

TEST(Bureau, TheLauncherTypesAndIconAreInstalledOnlyByTheirScript)
{
    QTemporaryDir donnees;
    const auto lancer = [&](const QStringList &arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), donnees.path());
        env.insert(QStringLiteral("VELMORA_BUILD_DIR"), QStringLiteral(VELMORA_BINARY_DIR));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VELMORA_SOURCE_DIR "/scripts/install-desktop")} + arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    const QString lanceur = donnees.filePath(QStringLiteral("applications/velmora.desktop"));
    const QString types = donnees.filePath(QStringLiteral("mime/packages/velmora.xml"));
    const QString icone = donnees.filePath(QStringLiteral("icons/hicolor/scalable/apps/velmora.svg"));
    EXPECT_FALSE(QFileInfo::exists(lanceur)) << "nothing before the script runs";

    lancer({});
    const QString texte = QString::fromUtf8(testsupport::readFile(lanceur));
    const QString velmora = QFileInfo(QStringLiteral(VELMORA_BIN_DIR "/velmora")).absoluteFilePath();
    EXPECT_TRUE(texte.contains(QStringLiteral("\nExec=") + velmora + QStringLiteral(" %F\n"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("\nName=Velmora\n")));
    EXPECT_TRUE(texte.contains(QStringLiteral("\nIcon=velmora\n")));
    for (const char *type : {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                             "application/msword", "application/vnd.oasis.opendocument.text",
                             "application/vnd.apple.pages", "application/rtf", "text/plain"}) {
        EXPECT_TRUE(texte.contains(QString::fromLatin1(type) + QLatin1Char(';'))) << type;
        EXPECT_TRUE(testsupport::readFile(types).contains(QByteArray("type=\"") + type + '"')) << type;
    }
    for (const char *motif : {"*.docx", "*.doc", "*.odt", "*.pages", "*.rtf", "*.txt"})
        EXPECT_TRUE(testsupport::readFile(types).contains(QByteArray("pattern=\"") + motif + '"')) << motif;
    EXPECT_TRUE(QSvgRenderer(icone).isValid());
    if (testsupport::haveProgram(QStringLiteral("desktop-file-validate"))) {
        const auto r = testsupport::run(QStringLiteral("desktop-file-validate"), {lanceur});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    }

    lancer({QStringLiteral("--retirer")});
    for (const QString &f : {lanceur, types, icone})
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
}

TEST_F(Lancement, ClosingTheLastDocumentShowsTheHomeWindowAgainButQuittingDoesNot)
{
    DocumentTexte d;
    d.corps = AttributedString(QStringLiteral("Premier\n"));
    const QString a = chemin(QStringLiteral("a.docx"));
    EcrivainDocx::ecrireFichier(d, a);
    VelmoraApp app(options);
    QSignalSpy quitter(&app.documents(), &DocumentController::quitApproved);
    app.lancer({a});
    ASSERT_TRUE(attendre([&] { return fenetreDe(app.documents().documentForFile(a)) != nullptr; }));
    ASSERT_TRUE(attendre([&] { return visible<FenetreAccueil>() == nullptr; }));

    // Closed from its menu: the app goes on with the home window.
    VueDocument *f = fenetreDe(app.documents().documentForFile(a));
    Menus::action(f, {QStringLiteral("Fichier"), QStringLiteral("Fermer")})->trigger();
    ASSERT_TRUE(attendre([&] { return app.documents().documents().isEmpty(); }));
    EXPECT_NE(visible<FenetreAccueil>(), nullptr) << "the home window again";
    EXPECT_EQ(quitter.count(), 0);

    // Quitting closes the documents without bringing it back.
    app.documents().openDocument(a);
    ASSERT_TRUE(attendre([&] { return fenetreDe(app.documents().documentForFile(a)) != nullptr; }));
    ASSERT_TRUE(attendre([&] { return visible<FenetreAccueil>() == nullptr; }));
    app.documents().requestQuit();
    ASSERT_TRUE(attendre([&] { return quitter.count() == 1; }));
    EXPECT_TRUE(app.documents().documents().isEmpty());
    EXPECT_EQ(visible<FenetreAccueil>(), nullptr) << "no home window while quitting";
    EXPECT_TRUE(app.documents().quitRequested());
}
