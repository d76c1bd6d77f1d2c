// The document system: new documents and their titles, opening off the main thread (with the
// notice of a conversion and its cancelling), the French open-error and save-error alerts, saving
// through QSaveFile to the writable type only (a foreign file asks for a new name), the prompt for
// unsaved changes on close and quit, and the recent-documents list.
#include "platform/ui/DocumentController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "common/Fenetres.h"
#include "common/TestSupport.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <condition_variable>
#include <mutex>

namespace {

using fenetres::attendre;
using fenetres::fermerBoites;
using fenetres::repondre;
using fenetres::taper;
using fenetres::visible;

// A door the reading thread waits at until the test opens it.
struct Porte {
    // m guards both ouverte and entrees, which the test's thread and the reading or saving thread
    // share.
    std::mutex m;
    std::condition_variable cv;
    bool ouverte = true;
    // Keeps adding up over openings and closings; only remettre takes it back to 0, so a second
    // read in the same test arrives as number 2.
    int entrees = 0;  // reads that reached the door

    void fermer()
    {
        // Shutting holds those who come later; a thread already past the door isn't called back.
        // So a test shuts it before it asks for the read or the save.
        std::lock_guard<std::mutex> l(m);
        ouverte = false;
    }
    void ouvrir()
    {
        {
            // The lock ends with this block, before the notify, so a woken thread doesn't run
            // straight into a mutex still held.
            std::lock_guard<std::mutex> l(m);
            ouverte = true;
        }
        cv.notify_all();
    }
    void passer()
    {
        std::unique_lock<std::mutex> l(m);
        // Counted before the wait, so arrivees() tells the test that a thread has got this far
        // while the door still holds it.
        ++entrees;
        cv.wait(l, [this] { return ouverte; });
    }
    // Open again, with nobody counted.
    void remettre()
    {
        {
            std::lock_guard<std::mutex> l(m);
            ouverte = true;
            entrees = 0;
        }
        cv.notify_all();
    }
    int arrivees()
    {
        std::lock_guard<std::mutex> l(m);
        return entrees;
    }
};

// A document whose contents are its file's text.
// Saves being written now, and the most at once (the save thread's side).
struct Ecritures {
    // Both start at 0; enCours goes up and down with each save while auPlus only rises, so a value
    // of 1 at the end shows that no two overlapped.
    std::atomic_int enCours{0};
    std::atomic_int auPlus{0};
};

class DocumentEssai : public Document {
public:
    // The doors and counters belong to the delegate and are held by reference, so the delegate
    // must outlive each document it makes.
    DocumentEssai(Porte &porte, Porte &porteEcriture, Ecritures &ecritures)
        : m_porte(porte), m_porteEcriture(porteEcriture), m_ecritures(ecritures)
    {
    }

    QString contenu;
    bool echecEcriture = false;
    bool lu = false;

    void makeUntitled() override { contenu = QStringLiteral("nouveau"); }
    void read(const QString &path, const ContentType &, const std::atomic_bool &cancelled) override
    {
        // The door comes before the look at cancelled, so a cancel given while the thread waits is
        // seen as soon as it passes: the file isn't opened and lu stays false.
        m_porte.passer();
        if (cancelled)
            return;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DocumentError(QStringLiteral("Lecture impossible."));
        const QByteArray octets = f.readAll();
        // The file's first bytes choose the failure: ILLISIBLE throws a DocumentError whose own
        // text reaches the alert, PANNE a plain runtime_error, for which the alert falls back on
        // its general wording.
        if (octets.startsWith("ILLISIBLE"))
            throw DocumentError(QStringLiteral("Ce contenu est illisible."));
        if (octets.startsWith("PANNE"))
            throw std::runtime_error("panne");
        contenu = QString::fromUtf8(octets);
        lu = true;
    }
    QByteArray dataForSaving() override
    {
        if (echecEcriture)
            throw DocumentError(QStringLiteral("Une image n’a pas pu être enregistrée."));
        return contenu.toUtf8();
    }
    // The text as it is now; the save thread waits at the writing door before it gives it.
    SaveData snapshotForSaving() override
    {
        // The base snapshot is taken in the capture, at the moment of the call, so later edits
        // can't reach it; the body runs when the save is written. The lambda keeps pointers to the
        // door and the counters, which belong to the delegate, and none of its own to the
        // document.
        return [octets = Document::snapshotForSaving(), porte = &m_porteEcriture, e = &m_ecritures] {
            // Raised before the door and lowered after it, so a save held there still counts: were
            // a second one let in meanwhile, n would be 2 and auPlus would keep it.
            const int n = ++e->enCours;
            e->auPlus = std::max(e->auPlus.load(), n);
            porte->passer();
            --e->enCours;
            return octets();
        };
    }
    QWidget *makeWindow() override
    {
        auto *w = new QWidget;
        w->resize(320, 240);
        return w;
    }

private:
    Porte &m_porte;
    Porte &m_porteEcriture;
    Ecritures &m_ecritures;
};

class DelegueEssai : public DocumentController::Delegate {
public:
    Porte porte;          // reads wait there
    Porte porteEcriture;  // saves wait there, on the save thread
    Ecritures ecritures;

    QList<ContentType> readableTypes() const override
    {
        // The order shows in openFilters, which lists docx, odt and txt this way. The closing flag
        // is true for odt alone, the type whose opening shows the conversion notice. Only docx is
        // also the writable type, so a document read from odt has to take a new name when saved.
        return {docx(),
                {QStringLiteral("org.oasis-open.opendocument.text"), QStringLiteral("Document OpenDocument"),
                 {QStringLiteral("odt")}, QStringLiteral("application/vnd.oasis.opendocument.text"), true},
                {QStringLiteral("public.plain-text"), QStringLiteral("Texte"), {QStringLiteral("txt")},
                 QStringLiteral("text/plain"), false}};
    }
    ContentType writableType() const override { return docx(); }
    std::unique_ptr<Document> makeDocument() override
    {
        return std::make_unique<DocumentEssai>(porte, porteEcriture, ecritures);
    }

    static ContentType docx()
    {
        return {QStringLiteral("org.openxmlformats.wordprocessingml.document"), QStringLiteral("Document Word"),
                {QStringLiteral("docx")},
                QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), false};
    }
};

DocumentEssai *essai(Document *d)
{
    // Valid without a check because DelegueEssai makes nothing but DocumentEssai objects.
    return static_cast<DocumentEssai *>(d);
}

// Sets the text and registers its inverse, as an edit does.
void changer(DocumentEssai *e, const QString &texte)
{
    const QString avant = e->contenu;
    e->contenu = texte;
    // Undo calls changer again with the old text, which registers the opposite step in turn, and
    // that gives redo. After un then deux, undo puts un back and records deux.
    e->undoManager()->registerUndo(e, [e, avant] { changer(e, avant); });
}

// One change done on the document the way an edit does it: an undo group.
void modifier(Document *d, const QString &texte)
{
    // Left open, the undo group would take in the next change too, and one undo would then take
    // back both.
    changer(essai(d), texte);
    // The event's group closes at the next turn of the event loop.
    ASSERT_TRUE(attendre([d] { return d->undoManager()->groupingLevel() == 0; }));
}

