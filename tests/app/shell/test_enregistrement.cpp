// Saves that never lose anything, in the app itself: the snapshot is what the save writes
// whatever is typed afterwards; a full disk, a read-only folder or a folder removed under the
// app gives the French alert and keeps the document open and edited with the previous file as
// it was; recovery copies on a full disk keep the previous copy; a copy whose note is damaged is
// still offered; and a save killed at fifty random moments (the save-loop tool, killed with
// SIGKILL) always leaves the previous document or the new one, whole.
#include "Saisie.h"
#include "app/shell/CopiesSecours.h"
#include "app/shell/DelegueDocuments.h"
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/Menus.h"
#include "app/shell/TypesContenu.h"
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"

#include "app/editor/Editeur.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "platform/text/TextBlock.h"
#include "common/DisquePlein.h"
#include "common/Fenetres.h"
#include "common/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

using fenetres::attendre;
using fenetres::visible;

// A document of n paragraphs of varied words (random enough that the package does not shrink
// to nothing), its first words naming it.
DocumentTexte document(const QString &nom, int paragraphes, quint32 graine = 7)
{
    static const char *mots[] = {"lettre", "été", "facture", "chapitre", "marge", "colonne", "note", "tableau",
                                 "image", "paragraphe", "français", "écrire", "page", "rapport", "style"};
    // The generator is seeded by graine, so the same arguments give the same text on each run. The
    // kill test needs this to compare whole strings, and passes seeds 1 and 2 to get two different
    // documents.
    QRandomGenerator g(graine);
    // The name is a paragraph of its own, so a test can look for "Madame, Lettre" followed by a
    // line break, or take the text up to the first line break as the title.
    QString texte = nom + QLatin1Char('\n');
    // Each paragraph is 60 pairs of a word and a number below 100000, which is what makes the size
    // of the file grow with the paragraph count.
    for (int p = 0; p < paragraphes; ++p) {
        for (int m = 0; m < 60; ++m)
            texte += QString::fromUtf8(mots[g.bounded(int(std::size(mots)))]) + QLatin1Char(' ')
                     + QString::number(g.bounded(100000)) + QLatin1Char(' ');
        texte += QLatin1Char('\n');
    }
    DocumentTexte d;
    d.corps = AttributedString(texte, StyleParagraphe(StyleParagraphe::corps).attributs());
    return d;
}

// An unreadable file comes back as text starting with "illisible: " instead of an exception, so a
// comparison with the expected text fails and shows the reason, and the test goes on to its other
// checks.
QString texteDe(const QString &fichier)
{
    try {
        return LecteurDocx::lireFichier(fichier).corps.string();
    } catch (const ErreurWord &e) {
        return QStringLiteral("illisible: ") + QString::fromUtf8(e.what());
    }
}

