/*
 * Owns the open documents and takes them through opening, saving, closing and quitting. A file is
 * read on a thread of its own into a document without a window; finishRead() then adopts that
 * document on the main thread. Saves hand a snapshot to a SaveQueue, and work that must follow
 * them waits in m_waiters until runWaiters() releases it. Dialogs are opened without blocking, so
 * operations continue in callbacks that watch their document through a QPointer and report to a
 * Done function. m_closing, m_asking, m_saving and m_failures record what is under way for a
 * document.
 */
#include "platform/ui/DocumentController.h"

#include "platform/ui/PlainText.h"

#include <QApplication>
#include <QSet>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

QString guillemets(const QString &nom)
{
    return QStringLiteral("« ") + nom + QStringLiteral(" »");
}

// The controller that shared() gives. The QPointer turns null by itself when that controller is
// destroyed, and the next one constructed then takes its place.
QPointer<DocumentController> &premier()
{
    static QPointer<DocumentController> p;
    return p;
}

// Milliseconds before the notice of an ordinary read, or of a save, shows (a conversion shows
// it at once).
constexpr int DelaiAvis = 1000;

// A notice without a measure of progress shows after `ms`: its delay counts from its value
// set to the start, without which the dialog keeps its own four seconds.
void montrerApres(QProgressDialog *avis, int ms)
{
    avis->setMinimumDuration(ms);
    avis->setValue(0);
}

} // namespace

// One file being read on a thread of its own.
struct DocumentController::Read {
    QString path;             // the file read
    ContentType type;
    QString finalPath;        // the file the document belongs to (empty: untitled)
    ContentType finalType;
    bool copy = false;        // a copy of finalPath's document, reopened with its changes unsaved
    std::function<void(Document *)> opened;
    std::unique_ptr<Document> document;
    std::atomic_bool cancelled{false};
    bool failed = false;      // written by the thread, read once it has finished
    QString reason;
    FileStamp stamp;          // the file read as it was before the read (written by the thread)
    // Joined before anything it wrote is read (a std::thread: its join orders the two for
    // ThreadSanitizer too, which does not see inside QThread::wait).
    std::thread thread;
    QPointer<QProgressDialog> notice;
};

DocumentController::DocumentController(Delegate &delegate, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_defaults(defaults), m_saves(std::make_unique<SaveQueue>())
{
    if (!premier())
        premier() = this;
}

DocumentController::~DocumentController()
{
    // The saves asked for are written to the end.
    m_saves.reset();
    for (const QPointer<QProgressDialog> &avis : std::as_const(m_saveNotices))
        delete avis.data();
    delete m_quitWait.data();
    // The flag is set on all reads before the first join, so that they wind down together instead
    // of one after the other. The joins must come before the clear, since each thread works on its
    // Read and on the document in it.
    for (const auto &r : m_reads)
        r->cancelled = true;
    for (const auto &r : m_reads) {
        if (r->thread.joinable())
            r->thread.join();
        delete r->notice.data();
    }
    m_reads.clear();
    m_documents.clear();
}

DocumentController *DocumentController::shared()
{
    return premier();
}

// ---- types ---------------------------------------------------------------------------------------

std::optional<ContentType> DocumentController::typeForFile(const QString &path) const
{
    const QList<ContentType> types = readableTypes();
    // The extension decides first, without regard to case: "LETTRE.DOCX" is looked up as "docx".
    // When no type claims it, the file's MIME type is asked, and whatever derives from plain text
    // goes to the text/plain type if there is one.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (!extension.isEmpty()) {
        for (const ContentType &t : types)
            if (t.extensions.contains(extension))
                return t;
    }
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    if (mime.inherits(QStringLiteral("text/plain"))) {
        for (const ContentType &t : types)
            if (t.mimeType == QStringLiteral("text/plain"))
                return t;
    }
    return std::nullopt;
}

QStringList DocumentController::openFilters() const
{
    QStringList motifs;
    QStringList filtres;
    for (const ContentType &t : readableTypes()) {
        for (const QString &e : t.extensions)
            motifs << QStringLiteral("*.") + e;
        filtres << t.filter();
    }
    filtres.prepend(tr("Tous les documents lisibles") + QStringLiteral(" (") + motifs.join(QLatin1Char(' '))
                    + QLatin1Char(')'));
    return filtres;
}

// ---- documents -----------------------------------------------------------------------------------

QList<Document *> DocumentController::documents() const
{
    QList<Document *> l;
    for (const auto &d : m_documents)
        l << d.get();
    return l;
}

// Gives paths one spelling so that they can be compared: symbolic links and ".." are resolved when
// the file exists. canonicalFilePath() is empty for a file that does not exist, and the cleaned
// absolute path is used for it.
QString DocumentController::normalPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonique = info.canonicalFilePath();
    return canonique.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonique;
}

Document *DocumentController::documentForFile(const QString &path) const
{
    const QString cherche = normalPath(path);
    for (const auto &d : m_documents)
        if (!d->filePath().isEmpty() && normalPath(d->filePath()) == cherche)
            return d.get();
    return nullptr;
}