struct ControleurDocuments : ::testing::Test {
    // Members are destroyed in reverse order, so the controller goes first, while the delegate,
    // the settings and the folder it uses still exist.
    QTemporaryDir dossier;
    UserDefaults defaults{dossier.filePath(QStringLiteral("defaults.json"))};
    DelegueEssai delegue;
    DocumentController controleur{delegue, defaults};

    QString chemin(const QString &nom) const { return dossier.filePath(nom); }

    // Writes through the controller and waits for the outcome.
    bool ecrire(Document *d, const QString &cible)
    {
        // Empty until the callback runs, which tells a refused or failed write from one still
        // under way. The result is false for a failure and for a wait that runs out alike.
        std::optional<bool> fait;
        controleur.writeDocument(d, cible, [&](bool ok) { fait = ok; });
        return attendre([&] { return fait.has_value(); }) && *fait;
    }
    bool enregistrer(Document *d)
    {
        std::optional<bool> fait;
        controleur.saveDocument(d, [&](bool ok) { fait = ok; });
        return attendre([&] { return fait.has_value(); }) && *fait;
    }

    Document *ouvrir(const QString &nom, const QByteArray &octets)
    {
        testsupport::writeFile(chemin(nom), octets);
        // An already open file adds no document, so this helper would wait in vain and give null:
        // a test that opens the same name twice must close the first one before.
        const int avant = controleur.documents().size();
        controleur.openDocument(chemin(nom));
        if (!attendre([&] { return controleur.documents().size() > avant; }))
            return nullptr;
        return controleur.documents().last();
    }

    void TearDown() override
    {
        // A test stopped by an ASSERT may leave a thread held at a door. Both are opened here,
        // while doors and controller still exist, before the boxes are closed.
        delegue.porte.ouvrir();
        delegue.porteEcriture.ouvrir();
        fermerBoites();
    }
};

// The same, for the saves written on the save thread.
struct SaveWorker : ControleurDocuments {};

} // namespace

TEST_F(ControleurDocuments, NewDocumentsAreNumberedAndTheTitleShowsTheEditedMark)
{
    Document *a = controleur.newDocument();
    Document *b = controleur.newDocument();
    EXPECT_EQ(a->displayName(), QStringLiteral("Sans titre"));
    EXPECT_EQ(b->displayName(), QStringLiteral("Sans titre 2"));
    EXPECT_EQ(essai(a)->contenu, QStringLiteral("nouveau"));
    ASSERT_NE(a->window(), nullptr);
    EXPECT_TRUE(a->window()->isVisible());
    // [*] is Qt's placeholder for the modified mark: the title text stays the same and
    // isWindowModified decides whether the mark shows.
    EXPECT_EQ(a->window()->windowTitle(), QStringLiteral("Sans titre[*]"));
    EXPECT_FALSE(a->window()->isWindowModified());

    // Two changes are made, so the first undo leaves one still standing and the document edited;
    // the second brings it back to its start, and a redo marks it again.
    modifier(a, QStringLiteral("un"));
    EXPECT_TRUE(a->isEdited());
    EXPECT_TRUE(a->window()->isWindowModified());
    modifier(a, QStringLiteral("deux"));
    a->undoManager()->undo();
    EXPECT_TRUE(a->isEdited());
    a->undoManager()->undo();
    EXPECT_FALSE(a->isEdited()) << "undone back to where it started";
    EXPECT_FALSE(a->window()->isWindowModified());
    a->undoManager()->redo();
    EXPECT_TRUE(a->isEdited());

    // A change no undo takes back keeps the document edited until it is saved.
    a->undoManager()->undo();
    // Unlike the counted changes, this one stays when undo returns to the start: trois is added
    // and undone, and the mark remains until cleared.
    a->updateChangeCount(Document::Change::doneWithoutUndo);
    modifier(a, QStringLiteral("trois"));
    a->undoManager()->undo();
    EXPECT_TRUE(a->isEdited());
    a->updateChangeCount(Document::Change::cleared);
    EXPECT_FALSE(a->isEdited());

    // A closed untitled document frees its number.
    controleur.closeDocument(b);
    EXPECT_EQ(controleur.newDocument()->displayName(), QStringLiteral("Sans titre 2"));
}