QStringList fichiers(const QString &dossier)
{
    // Hidden files are listed too, since a leftover or the disk filler may have a name starting
    // with a dot. Sorting by name lets callers compare with a fixed list.
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The app on a document of that file, its window shown, and text typed at its start.
struct AppOuverte {
    VelmoraApp app;
    // Both pointers stay null until the file is open. They are not deleted here and are of use
    // only while app lives.
    DocumentTexteFichier *document = nullptr;
    VueDocument *fenetre = nullptr;

    // ASSERT macros cannot be used in a constructor, so a failed opening is reported through
    // fenetre staying null. Each test checks it before typing or saving.
    AppOuverte(const VelmoraApp::Options &options, const QString &fichier) : app(options)
    {
        app.lancer({fichier});
        if (!attendre([&] { return app.documents().documentForFile(fichier) != nullptr; }))
            return;
        // The static_cast relies on the app's documents being DocumentTexteFichier. The window is
        // checked at run time instead: another kind of window would give null.
        document = static_cast<DocumentTexteFichier *>(app.documents().documentForFile(fichier));
        fenetre = qobject_cast<VueDocument *>(document->window());
    }

    void taper(const QString &texte) { saisie::taper(document, texte); }

    // "Fichier > Enregistrer" of the window, and its outcome.
    bool enregistrer()
    {
        // False comes back in three cases: the menu item is not found, no outcome arrives in time,
        // or the save fails. A test expecting a failure therefore also looks at the alert, which
        // tells the last case from the others.
        QAction *a = Menus::action(fenetre, {QStringLiteral("Fichier"), QStringLiteral("Enregistrer")});
        if (!a)
            return false;
        // Both spies are in place before the action is triggered, so an outcome signalled during
        // the trigger itself is counted as well.
        QSignalSpy reussis(&app.documents(), &DocumentController::documentSaved);
        QSignalSpy echecs(&app.documents(), &DocumentController::saveFailed);
        a->trigger();
        if (!attendre([&] { return reussis.size() + echecs.size() > 0; }))
            return false;
        return reussis.size() == 1;
    }
};

struct SaveWorkerDocument : ::testing::Test {
    // The folder is declared first because the path of the defaults is built from it, and members
    // are destroyed in reverse order, so the folder goes last.
    QTemporaryDir dossier;
    UserDefaults defaults{dossier.filePath(QStringLiteral("defaults.json"))};
    VelmoraApp::Options options;

    void SetUp() override
    {
        VelmoraApp::initialiser();
        // The options hold a pointer to the fixture's defaults. The apps are locals of the test
        // bodies, so they are gone before the defaults are.
        options.defaults = &defaults;
        options.dossierSecours = dossier.filePath(QStringLiteral("secours"));
    }
    // This runs after a failed ASSERT too, when a test has returned early and may have left its
    // alert open.
    void TearDown() override { fenetres::fermerBoites(); }
};

} // namespace

// The order is the test: type, take the snapshot, type again, then run the snapshot. Text typed
// before it must be in the bytes, and text typed after it must not.
TEST_F(SaveWorkerDocument, WhatASaveWritesIsTheDocumentWhenItBegan)
{
    const QString fichier = dossier.filePath(QStringLiteral("lettre.docx"));
    EcrivainDocx::ecrireFichier(document(QStringLiteral("Lettre"), 3), fichier);
    AppOuverte o(options, fichier);
    ASSERT_NE(o.fenetre, nullptr);
    o.taper(QStringLiteral("Madame, "));
    const QString avant = o.document->editeur()->manuscrit()->texte().string();

    // The snapshot is a callable, and the bytes are produced when it is called. It has to carry
    // its own state, because the document goes on changing in between.
    const Document::SaveData instantane = o.document->snapshotForSaving();
    // Typing goes in at the start, so a snapshot that read the live text would give something
    // beginning with "Chère " and fail both checks below.
    o.taper(QStringLiteral("Chère "));
    QByteArray octets;
    // The thread is joined in the same statement, so octets is fully written before it is read and
    // the reference captured by the lambda stays valid.
    std::thread([&] { octets = instantane(); }).join();  // on another thread, after the typing
    const QString ecrit = LecteurDocx::lireOctets(octets).corps.string();
    EXPECT_EQ(ecrit, avant);
    EXPECT_TRUE(ecrit.startsWith(QStringLiteral("Madame, Lettre")));
}

