// The app as a new user meets it, with real key presses and clicks on its windows: a first
// window to write in, a paragraph typed with French typography, a word put in bold from the
// keyboard, saved as .docx through the save panel, exported to PDF, the question about unsaved
// changes on close and on quit, then a second start that reopens the file from the recent list
// with its text and its bold word. And the launch itself: files of the command line, the
// home windows closed when a document window shows.
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"
#include "app/shell/Menus.h"

#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/PageScrollView.h"

#include "Captures.h"
#include "common/Fenetres.h"
#include "common/TestSupport.h"

#include "Word/ecrivain/EcrivainDocx.h"

#include <QAbstractButton>
#include <QAction>
#include <QProcess>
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
    Paginateur *p = f->editeur()->paginateur();
    ZoneTexte *z = p->zoneDuCaractere(index);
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

struct Lancement : ::testing::Test {
    QTemporaryDir dossier;
    UserDefaults defaults{dossier.filePath(QStringLiteral("defaults.json"))};
    VelmoraApp::Options options;

    void SetUp() override
    {
        VelmoraApp::initialiser();
        options.defaults = &defaults;
        options.dossierSecours = dossier.filePath(QStringLiteral("secours"));
        Reglages::partages().setTypographieFrancaise(true);
    }
    void TearDown() override { fenetres::fermerBoites(); }
    QString chemin(const QString &nom) const { return dossier.filePath(nom); }
};

} // namespace

TEST_F(Lancement, ANewUserWritesSavesExportsQuitsAndReopensFromTheRecentList)
{
    const QString lettre = chemin(QStringLiteral("lettre.docx"));
    {
        VelmoraApp app(options);
        QSignalSpy quitter(&app.documents(), &DocumentController::quitApproved);
        app.lancer({});
        ASSERT_TRUE(attendre([&] { return app.documents().documents().size() == 1; }));
        VueDocument *f = fenetreDe(app.documents().documents()[0]);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        ASSERT_TRUE(attendre([&] { return f->pages()->miseEnPlaceFaite(); }));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Sans titre[*]"));
        EXPECT_EQ(f->indicateur()->text(), QStringLiteral("Page 1 sur 1 · 0 mots · 0 caractères"));
        capturer(f, QStringLiteral("document-vierge"));

        // A click in the page, then a paragraph.
        PageScrollView *vue = f->pages()->defilement();
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, pointDuCaractere(f, 0));
        taper(vue, QStringLiteral("Bonjour: voici mon texte"));
        Editeur *e = f->editeur();
        const QString ecrit = e->paginateur()->texte().string();
        EXPECT_TRUE(ecrit.contains(QRegularExpression(QStringLiteral("^Bonjour[\\x{00A0}\\x{202F}]: voici mon texte"))))
            << ecrit.toStdString();
        EXPECT_TRUE(attendre([&] { return f->isWindowModified(); }));

        // "mon" selected with a double click, put in bold with Ctrl+B.
        const int mon = ecrit.indexOf(QStringLiteral("mon"));
        QTest::mouseDClick(vue->viewport(), Qt::LeftButton, {}, pointDuCaractere(f, mon + 1));
        ASSERT_EQ(e->zoneActive()->selectedRange(), Range(mon, 3));
        raccourci(f, Qt::Key_B, Qt::ControlModifier);
        EXPECT_TRUE(e->paginateur()->texte().attributes(mon + 1).value(Attr::Font).font().bold);
        EXPECT_FALSE(e->paginateur()->texte().attributes(mon - 2).value(Attr::Font).font().bold);
        ASSERT_TRUE(attendre([&] { return e->mots() == 4; }));
        capturer(f, QStringLiteral("document-saisi"));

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

    // The next start: the recent list opens the letter, with its text and its bold word.
    VelmoraApp app(options);
    app.lancer({});
    ASSERT_TRUE(attendre([&] { return app.documents().documents().size() == 1; }));
    VueDocument *f = fenetreDe(app.documents().documents()[0]);
    QAction *recent = Menus::action(f, {QStringLiteral("Fichier"), QStringLiteral("Ouvrir un document récent"),
                                        QStringLiteral("lettre.docx")});
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    ASSERT_TRUE(attendre([&] { return app.documents().documentForFile(lettre) != nullptr; }));
    VueDocument *rouverte = fenetreDe(app.documents().documentForFile(lettre));
    ASSERT_NE(rouverte, nullptr);
    const AttributedString &t = rouverte->editeur()->paginateur()->texte();
    EXPECT_TRUE(t.string().contains(QRegularExpression(QStringLiteral("^Bonjour[\\x{00A0}\\x{202F}]: voici mon texte\\n$"))))
        << t.string().toStdString();
    const int mon = int(t.string().indexOf(QStringLiteral("mon")));
    EXPECT_TRUE(t.attributes(mon).value(Attr::Font).font().bold);
    EXPECT_TRUE(t.attributes(mon + 2).value(Attr::Font).font().bold);
    EXPECT_FALSE(t.attributes(mon + 3).value(Attr::Font).font().bold);
    EXPECT_FALSE(t.attributes(0).value(Attr::Font).font().bold);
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
    EXPECT_FALSE(MisesAJour::partage().demarre()) << "no update check under a test harness";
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