TEST_F(ControleurDocuments, OpeningReadsOnAnotherThreadThenShowsTheWindowOnce)
{
    QSignalSpy ajoutes(&controleur, &DocumentController::documentAdded);
    Document *d = ouvrir(QStringLiteral("lettre.docx"), "Chère Élise");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(essai(d)->lu);
    EXPECT_EQ(essai(d)->contenu, QStringLiteral("Chère Élise"));
    EXPECT_EQ(d->fileType().identifier, DelegueEssai::docx().identifier);
    EXPECT_EQ(d->displayName(), QStringLiteral("lettre.docx"));
    EXPECT_EQ(d->window()->windowTitle(), QStringLiteral("lettre.docx[*]"));
    EXPECT_EQ(controleur.recentDocuments().value(0), chemin(QStringLiteral("lettre.docx")));

    // Already open: its window comes forward, nothing is read again.
    controleur.openDocument(dossier.path() + QStringLiteral("/./lettre.docx"));
    // The ./ in the path just opened makes a different string for the same file, so the match
    // can't rest on the bare text of the path. Checked before the event loop turns, so a read
    // begun by mistake couldn't have ended unseen.
    EXPECT_TRUE(controleur.readsInProgress().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(controleur.documents().size(), 1);
    EXPECT_EQ(ajoutes.size(), 1);
    EXPECT_EQ(controleur.documentForFile(chemin(QStringLiteral("lettre.docx"))), d);
}

TEST_F(ControleurDocuments, ATextFileWithAnotherExtensionOpensAsPlainText)
{
    // With no extension to go by, the type has to come from what the file holds.
    testsupport::writeFile(chemin(QStringLiteral("LISEZMOI")), "Quelques lignes\nde texte.\n");
    const auto type = controleur.typeForFile(chemin(QStringLiteral("LISEZMOI")));
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(type->mimeType, QStringLiteral("text/plain"));
    // This file doesn't exist: the extension alone decides, whatever its case.
    EXPECT_EQ(controleur.typeForFile(chemin(QStringLiteral("A.DOCX")))->identifier, DelegueEssai::docx().identifier);
    const QStringList filtres = controleur.openFilters();
    EXPECT_EQ(filtres.value(0), QStringLiteral("Tous les documents lisibles (*.docx *.odt *.txt)"));
    EXPECT_EQ(filtres.value(1), QStringLiteral("Document Word (*.docx)"));
}

TEST_F(ControleurDocuments, FilesThatCannotBeOpenedShowTheFrenchAlertAndOpenNothing)
{
    QDir(dossier.path()).mkdir(QStringLiteral("un dossier.docx"));
    // The length is given because the bytes include zeros, at which a plain C string would end; 16
    // counts them all.
    testsupport::writeFile(chemin(QStringLiteral("image.xyz")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    testsupport::writeFile(chemin(QStringLiteral("abime.docx")), "ILLISIBLE");
    testsupport::writeFile(chemin(QStringLiteral("panne.docx")), "PANNE");
    // The rows fail at different stages: the first three before the document is asked to read, the
    // last two inside DocumentEssai::read. Had an absent file got that far, the reason would be
    // "Lecture impossible." instead.
    struct Cas {
        const char *nom;
        const char *raison;
    } cas[] = {
        {"absent.docx", "Le fichier est introuvable."},
        {"un dossier.docx", "Ce n’est pas un fichier."},
        {"image.xyz", "Velmora ne sait pas lire ce type de fichier."},
        {"abime.docx", "Ce contenu est illisible."},
        {"panne.docx", "Le fichier est endommagé ou illisible."},
    };
    QSignalSpy echecs(&controleur, &DocumentController::openFailed);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString nom = QString::fromUtf8(c.nom);
        echecs.clear();
        controleur.openDocument(chemin(nom));
        QMessageBox *boite = nullptr;
        ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
        EXPECT_EQ(boite->text(), QStringLiteral("Le document « %1 » n’a pas pu être ouvert.").arg(nom));
        EXPECT_EQ(boite->informativeText(), QString::fromUtf8(c.raison));
        ASSERT_EQ(echecs.size(), 1);
        EXPECT_EQ(echecs[0][1].toString(), QString::fromUtf8(c.raison));
        // Has to be answered before the next row, where the search for a visible box would
        // otherwise find this one.
        repondre(QStringLiteral("OK"));
        EXPECT_TRUE(controleur.documents().isEmpty());
        EXPECT_TRUE(controleur.recentDocuments().isEmpty());
    }
}

TEST_F(ControleurDocuments, AConversionShowsItsNoticeAtOnceAndCanBeCancelled)
{
    testsupport::writeFile(chemin(QStringLiteral("rapport.odt")), "Rapport annuel");
    // Shut before the opening, or the read could end before the notice has been looked at.
    delegue.porte.fermer();
    QSignalSpy avis(&controleur, &DocumentController::readNoticeShown);
    controleur.openDocument(chemin(QStringLiteral("rapport.odt")));
    // No wait comes between, so the notice must show within openDocument itself rather than after
    // a delay.
    EXPECT_EQ(avis.size(), 1);
    QProgressDialog *notice = visible<QProgressDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->labelText(), QStringLiteral("Conversion de « rapport.odt » en cours…"));
    // The main thread goes on while the reading thread waits.
    ASSERT_TRUE(attendre([&] { return delegue.porte.arrivees() == 1; }));
    EXPECT_EQ(controleur.readsInProgress(), QStringList{chemin(QStringLiteral("rapport.odt"))});

    QPushButton *annuler = notice->findChild<QPushButton *>();
    ASSERT_NE(annuler, nullptr);
    EXPECT_EQ(annuler->text(), QStringLiteral("Annuler"));
    // The thread is still at the door here, so the cancel is given before it looks at the flag;
    // the notice goes at once, without waiting for the read to end.
    QTest::mouseClick(annuler, Qt::LeftButton);
    EXPECT_EQ(visible<QProgressDialog>(), nullptr);
    delegue.porte.ouvrir();
    ASSERT_TRUE(attendre([&] { return controleur.readsInProgress().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(controleur.documents().isEmpty());
    EXPECT_EQ(visible<QMessageBox>(), nullptr) << "a cancelled read is no error";

    // Opened again, it opens once the conversion is done.
    delegue.porte.fermer();
    controleur.openDocument(chemin(QStringLiteral("rapport.odt")));
    ASSERT_TRUE(attendre([&] { return delegue.porte.arrivees() == 2; }));
    EXPECT_TRUE(controleur.documents().isEmpty());
    delegue.porte.ouvrir();
    ASSERT_TRUE(attendre([&] { return controleur.documents().size() == 1; }));
    EXPECT_EQ(essai(controleur.documents()[0])->contenu, QStringLiteral("Rapport annuel"));
    EXPECT_EQ(visible<QProgressDialog>(), nullptr);
}

TEST_F(ControleurDocuments, AForeignFileIsSavedUnderANewDocxNameTypedInTheSavePanel)
{
    Document *d = ouvrir(QStringLiteral("rapport.odt"), "Rapport");
    ASSERT_NE(d, nullptr);
    modifier(d, QStringLiteral("Rapport révisé"));
    QSignalSpy enregistres(&controleur, &DocumentController::documentSaved);
    bool fini = false, reussi = false;
    controleur.saveDocument(d, [&](bool ok) { fini = true, reussi = ok; });

    QFileDialog *panneau = nullptr;
    ASSERT_TRUE(attendre([&] { return (panneau = visible<QFileDialog>()) != nullptr; }));
    EXPECT_EQ(panneau->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panneau->windowModality(), Qt::WindowModal);
    // The odt ending is exchanged for the writable one in the suggestion, whereas a name given by
    // the caller keeps its own ending and gets .docx after it, as at the end of this test.
    EXPECT_EQ(QFileInfo(panneau->selectedFiles().value(0)).fileName(), QStringLiteral("rapport.docx"));
    EXPECT_EQ(panneau->nameFilters(), QStringList{QStringLiteral("Document Word (*.docx)")});
    auto *nom = panneau->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nom, nullptr);
    // Selects the whole suggestion so that the typed name replaces it. No extension is typed:
    // révisé has to come out as révisé.docx.
    QTest::keyClick(nom, Qt::Key_A, Qt::ControlModifier);
    taper(nom, QStringLiteral("révisé"));
    QTest::keyClick(nom, Qt::Key_Return);
    ASSERT_TRUE(attendre([&] { return fini; }));
    EXPECT_TRUE(reussi);

    const QString cible = chemin(QStringLiteral("révisé.docx"));
    EXPECT_EQ(testsupport::readFile(cible), QByteArray("Rapport révisé"));
    EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("rapport.odt"))), QByteArray("Rapport")) << "the original stays as it was";
    EXPECT_EQ(d->filePath(), cible);
    EXPECT_EQ(d->fileType().identifier, DelegueEssai::docx().identifier);
    EXPECT_FALSE(d->isEdited());
    EXPECT_EQ(d->window()->windowTitle(), QStringLiteral("révisé.docx[*]"));
    EXPECT_EQ(controleur.recentDocuments().value(0), cible);
    EXPECT_EQ(enregistres.size(), 1);

    // From now on a save writes that file without asking.
    modifier(d, QStringLiteral("Troisième version"));
    EXPECT_TRUE(enregistrer(d));
    EXPECT_EQ(visible<QFileDialog>(), nullptr);
    EXPECT_EQ(testsupport::readFile(cible), QByteArray("Troisième version"));

    // A name with another extension gets the writable one after it.
    EXPECT_TRUE(ecrire(d, chemin(QStringLiteral("copie.odt"))));
    EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("copie.odt.docx"))), QByteArray("Troisième version"));
    EXPECT_FALSE(QFileInfo::exists(chemin(QStringLiteral("copie.odt"))));
}