Document *DocumentController::currentDocument() const
{
    const QWidget *active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (const auto &d : m_documents)
        if (d->window() && d->window()->window() == active)
            return d.get();
    return nullptr;
}

// One more than the highest number in use among untitled documents, so gaps are not filled: with 1
// and 3 open the next is 4, and with none open it is 1. The number is read back from the name
// shown.
int DocumentController::nextUntitledNumber() const
{
    int n = 0;
    for (const auto &d : m_documents) {
        if (!d->filePath().isEmpty())
            continue;
        // "Sans titre" is 1, "Sans titre 7" is 7.
        const QString nom = d->displayName();
        const int espace = nom.lastIndexOf(QLatin1Char(' '));
        bool ok = false;
        const int k = nom.mid(espace + 1).toInt(&ok);
        n = qMax(n, ok ? k : 1);
    }
    return n + 1;
}

Document *DocumentController::newDocument()
{
    std::unique_ptr<Document> d = m_delegate.makeDocument();
    // Numbered before it joins m_documents: there its default number 1 would be counted too, and
    // the first document would be called 2.
    d->setUntitledNumber(nextUntitledNumber());
    d->makeUntitled();
    Document *brut = d.get();
    addDocument(std::move(d));
    return brut;
}

// The document joins m_documents before its window shows, since eventFilter() finds the document
// of a window through that list. The title is set once by hand, because changes made before the
// connections were not heard. documentAdded comes last, with the window already shown.
void DocumentController::addDocument(std::unique_ptr<Document> document)
{
    Document *d = document.get();
    m_documents.push_back(std::move(document));
    QWidget *w = d->ensureWindow();
    connect(d, &Document::fileChanged, this, [this, d] { updateTitle(d); });
    connect(d, &Document::editedChanged, this, [this, d] { updateTitle(d); });
    if (w) {
        w->installEventFilter(this);
        updateTitle(d);
        w->show();
        w->raise();
        w->activateWindow();
    }
    emit documentAdded(d);
}

void DocumentController::updateTitle(Document *d)
{
    QWidget *w = d->window();
    if (!w)
        return;
    QString nom = d->displayName();
    // Qt replaces [*] by the modified mark and shows a doubled one as a literal [*]: a file named
    // "a[*].docx" gets the title "a[*][*].docx[*]". The title must be set before
    // setWindowModified(), which expects the mark's place in it.
    nom.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    w->setWindowTitle(nom + QStringLiteral("[*]"));
    w->setWindowFilePath(d->filePath());
    w->setWindowModified(d->isEdited());
}

// Closes the document without a question; the callers have settled its changes first. Being in
// m_closing lets the close through even when the document is edited. d stays valid after close(),
// as removeDocument() defers the deletion.
void DocumentController::finishClose(Document *d)
{
    QWidget *w = d->window();
    if (w && w->isVisible()) {
        // The window closes as any window does (the app may end with its last one); the filter
        // lets it through and removes the document.
        m_closing << d;
        w->close();
    }
    removeDocument(d);  // nothing when the close removed it
}

void DocumentController::removeDocument(Document *d)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(), [d](const auto &p) { return p.get() == d; });
    if (it == m_documents.end())
        return;
    // Told while the document is still whole and still in the list; after this its entry and its
    // records go at once, and only the object itself lives on until the event loop deletes it.
    emit documentRemoved(d);
    std::unique_ptr<Document> garde = std::move(*it);
    m_documents.erase(it);
    m_asking.removeAll(d);
    m_saving.remove(d);  // a save under way still writes its file
    endSavingNotice(d);
    m_failures.remove(d);
    const bool fermeture = m_closing.removeAll(d) > 0;  // its window is closing: it hides itself
    if (QWidget *w = d->window()) {
        w->removeEventFilter(this);
        if (!fermeture)
            w->hide();
    }
    // Deleted once the event that closes it is over (the window may be inside its close event).
    // What it took then goes back to the system, not only to the allocator: freed among what
    // lives on (caches of fonts and glyphs, other documents), a long document's memory would
    // otherwise stay with the process in pieces.
    connect(garde.get(), &QObject::destroyed, this, [] {
        // destroyed is emitted while the object is still being taken apart, so the trim waits for
        // the next turn of the event loop, when the rest has been freed too.
        QTimer::singleShot(0, [] {
#if defined(__GLIBC__)
            ::malloc_trim(0);
#endif
        });
    });
    garde.release()->deleteLater();
}