TEST_F(SaveWorkerDocument, ACellWidthChangedInPlaceAfterTheSnapshotIsNotWhatTheSaveWrites)
{
    // A table of two cells, 100 and 200 points wide.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    const Attributes corps = StyleParagraphe(StyleParagraphe::corps).attributs();
    MutableAttributedString texte(QStringLiteral("Avant\n"), corps);
    for (int c = 0; c < 2; ++c) {
        auto cellule = std::make_shared<TextTableBlock>(table, 0, 1, c, 1);
        // The first cell gets 100 * (0 + 1) = 100 and the second 100 * (1 + 1) = 200, so a mix-up
        // of the two would show.
        cellule->setContentWidth(100 * (c + 1));
        ParagraphStyle style;
        // The style holds a shared pointer to the cell, not the cell's values. Copying the style
        // or the text can therefore leave both copies pointing at one cell, which is the case this
        // test is about.
        style.textBlocks = {cellule};
        texte.append(QStringLiteral("case %1\n").arg(c), corps.with(Attr::ParagraphStyle, style));
    }
    texte.append(QStringLiteral("Après\n"), corps);
    DocumentTexte d;
    d.corps = texte.copy();
    const QString fichier = dossier.filePath(QStringLiteral("tableau.docx"));
    EcrivainDocx::ecrireFichier(d, fichier);
    // Gives one width per run whose paragraph style has a block, taking the last block of the
    // list. Widths are rounded so that small conversion differences in the file format do not
    // matter.
    const auto largeurs = [](const AttributedString &t) {
        QList<double> l;
        for (int i = 0; i < t.runCount(); ++i) {
            const AttributeValue v = t.runAttributes(i).value(Attr::ParagraphStyle);
            if (v.isParagraphStyle() && !v.paragraphStyle().textBlocks.isEmpty())
                l << std::round(v.paragraphStyle().textBlocks.last()->contentWidth());
        }
        return l;
    };

    AppOuverte o(options, fichier);
    ASSERT_NE(o.fenetre, nullptr);
    const AttributedString &vivant = o.document->editeur()->manuscrit()->texte();
    const QList<double> avant = largeurs(vivant);
    // Without this check two empty lists would compare equal at the end and the test would pass
    // without having looked at a cell.
    ASSERT_EQ(avant.size(), 2);
    const Document::SaveData instantane = o.document->snapshotForSaving();
    // What a drag of the border between the cells does to the live cells, before the save
    // thread has read them.
    for (int i = 0; i < vivant.runCount(); ++i) {
        // v is a constant copy, yet the width set through it reaches the cell itself, because the
        // copied style still points at it. The new width, 150, differs from both widths built
        // above, so a leak from either cell is visible.
        const AttributeValue v = vivant.runAttributes(i).value(Attr::ParagraphStyle);
        if (v.isParagraphStyle() && !v.paragraphStyle().textBlocks.isEmpty())
            v.paragraphStyle().textBlocks.last()->setContentWidth(150);
    }
    QByteArray octets;
    std::thread([&] { octets = instantane(); }).join();
    EXPECT_EQ(largeurs(LecteurDocx::lireOctets(octets).corps), avant);
}

TEST_F(SaveWorkerDocument, AFullDiskGivesTheAlertAndKeepsTheDocumentEditedAndThePreviousFile)
{
    DisquePlein disque;
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    // A package under the 16 KiB that Qt's QSaveFile keeps in its buffer, and a larger one.
    for (const int paragraphes : {1, 60}) {
        SCOPED_TRACE(paragraphes);
        const QString fichier = disque.chemin(QStringLiteral("lettre.docx"));
        EcrivainDocx::ecrireFichier(document(QStringLiteral("Lettre"), paragraphes), fichier);
        const QByteArray avant = testsupport::readFile(fichier);
        // Checks the premise of the two rounds: one paragraph must give a package under 16384
        // bytes and sixty must not. If the generated text changes size, the test stops here
        // instead of trying the same case twice.
        ASSERT_EQ(avant.size() < 16 * 1024, paragraphes == 1) << avant.size();
        AppOuverte o(options, fichier);
        ASSERT_NE(o.fenetre, nullptr);
        o.taper(QStringLiteral("Madame, "));

        // The disk is filled only now, because writing the first version of the file needed room.
        disque.remplir();
        EXPECT_FALSE(o.enregistrer());
        QMessageBox *alerte = fenetres::boite();
        ASSERT_NE(alerte, nullptr);
        EXPECT_EQ(alerte->text(), QStringLiteral("Le document « lettre.docx » n’a pas pu être enregistré."));
        EXPECT_EQ(alerte->informativeText(), QStringLiteral("L’écriture du fichier a échoué (le disque est peut-être "
                                                            "plein). Le fichier précédent est resté tel quel."));
        // The alert is dismissed before the second save, so that it is not still open when the
        // same command is run again.
        fenetres::cliquer(alerte, QStringLiteral("OK"));
        EXPECT_EQ(testsupport::readFile(fichier), avant) << "the previous file, byte for byte";
        // The filler and the document are the whole list, so the failed save left no temporary
        // file behind. Recovery copies go to the fixture's own folder and cannot add a name here.
        EXPECT_EQ(fichiers(disque.dossier()), (QStringList{QStringLiteral(".remplissage"), QStringLiteral("lettre.docx")}));
        EXPECT_TRUE(o.document->isEdited());
        EXPECT_TRUE(o.fenetre->isVisible());
        EXPECT_TRUE(o.fenetre->isWindowModified());

        // With room again the same command saves what is shown.
        disque.liberer();
        // Nothing is typed between the two saves: the text typed before the failure must still be
        // there to be written.
        EXPECT_TRUE(o.enregistrer());
        EXPECT_TRUE(texteDe(fichier).startsWith(QStringLiteral("Madame, Lettre\n")));
        EXPECT_FALSE(o.document->isEdited());
        QFile::remove(fichier);
    }
}