TEST_F(ControleurDocuments, AFailedSaveShowsTheAlertAndLeavesThePreviousFile)
{
    Document *d = ouvrir(QStringLiteral("lettre.docx"), "version 1");
    ASSERT_NE(d, nullptr);
    modifier(d, QStringLiteral("version 2"));
    // A path through a plain file can't be created whatever rights the test runs with, so the
    // second row fails for an administrator too.
    testsupport::writeFile(chemin(QStringLiteral("fichier")), "un fichier, pas un dossier");

    struct Cas {
        const char *nom;
        QString cible;
        bool echecEcriture;
        const char *raison;
    } cas[] = {
        {"writer fails", chemin(QStringLiteral("lettre.docx")), true, "Une image n’a pas pu être enregistrée."},
        {"folder is a file", chemin(QStringLiteral("fichier/lettre.docx")), false,
         "Le fichier ne peut pas être créé à cet endroit : vérifiez le dossier et vos droits d’écriture."},
    };
    QSignalSpy echecs(&controleur, &DocumentController::saveFailed);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        echecs.clear();
        // Set on each row, so the second one fails on its folder and not on the first row's
        // writer.
        essai(d)->echecEcriture = c.echecEcriture;
        EXPECT_FALSE(ecrire(d, c.cible));
        QMessageBox *boite = nullptr;
        ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
        EXPECT_EQ(boite->text(), QStringLiteral("Le document « lettre.docx » n’a pas pu être enregistré."));
        EXPECT_EQ(boite->informativeText(), QString::fromUtf8(c.raison));
        EXPECT_EQ(echecs.size(), 1);
        repondre(QStringLiteral("OK"));
        // Holds for the second row too, where the target was another path: a failed write changes
        // neither the document's path nor its edited mark.
        EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("lettre.docx"))), QByteArray("version 1"));
        EXPECT_TRUE(d->isEdited());
        EXPECT_EQ(d->filePath(), chemin(QStringLiteral("lettre.docx")));
    }
    // The pattern ends in a star to match a temporary name built on the target's, as QSaveFile
    // makes them.
    EXPECT_EQ(QDir(dossier.path()).entryList({QStringLiteral("*.docx*")}, QDir::Files).size(), 1)
        << "no temporary file left beside it";
}

TEST_F(ControleurDocuments, ASaveOverAFileWrittenElsewhereSinceItWasReadAsksFirst)
{
    const QString lettre = chemin(QStringLiteral("lettre.docx"));
    struct Cas {
        const char *nom;
        // Each way leaves a different trace: another file under the name, another length, or, with
        // VERSION 1 as long as version 1 at 9 bytes, just a later time.
        std::function<void()> ecrireAilleurs;
    } cas[] = {
        {"replaced whole by another file",
         [&] {
             // Written beside and renamed, so the name now leads to a different file, as with
             // programs that save by replacement.
             testsupport::writeFile(lettre + QStringLiteral(".autre"), "leur version");
             QFile::remove(lettre);
             QFile::rename(lettre + QStringLiteral(".autre"), lettre);
         }},
        {"written again in place", [&] { testsupport::writeFile(lettre, "leur version, plus longue"); }},
        {"same size, written later", [&] { ASSERT_TRUE(testsupport::overwriteLater(lettre, "VERSION 1", 2)); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Document *d = ouvrir(QStringLiteral("lettre.docx"), "version 1");
        ASSERT_NE(d, nullptr);
        modifier(d, QStringLiteral("ma version"));
        c.ecrireAilleurs();
        const QByteArray leur = testsupport::readFile(lettre);

        // Cancelled: nothing is written, the document keeps its changes.
        std::optional<bool> fait;
        controleur.saveDocument(d, [&](bool ok) { fait = ok; });
        QMessageBox *question = fenetres::boite();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->windowTitle(), QStringLiteral("Fichier modifié"));
        EXPECT_EQ(question->text(), QStringLiteral("Le fichier « lettre.docx » a été modifié par ailleurs depuis que "
                                                   "vous l’avez ouvert ou enregistré."));
        EXPECT_EQ(question->informativeText(), QStringLiteral("Si vous le remplacez par votre version, les modifications "
                                                              "faites par ailleurs seront perdues."));
        EXPECT_EQ(question->windowModality(), Qt::WindowModal);
        ASSERT_NE(question->defaultButton(), nullptr);
        EXPECT_EQ(question->defaultButton()->text(), QStringLiteral("Annuler")) << "nothing lost by a key pressed unread";
        EXPECT_EQ(testsupport::readFile(lettre), leur) << "nothing written before the answer";
        repondre(QStringLiteral("Annuler"));
        ASSERT_TRUE(attendre([&] { return fait.has_value(); }));
        EXPECT_FALSE(*fait);
        EXPECT_EQ(testsupport::readFile(lettre), leur);
        EXPECT_TRUE(d->isEdited());

        // Asked again at the next save; replaced on the user's word.
        fait.reset();
        controleur.saveDocument(d, [&](bool ok) { fait = ok; });
        repondre(QStringLiteral("Remplacer"));
        ASSERT_TRUE(attendre([&] { return fait.has_value(); }));
        EXPECT_TRUE(*fait);
        EXPECT_EQ(testsupport::readFile(lettre), QByteArray("ma version"));
        EXPECT_FALSE(d->isEdited());

        // What this document wrote itself is no change by someone else.
        modifier(d, QStringLiteral("encore"));
        // Without the reset the wait below would end at once on the earlier answer.
        fait.reset();
        controleur.saveDocument(d, [&](bool ok) { fait = ok; });
        ASSERT_TRUE(attendre([&] { return fait.has_value(); }));
        EXPECT_TRUE(*fait);
        // The replacing save must have renewed what the document knows of its file, or its own
        // write would pass for someone else's.
        EXPECT_EQ(visible<QMessageBox>(), nullptr);
        EXPECT_EQ(testsupport::readFile(lettre), QByteArray("encore"));
        // Closed, and seen to be gone, before the next row: an open lettre.docx would only come
        // forward and ouvrir would find no new document.
        controleur.closeDocument(d);
        ASSERT_TRUE(attendre([&] { return controleur.documents().isEmpty(); }));
    }
}

TEST_F(ControleurDocuments, ClosingOverAChangedFileAsksBeforeReplacingItAndAFileGoneIsWrittenAgain)
{
    const QString note = chemin(QStringLiteral("note.docx"));
    Document *d = ouvrir(QStringLiteral("note.docx"), "avant");
    ASSERT_NE(d, nullptr);
    modifier(d, QStringLiteral("après"));
    // Makes two questions follow one another: the unsaved changes first, then the file changed
    // elsewhere.
    testsupport::writeFile(note, "écrit par un autre programme");

    // "Enregistrer" on closing, then "Enregistrer sous…" on the second question: a panel whose
    // cancelling keeps the window open and the other program's file as it is.
    bool fini = false, ferme = true;
    controleur.closeDocument(d, [&](bool ok) { fini = true, ferme = ok; });
    repondre(QStringLiteral("Enregistrer"));
    QMessageBox *question = nullptr;
    // The title is part of the condition because the first question may still be showing when the
    // wait begins.
    ASSERT_TRUE(attendre([&] {
        question = visible<QMessageBox>();
        return question && question->windowTitle() == QStringLiteral("Fichier modifié");
    }));
    fenetres::cliquer(question, QStringLiteral("Enregistrer sous…"));
    QFileDialog *panneau = nullptr;
    ASSERT_TRUE(attendre([&] { return (panneau = visible<QFileDialog>()) != nullptr; }));
    panneau->reject();
    ASSERT_TRUE(attendre([&] { return fini; }));
    EXPECT_FALSE(ferme);
    EXPECT_EQ(controleur.documents().size(), 1);
    EXPECT_EQ(testsupport::readFile(note), QByteArray("écrit par un autre programme"));

    // A file removed meanwhile holds nobody's work: the save writes it again without asking.
    QFile::remove(note);
    ASSERT_TRUE(enregistrer(d));
    EXPECT_EQ(visible<QMessageBox>(), nullptr);
    EXPECT_EQ(testsupport::readFile(note), QByteArray("après"));
}

TEST_F(ControleurDocuments, ClosingAnEditedWindowAsksFirst)
{
    struct Cas {
        const char *reponse;
        bool ferme;
        QByteArray fichier;  // the file afterwards
    } cas[] = {
        {"Annuler", false, "avant"},
        {"Ne pas enregistrer", true, "avant"},
        {"Enregistrer", true, "après"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.reponse);
        Document *d = ouvrir(QStringLiteral("note.docx"), "avant");
        ASSERT_NE(d, nullptr);
        modifier(d, QStringLiteral("après"));
        QSignalSpy retires(&controleur, &DocumentController::documentRemoved);
        // close() reports false since the window refuses the close event for now; the answer
        // decides later whether it goes.
        EXPECT_FALSE(d->window()->close()) << "the window waits for the answer";
        QMessageBox *boite = nullptr;
        ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
        EXPECT_EQ(boite->text(),
                  QStringLiteral("Voulez-vous enregistrer les modifications apportées au document « note.docx » ?"));
        EXPECT_EQ(boite->windowModality(), Qt::WindowModal);
        repondre(QString::fromUtf8(c.reponse));
        // A save is written on another thread, so the removal may come after the answer; for
        // Annuler there's nothing to wait for and the count must stay at 0.
        if (c.ferme)  // once written, for a save
            ASSERT_TRUE(attendre([&] { return retires.size() == 1; }));
        EXPECT_EQ(retires.size(), c.ferme ? 1 : 0);
        EXPECT_EQ(controleur.documents().size(), c.ferme ? 0 : 1);
        EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("note.docx"))), c.fichier);
        if (!c.ferme) {
            EXPECT_TRUE(d->window()->isVisible());
            // Clears the mark without saving, which leaves avant in the file and lets the same
            // window show the close without a question.
            d->updateChangeCount(Document::Change::cleared);
            d->window()->close();
            EXPECT_EQ(visible<QMessageBox>(), nullptr) << "a clean document closes without asking";
            EXPECT_TRUE(controleur.documents().isEmpty());
            QCoreApplication::processEvents();
        }
    }

    // An untitled document whose save panel is cancelled stays open.
    Document *d = controleur.newDocument();
    modifier(d, QStringLiteral("brouillon"));
    bool fini = false, ferme = true;
    controleur.closeDocument(d, [&](bool ok) { fini = true, ferme = ok; });
    repondre(QStringLiteral("Enregistrer"));
    QFileDialog *panneau = nullptr;
    ASSERT_TRUE(attendre([&] { return (panneau = visible<QFileDialog>()) != nullptr; }));
    EXPECT_EQ(QFileInfo(panneau->selectedFiles().value(0)).fileName(), QStringLiteral("Sans titre.docx"));
    // An untitled document has no path to fall back on: with no name given, nothing can be written
    // and the close is called off.
    panneau->reject();
    ASSERT_TRUE(attendre([&] { return fini; }));
    EXPECT_FALSE(ferme);
    EXPECT_EQ(controleur.documents().size(), 1);
}