bool DocumentController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        for (const auto &d : m_documents) {
            if (d->window() != watched)
                continue;
            Document *doc = d.get();
            // A clean document, or one whose close is settled, closes now. m_closing then tells
            // removeDocument() that the window hides itself. Since removeDocument() erases from
            // the list this loop walks, the loop must be left at once.
            if (m_closing.contains(doc) || !doc->isEdited()) {
                m_closing << doc;
                removeDocument(doc);
                return false;  // the window closes
            }
            event->ignore();
            closeDocument(doc);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- opening -------------------------------------------------------------------------------------

void DocumentController::openDocuments(const QStringList &paths)
{
    for (const QString &p : paths)
        openDocument(p);
}

// Opens a file once: a document that shows it comes forward, and a read of it under way is left to
// finish. A cancelled read does not count, so the file can be asked for again while the old thread
// is still ending.
void DocumentController::openDocument(const QString &chemin)
{
    const QString path = normalPath(chemin);
    if (Document *d = documentForFile(path)) {
        if (QWidget *w = d->window()) {
            w->show();
            w->raise();
            w->activateWindow();
        }
        return;
    }
    for (const auto &r : m_reads)
        if (r->path == path && !r->cancelled)
            return;

    const QFileInfo info(path);
    QString raison;
    std::optional<ContentType> type;
    // The order matters: typeForFile() may look into the file, so it runs after the file is known
    // to exist, to be a regular file and to be readable. It leaves its result in type, which is
    // therefore set whenever raison is empty.
    if (!info.exists())
        raison = tr("Le fichier est introuvable.");
    else if (!info.isFile())
        raison = tr("Ce n’est pas un fichier.");
    else if (!info.isReadable())
        raison = tr("Vous n’avez pas le droit de lire ce fichier.");
    else if (!(type = typeForFile(path)))
        raison = tr("Velmora ne sait pas lire ce type de fichier.");
    if (!raison.isEmpty()) {
        emit openFailed(path, raison);
        alert(nullptr, tr("Le document %1 n’a pas pu être ouvert.").arg(guillemets(info.fileName())), raison);
        return;
    }
    auto r = std::make_unique<Read>();
    r->path = path;
    r->type = *type;
    r->finalPath = path;
    r->finalType = *type;
    startRead(std::move(r));
}

// Reads one file but presents the document as another's: the contents come from copyPath, the name
// and type from the original, or an untitled name when originalPath is empty. opened is called
// with the document once added, or with null when the read was cancelled or failed or when the
// original is open already.
void DocumentController::openCopy(const QString &copyPath, const ContentType &copyType, const QString &originalPath,
                                  const ContentType &originalType, std::function<void(Document *)> opened)
{
    auto r = std::make_unique<Read>();
    r->path = normalPath(copyPath);
    r->type = copyType;
    r->finalPath = originalPath.isEmpty() ? QString() : normalPath(originalPath);
    r->finalType = originalType;
    r->copy = true;
    r->opened = std::move(opened);
    startRead(std::move(r));
}

void DocumentController::startRead(std::unique_ptr<Read> r)
{
    // The plain pointer stays good when the unique_ptr moves into m_reads, because the Read itself
    // does not move. It lives until finishRead() or the destructor has joined the thread, which
    // lets the thread use it meanwhile.
    Read *lecture = r.get();
    lecture->document = m_delegate.makeDocument();
    lecture->document->setFile(lecture->finalPath, lecture->finalType);
    // The name the user knows the file by.
    const QString nom = lecture->finalPath.isEmpty() ? lecture->document->displayName()
                                                     : QFileInfo(lecture->finalPath).fileName();

    Document *doc = lecture->document.get();
    // A copy's own stamp would say nothing about the original it is saved over, so none is taken
    // for it.
    auto lire = [doc, lecture] {
        // Taken before the read: a change made while it reads is a change since.
        if (!lecture->copy)
            lecture->stamp = FileStamp::of(lecture->path);
        // An exception that left a std::thread would end the process, so whatever read() throws
        // becomes a reason to show. DocumentError brings its own text; the others get a general
        // one.
        try {
            doc->read(lecture->path, lecture->type, lecture->cancelled);
        } catch (const DocumentError &e) {
            lecture->failed = true;
            lecture->reason = e.reason();
        } catch (const std::exception &) {
            lecture->failed = true;
            lecture->reason = tr("Le fichier est endommagé ou illisible.");
        } catch (...) {
            lecture->failed = true;
            lecture->reason = tr("Le fichier est endommagé ou illisible.");
        }
    };

    // The notice: at once for a conversion, after a moment for an ordinary read.
    auto *avis = new QProgressDialog(lecture->type.lengthyRead
                                         ? tr("Conversion de %1 en cours…").arg(guillemets(nom))
                                         : tr("Ouverture de %1…").arg(guillemets(nom)),
                                     tr("Annuler"), 0, 0);
    avis->setWindowTitle(tr("Ouverture"));
    avis->setWindowModality(Qt::NonModal);
    avis->setAutoClose(false);
    avis->setAutoReset(false);
    montrerApres(avis, lecture->type.lengthyRead ? 0 : DelaiAvis);
    makeLabelsPlainText(avis);
    const QString path = lecture->path;
    connect(avis, &QProgressDialog::canceled, this, [this, path] { cancelRead(path); });
    lecture->notice = avis;
    if (lecture->type.lengthyRead) {
        avis->show();
        emit readNoticeShown(path);
    }

    m_reads.push_back(std::move(r));
    // The read's end is told on the main thread; a controller gone meanwhile (it joins its
    // reads first) hears nothing.
    const auto fin = [this, lecture] {
        QMetaObject::invokeMethod(this, [this, lecture] { finishRead(lecture); }, Qt::QueuedConnection);
    };
    try {
        lecture->thread = std::thread([lire, fin] {
            lire();
            fin();
        });
    } catch (const std::system_error &) {
        // No thread could be started: the failure goes through finishRead() like another, still
        // queued, so that it is handled after startRead() has returned. The thread is not joinable
        // then, which finishRead() checks.
        lecture->failed = true;
        lecture->reason = tr("Le fichier n’a pas pu être lu.");
        fin();
    }
}

// Sets a flag and returns without waiting. The read stays in m_reads, and in readsInProgress(),
// until its thread ends and finishRead() drops the result.
void DocumentController::cancelRead(const QString &chemin)
{
    const QString path = normalPath(chemin);
    for (const auto &r : m_reads) {
        if (r->path == path && !r->cancelled) {
            r->cancelled = true;
            if (r->notice)
                r->notice->hide();
        }
    }
}

QStringList DocumentController::readsInProgress() const
{
    QStringList l;
    for (const auto &r : m_reads)
        l << r->path;
    return l;
}

void DocumentController::finishRead(Read *lecture)
{
    // The pointer is only compared until the entry is found; the Read then belongs to this
    // function, and with it the document, which is deleted on the paths that return before
    // addDocument().
    auto it = std::find_if(m_reads.begin(), m_reads.end(), [lecture](const auto &p) { return p.get() == lecture; });
    if (it == m_reads.end())
        return;
    std::unique_ptr<Read> r = std::move(*it);
    m_reads.erase(it);
    if (r->thread.joinable())
        r->thread.join();
    delete r->notice.data();

    const auto rien = [&r] {
        if (r->opened)
            r->opened(nullptr);
    };
    // Checked before failed: a cancelled read ends without an alert, even if stopping early made
    // it throw.
    if (r->cancelled) {
        rien();
        return;
    }
    if (r->failed) {
        emit openFailed(r->path, r->reason);
        const QString nom = r->finalPath.isEmpty() ? r->document->displayName() : QFileInfo(r->finalPath).fileName();
        QMessageBox *boite = alert(nullptr, tr("Le document %1 n’a pas pu être ouvert.").arg(guillemets(nom)), r->reason);
        const QString path = r->path;
        connect(boite, &QMessageBox::finished, this, [this, path] { emit openAlertClosed(path); });
        rien();
        return;
    }
    if (!r->finalPath.isEmpty() && documentForFile(r->finalPath)) {  // opened meanwhile by another way
        rien();
        return;
    }
    Document *d = r->document.get();
    d->setFileStamp(r->stamp);
    if (r->copy) {
        // The copy's contents under the original's name, with changes still to save.
        if (r->finalPath.isEmpty())
            d->setUntitledNumber(nextUntitledNumber());
        d->updateChangeCount(Document::Change::done);
    } else {
        // A copy's path stays out of the recent documents: it is only where the contents came
        // from.
        noteRecentDocument(r->path);
    }
    addDocument(std::move(r->document));
    if (r->opened)
        r->opened(d);
}

void DocumentController::showOpenPanel(QWidget *parent)
{
    auto *panneau = new QFileDialog(parent, tr("Ouvrir"));
    panneau->setAttribute(Qt::WA_DeleteOnClose);
    panneau->setOption(QFileDialog::DontUseNativeDialog);
    panneau->setAcceptMode(QFileDialog::AcceptOpen);
    panneau->setFileMode(QFileDialog::ExistingFiles);
    panneau->setNameFilters(openFilters());
    const QStringList recents = recentDocuments();
    const QString dossier = recents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                              : QFileInfo(recents.first()).absolutePath();
    if (QFileInfo(dossier).isDir())
        panneau->setDirectory(dossier);
    connect(panneau, &QFileDialog::filesSelected, this, [this](const QStringList &fichiers) { openDocuments(fichiers); });
    panneau->open();
}

// ---- saving --------------------------------------------------------------------------------------

void DocumentController::saveDocument(Document *document, Done done)
{
    if (!document) {
        if (done)
            done(false);
        return;
    }
    // A document with no file, or one read from a format other than the writable one, has no path
    // that this save could reuse, so the panel asks for one.
    if (document->filePath().isEmpty() || !(document->fileType() == writableType())) {
        saveDocumentAs(document, std::move(done));
        return;
    }
    QPointer<Document> doc(document);
    // Its saves under way end first: the file they leave is the one this save replaces.
    if (isSaving(document)) {
        // The save starts again from the top once the others end, because they may change the file
        // path and the stamp that the checks below rely on.
        afterSaves(document, [this, doc, done = std::move(done)] {
            if (doc)
                saveDocument(doc, done);
            else if (done)
                done(false);
        });
        return;
    }
    // Someone else wrote the file since this document read or saved it (another program,
    // another window): nothing replaces their work without the user's word.
    if (FileStamp::of(document->filePath()).differsFrom(document->fileStamp())) {
        askToReplace(document, [this, doc, done](Replace r) {
            if (!doc) {
                if (done)
                    done(false);
                return;
            }
            switch (r) {
            case Replace::replace:
                writeDocument(doc, doc->filePath(), done);
                return;
            case Replace::saveAs:
                saveDocumentAs(doc, done);
                return;
            case Replace::cancel:
                if (done)
                    done(false);
                return;
            }
        });
        return;
    }
    writeDocument(document, document->filePath(), std::move(done));
}

void DocumentController::saveDocumentAs(Document *document, Done done)
{
    if (!document) {
        if (done)
            done(false);
        return;
    }
    const ContentType type = writableType();
    const QString extension = type.extensions.value(0);
    QString dossier = document->filePath().isEmpty()
                          ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                          : QFileInfo(document->filePath()).absolutePath();
    if (!QFileInfo(dossier).isDir())
        dossier = QDir::homePath();
    const QString base = document->filePath().isEmpty() ? document->displayName()
                                                        : QFileInfo(document->filePath()).completeBaseName();
    // completeBaseName() drops the last extension: "rapport.v2.odt" is proposed as
    // "rapport.v2.docx" when docx is the writable extension.
    const QString propose = base + QLatin1Char('.') + extension;

    auto *panneau = new QFileDialog(document->window(), tr("Enregistrer"));
    panneau->setAttribute(Qt::WA_DeleteOnClose);
    panneau->setOption(QFileDialog::DontUseNativeDialog);
    panneau->setAcceptMode(QFileDialog::AcceptSave);
    panneau->setFileMode(QFileDialog::AnyFile);
    panneau->setNameFilter(type.filter());
    panneau->setDefaultSuffix(extension);
    panneau->setDirectory(dossier);
    panneau->selectFile(propose);
    panneau->setWindowModality(document->window() ? Qt::WindowModal : Qt::ApplicationModal);
    QPointer<Document> doc(document);
    connect(panneau, &QFileDialog::finished, this, [this, panneau, doc, done](int resultat) {
        const QString chemin = panneau->selectedFiles().value(0);
        if (resultat == QDialog::Accepted && doc && !chemin.isEmpty())
            writeDocument(doc, chemin, done);
        else if (done)
            done(false);
    });
    panneau->open();
}

void DocumentController::writeDocument(Document *document, const QString &chemin, Done done)
{
    const ContentType type = writableType();
    const QString extension = type.extensions.value(0);
    // The name ends with the writable extension whatever was typed: "lettre.odt" becomes
    // "lettre.odt.docx" for docx, while "LETTRE.DOCX" stays as it is.
    QString path = QFileInfo(chemin).absoluteFilePath();
    if (!extension.isEmpty() && QFileInfo(path).suffix().toLower() != extension)
        path += QLatin1Char('.') + extension;

    // What is written is the document as it is now; the rest is done on the save thread.
    const Document::ChangeToken token = document->changeToken();
    Document::SaveData donnees = document->snapshotForSaving();
    // A count, not a flag: saves of one document under different names may overlap.
    ++m_saving[document];
    noteSaving(document, path);
    QPointer<Document> doc(document);
    // The order counts: finishSave() updates the path, the stamp and the count of saves before
    // done runs, and the waiters come last because they look at that count. If the document is
    // gone, done still gets the outcome.
    m_saves->enqueue(path, std::move(donnees), [this, doc, path, token, done](const SaveQueue::Outcome &o) {
        if (doc)
            finishSave(doc, path, token, o);
        if (done)
            done(bool(o));
        runWaiters();
    });
}

void DocumentController::finishSave(Document *document, const QString &path, const Document::ChangeToken &token,
                                    const SaveQueue::Outcome &o)
{
    // removeDocument() may have taken the entry away already. The notice goes with the last save
    // of the document, not with the first to end.
    if (auto it = m_saving.find(document); it != m_saving.end() && --it.value() <= 0) {
        m_saving.erase(it);
        endSavingNotice(document);
    }
    if (!o) {
        QString raison;
        switch (o.stage) {
        case SaveQueue::Outcome::data:
            raison = o.reason.isEmpty() ? tr("Le document n’a pas pu être mis au format du fichier.") : o.reason;
            break;
        case SaveQueue::Outcome::open:
            raison = tr("Le fichier ne peut pas être créé à cet endroit : vérifiez le dossier et vos droits d’écriture.");
            break;
        default:
            raison = tr("L’écriture du fichier a échoué (le disque est peut-être plein). Le fichier précédent est resté tel quel.");
            break;
        }
        // Two counts of failures: closeDocument() compares the document's own, requestQuit() the
        // total, to learn whether a save failed while they waited. The document keeps its path,
        // stamp and changes.
        ++m_failures[document];
        ++m_allFailures;
        emit saveFailed(document, raison);
        alert(document->window(), tr("Le document %1 n’a pas pu être enregistré.").arg(guillemets(document->displayName())),
              raison);
        return;
    }
    // The path is normalised now that the file exists. The type becomes the writable one, so the
    // next save goes straight to this file. The stamp is that of the file just written; with the
    // old one, the next save could take this write for someone else's.
    document->setFile(normalPath(path), writableType());
    document->setFileStamp(o.written);
    document->markSaved(token);
    noteRecentDocument(document->filePath());
    emit documentSaved(document);
}

bool DocumentController::isSaving(Document *document) const
{
    // Without a document the question is about the whole queue, which also covers saves of
    // documents already removed.
    return document ? m_saving.contains(document) : m_saves->isBusy();
}

void DocumentController::waitForSaves()
{
    m_saves->waitForDone();
}

// Runs then at once, before returning, if nothing is being saved; otherwise runWaiters() runs it.
// The second member of the waiter tells "wait for the whole queue" from a document deleted
// meanwhile, as both leave a null pointer.
void DocumentController::afterSaves(Document *document, std::function<void()> then)
{
    if (!isSaving(document)) {
        then();
        return;
    }
    m_waiters.append({QPointer<Document>(document), document == nullptr, std::move(then)});
}

void DocumentController::runWaiters()
{
    // Those ready leave m_waiters before the first one runs: a callback may save again and add a
    // waiter, which would spoil the iteration. A waiter whose document is gone is ready too, so
    // that its callback can report.
    QList<Waiter> prets;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        const bool pret = it->all ? !m_saves->isBusy() : (!it->document || !m_saving.contains(it->document));
        if (pret) {
            prets.append(std::move(*it));
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiter &w : prets)
        w.then();
}

// ---- closing and quitting ------------------------------------------------------------------------

QMessageBox *DocumentController::question(Document *document, const QString &title, const QString &text,
                                          const QString &detail,
                                          std::function<void(QMessageBox::ButtonRole clicked)> answered)
{
    // One question at a time for a document. The box is returned unopened, for the caller to add
    // its buttons and open it; null means that another question is up.
    if (m_asking.contains(document))
        return nullptr;
    m_asking << document;
    QWidget *w = document->window();
    if (w) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    auto *boite = new QMessageBox(w);
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->setIcon(QMessageBox::Warning);
    boite->setWindowTitle(title);
    boite->setText(text);
    boite->setInformativeText(detail);
    makeLabelsPlainText(boite);
    boite->setWindowModality(w ? Qt::WindowModal : Qt::ApplicationModal);
    if (!w)
        m_delegate.themeDialog(boite);
    QPointer<Document> doc(document);
    connect(boite, &QMessageBox::finished, this, [this, boite, doc, answered = std::move(answered)] {
        if (!doc)
            return;
        // Taken off before the answer is given, since the answer may lead to the next question on
        // the same document: choosing to save can bring up askToReplace().
        m_asking.removeAll(doc.data());
        answered(boite->buttonRole(boite->clickedButton()));
    });
    return boite;
}

void DocumentController::askToSave(Document *document, std::function<void(Answer)> answer)
{
    QMessageBox *boite = question(document, tr("Modifications non enregistrées"),
                                  tr("Voulez-vous enregistrer les modifications apportées au document %1 ?")
                                      .arg(guillemets(document->displayName())),
                                  tr("Si vous ne les enregistrez pas, elles seront perdues."),
                                  [answer](QMessageBox::ButtonRole role) {
                                      // Roles stand for the answers, so anything but the two named
                                      // buttons, closing the box included, counts as cancelling.
                                      answer(role == QMessageBox::AcceptRole        ? Answer::save
                                             : role == QMessageBox::DestructiveRole ? Answer::discard
                                                                                    : Answer::cancel);
                                  });
    if (!boite)
        return;
    QPushButton *enregistrer = boite->addButton(tr("Enregistrer"), QMessageBox::AcceptRole);
    boite->addButton(tr("Ne pas enregistrer"), QMessageBox::DestructiveRole);
    boite->setEscapeButton(boite->addButton(tr("Annuler"), QMessageBox::RejectRole));
    boite->setDefaultButton(enregistrer);
    boite->open();
}

void DocumentController::askToReplace(Document *document, std::function<void(Replace)> answer)
{
    QMessageBox *boite =
        question(document, tr("Fichier modifié"),
                 tr("Le fichier %1 a été modifié par ailleurs depuis que vous l’avez ouvert ou enregistré.")
                     .arg(guillemets(document->displayName())),
                 tr("Si vous le remplacez par votre version, les modifications faites par ailleurs seront perdues."),
                 [answer](QMessageBox::ButtonRole role) {
                     answer(role == QMessageBox::DestructiveRole ? Replace::replace
                            : role == QMessageBox::AcceptRole    ? Replace::saveAs
                                                                 : Replace::cancel);
                 });
    if (!boite) {
        // No box could be shown beside the one already up, so the save is called off and its
        // caller is told.
        answer(Replace::cancel);
        return;
    }
    boite->addButton(tr("Remplacer"), QMessageBox::DestructiveRole);
    boite->addButton(tr("Enregistrer sous…"), QMessageBox::AcceptRole);
    QPushButton *annuler = boite->addButton(tr("Annuler"), QMessageBox::RejectRole);
    // Nothing is lost by a key pressed without reading.
    boite->setDefaultButton(annuler);
    boite->setEscapeButton(annuler);
    boite->open();
}

void DocumentController::closeDocument(Document *document, Done done)
{
    // Compared by address alone, so a pointer to a document already removed is answered with false
    // without being followed.
    if (!document || std::none_of(m_documents.begin(), m_documents.end(),
                                  [document](const auto &p) { return p.get() == document; })) {
        if (done)
            done(false);
        return;
    }
    QPointer<Document> doc(document);
    if (isSaving(document)) {
        // Once written, the document is clean or edited again, and closes as usual; a save that
        // failed meanwhile keeps it open, with its alert.
        const int echecs = m_failures.value(document);
        afterSaves(document, [this, doc, done, echecs] {
            if (doc && m_failures.value(doc) == echecs)
                closeDocument(doc, done);
            else if (done)
                done(!doc);
        });
        return;
    }
    if (!document->isEdited()) {
        finishClose(document);
        if (done)
            done(true);
        return;
    }
    askToSave(document, [this, doc, done](Answer a) {
        switch (a) {
        case Answer::save:
            saveDocument(doc, [this, doc, done](bool ok) {
                if (ok && doc)
                    finishClose(doc);
                if (done)
                    done(ok);
            });
            return;
        case Answer::discard:
            if (doc)
                finishClose(doc);
            if (done)
                done(true);
            return;
        case Answer::cancel:
            if (done)
                done(false);
            return;
        }
    });
}

// Quitting goes in stages: reads are cancelled, saves under way are awaited, then reviewForQuit()
// asks about what is still edited. done gets true after the documents have closed and quitApproved
// is emitted; a cancel or a failed save gives false and leaves the app running.
void DocumentController::requestQuit(Done done)
{
    if (m_quitWait) {
        // A quit waits already: its window comes forward.
        m_quitWait->show();
        m_quitWait->raise();
        m_quitWait->activateWindow();
        if (done)
            done(false);
        return;
    }
    for (const auto &r : m_reads)
        cancelRead(r->path);
    m_quitRequested = true;
    QPointer<DocumentController> moi(this);
    // A cancelled quit leaves the app as it was.
    const Done fin = [moi, done = std::move(done)](bool approved) {
        if (moi && !approved)
            moi->m_quitRequested = false;
        if (done)
            done(approved);
    };
    // The saves under way end first: what they leave edited is asked about. One that fails
    // stops the quit, with its alert. Meanwhile a window says what the quit waits for; its
    // "Annuler" ends the quit there (the saves go on).
    auto abandonne = std::make_shared<bool>(false);
    if (isSaving()) {
        QStringList noms;
        for (auto it = m_saving.cbegin(); it != m_saving.cend(); ++it)
            noms << guillemets(it.key()->displayName());
        noms.removeDuplicates();
        QWidget *fenetre = m_saving.size() == 1 ? m_saving.constBegin().key()->window() : nullptr;
        auto *attente = new QProgressDialog(
            noms.size() == 1 ? tr("Enregistrement de %1 en cours : Velmora se fermera une fois le document enregistré.").arg(noms.first())
                             : tr("Enregistrement de %1 en cours : Velmora se fermera une fois les documents enregistrés.")
                                   .arg(noms.join(QStringLiteral(", "))),
            tr("Annuler"), 0, 0, fenetre);
        attente->setObjectName(QStringLiteral("attenteQuitter"));
        attente->setWindowTitle(tr("Quitter Velmora"));
        attente->setWindowModality(fenetre ? Qt::WindowModal : Qt::ApplicationModal);
        attente->setAutoClose(false);
        attente->setAutoReset(false);
        attente->setMinimumDuration(0);
        attente->setAttribute(Qt::WA_DeleteOnClose);
        attente->setAttribute(Qt::WA_QuitOnClose, false);
        makeLabelsPlainText(attente);
        if (!fenetre)
            m_delegate.themeDialog(attente);
        // The waiter given to afterSaves() below cannot be withdrawn, so the shared flag makes it
        // do nothing when the saves end. m_quitWait is cleared at once, which lets a new quit
        // begin; the dialog is deleted later because it is still emitting.
        connect(attente, &QProgressDialog::canceled, this, [this, attente, abandonne, fin] {
            *abandonne = true;
            m_quitWait = nullptr;
            attente->deleteLater();
            fin(false);
        });
        m_quitWait = attente;
        attente->show();
        emit quitWaitShown();
    }
    afterSaves(nullptr, [this, fin, abandonne, echecs = m_allFailures] {
        if (*abandonne)
            return;
        if (m_quitWait) {
            // Disconnected first, so that taking the dialog down cannot be heard as a press on
            // "Annuler".
            m_quitWait->disconnect(this);
            delete m_quitWait.data();
        }
        // A total that has grown since the quit was asked means that a save failed: if it went
        // from 2 to 3, say, the quit stops here.
        if (m_allFailures != echecs) {
            fin(false);
            return;
        }
        QList<QPointer<Document>> a;
        for (const auto &d : m_documents)
            if (d->isEdited())
                a << QPointer<Document>(d.get());
        reviewForQuit(a, fin);
    });
}

// Asks about one document, then calls itself with the rest. No window closes here until the list
// is empty, so a cancel at the last question still finds the documents open. Entries closed or
// saved in the meantime are skipped without a question.
void DocumentController::reviewForQuit(QList<QPointer<Document>> left, Done done)
{
    while (!left.isEmpty() && (!left.first() || !left.first()->isEdited()))
        left.removeFirst();
    if (left.isEmpty()) {
        // finishClose() takes the document out of m_documents, which is what ends this loop.
        while (!m_documents.empty())
            finishClose(m_documents.back().get());
        emit quitApproved();
        if (done)
            done(true);
        return;
    }
    QPointer<Document> doc = left.takeFirst();
    askToSave(doc, [this, doc, left, done](Answer a) {
        switch (a) {
        case Answer::save:
            saveDocument(doc, [this, left, done](bool ok) {
                if (ok)
                    reviewForQuit(left, done);
                else if (done)
                    done(false);
            });
            return;
        case Answer::discard:
            if (doc)
                doc->updateChangeCount(Document::Change::cleared);
            reviewForQuit(left, done);
            return;
        case Answer::cancel:
            if (done)
                done(false);
            return;
        }
    });
}

// ---- alerts --------------------------------------------------------------------------------------

void DocumentController::noteSaving(Document *document, const QString &path)
{
    // A reference into the map, so the assignment below stores the dialog. One notice serves
    // overlapping saves of a document and keeps the first file's name.
    QPointer<QProgressDialog> &avis = m_saveNotices[document];
    if (avis)
        return;
    avis = new QProgressDialog(tr("Enregistrement de %1…").arg(guillemets(QFileInfo(path).fileName())), QString(), 0, 0,
                               document->window());
    avis->setObjectName(QStringLiteral("avisEnregistrement"));
    avis->setWindowTitle(tr("Enregistrement"));
    avis->setWindowModality(Qt::NonModal);
    avis->setAutoClose(false);
    avis->setAutoReset(false);
    // The user goes on typing in the document meanwhile: the notice takes no keystroke.
    avis->setAttribute(Qt::WA_ShowWithoutActivating);
    avis->setFocusPolicy(Qt::NoFocus);
    avis->setAttribute(Qt::WA_QuitOnClose, false);
    makeLabelsPlainText(avis);
    montrerApres(avis, DelaiAvis);
}

void DocumentController::endSavingNotice(Document *document)
{
    // take() gives a null pointer when there is no notice, and deleting null does nothing; the
    // same holds when the window took the dialog with it.
    delete m_saveNotices.take(document).data();
}

// Opens the box without waiting for an answer and returns it, so that a caller can connect to
// finished. The box deletes itself on closing, so the pointer is not to be kept.
QMessageBox *DocumentController::alert(QWidget *parent, const QString &text, const QString &reason)
{
    auto *boite = new QMessageBox(parent);
    boite->setAttribute(Qt::WA_DeleteOnClose);
    // An alert alone never ends the app: what follows it decides (the home window may show).
    boite->setAttribute(Qt::WA_QuitOnClose, false);
    boite->setIcon(QMessageBox::Warning);
    boite->setWindowTitle(QStringLiteral("Velmora"));
    boite->setText(text);
    boite->setInformativeText(reason);
    makeLabelsPlainText(boite);
    boite->addButton(tr("OK"), QMessageBox::AcceptRole);
    if (!parent)
        m_delegate.themeDialog(boite);
    boite->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    boite->open();
    return boite;
}

// ---- recent documents ----------------------------------------------------------------------------

QStringList DocumentController::recentDocuments() const
{
    // The stored list may be of any length: it is read until the list is full, each entry
    // looked up once.
    QStringList l;
    QSet<QString> vus;
    for (const QVariant &v : m_defaults.object(RecentDocumentsKey).toList()) {
        if (l.size() >= MaxRecentDocuments)
            break;
        // The settings may hold other things than text; toString() would turn a number into a
        // false path, so only real strings pass.
        if (v.metaType().id() != QMetaType::QString)
            continue;
        const QString chemin = v.toString();
        if (!chemin.isEmpty() && !vus.contains(chemin)) {
            vus.insert(chemin);
            l << chemin;
        }
    }
    return l;
}

void DocumentController::noteRecentDocument(const QString &path)
{
    const QString p = normalPath(path);
    QStringList l = recentDocuments();
    // Already the most recent (a document saved again): the settings file is not written again.
    if (!l.isEmpty() && l.first() == p)
        return;
    // Moved to the front, not added twice: A, B, C with C noted gives C, A, B. The path is
    // normalised above, so two spellings of an existing file meet in one entry.
    l.removeAll(p);
    l.prepend(p);
    l = l.mid(0, MaxRecentDocuments);
    m_defaults.setObject(RecentDocumentsKey, QVariant(l));
    emit recentDocumentsChanged();
}

void DocumentController::clearRecentDocuments()
{
    m_defaults.remove(RecentDocumentsKey);
    emit recentDocumentsChanged();
}