TEST_F(SaveWorkerDocument, AReadOnlyOrRemovedFolderGivesTheAlertAndARemovedFileIsWrittenAgain)
{
    DisquePlein disque;
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    // Each case changes the file's place with avant, and apres undoes what would hinder the
    // cleanup. An ASSERT inside these lambdas leaves only the lambda, not the test.
    struct Cas {
        const char *nom;
        std::function<void(const QString &fichier)> avant;  // what happens to the file's place
        std::function<void()> apres;
        bool reussit;
    } cas[] = {
        {"read-only folder", [&](const QString &) { ASSERT_TRUE(disque.lectureSeule(true)); },
         [&] { ASSERT_TRUE(disque.lectureSeule(false)); }, false},
        {"folder removed", [](const QString &f) { QDir(QFileInfo(f).absolutePath()).removeRecursively(); }, [] {}, false},
        {"file removed", [](const QString &f) { QFile::remove(f); }, [] {}, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The folder is made again in each round, since the end of the previous round removes it.
        QDir(disque.dossier()).mkpath(QStringLiteral("dossier"));
        const QString fichier = disque.chemin(QStringLiteral("dossier/lettre.docx"));
        EcrivainDocx::ecrireFichier(document(QStringLiteral("Lettre"), 2), fichier);
        AppOuverte o(options, fichier);
        ASSERT_NE(o.fenetre, nullptr);
        o.taper(QStringLiteral("Madame, "));
        // The change comes after the file is open and edited, so it is the save that meets it and
        // not the opening.
        c.avant(fichier);
        EXPECT_EQ(o.enregistrer(), c.reussit);
        if (c.reussit) {
            EXPECT_EQ(visible<QMessageBox>(), nullptr);
            // Only the file was removed and its folder is still there, so the save can create the
            // file again at the same path.
            EXPECT_TRUE(texteDe(fichier).startsWith(QStringLiteral("Madame, Lettre\n")));
            EXPECT_FALSE(o.document->isEdited());
        } else {
            QMessageBox *alerte = fenetres::boite();
            ASSERT_NE(alerte, nullptr);
            // The read-only folder and the removed one share this message: in both, the new file
            // cannot be created.
            EXPECT_EQ(alerte->informativeText(), QStringLiteral("Le fichier ne peut pas être créé à cet endroit : "
                                                                "vérifiez le dossier et vos droits d’écriture."));
            fenetres::cliquer(alerte, QStringLiteral("OK"));
            EXPECT_TRUE(o.document->isEdited());
            EXPECT_TRUE(o.fenetre->isVisible());
            EXPECT_TRUE(o.document->editeur()->manuscrit()->texte().string().startsWith(QStringLiteral("Madame, ")))
                << "nothing of the text is lost";
        }
        // The write permission has to come back before the folder is removed below, as entries
        // cannot be deleted from a read-only folder.
        c.apres();
        // A failed save leaves the document edited. It is marked unedited here, before the app is
        // destroyed at the end of the round.
        o.document->updateChangeCount(Document::Change::cleared);
        QDir(disque.chemin(QStringLiteral("dossier"))).removeRecursively();
    }
}

// ---- recovery copies -----------------------------------------------------------------------------

namespace {

struct SaveWorkerCopies : ::testing::Test {
    QTemporaryDir dossier;
    UserDefaults defaults{dossier.filePath(QStringLiteral("d.json"))};
    DelegueDocuments delegue;
    // The controller is built from the delegate and the defaults, so it must be declared after
    // them; it is then destroyed before them.
    DocumentController controleur{delegue, defaults};

    DocumentTexteFichier *ouvrir(const QString &fichier) { return saisie::ouvrir(controleur, fichier); }
    static void taper(DocumentTexteFichier *d, const QString &texte) { saisie::taper(d, texte); }
    void TearDown() override { fenetres::fermerBoites(); }
};

} // namespace

TEST_F(SaveWorkerCopies, OnAFullDiskTheCopyAndItsNoteStayAsTheyWere)
{
    DisquePlein disque;
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    // The document is in the ordinary temporary folder and just the recovery copies are on the
    // small disk, so filling it affects the copies alone.
    const QString fichier = dossier.filePath(QStringLiteral("lettre.docx"));
    EcrivainDocx::ecrireFichier(document(QStringLiteral("Lettre"), 2), fichier);
    CopiesSecours copies(controleur, disque.chemin(QStringLiteral("secours")));
    QSignalSpy ecrites(&copies, &CopiesSecours::copieEcrite);
    DocumentTexteFichier *d = ouvrir(fichier);
    ASSERT_NE(d, nullptr);
    taper(d, QStringLiteral("Un "));
    copies.copierMaintenant();
    // The count of written copies and the files are read only after this wait, so that a copy
    // still being written is not missed.
    copies.attendre();
    ASSERT_EQ(ecrites.size(), 1);
    const QString copie = copies.copieDe(d);
    // The note sits beside the copy, under the same base name: x.docx goes with x.json.
    const QString note = QFileInfo(copie).absolutePath() + QLatin1Char('/') + QFileInfo(copie).completeBaseName()
                         + QStringLiteral(".json");
    const QByteArray copieAvant = testsupport::readFile(copie);
    const QByteArray noteAvant = testsupport::readFile(note);
    // An empty read here would make the later comparison of the note pass for nothing.
    ASSERT_FALSE(noteAvant.isEmpty());

    disque.remplir();
    // A new edit gives the next round something to copy; the old copy holds "Un Lettre" and the
    // new one should hold "Deux Un Lettre".
    taper(d, QStringLiteral("Deux "));
    copies.copierMaintenant();
    copies.attendre();
    EXPECT_EQ(ecrites.size(), 1) << "silently not written";
    EXPECT_EQ(testsupport::readFile(copie), copieAvant);
    EXPECT_EQ(testsupport::readFile(note), noteAvant);
    EXPECT_EQ(fichiers(copies.dossierSession()).size(), 2) << "nothing half-written beside them";

    // Tried again at the next round, once there is room.
    disque.liberer();
    // No typing comes before this call, so the failed round must not have marked the document as
    // already copied.
    copies.copierMaintenant();
    copies.attendre();
    EXPECT_EQ(ecrites.size(), 2);
    EXPECT_TRUE(texteDe(copie).startsWith(QStringLiteral("Deux Un Lettre\n")));
}

TEST_F(SaveWorkerCopies, ACopyWhoseNoteIsDamagedOrMissingIsStillOfferedAndNeverRemovedUnasked)
{
    const QString racine = dossier.filePath(QStringLiteral("secours"));
    const QString session = racine + QStringLiteral("/ancienne");
    QDir().mkpath(session);
    const auto copie = [&](const QString &id, const QString &texte) {
        EcrivainDocx::ecrireFichier(document(texte, 1), session + QLatin1Char('/') + id + QStringLiteral(".docx"));
    };
    copie(QStringLiteral("abimee"), QStringLiteral("Note abîmée"));
    // The JSON stops in the middle of a string and does not parse. The copy is then expected under
    // the name of its own file, abimee.docx, as is the one without a note.
    testsupport::writeFile(session + QStringLiteral("/abimee.json"), "{\"nom\": \"lettre.do");
    copie(QStringLiteral("sansnote"), QStringLiteral("Sans note"));
    copie(QStringLiteral("bonne"), QStringLiteral("Bonne"));
    // The name in this note differs from the file's, so finding rapport.docx in the list shows
    // that the note was read.
    testsupport::writeFile(session + QStringLiteral("/bonne.json"),
                           QJsonDocument(QJsonObject{{QStringLiteral("nom"), QStringLiteral("rapport.docx")},
                                                     {QStringLiteral("original"), QString()},
                                                     {QStringLiteral("type"), QString()},
                                                     {QStringLiteral("date"), QStringLiteral("2024-05-01T10:00:00Z")}})
                               .toJson());
    // The suffix after .docx marks this as an unfinished write: it must not appear among the three
    // copies expected below.
    testsupport::writeFile(session + QStringLiteral("/bonne.docx.Ab12Cd"), "PK\x03\x04 cut short");  // a write killed

    // Each entry joins the offered name with the first line read from the copy, so one comparison
    // checks both the name and that the file opens. Sorting removes any dependence on the order of
    // the list.
    const auto laissees = [](const CopiesSecours &c) {
        QStringList noms;
        for (const CopiesSecours::Copie &k : c.copiesLaissees())
            noms << k.nom + QLatin1Char('=') + texteDe(k.fichier).section(QLatin1Char('\n'), 0, 0);
        noms.sort();
        return noms;
    };
    const QStringList attendues{QStringLiteral("abimee.docx=Note abîmée"), QStringLiteral("rapport.docx=Bonne"),
                                QStringLiteral("sansnote.docx=Sans note")};
    {
        // The first object is destroyed at the end of this block, so the second has to find the
        // copies again from the folder.
        CopiesSecours premiere(controleur, racine);
        EXPECT_EQ(laissees(premiere), attendues);
        // The question closed without an answer: they wait for the next start.
        premiere.proposerReouverture();
        QMessageBox *question = fenetres::boite();
        ASSERT_NE(question, nullptr);
        // Closes the box with result 0 and without a click on a button, which must not count as a
        // refusal that deletes the copies.
        question->done(0);
    }
    CopiesSecours seconde(controleur, racine);
    EXPECT_EQ(laissees(seconde), attendues) << "none removed unasked";
    seconde.rouvrir();
    ASSERT_TRUE(attendre([&] { return controleur.documents().size() == 3; }));
    QStringList textes;
    for (Document *d : controleur.documents()) {
        EXPECT_TRUE(d->isEdited());
        EXPECT_TRUE(d->filePath().isEmpty()) << "reopened untitled: no file of theirs is known";
        textes << static_cast<DocumentTexteFichier *>(d)->contenuInitial().corps.string().section(QLatin1Char('\n'), 0, 0);
    }
    textes.sort();
    EXPECT_EQ(textes, (QStringList{QStringLiteral("Bonne"), QStringLiteral("Note abîmée"), QStringLiteral("Sans note")}));
}

// ---- a save killed at any moment -----------------------------------------------------------------

namespace {

// One run of save-loop in a folder of its own.
struct Enfant {
    // Declared before the process, so destroyed after it: the folder is not removed while the
    // child may still write in it.
    QTemporaryDir dossier;
    QProcess processus;
    int cycles = 0;

    bool demarrer(const QByteArray &source, const QString &ajout)
    {
        // Both input files are written before the child starts. Success is reported once it has
        // printed "pret", so callers count and time from a known point.
        testsupport::writeFile(dossier.filePath(QStringLiteral("source.docx")), source);
        testsupport::writeFile(dossier.filePath(QStringLiteral("ajout.txt")), ajout.toUtf8());
        // The child's errors go straight to the test's own output and do not mix with the lines
        // read below.
        processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processus.start(QStringLiteral(VELMORA_BIN_DIR "/save-loop"), {dossier.path()});
        return processus.waitForStarted(60000) && attendreLigne("pret");
    }
    // Lines of its output until that one (counting cycles on the way).
    bool attendreLigne(const QByteArray &ligne)
    {
        // Only whole lines are read. The line asked for is counted too when it is "cycle", and
        // lines after it stay buffered for the next call. A child that ends, or stays silent for
        // two minutes, gives false.
        for (;;) {
            while (processus.canReadLine()) {
                const QByteArray l = processus.readLine().trimmed();
                if (l == "cycle")
                    ++cycles;
                if (l == ligne)
                    return true;
            }
            if (!processus.waitForReadyRead(120000))
                return false;
        }
    }
    // SIGKILL cannot be caught, so the child has no chance to finish or tidy up its files.
    void tuer()
    {
        ::kill(pid_t(processus.processId()), SIGKILL);
        processus.waitForFinished(60000);
        // Cycles may have ended between the last read and the kill. Their lines are still in the
        // pipe and are counted here, once the child is gone.
        while (processus.canReadLine())
            if (processus.readLine().trimmed() == "cycle")
                ++cycles;
    }
};

} // namespace

TEST(SaveWorkerKill, ASaveKilledAtFiftyRandomMomentsLeavesTheOldOrTheNewDocumentWhole)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(VELMORA_BIN_DIR "/save-loop")).isExecutable());
    const DocumentTexte a = document(QStringLiteral("Version A"), 40, 1);
    const QByteArray source = EcrivainDocx::ecrire(a);
    const QString ajout = document(QStringLiteral("Version B"), 20, 2).corps.string();
    // The expected text is read back from the package, so it has gone through the same reader as
    // the files compared with it later.
    const QString texteA = LecteurDocx::lireOctets(source).corps.string();
    const QString texteB = ajout + texteA;

    // The length of a cycle (a save and a copy), to spread the kills over the first few.
    qint64 cycleUs = 0;
    {
        Enfant e;
        ASSERT_TRUE(e.demarrer(source, ajout));
        QElapsedTimer t;
        t.start();
        // The first cycle is waited for but not timed, which keeps the cost of starting out of the
        // average.
        ASSERT_TRUE(e.attendreLigne("cycle"));
        const qint64 debut = t.nsecsElapsed();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(e.attendreLigne("cycle"));
        // Four cycles in nanoseconds are brought down to microseconds per cycle: 80,000,000 / 4 /
        // 1000 gives 20,000. The floor of 1000 keeps the random range from being empty.
        cycleUs = std::max<qint64>(1000, (t.nsecsElapsed() - debut) / 4 / 1000);
        e.tuer();
    }

    // The seed is fixed, so the number of cycles awaited in each round repeats; where the kill
    // lands still depends on the machine's timing.
    QRandomGenerator g(20240611);
    // The most whole cycles a kill came after: B is saved over A in odd cycles, A over B in even
    // ones.
    int cyclesAvantUnArret = 0;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        Enfant e;
        ASSERT_TRUE(e.demarrer(source, ajout));
        // After 0, 1 or 2 whole cycles, a moment picked at random within about one more: where
        // the kill falls in a save or a copy is left to chance, not waited for.
        const int avant = int(g.bounded(3));
        for (int c = 0; c < avant; ++c)
            ASSERT_TRUE(e.attendreLigne("cycle"));
        QThread::usleep(g.bounded(quint32(cycleUs)));
        e.tuer();

        const QString livre = e.dossier.filePath(QStringLiteral("livre.docx"));
        // A missing or cut file gives an "illisible: " text that matches neither version. With 0
        // cycles awaited the kill can come before the first save ends, and the file must be whole
        // even then.
        const QString lu = texteDe(livre);
        EXPECT_TRUE(lu == texteA || lu == texteB) << lu.left(80).toStdString();
        cyclesAvantUnArret = std::max(cyclesAvantUnArret, e.cycles);
        // Every recovery copy left is whole too, with a note that reads.
        QDirIterator it(e.dossier.filePath(QStringLiteral("secours")), {QStringLiteral("*.docx")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // A kill before the first copy can leave none, and the loop then checks nothing. The
        // filter leaves out names with a suffix after .docx, as an unfinished write has.
        while (it.hasNext()) {
            const QString copie = it.next();
            const QString texte = texteDe(copie);
            EXPECT_TRUE(texte == texteA || texte == texteB) << copie.toStdString() << ": " << texte.left(80).toStdString();
            const QString note = QFileInfo(copie).absolutePath() + QLatin1Char('/') + QFileInfo(copie).completeBaseName()
                                 + QStringLiteral(".json");
            // A note cut short does not parse, which gives a null JSON document that is not an
            // object.
            EXPECT_TRUE(QJsonDocument::fromJson(testsupport::readFile(note)).isObject()) << note.toStdString();
        }
    }
    // Kills came after saves of both kinds, B over A and A over B (counted, not left to chance:
    // kills wait for 0, 1 or 2 whole cycles first).
    EXPECT_GE(cyclesAvantUnArret, 2);
}