TEST_F(ControleurDocuments, QuittingReviewsEachEditedDocumentAndCanBeCancelled)
{
    // propre is never changed, so no question names it; it still holds the plain Sans titre, which
    // makes a number 2 and b number 3.
    Document *propre = controleur.newDocument();
    Document *a = controleur.newDocument();
    Document *b = controleur.newDocument();
    modifier(a, QStringLiteral("a"));
    modifier(b, QStringLiteral("b"));
    QSignalSpy quitter(&controleur, &DocumentController::quitApproved);

    bool fini = false, approuve = true;
    controleur.requestQuit([&](bool ok) { fini = true, approuve = ok; });
    QMessageBox *boite = nullptr;
    ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
    EXPECT_TRUE(boite->text().contains(QStringLiteral("« Sans titre 2 »")));
    repondre(QStringLiteral("Ne pas enregistrer"));
    ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
    EXPECT_TRUE(boite->text().contains(QStringLiteral("« Sans titre 3 »")));
    repondre(QStringLiteral("Annuler"));
    // Not waited for: the answer itself ends the review, so the callback has run by the time
    // repondre returns.
    ASSERT_TRUE(fini);
    EXPECT_FALSE(approuve);
    EXPECT_EQ(quitter.size(), 0);
    // a stays open although its save was declined, since documents close only once the whole
    // review is approved and Annuler came at b.
    EXPECT_EQ(controleur.documents(), (QList<Document *>{propre, a, b}));

    // Asked again: only b is left to review.
    fini = false;
    controleur.requestQuit([&](bool ok) { fini = true, approuve = ok; });
    // The decision on a holds over the cancelled quit, so the first question names b. No document
    // was closed before, so b is still number 3.
    ASSERT_TRUE(attendre([&] { return (boite = visible<QMessageBox>()) != nullptr; }));
    EXPECT_TRUE(boite->text().contains(QStringLiteral("« Sans titre 3 »")));
    repondre(QStringLiteral("Ne pas enregistrer"));
    ASSERT_TRUE(fini);
    EXPECT_TRUE(approuve);
    EXPECT_EQ(quitter.size(), 1);
    EXPECT_TRUE(controleur.documents().isEmpty());
}

TEST_F(ControleurDocuments, RecentDocumentsAreMostRecentFirstWithoutRepeatsAndSurviveARestart)
{
    // The figures below hold for a limit of 10: d0 to d12 are noted and d12 to d3 kept. Noting d5
    // again moves it to the head, giving d5, d12 to d6, d4, d3, still ten with nothing dropped.
    for (int i = 0; i < DocumentController::MaxRecentDocuments + 3; ++i)
        controleur.noteRecentDocument(chemin(QStringLiteral("d%1.docx").arg(i)));
    controleur.noteRecentDocument(chemin(QStringLiteral("d5.docx")));
    QStringList l = controleur.recentDocuments();
    ASSERT_EQ(l.size(), DocumentController::MaxRecentDocuments);
    EXPECT_EQ(l.value(0), chemin(QStringLiteral("d5.docx")));
    EXPECT_EQ(l.value(1), chemin(QStringLiteral("d12.docx")));
    EXPECT_EQ(l.count(chemin(QStringLiteral("d5.docx"))), 1);

    // A second controller on the same settings plays the restart: it was told of no file, so its
    // list can come from the stored value alone.
    DelegueEssai autre;
    DocumentController apres(autre, defaults);
    EXPECT_EQ(apres.recentDocuments(), l);

    // A stored value of another kind is left out.
    defaults.setObject(DocumentController::RecentDocumentsKey,
                       QVariantList{42, QStringLiteral("/a.docx"), true, QStringLiteral("/a.docx")});
    // The value was put into the settings without the controller, so this call must read them
    // again. 42 and true aren't strings and are dropped; the repeated path is shown once.
    EXPECT_EQ(controleur.recentDocuments(), QStringList{QStringLiteral("/a.docx")});
    controleur.clearRecentDocuments();
    EXPECT_TRUE(controleur.recentDocuments().isEmpty());
}

TEST_F(ControleurDocuments, AHugeStoredRecentListIsReadOnlyAsFarAsItShowsAndCutAtTheNextNote)
{
    // 100,000 entries, all different but for repeats at the head, as a settings file may hold.
    QVariantList enorme;
    // Entries 0 to 5 are halved to d0, d0, d1, d1, d2, d2; from 6 on the number is i itself, so d3
    // to d5 never occur.
    for (int i = 0; i < 100000; ++i)
        enorme << QStringLiteral("/documents/d%1.docx").arg(i / (i < 6 ? 2 : 1));
    defaults.setObject(DocumentController::RecentDocumentsKey, enorme);
    DocumentController demarrage(delegue, defaults);  // a start on that file
    QStringList attendus;
    // Ten different names are reached at entry 12, after 13 of the 100,000; the three repeats take
    // no place in the list.
    for (const int i : {0, 1, 2, 6, 7, 8, 9, 10, 11, 12})
        attendus << QStringLiteral("/documents/d%1.docx").arg(i);
    EXPECT_EQ(demarrage.recentDocuments(), attendus);

    demarrage.noteRecentDocument(chemin(QStringLiteral("nouveau.docx")));
    // The settings themselves are measured here and not the shown list: one more note replaces the
    // huge value with one of the maximum length.
    EXPECT_EQ(defaults.object(DocumentController::RecentDocumentsKey).toList().size(),
              DocumentController::MaxRecentDocuments)
        << "the file keeps the list it shows";
}

// ---- saving on the save thread -------------------------------------------------------------------

TEST_F(SaveWorker, TheDocumentIsEditedWhileItsSnapshotIsWrittenAndStaysMarked)
{
    Document *d = ouvrir(QStringLiteral("lettre.docx"), "version 1");
    ASSERT_NE(d, nullptr);
    modifier(d, QStringLiteral("version 2"));
    QSignalSpy enregistres(&controleur, &DocumentController::documentSaved);

    delegue.porteEcriture.fermer();
    std::optional<bool> fait;
    controleur.saveDocument(d, [&](bool ok) { fait = ok; });
    ASSERT_TRUE(attendre([&] { return delegue.porteEcriture.arrivees() == 1; })) << "written on the save thread";
    EXPECT_TRUE(controleur.isSaving(d));
    EXPECT_TRUE(d->isEdited());

    // The user goes on meanwhile.
    modifier(d, QStringLiteral("version 3"));
    delegue.porteEcriture.ouvrir();
    ASSERT_TRUE(attendre([&] { return fait.has_value(); }));
    EXPECT_TRUE(*fait);
    EXPECT_FALSE(controleur.isSaving());
    EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("lettre.docx"))), QByteArray("version 2"))
        << "what the document was when the save began";
    EXPECT_TRUE(d->isEdited()) << "changed since";
    EXPECT_TRUE(d->window()->isWindowModified());
    EXPECT_EQ(enregistres.size(), 1);
    // Undoing back to what was written does not make it look saved: it stays edited until saved.
    d->undoManager()->undo();
    // The text is version 2 again and equals the file, yet the mark doesn't go by comparing
    // contents; here it takes the next save, with no change since, to clear it.
    EXPECT_TRUE(d->isEdited());

    ASSERT_TRUE(enregistrer(d));
    EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("lettre.docx"))), QByteArray("version 2"));
    EXPECT_FALSE(d->isEdited());
    EXPECT_FALSE(d->window()->isWindowModified());
}

TEST_F(SaveWorker, SavesRunOneAfterTheOtherInTheOrderAsked)
{
    Document *d = ouvrir(QStringLiteral("lettre.docx"), "A");
    ASSERT_NE(d, nullptr);
    // Held at the door, the first save can't end before the other two have been asked for, so they
    // really have to queue.
    delegue.porteEcriture.fermer();
    QList<int> finis;
    const QString fichier = chemin(QStringLiteral("lettre.docx"));
    for (int i = 1; i <= 3; ++i) {
        modifier(d, QStringLiteral("version %1").arg(i));
        // i is copied because the callback runs after its turn of the loop is over; finis outlives
        // the wait and is taken by reference. A failed save adds nothing, so fewer than three
        // entries would show it.
        controleur.writeDocument(d, fichier, [&finis, i](bool ok) {
            if (ok)
                finis << i;
        });
    }
    ASSERT_TRUE(attendre([&] { return delegue.porteEcriture.arrivees() == 1; }));
    delegue.porteEcriture.ouvrir();
    ASSERT_TRUE(attendre([&] { return finis.size() == 3; }));
    EXPECT_EQ(finis, (QList<int>{1, 2, 3}));
    // A save held at the door counts as running, so a second one started beside it would have left
    // 2 here.
    EXPECT_EQ(delegue.ecritures.auPlus.load(), 1) << "never two at once";
    EXPECT_EQ(testsupport::readFile(fichier), QByteArray("version 3"));
    EXPECT_FALSE(d->isEdited()) << "the last save wrote what is shown";
}

TEST_F(SaveWorker, ASaveAskedWhileAnotherIsWrittenFollowsItWithoutAsking)
{
    const QString fichier = chemin(QStringLiteral("lettre.docx"));
    Document *d = ouvrir(QStringLiteral("lettre.docx"), "A");
    ASSERT_NE(d, nullptr);
    delegue.porteEcriture.fermer();
    QList<int> finis;
    modifier(d, QStringLiteral("version 1"));
    // The sign carries the outcome: 1 or 2 for a save that succeeded, the negative for one that
    // failed, so one list checks both order and success.
    controleur.saveDocument(d, [&](bool ok) { finis << (ok ? 1 : -1); });
    ASSERT_TRUE(attendre([&] { return delegue.porteEcriture.arrivees() == 1; }));
    modifier(d, QStringLiteral("version 2"));
    // By its turn the file on disk is no longer the one that was opened, since the first save has
    // replaced it; the check against changes made elsewhere must allow for that, or a question
    // would stop this save.
    controleur.saveDocument(d, [&](bool ok) { finis << (ok ? 2 : -2); });
    delegue.porteEcriture.ouvrir();
    ASSERT_TRUE(attendre([&] { return finis.size() == 2; }));
    EXPECT_EQ(finis, (QList<int>{1, 2}));
    EXPECT_EQ(visible<QMessageBox>(), nullptr) << "the file the first save wrote is the document's own";
    EXPECT_EQ(testsupport::readFile(fichier), QByteArray("version 2"));
    EXPECT_FALSE(d->isEdited());
}

TEST_F(SaveWorker, ClosingAndQuittingWaitForTheSavesUnderWay)
{
    for (const bool quitter : {false, true}) {
        SCOPED_TRACE(quitter ? "quit" : "close");
        Document *d = ouvrir(QStringLiteral("note.docx"), "avant");
        ASSERT_NE(d, nullptr);
        modifier(d, QStringLiteral("après"));
        delegue.porteEcriture.fermer();
        controleur.saveDocument(d);
        ASSERT_TRUE(attendre([&] { return delegue.porteEcriture.arrivees() > 0; }));
        QSignalSpy approuve(&controleur, &DocumentController::quitApproved);
        if (quitter)
            controleur.requestQuit();
        else
            EXPECT_FALSE(d->window()->close()) << "the window waits for its save";
        QCoreApplication::processEvents();
        EXPECT_EQ(visible<QMessageBox>(), nullptr) << "nothing asked about a document being saved";
        EXPECT_EQ(controleur.documents().size(), 1);
        EXPECT_EQ(approuve.size(), 0);

        delegue.porteEcriture.ouvrir();
        // No further request is made: the finished save alone sets the waiting close or quit going
        // again.
        ASSERT_TRUE(attendre([&] { return controleur.documents().isEmpty(); }));
        EXPECT_EQ(visible<QMessageBox>(), nullptr) << "saved: it closes without asking";
        EXPECT_EQ(approuve.size(), quitter ? 1 : 0);
        EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("note.docx"))), QByteArray("après"));
        // Takes the count back to 0, or the wait for an arrival in the second pass would be met by
        // the first pass's save before its own had started.
        delegue.porteEcriture.remettre();
        QCoreApplication::processEvents();
    }
}

namespace {

// The visible progress window of that name; null when none.
QProgressDialog *avis(const char *nom)
{
    // Found by object name because the save notice and the quit window are both progress dialogs
    // and may show together; taking the first visible one could pick the wrong one.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible() && p->objectName() == QLatin1String(nom))
            return p;
    return nullptr;
}

} // namespace

TEST_F(SaveWorker, ALongSaveShowsItsNoticeAndAQuitWaitsForItInAWindowThatSaysSo)
{
    Document *d = ouvrir(QStringLiteral("note.docx"), "avant");
    ASSERT_NE(d, nullptr);
    modifier(d, QStringLiteral("après"));
    delegue.porteEcriture.fermer();
    std::optional<bool> enregistre;
    controleur.saveDocument(d, [&](bool ok) { enregistre = ok; });
    ASSERT_TRUE(attendre([&] { return delegue.porteEcriture.arrivees() > 0; }));

    // After a moment the document's window says a save is running; the user may go on typing.
    QProgressDialog *enCours = nullptr;
    // Waited for because this notice comes after a delay, unlike the quit window further down,
    // which is looked for with no wait.
    ASSERT_TRUE(attendre([&] { return (enCours = avis("avisEnregistrement")) != nullptr; }));
    EXPECT_EQ(enCours->labelText(), QStringLiteral("Enregistrement de « note.docx »…"));
    EXPECT_EQ(enCours->parentWidget(), d->window());
    EXPECT_EQ(enCours->windowModality(), Qt::NonModal);
    EXPECT_EQ(enCours->findChild<QPushButton *>(), nullptr) << "nothing to press: the save goes on";

    // A quit waits for it, in a window that says so.
    QSignalSpy approuve(&controleur, &DocumentController::quitApproved);
    QSignalSpy attente(&controleur, &DocumentController::quitWaitShown);
    std::optional<bool> quitte;
    controleur.requestQuit([&](bool ok) { quitte = ok; });
    EXPECT_EQ(attente.size(), 1);
    QProgressDialog *fenetre = avis("attenteQuitter");
    ASSERT_NE(fenetre, nullptr) << "shown at once";
    EXPECT_EQ(fenetre->labelText(),
              QStringLiteral("Enregistrement de « note.docx » en cours : Velmora se fermera une fois le document enregistré."));
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("Quitter Velmora"));
    // Asked again meanwhile: the same window comes forward.
    std::optional<bool> encore;
    controleur.requestQuit([&](bool ok) { encore = ok; });
    // The second caller gets false at once, as its request starts no wait of its own; the count
    // below stays at 1 for the same reason.
    EXPECT_EQ(encore, std::optional<bool>(false));
    EXPECT_EQ(attente.size(), 1);
    EXPECT_EQ(avis("attenteQuitter"), fenetre);

    // "Annuler": the app is as it was, the save goes on.
    QPushButton *annuler = fenetre->findChild<QPushButton *>();
    ASSERT_NE(annuler, nullptr);
    EXPECT_EQ(annuler->text(), QStringLiteral("Annuler"));
    QTest::mouseClick(annuler, Qt::LeftButton);
    ASSERT_TRUE(attendre([&] { return quitte.has_value() && !avis("attenteQuitter"); }));
    EXPECT_FALSE(*quitte);
    EXPECT_FALSE(controleur.quitRequested());
    EXPECT_TRUE(controleur.isSaving(d));
    EXPECT_EQ(controleur.documents().size(), 1);

    // Quit again: once the save is written the window goes and the app quits.
    quitte.reset();
    controleur.requestQuit([&](bool ok) { quitte = ok; });
    ASSERT_NE(avis("attenteQuitter"), nullptr);
    delegue.porteEcriture.ouvrir();
    ASSERT_TRUE(attendre([&] { return quitte.has_value(); }));
    EXPECT_TRUE(*quitte);
    EXPECT_EQ(enregistre, std::optional<bool>(true));
    EXPECT_EQ(approuve.size(), 1);
    EXPECT_TRUE(controleur.documents().isEmpty());
    ASSERT_TRUE(attendre([&] { return !avis("attenteQuitter") && !avis("avisEnregistrement"); }));
    EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("note.docx"))), QByteArray("après"));
}

TEST_F(SaveWorker, ASaveThatFailsWhileClosingKeepsTheDocumentOpenAndLosesNothing)
{
    Document *d = ouvrir(QStringLiteral("note.docx"), "avant");
    ASSERT_NE(d, nullptr);
    modifier(d, QStringLiteral("après"));
    QDir(dossier.path()).mkdir(QStringLiteral("parti"));
    delegue.porteEcriture.fermer();
    // The folder exists when the save is asked for and goes while the thread is held, so the
    // failure comes at writing time, with the close already waiting.
    controleur.writeDocument(d, chemin(QStringLiteral("parti/note.docx")));
    ASSERT_TRUE(attendre([&] { return delegue.porteEcriture.arrivees() > 0; }));
    QDir(chemin(QStringLiteral("parti"))).removeRecursively();  // its folder goes meanwhile
    d->window()->close();
    delegue.porteEcriture.ouvrir();

    QMessageBox *alerte = nullptr;
    ASSERT_TRUE(attendre([&] {
        alerte = visible<QMessageBox>();
        return alerte && alerte->text().contains(QStringLiteral("n’a pas pu être enregistré"));
    }));
    EXPECT_EQ(alerte->informativeText(),
              QStringLiteral("Le fichier ne peut pas être créé à cet endroit : vérifiez le dossier et vos droits d’écriture."));
    EXPECT_TRUE(d->isEdited());
    repondre(QStringLiteral("OK"));
    QCoreApplication::processEvents();
    EXPECT_EQ(visible<QMessageBox>(), nullptr) << "the close stops there: nothing else is asked";
    EXPECT_EQ(controleur.documents().size(), 1);
    EXPECT_TRUE(d->window()->isVisible());
    // The document keeps its old path: parti/note.docx would have become its own only by a
    // successful write.
    EXPECT_EQ(d->filePath(), chemin(QStringLiteral("note.docx")));
    EXPECT_EQ(testsupport::readFile(chemin(QStringLiteral("note.docx"))), QByteArray("avant"));

    // The same while quitting: the quit stops with the alert.
    delegue.porteEcriture.remettre();
    // Shut again straight after remettre, which leaves the door open with a count of 0; the
    // arrival awaited below is then this save's and not the first one's.
    delegue.porteEcriture.fermer();
    controleur.writeDocument(d, chemin(QStringLiteral("parti/note.docx")));
    ASSERT_TRUE(attendre([&] { return delegue.porteEcriture.arrivees() > 0; }));
    QSignalSpy approuve(&controleur, &DocumentController::quitApproved);
    std::optional<bool> quitte;
    controleur.requestQuit([&](bool ok) { quitte = ok; });
    delegue.porteEcriture.ouvrir();
    // The failure itself answers the quit; the alert is still unanswered at this point.
    ASSERT_TRUE(attendre([&] { return quitte.has_value(); }));
    EXPECT_FALSE(*quitte);
    EXPECT_EQ(approuve.size(), 0);
    ASSERT_NE(visible<QMessageBox>(), nullptr);
    EXPECT_TRUE(visible<QMessageBox>()->text().contains(QStringLiteral("n’a pas pu être enregistré")));
    EXPECT_EQ(controleur.documents().size(), 1);
}

namespace {

// What lives on after a document: a cache that takes one small block for every 256 the document
// takes, as caches of fonts and glyphs do while documents come and go.
std::vector<std::unique_ptr<char[]>> &cacheDurable()
{
    // Made on first use and kept to the end of the process, so its pieces stay when the document's
    // are freed.
    static std::vector<std::unique_ptr<char[]>> cache;
    return cache;
}

// A document of many small pieces of memory, taken while the cache takes its own among them.
class DocumentVolumineux : public Document {
public:
    // 400,000 pieces of 240 bytes come to 96 MB. The cache adds one at each 256th index from 0,
    // 1,563 in all or about 375 KB, too little to weigh on the measure.
    static constexpr int Blocs = 400000;
    static constexpr int Taille = 240;
    std::vector<std::unique_ptr<char[]>> blocs;

    void makeUntitled() override {}
    void read(const QString &, const ContentType &, const std::atomic_bool &) override
    {
        // Room for the pointers is taken once, so growth of the vector doesn't leave freed arrays
        // among the pieces.
        blocs.reserve(Blocs);
        for (int i = 0; i < Blocs; ++i) {
            blocs.push_back(std::make_unique<char[]>(Taille));
            // Touching every byte makes its page resident, which is what residentKo() measures.
            std::memset(blocs.back().get(), 1, Taille);
            // A lasting piece about every 61 KB of document (256 × 240 bytes) leaves live blocks
            // scattered through the freed space, so shrinking the heap from its end can't be
            // enough.
            if (i % 256 == 0) {
                cacheDurable().push_back(std::make_unique<char[]>(Taille));
                std::memset(cacheDurable().back().get(), 1, Taille);
            }
        }
    }
    QByteArray dataForSaving() override { return {}; }
    QWidget *makeWindow() override { return nullptr; }
};

class DelegueVolumineux : public DocumentController::Delegate {
public:
    QList<ContentType> readableTypes() const override { return {DelegueEssai::docx()}; }
    ContentType writableType() const override { return DelegueEssai::docx(); }
    std::unique_ptr<Document> makeDocument() override { return std::make_unique<DocumentVolumineux>(); }
};

qint64 residentKo()
{
    // mid(6) drops "VmRSS:" and the trimmed rest splits at the space, so a line with 98304 kB
    // gives 98304. The file is Linux's own; the result is 0 when the line isn't found.
    for (const QByteArray &ligne : testsupport::readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (ligne.startsWith("VmRSS:"))
            return ligne.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

TEST(ControleurDocumentsMemoire, ClosingADocumentGivesItsMemoryBackToTheSystem)
{
    // About 100 MB in small pieces, the cache's pieces among them: once the document is
    // closed, the process's resident memory comes back near where it was before it opened.
    QTemporaryDir dossier;
    UserDefaults defaults(dossier.filePath(QStringLiteral("defaults.json")));
    DelegueVolumineux delegue;
    DocumentController controleur(delegue, defaults);
    const QString chemin = dossier.filePath(QStringLiteral("gros.docx"));
    ASSERT_TRUE(testsupport::writeFile(chemin, "x"));
    const qint64 avant = residentKo();
    controleur.openDocument(chemin);
    ASSERT_TRUE(attendre([&] { return controleur.documents().size() == 1; }));
    const qint64 ouvert = residentKo();
    // Counted in KiB, so 64 MiB: well under the 92 MiB or so the pieces take, but enough to show
    // that the later drop has something to give back. Closing must then bring the growth under 24
    // MiB.
    ASSERT_GT(ouvert - avant, 64 * 1024) << "the document did not take its memory";

    // A QPointer goes null when the document is destroyed; a plain pointer couldn't tell.
    QPointer<Document> document = controleur.documents().front();
    bool ferme = false;
    controleur.closeDocument(document, [&](bool fait) { ferme = fait; });
    // The callback reports the close, but the document may be destroyed later, so both are awaited
    // before memory is measured.
    ASSERT_TRUE(attendre([&] { return ferme && document.isNull(); }));
    // The memory goes back once the event loop has turned after the document went.
    EXPECT_TRUE(attendre([&] { return residentKo() - avant < 24 * 1024; }))
        << (residentKo() - avant) / 1024 << " MiB still held, " << (ouvert - avant) / 1024 << " MiB when open";
}

} // namespace
